#pragma once
// The interface's sound effects by name ("clickBtn", "popUpShow"), played once each through one effect
// source with the clips of one audio device. Silent while the player has turned sound off.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Audio.h"

namespace Mahjong {

class UISounds {
 public:
  // Clips come from `audio`, which outlives these sounds.
  explicit UISounds(Audio& audio) : audio(audio) {}

  void Play(std::string_view name);
  // Turned off by the sound setting; clips are still looked up so a missing one is reported.
  void SetEnabled(bool on) { enabled = on; }
  bool Enabled() const { return enabled; }
  // Every request so far, heard or not (tests follow the flow by it).
  int RequestCount(std::string_view name) const;
  // Forgets the clips (before the audio device goes away).
  void Unload() { clips.clear(); }

 private:
  Audio& audio;
  bool enabled = true;
  EffectSource source;
  std::map<std::string, std::shared_ptr<SoundClip>, std::less<>> clips;
  std::map<std::string, int, std::less<>> requests;
};

}  // namespace Mahjong

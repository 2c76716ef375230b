#pragma once
// The game's music and effects: music by name from "BGM/" (loaded once, kept while the manager lives;
// "None" or an empty name stops it), effects by name only while the player has sound on. One per
// program, owned by the root with the audio device it plays on.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/UISounds.h"

namespace Mahjong {

class Audio;
struct MusicClip;
class MusicSource;

class AudioManager {
 public:
  static constexpr std::string_view NoMusic = "None";

  // Plays on `audio`, which outlives the manager.
  explicit AudioManager(Audio& audio);
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Plays `name` ("BGM_01_Classic") looping; the same name again leaves it playing. A name with no
  // file is logged and the music stops.
  void UpdateBgMusic(const std::string& name);
  // An effect from "Sounds/"; silent with sound off.
  void PlaySound(std::string_view name) { sounds.Play(name); }
  void SetSound(bool on) { sounds.SetEnabled(on); }
  bool SoundOn() const { return sounds.Enabled(); }
  // Effects asked for so far by name, heard or not (tests follow the flow by it).
  int SoundRequests(std::string_view name) const { return sounds.RequestCount(name); }

  // The track playing now ("" when none).
  const std::string& CurrentMusic() const { return current; }
  bool IsMusicPlaying() const;
  // Tracks loaded so far (each once).
  int LoadedMusicCount() const { return int(cache.size()); }
  // Forgets the tracks and the effects' clips (before the audio device goes away).
  void Unload();

 private:
  Audio& audio;
  UISounds sounds;
  std::unique_ptr<MusicSource> source;
  std::map<std::string, std::shared_ptr<MusicClip>, std::less<>> cache;
  std::string waiting;  // a track asked for whose file has not come yet (the browser)
  bool waitingForArrival = false;
  // Dropped with the manager: a track that arrives later finds nobody to start it.
  std::shared_ptr<AudioManager*> alive = std::make_shared<AudioManager*>(this);
  std::string current;
};

}  // namespace Mahjong

#include "app/UISounds.h"

#include <map>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Audio.h"

namespace Mahjong {

namespace {
struct State {
  bool enabled = true;
  const Application* owner = nullptr;  // the clips belong to this application's audio device
  EffectSource source;
  std::map<std::string, std::shared_ptr<SoundClip>, std::less<>> clips;
  std::map<std::string, int, std::less<>> requests;
};
State& Shared() {
  static State state;
  return state;
}
}  // namespace

void UISounds::Play(std::string_view name) {
  State& s = Shared();
  auto counted = s.requests.find(name);
  if (counted == s.requests.end()) counted = s.requests.emplace(std::string(name), 0).first;
  ++counted->second;
  if (!s.enabled || !Application::Exists()) return;
  Application& app = Application::Current();
  if (s.owner != &app) {
    s.clips.clear();
    s.owner = &app;
    app.onQuit.Add([] {
      Shared().clips.clear();
      Shared().owner = nullptr;
    });
  }
  auto found = s.clips.find(name);
  if (found == s.clips.end())
    found =
        s.clips.emplace(std::string(name), Audio::Current().LoadSound("Sounds/" + std::string(name))).first;
  if (found->second) s.source.PlayOneShot(*found->second);
}

void UISounds::SetEnabled(bool enabled) {
  Shared().enabled = enabled;
}
bool UISounds::Enabled() {
  return Shared().enabled;
}

int UISounds::RequestCount(std::string_view name) {
  const State& s = Shared();
  auto found = s.requests.find(name);
  return found == s.requests.end() ? 0 : found->second;
}

}  // namespace Mahjong

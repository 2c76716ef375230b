#include "app/AudioManager.h"

#include <spdlog/spdlog.h>

#include "engine/Audio.h"
#include "engine/core/Resources.h"

namespace Mahjong {

AudioManager::AudioManager(Audio& device)
    : audio(device), sounds(device), source(std::make_unique<MusicSource>()) {
  source->loop = true;
}
AudioManager::~AudioManager() = default;

void AudioManager::UpdateBgMusic(const std::string& name) {
  if (name == current && source->IsPlaying()) return;
  source->Stop();
  source->clip.reset();
  current.clear();
  waiting.clear();
  if (name.empty() || name.find(NoMusic) != std::string::npos) return;
  auto found = cache.find(name);
  if (found == cache.end() && !Resources::Ready("BGM/" + name, ".ogg")) {
    // In the browser the track comes after the first level is ready: it starts once it has.
    if (!waitingForArrival) {
      waitingForArrival = true;
      Resources::OnArrived([weak = std::weak_ptr<AudioManager*>(alive)] {
        const auto self = weak.lock();
        if (!self) return;
        AudioManager& manager = **self;
        manager.waitingForArrival = false;
        if (!manager.waiting.empty()) manager.UpdateBgMusic(std::string(manager.waiting));
      });
    }
    waiting = name;
    return;
  }
  if (found == cache.end()) {
    found = cache.emplace(name, audio.LoadMusic("BGM/" + name)).first;
    if (!found->second) spdlog::error("no music named {} under BGM/", name);
  }
  if (!found->second) return;
  source->clip = found->second;
  source->Play();
  current = name;
}

bool AudioManager::IsMusicPlaying() const {
  return source->IsPlaying();
}

void AudioManager::Unload() {
  source->Stop();
  source->clip.reset();
  cache.clear();
  current.clear();
  sounds.Unload();
}

}  // namespace Mahjong

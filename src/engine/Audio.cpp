#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/core/Resources.h"

namespace Mahjong {

namespace {
// SDL_mixer has one device a process: the clips decode against it once it opens (at the first gesture in
// the browser). Engine-internal; nothing outside this file reads it.
Audio* current = nullptr;

std::filesystem::path FindClip(std::string_view name) {
  for (const char* extension : {".ogg", ".wav"}) {
    std::filesystem::path path = Resources::PathOf(name, extension);
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}
}  // namespace

SoundClip::~SoundClip() {
  if (chunk) Mix_FreeChunk(chunk);
}

Mix_Chunk* SoundClip::Chunk() const {
  if (!decoded && current && current->HasDevice()) {
    decoded = true;
    if (!source.empty() && !(chunk = Mix_LoadWAV(source.c_str())))
      spdlog::warn("audio: cannot load {}: {}", source.string(), Mix_GetError());
  }
  return chunk;
}

Mix_Music* MusicClip::Music() const {
  if (!opened && current && current->HasDevice()) {
    opened = true;
    if (!source.empty() && !(music = Mix_LoadMUS(source.c_str())))
      spdlog::warn("audio: cannot load {}: {}", source.string(), Mix_GetError());
  }
  return music;
}

MusicClip::~MusicClip() {
  if (music) Mix_FreeMusic(music);
}

Audio::Audio(bool waitForGesture) : waitsForGesture(waitForGesture) {
  current = this;
  if (!waitsForGesture) Open();
}

void Audio::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    spdlog::info("audio: no audio device ({}); the game runs silently", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(16);
  open = true;
}

void Audio::OnGesture() {
  if (!waitsForGesture) return;
  waitsForGesture = false;
  Open();
  if (MusicSource* music = std::exchange(waitingMusic, nullptr)) music->Play();
}

Audio::~Audio() {
  if (current == this) current = nullptr;
  if (open) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
  }
}

std::shared_ptr<SoundClip> Audio::LoadSound(std::string_view name) {
  const auto path = FindClip(name);
  if (path.empty()) {
    spdlog::warn("audio: no sound \"{}\" (.ogg or .wav)", name);
    return nullptr;
  }
  auto clip = std::make_shared<SoundClip>();
  clip->name = std::filesystem::path(std::string(name)).filename().string();
  if (open || waitsForGesture) clip->source = path;
  return clip;
}

std::shared_ptr<MusicClip> Audio::LoadMusic(std::string_view name) {
  const auto path = FindClip(name);
  if (path.empty()) {
    spdlog::warn("audio: no music \"{}\" (.ogg or .wav)", name);
    return nullptr;
  }
  auto clip = std::make_shared<MusicClip>();
  clip->name = std::filesystem::path(std::string(name)).filename().string();
  if (open || waitsForGesture) clip->source = path;
  if (open && !clip->Music()) return nullptr;
  return clip;
}

MusicSource::~MusicSource() {
  if (current && current->waitingMusic == this) current->waitingMusic = nullptr;
}

void MusicSource::Play() {
  playing = clip != nullptr;
  if (current) current->waitingMusic = playing && current->WaitsForGesture() ? this : nullptr;
  if (Mix_Music* music = clip ? clip->Music() : nullptr) {
    Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME));
    Mix_PlayMusic(music, loop ? -1 : 1);
  }
}

void MusicSource::Stop() {
  if (playing && clip && clip->Music()) Mix_HaltMusic();
  playing = false;
  if (current && current->waitingMusic == this) current->waitingMusic = nullptr;
}

void EffectSource::PlayOneShot(const SoundClip& clip) {
  if (!enabled) return;
  ++played;
  Mix_Chunk* chunk = clip.Chunk();
  if (!chunk) return;
  const int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
}

}  // namespace Mahjong

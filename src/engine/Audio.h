#pragma once
// Audio with SDL2_mixer: clips by resource name ("Sounds/select" is Sounds/select.ogg or .wav),
// one looping music source and effect sources whose clips play once and overlap. Without an audio
// device everything goes on silently; the log says so once.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace Mahjong {

// A short sound, loaded whole.
struct SoundClip {
  std::string name;
  // The samples, decoded from `source` when the clip first plays (decoding every effect at start
  // was a quarter of a slow phone's start-up); null when silent.
  Mix_Chunk* Chunk() const;
  std::filesystem::path source;
  ~SoundClip();

 private:
  mutable Mix_Chunk* chunk = nullptr;
  mutable bool decoded = false;
};

// A music track, streamed.
struct MusicClip {
  std::string name;
  Mix_Music* music = nullptr;  // null when silent
  ~MusicClip();
};

class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool HasDevice() const { return open; }

  // Null (and a log line) when no file of that name exists; a silent clip without a device.
  std::shared_ptr<SoundClip> LoadSound(std::string_view name);
  std::shared_ptr<MusicClip> LoadMusic(std::string_view name);

 private:
  bool open = false;
};

// The music source: one clip at a time, looping when `loop` is set.
class MusicSource {
 public:
  bool loop = true;
  float volume = 1;
  std::shared_ptr<MusicClip> clip;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing; }

 private:
  bool playing = false;
};

// An effect source: every PlayOneShot plays its clip once, over whatever is still playing.
class EffectSource {
 public:
  bool enabled = true;
  float volume = 1;

  void PlayOneShot(const SoundClip& clip);
  // Clips started so far; for tests that run without sound.
  int PlayedCount() const { return played; }

 private:
  int played = 0;
};

}  // namespace Mahjong

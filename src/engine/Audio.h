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
  std::filesystem::path source;
  // The stream: opened from `source` with the device (a clip asked for before the device opened is
  // opened then); null when silent.
  Mix_Music* Music() const;
  ~MusicClip();

 private:
  friend class Audio;
  mutable Mix_Music* music = nullptr;
  mutable bool opened = false;
};

class MusicSource;

class Audio {
 public:
  // Whether the device waits for the first gesture by default: in the browser.
#ifdef __EMSCRIPTEN__
  static constexpr bool GestureFirst = true;
#else
  static constexpr bool GestureFirst = false;
#endif
  explicit Audio(bool waitForGesture = GestureFirst);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool HasDevice() const {
    return open;
  }
  // In the browser the device opens at the player's first gesture (a page gets no sound before one,
  // and opening it costs a slow phone a tenth of a second of the start): until then clips load
  // silent and the music asked for starts when the device opens. Elsewhere it opens at once.
  bool WaitsForGesture() const {
    return waitsForGesture;
  }
  // The player's tap, click or key (in the browser, the page's own trusted event: the automatic
  // player's taps are no gesture): the device opens when it was waiting for one.
  void OnGesture();

  // Null (and a log line) when no file of that name exists; a silent clip without a device.
  std::shared_ptr<SoundClip> LoadSound(std::string_view name);
  std::shared_ptr<MusicClip> LoadMusic(std::string_view name);

 private:
  friend class MusicSource;
  void Open();

  bool open = false;
  bool waitsForGesture = false;
  MusicSource* waitingMusic = nullptr;  // playing while the device waits for a gesture
};

// The music source: one clip at a time, looping when `loop` is set.
class MusicSource {
 public:
  bool loop = true;
  float volume = 1;
  std::shared_ptr<MusicClip> clip;

  MusicSource() = default;
  MusicSource(const MusicSource&) = delete;
  MusicSource& operator=(const MusicSource&) = delete;
  ~MusicSource();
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

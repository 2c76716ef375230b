#pragma once
// What the browser build's standard library (the libc++ 13 of Debian's emscripten) lacks, filled in so
// that one code base builds for both: <coroutine> exists there only as <experimental/coroutine>, and
// std::jthread, <stop_token> and std::from_chars for floating point not at all. The desktop build uses the
// standard ones unchanged.
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// The code names the coroutine types in std, as in the standard.
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
// Every coroutine in a file that includes this one would warn that the experimental machinery is
// going away: it is the only one this compiler has. Left on for the rest of the file on purpose.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif

// Symmetric transfer (an await_suspend that returns the next coroutine) needs guaranteed tail calls,
// which WebAssembly has only with its tail-call feature; without it the routines resume each other by
// plain calls. A build may set this to 0 to run that form anywhere.
#ifndef MAHJONG_COROUTINE_TAIL_CALLS
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define MAHJONG_COROUTINE_TAIL_CALLS 0
#else
#define MAHJONG_COROUTINE_TAIL_CALLS 1
#endif
#endif

#if __has_include(<stop_token>)
#include <stop_token>
#endif

namespace Mahjong {

// False in the browser build, which runs without threads so that any static host can serve it: work
// that the desktop hands to a worker runs on the main thread there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool HasThreads = false;
#else
inline constexpr bool HasThreads = true;
#endif

#if defined(__cpp_lib_jthread)
using JThread = std::jthread;
using StopToken = std::stop_token;
using StopSource = std::stop_source;
#else
// The part of std::stop_token and std::stop_source the code base uses: a shared flag, no callbacks.
class StopToken {
 public:
  StopToken() = default;
  bool stop_requested() const noexcept { return flag && flag->load(std::memory_order_acquire); }
  bool stop_possible() const noexcept { return flag != nullptr; }

 private:
  friend class StopSource;
  explicit StopToken(std::shared_ptr<std::atomic<bool> > f) : flag(std::move(f)) {}
  std::shared_ptr<std::atomic<bool> > flag;
};

class StopSource {
 public:
  StopSource() : flag(std::make_shared<std::atomic<bool> >(false)) {}
  bool request_stop() noexcept { return flag && !flag->exchange(true, std::memory_order_acq_rel); }
  bool stop_requested() const noexcept { return flag && flag->load(std::memory_order_acquire); }
  StopToken get_token() const noexcept { return StopToken(flag); }

 private:
  std::shared_ptr<std::atomic<bool> > flag;
};

// std::jthread: asks for a stop and joins when destroyed; a function whose first parameter is a
// StopToken gets the thread's.
class JThread {
 public:
  JThread() noexcept = default;
  template <class F, class... Args>
  explicit JThread(F&& f, Args&&... args) {
    if constexpr (std::is_invocable_v<std::decay_t<F>, StopToken, std::decay_t<Args>...>)
      thread = std::thread(std::forward<F>(f), source.get_token(), std::forward<Args>(args)...);
    else
      thread = std::thread(std::forward<F>(f), std::forward<Args>(args)...);
  }
  JThread(JThread&&) noexcept = default;
  JThread& operator=(JThread&& other) noexcept {
    if (this != &other) {
      Finish();
      thread = std::move(other.thread);
      source = std::move(other.source);
    }
    return *this;
  }
  ~JThread() { Finish(); }

  bool joinable() const noexcept { return thread.joinable(); }
  void join() { thread.join(); }
  void detach() { thread.detach(); }
  bool request_stop() noexcept { return source.request_stop(); }
  StopToken get_stop_token() const noexcept { return source.get_token(); }
  StopSource get_stop_source() const noexcept { return source; }

 private:
  void Finish() {
    if (thread.joinable()) {
      source.request_stop();
      thread.join();
    }
  }
  StopSource source;
  std::thread thread;
};
#endif

// std::from_chars(first, last, value, std::chars_format::general) for a float where the library lacks
// it: an optional minus, then decimal digits with a point and an exponent, or "inf", "infinity", "nan";
// no leading space, plus or hexadecimal, whatever the locale. Built everywhere, so the desktop tests
// hold it to the standard one.
inline std::from_chars_result FromCharsWithoutLibrary(const char* first, const char* last, float& value) {
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last) return {first, std::errc::invalid_argument};
  const char lead = char(*digits | 0x20);
  const char* run = digits;
  if (lead == 'i' || lead == 'n') {
    run = last;  // strtof reads these words as from_chars does
  } else {
    if (!(*digits == '.' || (*digits >= '0' && *digits <= '9'))) return {first, std::errc::invalid_argument};
    // The longest run of the characters a decimal number may hold: strtof must not read hexadecimal.
    while (run != last && ((*run >= '0' && *run <= '9') || *run == '.' || *run == 'e' || *run == 'E' ||
                           ((*run == '+' || *run == '-') && (run[-1] == 'e' || run[-1] == 'E'))))
      ++run;
  }
  const std::string text(first, run);
  char* end = nullptr;
  errno = 0;
  const float parsed = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  return FromCharsWithoutLibrary(first, last, value);
#endif
}

}  // namespace Mahjong

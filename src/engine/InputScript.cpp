#include "engine/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/FileIO.h"

namespace Mahjong {

namespace {

// A word of a line and the column (counted from 1) where it starts.
struct Word {
  std::string_view text;
  int column;
};

std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  for (size_t at = 0; at < line.size();) {
    if (space(line[at])) {
      ++at;
      continue;
    }
    const size_t from = at;
    while (at < line.size() && !space(line[at])) ++at;
    words.push_back({line.substr(from, at - from), int(from) + 1});
  }
  return words;
}

// The largest magnitude a pixel position, a wheel turn or a frame count may have: what an int holds.
constexpr float IntLimit = 2147483520.0f;  // the largest float below 2^31

// A number checked against IntLimit as a whole number; a drag's steps between two such points may round a
// little past it.
int Whole(float value) {
  return static_cast<int>(std::clamp(value, -IntLimit, IntLimit));
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& source) {
  InputScript script;
  // Some editors start a UTF-8 file with a byte-order mark: it is no part of the first command.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<Word> words = Words(line);
    if (words.empty()) continue;
    const std::string verb(words[0].text);
    const auto fail = [&](int column, const std::string& what) {
      throw std::runtime_error("input script " + source + " line " + std::to_string(number) + ", column " +
                               std::to_string(column) + ": " + what);
    };
    // count numbers after the verb, each finite and at most `limit` in size.
    const auto numbers = [&](size_t count, float limit) {
      std::vector<float> values;
      for (size_t i = 1; i <= count; ++i) {
        if (i >= words.size())
          fail(words[0].column, "\"" + verb + "\" needs " + std::to_string(count) + " number(s)");
        const Word& w = words[i];
        const std::string word(w.text);
        char* parsed = nullptr;
        errno = 0;
        const float v = std::strtof(word.c_str(), &parsed);
        if (parsed != word.c_str() + word.size() || !std::isfinite(v) || errno == ERANGE)
          fail(w.column, "\"" + word + "\" is not a number");
        if (std::fabs(v) > limit) fail(w.column, "\"" + word + "\" is too large for \"" + verb + "\"");
        values.push_back(v);
      }
      if (words.size() > count + 1)
        fail(words[count + 1].column,
             "unexpected \"" + std::string(words[count + 1].text) + "\" after \"" + verb + "\"");
      return values;
    };
    const auto rest = [&] {
      if (words.size() < 2) fail(words[0].column, "\"" + verb + "\" needs an argument");
      std::string value(line.substr(size_t(words[1].column - 1)));
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.pop_back();
      return value;
    };
    auto& out = script.commands;
    if (verb == "wait") {
      const float s = numbers(1, std::numeric_limits<float>::max())[0];
      if (s < 0) fail(words[1].column, "a wait cannot be negative");
      out.push_back({Kind::Wait, s});
    } else if (verb == "frames") {
      const float n = numbers(1, IntLimit)[0];
      if (n < 0) fail(words[1].column, "a frame count cannot be negative");
      out.push_back({Kind::Frames, n});
    } else if (verb == "tap") {
      const auto p = numbers(2, IntLimit);
      out.push_back({Kind::Down, p[0], p[1]});
      out.push_back({Kind::Frames, 1});
      out.push_back({Kind::Up, p[0], p[1]});
    } else if (verb == "down" || verb == "move" || verb == "up") {
      const auto p = numbers(2, IntLimit);
      out.push_back({verb == "down" ? Kind::Down : verb == "move" ? Kind::Move : Kind::Up, p[0], p[1]});
    } else if (verb == "drag") {
      const auto p = numbers(5, IntLimit);
      const float seconds = p[4];
      if (seconds < 0) fail(words[5].column, "a drag cannot take negative time");
      constexpr int Steps = 10;
      out.push_back({Kind::Down, p[0], p[1]});
      for (int i = 1; i <= Steps; ++i) {
        out.push_back({Kind::Wait, seconds / Steps});
        out.push_back({Kind::Move, p[0] + (p[2] - p[0]) * i / Steps, p[1] + (p[3] - p[1]) * i / Steps});
      }
      out.push_back({Kind::Frames, 1});
      out.push_back({Kind::Up, p[2], p[3]});
    } else if (verb == "key") {
      const std::string name = rest();
      if (SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN)
        fail(words[1].column, "unknown key \"" + name + "\"");
      out.push_back({Kind::Key, 0, 0, name});
      out.push_back({Kind::Frames, 1});
      out.push_back({Kind::KeyUp, 0, 0, name});
    } else if (verb == "hold" || verb == "release") {
      // A key held across other commands (a modifier with a click), until released.
      const std::string name = rest();
      if (SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN)
        fail(words[1].column, "unknown key \"" + name + "\"");
      out.push_back({verb == "hold" ? Kind::Key : Kind::KeyUp, 0, 0, name});
    } else if (verb == "wheel") {
      out.push_back({Kind::Wheel, numbers(1, IntLimit)[0]});
    } else if (verb == "text") {
      out.push_back({Kind::Text, 0, 0, rest()});
    } else if (verb == "screenshot") {
      out.push_back({Kind::Screenshot, 0, 0, rest()});
    } else if (verb == "size") {
      const auto p = numbers(2, 8192);
      if (p[0] < 16 || p[1] < 16) fail(words[1].column, "a window size is 16 to 8192 pixels");
      out.push_back({Kind::Size, p[0], p[1]});
    } else if (verb == "quit") {
      out.push_back({Kind::Quit});
    } else {
      fail(words[0].column, "unknown command \"" + verb + "\"");
    }
  }
  return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = FileIO::LoadFile(path);
  return Parse(std::string(bytes.begin(), bytes.end()), path.string());
}

void InputScript::Step(float now, const Actions& actions) {
  if (waiting) {
    if (framesLeft > 0 && --framesLeft > 0) return;  // counts the frames after the one that waited
    if (waitUntil >= 0 && now + 1e-6f < waitUntil) return;
    waiting = false;
    waitUntil = -1;
    framesLeft = 0;
  }
  while (next < commands.size()) {
    const Command& c = commands[next++];
    SDL_Event e{};
    const auto mouse = [&](Uint32 type) {
      e.type = type;
      if (type == SDL_MOUSEMOTION) {
        e.motion.x = Whole(c.a);
        e.motion.y = Whole(c.b);
        e.motion.state = SDL_BUTTON_LMASK;
      } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = Whole(c.a);
        e.button.y = Whole(c.b);
      }
      SDL_PushEvent(&e);
    };
    switch (c.kind) {
      case Kind::Wait:
        waiting = true;
        waitUntil = now + c.a;
        return;
      case Kind::Frames:
        if (c.a < 1) break;
        waiting = true;
        framesLeft = Whole(c.a);
        return;
      case Kind::Down:
        mouse(SDL_MOUSEBUTTONDOWN);
        break;
      case Kind::Move:
        mouse(SDL_MOUSEMOTION);
        break;
      case Kind::Up:
        mouse(SDL_MOUSEBUTTONUP);
        break;
      case Kind::Key:
      case Kind::KeyUp:
        e.type = c.kind == Kind::Key ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = c.kind == Kind::Key ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDL_GetKeyFromName(c.text.c_str());
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        SDL_PushEvent(&e);
        break;
      case Kind::Wheel:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = Whole(c.a);
        e.wheel.preciseY = c.a;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
        break;
      case Kind::Text:
        for (std::size_t at = 0; at < c.text.size();) {
          e = SDL_Event{};
          e.type = SDL_TEXTINPUT;
          std::size_t n = std::min<std::size_t>(c.text.size() - at, sizeof(e.text.text) - 1);
          // Cut on a character's start; bytes that are no UTF-8 (no start within reach) go as they are.
          std::size_t cut = n;
          while (cut > 0 && at + cut < c.text.size() &&
                 (static_cast<unsigned char>(c.text[at + cut]) & 0xC0) == 0x80)
            --cut;
          if (cut > 0) n = cut;
          std::memcpy(e.text.text, c.text.data() + at, n);
          SDL_PushEvent(&e);
          at += n;
        }
        break;
      case Kind::Screenshot:
        if (actions.screenshot) actions.screenshot(c.text);
        break;
      case Kind::Size:
        if (actions.resize) actions.resize(static_cast<int>(c.a), static_cast<int>(c.b));
        break;
      case Kind::Quit:
        if (actions.quit) actions.quit();
        return;
    }
  }
}

}  // namespace Mahjong

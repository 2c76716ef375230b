#pragma once
// The tool's log lines for its log panel: every line of the default logger (info and up) is kept, the
// last MaxLines of them, with its level. Generation threads log too, hence the lock.
#include <spdlog/common.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Mahjong {

class ToolLog {
 public:
  struct Line {
    spdlog::level::level_enum level;
    std::string text;
  };
  static constexpr std::size_t MaxLines = 500;

  // Joins the default logger; Detach (or destruction) leaves it.
  ToolLog();
  ~ToolLog();
  ToolLog(const ToolLog&) = delete;
  ToolLog& operator=(const ToolLog&) = delete;

  std::vector<Line> Lines() const;
  // Whether a line holding text has been logged (tests and scripts look for "Done", "save", ...).
  bool Contains(const std::string& text) const;
  void Clear();
  void Add(spdlog::level::level_enum level, std::string text);

 private:
  class Sink;
  mutable std::mutex mutex;
  std::deque<Line> lines;
  std::shared_ptr<Sink> sink;
};

}  // namespace Mahjong

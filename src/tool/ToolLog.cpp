#include "tool/ToolLog.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace Mahjong {

class ToolLog::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit Sink(ToolLog& log) : owner(&log) {}
  void Detach() {
    std::lock_guard lock(mutex_);
    owner = nullptr;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (owner && msg.level >= spdlog::level::info)
      owner->Add(msg.level, std::string(msg.payload.begin(), msg.payload.end()));
  }
  void flush_() override {}

 private:
  ToolLog* owner;
};

ToolLog::ToolLog() : sink(std::make_shared<Sink>(*this)) {
  spdlog::default_logger()->sinks().push_back(sink);
}

ToolLog::~ToolLog() {
  sink->Detach();
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void ToolLog::Add(spdlog::level::level_enum level, std::string text) {
  std::lock_guard lock(mutex);
  lines.push_back({level, std::move(text)});
  if (lines.size() > MaxLines) lines.pop_front();
}

std::vector<ToolLog::Line> ToolLog::Lines() const {
  std::lock_guard lock(mutex);
  return {lines.begin(), lines.end()};
}

bool ToolLog::Contains(const std::string& text) const {
  std::lock_guard lock(mutex);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

void ToolLog::Clear() {
  std::lock_guard lock(mutex);
  lines.clear();
}

}  // namespace Mahjong

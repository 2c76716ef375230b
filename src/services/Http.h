#pragma once
// Bounded HTTP exchanges for the services: connect and read time-outs, a cap on the whole exchange and
// on the body, no redirects. Safe to call from any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace Mahjong::Http {

struct Limits {
  double connectSeconds = 2;
  double readSeconds = 2.5;
  double totalSeconds = 3;
  std::size_t maxBytes = 64 * 1024;
};

struct Result {
  bool ok = false;    // a 2xx answer with a body within the limits
  int status = 0;     // the HTTP status, 0 when none came
  std::string body;   // when ok
  std::string error;  // why not, for the log
};

// An address split for the client: "http://127.0.0.1:8080" and "/config.json". False (with the reason)
// unless it is a plain http:// or https:// address with a host.
bool SplitUrl(std::string_view url, std::string& origin, std::string& path, std::string& error);

Result Get(const std::string& url, const Limits& limits);
Result Post(const std::string& url, const std::string& body, std::string_view contentType,
            const Limits& limits);

}  // namespace Mahjong::Http

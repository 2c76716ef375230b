#pragma once
// Bounded HTTP exchanges for the services: connect and read time-outs, a cap on the whole exchange and
// on the body, no redirects. Safe to call from any thread.
//
// Start() is the one way both builds share: it returns at once and the exchange is looked at from the
// frame (or a timer) until it is done. On the desktop the blocking client runs on a detached worker; in
// the browser the page's own fetch does the work and answers on the main thread.
#include <cstddef>
#include <memory>
#include <mutex>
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

struct Request {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::string body;         // POST only
  std::string contentType;  // of the body
};

// An exchange under way. Done() says whether its result has come; Take() hands it over once.
class Exchange {
 public:
  bool Done() const;
  // The result when Done(), else an empty failure.
  Result Take();
  // The client's side: the result arrives (only the first one counts).
  void Finish(Result result);

 private:
  mutable std::mutex mutex;
  bool done = false;
  Result result;
};

// An address split for the client: "http://127.0.0.1:8080" and "/config.json". False (with the reason)
// unless it is a plain http:// or https:// address with a host.
bool SplitUrl(std::string_view url, std::string& origin, std::string& path, std::string& error);

// Starts the exchange without waiting. Dropping the handle abandons it: it ends harmlessly on its own.
// An address that SplitUrl refuses gives an exchange that is done at once with the reason.
std::shared_ptr<Exchange> Start(Request request, const Limits& limits);

// The build's client behind Start, for an address SplitUrl took: a worker on the desktop, the page's
// fetch in the browser. It finishes `exchange` whatever happens.
void Begin(std::shared_ptr<Exchange> exchange, Request request, const Limits& limits);

#ifndef __EMSCRIPTEN__
// Blocking exchanges: the desktop only (the browser's main thread cannot wait for an answer).
Result Get(const std::string& url, const Limits& limits);
Result Post(const std::string& url, const std::string& body, std::string_view contentType,
            const Limits& limits);
#endif

}  // namespace Mahjong::Http

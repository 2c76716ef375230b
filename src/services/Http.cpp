#include "services/Http.h"

#ifndef __EMSCRIPTEN__
#include <httplib.h>
#endif

#include <cctype>
#include <chrono>
#include <system_error>
#include <thread>

namespace Mahjong::Http {

#ifndef __EMSCRIPTEN__
namespace {

using Clock = std::chrono::steady_clock;

void Configure(httplib::Client& client, const Limits& limits) {
  auto split = [](double seconds) {
    const auto micros = static_cast<long long>(seconds * 1e6);
    return std::pair<time_t, time_t>(micros / 1000000, micros % 1000000);
  };
  auto [cs, cu] = split(limits.connectSeconds);
  auto [rs, ru] = split(limits.readSeconds);
  client.set_connection_timeout(cs, cu);
  client.set_read_timeout(rs, ru);
  client.set_write_timeout(rs, ru);
  client.set_follow_location(false);  // a redirect could lead to any host
  client.set_keep_alive(false);
}

// Sends the request with the body capped and the whole exchange bounded in time.
Result Send(const std::string& url, httplib::Request request, const Limits& limits) {
  Result result;
  std::string origin, path;
  if (!SplitUrl(url, origin, path, result.error)) return result;
  httplib::Client client(origin);
  Configure(client, limits);
  request.path = path;
  const auto deadline = Clock::now() + std::chrono::duration<double>(limits.totalSeconds);
  bool tooBig = false, tooSlow = false;
  std::string body;
  request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    if (body.size() + length > limits.maxBytes) {
      tooBig = true;
      return false;
    }
    if (Clock::now() > deadline) {
      tooSlow = true;
      return false;
    }
    body.append(data, length);
    return true;
  };
  auto res = client.send(request);
  if (tooBig) {
    result.error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
    return result;
  }
  if (tooSlow) {
    result.error = "the answer took longer than " + std::to_string(limits.totalSeconds) + " s";
    return result;
  }
  if (!res) {
    result.error = "no answer: " + httplib::to_string(res.error());
    return result;
  }
  result.status = res->status;
  if (res->status < 200 || res->status >= 300) {
    result.error = "HTTP status " + std::to_string(res->status);
    return result;
  }
  result.ok = true;
  result.body = std::move(body);
  return result;
}

}  // namespace
#endif

bool SplitUrl(std::string_view url, std::string& origin, std::string& path, std::string& error) {
  std::size_t schemeEnd = 0;
  if (url.starts_with("http://")) {
    schemeEnd = 7;
  } else if (url.starts_with("https://")) {
    schemeEnd = 8;
  } else {
    error = "not an http:// or https:// address";
    return false;
  }
  for (char c : url) {
    if (std::iscntrl(static_cast<unsigned char>(c)) || c == ' ') {
      error = "the address holds spaces or control characters";
      return false;
    }
  }
  const std::size_t slash = url.find('/', schemeEnd);
  const std::string_view host =
      url.substr(schemeEnd, slash == std::string_view::npos ? url.npos : slash - schemeEnd);
  if (host.empty() || host.find('@') != std::string_view::npos) {
    error = host.empty() ? "the address has no host" : "the address carries a user name";
    return false;
  }
  origin = std::string(url.substr(0, schemeEnd + host.size()));
  path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  return true;
}

bool Exchange::Done() const {
  std::lock_guard lock(mutex);
  return done;
}

Result Exchange::Take() {
  std::lock_guard lock(mutex);
  if (!done) return {false, 0, {}, "the exchange has not finished"};
  return std::move(result);
}

void Exchange::Finish(Result value) {
  std::lock_guard lock(mutex);
  if (done) return;
  result = std::move(value);
  done = true;
}

#ifndef __EMSCRIPTEN__
// (The browser's client is in HttpFetch.cpp.)
Result Get(const std::string& url, const Limits& limits) {
  httplib::Request request;
  request.method = "GET";
  return Send(url, std::move(request), limits);
}

Result Post(const std::string& url, const std::string& body, std::string_view contentType,
            const Limits& limits) {
  httplib::Request request;
  request.method = "POST";
  request.body = body;
  request.set_header("Content-Type", std::string(contentType));
  return Send(url, std::move(request), limits);
}

void Begin(std::shared_ptr<Exchange> exchange, Request request, const Limits& limits) {
  try {
    // The worker holds its own reference: an abandoned exchange still ends within its limits.
    std::thread([exchange, request = std::move(request), limits] {
      exchange->Finish(request.method == "POST" ? Post(request.url, request.body, request.contentType, limits)
                                                : Get(request.url, limits));
    }).detach();
  } catch (const std::system_error& e) {
    // A machine out of threads goes on offline rather than not at all.
    exchange->Finish({false, 0, {}, std::string("no worker for the exchange: ") + e.what()});
  }
}
#endif

std::shared_ptr<Exchange> Start(Request request, const Limits& limits) {
  auto exchange = std::make_shared<Exchange>();
  std::string origin, path, why;
  if (SplitUrl(request.url, origin, path, why))
    Begin(exchange, std::move(request), limits);
  else
    exchange->Finish({false, 0, {}, why});
  return exchange;
}

}  // namespace Mahjong::Http

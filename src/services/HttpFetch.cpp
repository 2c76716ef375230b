// The browser's exchanges: emscripten's Fetch API (an XMLHttpRequest underneath), answered on the main
// thread, with the desktop's rules: the whole exchange within the limits' total, the body capped, any
// status outside 2xx a failure, and no answer taken from a redirect.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "services/Http.h"

namespace Mahjong::Http {

namespace {

// The page's request behind a fetch: its own copy of the strings the fetch points into.
struct Flight {
  std::shared_ptr<Exchange> exchange;
  Request request;
  Limits limits;
  double started = 0;  // ms, emscripten_get_now
  const char* headers[3] = {nullptr, nullptr, nullptr};
  bool finished = false;  // the exchange has its result; later callbacks only clean up
  bool aborted = false;   // the fetch was stopped here: no callback comes after it
};

// The bodies below are JavaScript, kept out of the C++ formatter's hands.
// clang-format off
// emscripten's fetch of this version does not stop the request when it is closed, and its handlers
// would then write into freed memory: a fetch is closed only after its last callback, or once its
// request has really been aborted.
EM_JS(int, mahjong_fetch_abort, (int id), {
  var xhr = (typeof Fetch !== "undefined" && Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
  if (!xhr) return 0;
  xhr.abort();
  return 1;
});

// The browser follows redirects by itself and cannot be told not to; an answer that came through one
// is refused afterwards, as the desktop refuses the redirect.
EM_JS(int, mahjong_fetch_redirected, (int id, const char* asked), {
  var xhr = (typeof Fetch !== "undefined" && Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
  if (!xhr || !xhr.responseURL) return 0;
  try {
    var url = new URL(UTF8ToString(asked), location.href);
    url.hash = "";
    return url.href !== xhr.responseURL ? 1 : 0;
  } catch (e) {
    return 1;
  }
});
// clang-format on

Flight& Of(emscripten_fetch_t* fetch) {
  return *static_cast<Flight*>(fetch->userData);
}

void Finish(Flight& flight, Result result) {
  if (flight.finished) return;
  flight.finished = true;
  flight.exchange->Finish(std::move(result));
}

void Close(emscripten_fetch_t* fetch) {
  Flight* flight = &Of(fetch);
  emscripten_fetch_close(fetch);
  delete flight;
}

std::string TooBig(const Limits& limits) {
  return "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
}

void OnSuccess(emscripten_fetch_t* fetch) {
  Flight& flight = Of(fetch);
  Result result;
  result.status = fetch->status;
  if (fetch->numBytes > flight.limits.maxBytes) {
    result.error = TooBig(flight.limits);
  } else if (mahjong_fetch_redirected(static_cast<int>(fetch->id), flight.request.url.c_str())) {
    result.error = "the answer came through a redirect (not followed)";
  } else {
    result.ok = true;
    if (fetch->numBytes > 0) result.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  Finish(flight, std::move(result));
  Close(fetch);
}

void OnError(emscripten_fetch_t* fetch) {
  Flight& flight = Of(fetch);
  Result result;
  // 0: no answer at all (refused, unreachable, blocked by the page's cross-origin rules, or too slow).
  result.status = fetch->status == 0xffff ? 0 : fetch->status;
  const double elapsed = (emscripten_get_now() - flight.started) / 1000;
  // Time first: a request cut off by the time-out may still show the status its headers brought.
  if (elapsed >= flight.limits.totalSeconds * 0.95) {
    result.error = "the answer took longer than " + std::to_string(flight.limits.totalSeconds) + " s";
  } else if (result.status != 0) {
    result.error = "HTTP status " + std::to_string(result.status);
  } else {
    result.error = "no answer (the server is unreachable or refuses this page)";
  }
  Finish(flight, std::move(result));
  if (!flight.aborted) Close(fetch);
}

// The announced or received size past the cap ends the exchange at once.
void OnProgress(emscripten_fetch_t* fetch) {
  Flight& flight = Of(fetch);
  if (flight.finished) return;
  const std::uint64_t seen = std::max(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
  if (seen <= flight.limits.maxBytes) return;
  Finish(flight, {false, fetch->status, {}, TooBig(flight.limits)});
  // Aborted, the request calls back no more and may be closed now; otherwise its last callback does.
  if (mahjong_fetch_abort(static_cast<int>(fetch->id))) {
    flight.aborted = true;
    Close(fetch);
  }
}

}  // namespace

void Begin(std::shared_ptr<Exchange> exchange, Request request, const Limits& limits) {
  auto* flight = new Flight{std::move(exchange), std::move(request), limits};
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const std::string& method = flight->request.method;
  std::strncpy(attr.requestMethod, method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // The browser's one time-out covers the whole exchange, connecting included.
  attr.timeoutMSecs = static_cast<unsigned long>(limits.totalSeconds * 1000);
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  attr.onprogress = OnProgress;
  attr.userData = flight;
  if (method == "POST") {
    flight->headers[0] = "Content-Type";
    flight->headers[1] = flight->request.contentType.c_str();
    attr.requestHeaders = flight->headers;
    attr.requestData = flight->request.body.data();
    attr.requestDataSize = flight->request.body.size();
  }
  flight->started = emscripten_get_now();
  emscripten_fetch(&attr, flight->request.url.c_str());
}

}  // namespace Mahjong::Http

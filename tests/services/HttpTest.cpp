// The services' asynchronous exchange: Start returns at once, the result arrives for the poll, and the
// blocking client's rules (status, body cap, time-outs, refused addresses) hold through it.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "services/Http.h"

namespace Mahjong {
namespace {

using namespace testing;

Http::Result Await(const std::shared_ptr<Http::Exchange>& exchange) {
  EXPECT_TRUE(Eventually([&] { return exchange->Done(); }));
  return exchange->Take();
}

TEST(HttpStart, AnswersArriveForThePoll) {
  std::string posted, postedType;
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"auto_hint_time": 20})", "application/json");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    s.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
      posted = req.body;
      postedType = req.get_header_value("Content-Type");
      res.set_content("ok", "text/plain");
    });
  });
  const Http::Limits limits{1, 1, 2, 4096};
  struct Case {
    const char* name;
    Http::Request request;
    bool ok;
    int status;
    const char* body;
    const char* error;  // a part of the reason
  };
  const Case cases[] = {
      {"a GET", {"GET", server.Url(), "", ""}, true, 200, R"({"auto_hint_time": 20})", ""},
      {"a POST", {"POST", server.Url("/events"), "[1]", "application/json"}, true, 200, "ok", ""},
      {"a status outside 2xx", {"GET", server.Url("/missing"), "", ""}, false, 404, "", "HTTP status 404"},
      {"a body past the cap", {"GET", server.Url("/large"), "", ""}, false, 0, "", "larger than 4096"},
      {"a refused address", {"GET", "ftp://127.0.0.1/x", "", ""}, false, 0, "", "not an http"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Http::Result result = Await(Http::Start(c.request, limits));
    EXPECT_EQ(c.ok, result.ok) << result.error;
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.body, result.body);
    EXPECT_NE(std::string::npos, result.error.find(c.error)) << result.error;
  }
  EXPECT_EQ("[1]", posted);
  EXPECT_EQ("application/json", postedType);
}

TEST(HttpStart, NeverWaitsForAServerThatDoesNotAnswer) {
  SilentServer silent;
  auto exchange = Http::Start({"GET", silent.Url(), "", ""}, {0.2, 0.2, 0.3, 4096});
  EXPECT_FALSE(exchange->Done());  // back before any answer could come
  const Http::Result result = Await(exchange);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  // Dropping a handle while the exchange runs is harmless: the worker keeps its own reference.
  Http::Start({"GET", silent.Url(), "", ""}, {0.2, 0.2, 0.3, 4096}).reset();
}

TEST(HttpStart, TheFirstResultCounts) {
  auto exchange = Http::Start({"GET", "not an address", "", ""}, {});
  ASSERT_TRUE(exchange->Done());              // refused before any work
  exchange->Finish({true, 200, "late", ""});  // a client answering twice changes nothing
  const Http::Result result = exchange->Take();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(std::string::npos, result.error.find("not an http")) << result.error;
}

}  // namespace
}  // namespace Mahjong

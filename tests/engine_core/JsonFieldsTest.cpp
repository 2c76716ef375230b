// Records read and written through one table of fields: the written text, the one wording of refusals,
// ranges refused or taken to their nearest end, file order, and the keys a table only reads.
#include "engine/core/JsonFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace Mahjong {
namespace {

using JsonFields::Json;
using JsonFields::Member;
using JsonFields::Outside;
using JsonFields::Range;
using ::testing::HasSubstr;
using SystemTime = std::chrono::system_clock::time_point;

enum class Shade : int { Light = 0, Dark = 1 };

struct Sample {
  int id = 0;
  bool on = false;
  int count = 0;
  std::int64_t ticks = 0;
  float ratio = 0;
  std::string name = "none";
  Shade shade = Shade::Light;
  std::chrono::seconds wait{0};
  SystemTime when{};
  int level = 1;
  friend bool operator==(const Sample&, const Sample&) = default;
};

const JsonFields::Table<Sample>& Fields() {
  static const JsonFields::Table<Sample> table{
      {"id", Member<&Sample::id>, std::nullopt, JsonFields::Required},
      {"on", Member<&Sample::on>},
      {"count", Member<&Sample::count>, Range{0, 10}},
      {"ticks", Member<&Sample::ticks>},
      {"ratio", Member<&Sample::ratio>},
      {"name", Member<&Sample::name>, std::nullopt, JsonFields::NullIsEmpty},
      {"shade", Member<&Sample::shade>},
      {"wait", Member<&Sample::wait>},
      {"when", Member<&Sample::when>},
      {"level", Member<&Sample::level>, Range{1, 5, Outside::Nearest}},
      {"oldCount", Member<&Sample::count>, Range{0, 10}, JsonFields::ReadOnly},
  };
  return table;
}

Sample Read(const std::string& text) {
  Sample s;
  Fields().Read(Json::parse(text), s, "sample: ");
  return s;
}

TEST(JsonFields, WritesInTableOrderAndReadsBackTheSame) {
  Sample s;
  s.id = 7;
  s.on = true;
  s.count = 3;
  s.ticks = -638'000'000'000'000'000;
  s.ratio = 0.1f;
  s.name = "a \"quoted\" name";
  s.shade = Shade::Dark;
  s.wait = std::chrono::seconds(86'400);
  s.when = SystemTime(std::chrono::seconds(1'700'000'000));
  s.level = 4;
  const std::string text = Fields().Write(s);
  EXPECT_EQ(text, R"({"id":7,"on":true,"count":3,"ticks":-638000000000000000,"ratio":0.10000000149011612,)"
                  R"("name":"a \"quoted\" name","shade":1,"wait":86400,"when":1700000000,"level":4})");
  EXPECT_EQ(Fields().Object(s).dump(), text) << "both writers give nlohmann's compact text";
  EXPECT_EQ(Read(text), s);
}

TEST(JsonFields, RefusalsNameTheKeyTheFaultAndTheValue) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"([1])", "sample: not a JSON object"},
      {R"({"on":true})", "sample: \"id\" is missing"},
      {R"({"id":1,"on":1})", "sample: \"on\" is not true or false: 1"},
      {R"({"id":"1"})", "sample: \"id\" is not a whole number: \"1\""},
      {R"({"id":1.5})", "sample: \"id\" is not a whole number: 1.5"},
      {R"({"id":2147483648})", "sample: \"id\" is out of range (-2147483648 to 2147483647): 2147483648"},
      {R"({"id":1,"count":11})", "sample: \"count\" is out of range (0 to 10): 11"},
      {R"({"id":1,"oldCount":-1})", "sample: \"oldCount\" is out of range (0 to 10): -1"},
      {R"({"id":1,"ticks":18446744073709551615})",
       "sample: \"ticks\" is out of range (-9223372036854775808 to 9223372036854775807): "
       "18446744073709551615"},
      {R"({"id":1,"ratio":"half"})", "sample: \"ratio\" is not a number: \"half\""},
      {R"({"id":1,"ratio":1e39})", "sample: \"ratio\" is out of range: 1e+39"},
      {R"({"id":1,"name":5})", "sample: \"name\" is not a string: 5"},
      {R"({"id":1,"name":{"first":"a very long name","last":"that goes on and on"}})",
       "sample: \"name\" is not a string: {\"first\":\"a very long name\",\"last\":\"t..."},
      // Cut after 37 characters, not bytes, and never inside one.
      {R"({"id":1,"name":["ééééééééééééééééééééééééééééééééééééééééééé"]})",
       "sample: \"name\" is not a string: [\"ééééééééééééééééééééééééééééééééééé..."},
      {R"({"id":1,"wait":1e3})", "sample: \"wait\" is not a whole number: 1000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { Read(c.text); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq(c.message)));
  }
}

TEST(JsonFields, KeysApplyInFileOrderAndUnknownOrMissingOnesLeaveTheRecord) {
  const Sample s = Read(R"({"count":2,"unknown":[1,2],"id":3,"oldCount":9,"name":null})");
  EXPECT_EQ(s.id, 3);
  EXPECT_EQ(s.count, 9) << "the later key wins";
  EXPECT_EQ(s.name, "") << "null reads as empty where the table says so";
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(Read(R"({"id":3,"oldCount":9,"count":2})").count, 2);
  EXPECT_THAT(Fields().Write(s), ::testing::Not(HasSubstr("oldCount"))) << "a read-only key is never written";
}

TEST(JsonFields, NearestTakesTheEndOfTheRangeAndSaysSo) {
  struct Case {
    const char* value;
    int level;
  };
  const Case cases[] = {{"0", 1}, {"-99999999999", 1}, {"6", 5}, {"18446744073709551615", 5}, {"3", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    testing::LogCapture log;
    EXPECT_EQ(Read(std::string(R"({"id":1,"level":)") + c.value + "}").level, c.level);
    if (c.level == 3)
      EXPECT_EQ(log.Text(), "");
    else
      EXPECT_THAT(log.Text(), HasSubstr("sample: \"level\" is out of range (1 to 5): " +
                                        std::string(c.value) + "; taken as " + std::to_string(c.level)));
  }
}

TEST(JsonFields, TimePointsHoldOnlyWhatTheClockCan) {
  // Seconds past what the clock holds would overflow it: refused, never wrapped.
  const std::int64_t most =
      std::chrono::duration_cast<std::chrono::seconds>(SystemTime::duration::max()).count();
  EXPECT_THAT([&] { Read(R"({"id":1,"when":)" + std::to_string(most) + "}"); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("\"when\" is out of range")));
  const Sample s = Read(R"({"id":1,"when":)" + std::to_string(most - 1) + R"(,"wait":-5})");
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(s.when.time_since_epoch()).count(), most - 1);
  EXPECT_EQ(s.wait.count(), -5);
}

}  // namespace
}  // namespace Mahjong

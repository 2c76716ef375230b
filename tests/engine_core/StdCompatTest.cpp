#include "engine/core/StdCompat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace Mahjong {
namespace {

// The browser build parses floats without the library's from_chars: it must agree with it on what it
// accepts, where it stops and the value it gives.
TEST(StdCompatTest, FloatParsingMatchesTheStandardOne) {
  for (const std::string text : {"0",       "1",     "12.5",
                                 ".5",      "5.",    "0.1",
                                 "3.14159", "1e3",   "1E-3",
                                 "2.5e+2",  "1e",    "1e+",
                                 "7x",      "0x1p3", "1.2.3",
                                 "12abc",   "inf",   "nan",
                                 "-1",      "+1",    " 1",
                                 "",        ".",     "e5",
                                 "1e40",    "1e-50", "340282346638528859811704183484516925440",
                                 "00012",   "1,5",   "123456789012345678901234567890"}) {
    SCOPED_TRACE("\"" + text + "\"");
    float expected = -7, actual = -7;
    const auto want =
        std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::general);
    const auto got = FromCharsWithoutLibrary(text.data(), text.data() + text.size(), actual);
    EXPECT_EQ(got.ec, want.ec);
    if (want.ec != std::errc::invalid_argument) {
      EXPECT_EQ(got.ptr - text.data(), want.ptr - text.data());
    }
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual));
    } else {
      EXPECT_EQ(actual, expected);
    }
  }
}

TEST(StdCompatTest, JoiningThreadGivesItsStopTokenAndJoins) {
  bool sawStop = false;
  {
    JThread worker([&sawStop](StopToken stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      sawStop = true;
    });
  }  // the destructor asks for the stop and waits
  EXPECT_TRUE(sawStop);
}

}  // namespace
}  // namespace Mahjong

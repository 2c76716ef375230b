// The rating prompt's platform side: the recorded requests and answers, the store address from the
// preferences, and what may be opened.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/ui/UICanvas.h"
#include "services/ReviewService.h"

namespace Mahjong {
namespace {

using namespace testing;

class ReviewTest : public ServicesTest {
 protected:
  // What "Rate" opens is recorded instead of reaching the desktop.
  ReviewService::Opener Recorder() {
    return [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  // Both steps; the answer given by pressing `button` ("Rate" or "Later"), None when no card came.
  ReviewAnswer Ask(ReviewService& review, int playCount, const char* button) {
    ReviewAnswer answer = ReviewAnswer::None;
    review.RequestReviewFlow(playCount, [&](bool ok, const ReviewService::ReviewInfo& info) {
      if (!ok) return;
      review.LaunchReviewFlow(info, [&](ReviewAnswer a) { answer = a; });
      UIButton* press = std::string(button) == "Rate" ? review.RateButton() : review.LaterButton();
      ASSERT_NE(nullptr, press);
      press->onClick.Raise();
    });
    return answer;
  }
  UICanvas canvas;
  std::vector<std::string> opened;
};

TEST_F(ReviewTest, WithoutAStoreAddressNothingIsShownButTheRequestIsRecorded) {
  ReviewService review(canvas, Recorder());
  EXPECT_EQ(ReviewAnswer::None, Ask(review, 2, "Rate"));
  EXPECT_EQ(1, Preferences::GetInt(ReviewService::RequestsKey));
  EXPECT_EQ(2, Preferences::GetInt(ReviewService::LastPlayCountKey));
  EXPECT_FALSE(Preferences::HasKey(ReviewService::AnswerKey));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(0, canvas.Root().ChildCount());
}

TEST_F(ReviewTest, RateOpensTheStorePageAndLaterDoesNot) {
  Preferences::SetString(ReviewService::StoreUrlKey, "https://store.example/mahjong");
  ReviewService review(canvas, Recorder());
  EXPECT_EQ(ReviewAnswer::Later, Ask(review, 2, "Later"));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(static_cast<int>(ReviewAnswer::Later), Preferences::GetInt(ReviewService::AnswerKey));
  EXPECT_EQ(ReviewAnswer::Rate, Ask(review, 7, "Rate"));
  EXPECT_EQ(std::vector<std::string>{"https://store.example/mahjong"}, opened);
  EXPECT_EQ(static_cast<int>(ReviewAnswer::Rate), Preferences::GetInt(ReviewService::AnswerKey));
  EXPECT_EQ(2, Preferences::GetInt(ReviewService::RequestsKey));
  EXPECT_EQ(7, Preferences::GetInt(ReviewService::LastPlayCountKey));
}

TEST_F(ReviewTest, OnlyPlainWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"https://store.example/app?id=1", true},
      {"http://127.0.0.1:8080/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://store.example/a b", false},
      {"https://store.example/\n--x", false},
      {"https://user@store.example/", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(c.openable, ReviewService::IsOpenableUrl(c.url));
  }
  // A stored address that is not openable means no card at all.
  Preferences::SetString(ReviewService::StoreUrlKey, "file:///etc/passwd");
  ReviewService review(canvas, Recorder());
  EXPECT_EQ(ReviewAnswer::None, Ask(review, 2, "Rate"));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace Mahjong

#pragma once
// The platform side of the store-rating prompt. On the desktop the review flow is a small card ("Enjoying
// Mahjong?" with "Rate" and "Not now"); "Rate" opens the store page named by the preference
// "store_url" in the desktop's browser (never through a shell). Without a store address the request fails
// and nothing is shown. Every request and answer is recorded in the preferences ("ReviewRequests",
// "ReviewLastPlayCount", "ReviewAnswer").
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Mahjong {

class Assets;
class UICanvas;
class UIButton;

enum class ReviewAnswer { None = 0, Rate = 1, Later = 2 };

class ReviewService {
 public:
  static constexpr std::string_view StoreUrlKey = "store_url";
  static constexpr std::string_view RequestsKey = "ReviewRequests";
  static constexpr std::string_view LastPlayCountKey = "ReviewLastPlayCount";
  static constexpr std::string_view AnswerKey = "ReviewAnswer";

  // The review information of a granted request.
  struct ReviewInfo {
    std::string storeUrl;
  };

  // How an address is opened: true when it was. The real one is OpenUrlWithDesktop; tests give theirs.
  using Opener = std::function<bool(const std::string& url)>;

  // Draws the card on `canvas` with the art of `assets` (none: plain rectangles); "Rate" opens the store
  // page with `openUrl`. Both outlive the service.
  explicit ReviewService(UICanvas& canvas, Opener openUrl = OpenUrlWithDesktop, Assets* assets = nullptr);
  ~ReviewService();

  // First step: records the request (with the play count it came at); `done` gets true and the info
  // when a flow can be launched, false when not (no store address, or a card already open).
  void RequestReviewFlow(int playCount, std::function<void(bool ok, const ReviewInfo& info)> done);
  // Second step: shows the card; `done` runs once with the player's answer.
  void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewAnswer)> done);

  // The open card's buttons (null when none is open): for scripted input and tests.
  UIButton* RateButton() const { return rateButton; }
  UIButton* LaterButton() const { return laterButton; }

  // Opens an http(s) address in the desktop's browser without a shell; false when the address is not a
  // plain http(s) address or no opener could be started.
  static bool OpenUrlWithDesktop(const std::string& url);
  // Only http:// and https:// addresses without spaces or control characters are opened.
  static bool IsOpenableUrl(std::string_view url);

 private:
  void Answer(ReviewAnswer answer);

  UICanvas& canvas;
  const Opener openUrl;
  Assets* const assets;
  UIButton* rateButton = nullptr;
  UIButton* laterButton = nullptr;
  class UIElement* card = nullptr;
  ReviewInfo current;
  std::function<void(ReviewAnswer)> answered;
};

}  // namespace Mahjong

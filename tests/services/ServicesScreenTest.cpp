// The services in the real frame loop, headless: the house advertisements and the rating card as a player
// sees them (saved as screenshots under the build folder's services-shots/), their buttons pressed through
// the real input path, and the services wired into the loop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "ServicesTestSupport.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/ui/UICanvas.h"
#include "services/AdsManager.h"
#include "services/HouseAds.h"
#include "services/Notifications.h"
#include "services/PlatformServices.h"
#include "services/ReviewService.h"

namespace Mahjong {
namespace {

using namespace testing;

void Click(Application& app, Vector2 canvasPoint) {
  const Vector2 pixels = app.Canvas().CanvasToScreen(canvasPoint);
  const int y = app.Canvas().ScreenSize().y - static_cast<int>(pixels.y);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<int>(pixels.x);
    event.button.y = y;
    SDL_PushEvent(&event);
    app.Step();
  }
}

TEST_F(ServicesTest, HouseAdsOnScreenAndTheirCloseButton) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path shots = fs::path(MAHJONG_SERVICES_SHOTS);
  fs::create_directories(shots);
  RunOptions options;
  options.fixedDt = 1.f / 60;
  Application app(options);
  {
    RemoteConfigManager remote;
    AdsManager ads(app.Routines(), std::make_unique<HouseAdsProvider>(app), remote);
    auto& house = static_cast<HouseAdsProvider&>(ads.Provider());
    Preferences::SetInt(AdsManager::IntervalKey, 0);

    ads.ShowBanner();
    app.RequestScreenshot(shots / "banner.png");
    app.Step();
    EXPECT_FLOAT_EQ(HouseAdsProvider::BannerUnits, ads.BannerHeight());

    int calls = 0;
    ads.ShowInterstitial([&] { ++calls; }, 2, 4);
    ASSERT_NE(nullptr, house.CloseButton());
    app.RequestScreenshot(shots / "interstitial.png");
    app.Step();
    Click(app, house.CloseButton()->WorldRect().Center());
    for (int i = 0; i < 20; ++i) app.Step();  // the callback comes 0.2 s after closing
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(house.InterstitialElement()->ActiveSelf());
    app.RequestScreenshot(shots / "closed.png");
    app.Step();

    // The back key closes the card as its button does, and what reads the key after it in the frame
    // (the screens beneath) does not see it.
    ads.ShowInterstitial([&] { ++calls; }, 2, 5);
    ASSERT_NE(nullptr, house.CloseButton());
    int backsSeen = 0;
    const auto probe = app.AddUpdate([&](float) { backsSeen += Input::BackKeyDown(); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    app.Step();
    EXPECT_EQ(nullptr, house.CloseButton());
    EXPECT_FALSE(house.InterstitialElement()->ActiveSelf());
    EXPECT_EQ(0, backsSeen);
    for (int i = 0; i < 20; ++i) app.Step();
    EXPECT_EQ(2, calls);
    // With no card open the key goes on to the screens.
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    key.type = SDL_KEYDOWN;
    SDL_PushEvent(&key);
    app.Step();
    EXPECT_EQ(1, backsSeen);
    app.RemoveUpdate(probe);
  }
  // The rating card, answered through the real input path.
  Preferences::SetString(ReviewService::StoreUrlKey, "https://store.example/mahjong");
  std::vector<std::string> opened;
  {
    ReviewService review(
        app.Canvas(),
        [&](const std::string& url) {
          opened.push_back(url);
          return true;
        },
        &app.GetAssets());
    ReviewAnswer answer = ReviewAnswer::None;
    review.RequestReviewFlow(2, [&](bool ok, const ReviewService::ReviewInfo& info) {
      ASSERT_TRUE(ok);
      review.LaunchReviewFlow(info, [&](ReviewAnswer a) { answer = a; });
    });
    ASSERT_NE(nullptr, review.RateButton());
    app.RequestScreenshot(shots / "review.png");
    app.Step();
    Click(app, review.RateButton()->WorldRect().Center());
    EXPECT_EQ(ReviewAnswer::Rate, answer);
    EXPECT_EQ(std::vector<std::string>{"https://store.example/mahjong"}, opened);
  }
  EXPECT_TRUE(fs::exists(shots / "interstitial.png"));
}

// Wired into the frame loop: the configuration fetched by the frames' polls, the reminder set up a second
// after start, scheduled on going to the background and on quitting, and the collector stopped on quit.
TEST_F(ServicesTest, PlatformServicesFollowTheFrameLoop) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto server = LoopbackServer([](httplib::Server& s) {
    s.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"auto_hint_time": 9})", "application/json");
    });
  });
  RunOptions run;
  run.fixedDt = 1.f / 60;
  Application app(run);
  ServiceOptions options;
  options.remoteConfig = server.Url();
  options.noAds = true;
  {
    PlatformServices services(app, options);
    EXPECT_FALSE(services.Ads().Enabled());
    TrackingManager::Init(nullptr);
    RemoteConfigManager& remote = services.Remote();
    remote.Init();
    for (int frame = 0; frame < 600 && !remote.DoneInit; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      app.Step();
    }
    EXPECT_TRUE(remote.InitOk);
    EXPECT_EQ(9, remote.auto_hint_time);
    for (int frame = 0; frame < 70; ++frame) app.Step();
    EXPECT_TRUE(services.Push().Inited);

    app.onPause.Raise(true);
    EXPECT_EQ(1u, services.Notifications().Scheduled().size());
    app.onPause.Raise(false);
    EXPECT_TRUE(services.Notifications().Scheduled().empty());
    app.Quit();
    app.Step();
    EXPECT_EQ(1u, services.Notifications().Scheduled().size());
  }
}

}  // namespace
}  // namespace Mahjong

// The advertising rules: which opportunities show an interstitial, the callback that runs exactly once,
// reloading, the banner and its height, turning advertising off; and the house advertisements on a
// canvas.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/core/Routine.h"
#include "engine/ui/UICanvas.h"
#include "services/AdsManager.h"
#include "services/FakeAds.h"
#include "services/HouseAds.h"

namespace Mahjong {
namespace {

using namespace testing;

class AdsTest : public ServicesTest {
 protected:
  void TearDown() override {
    ads.reset();
    ServicesTest::TearDown();
  }
  AdsManager& Open(bool noAds = false) {
    auto provider = std::make_unique<FakeAdsProvider>();
    fake = provider.get();
    ads = std::make_unique<AdsManager>(frames, std::move(provider), remote, noAds);
    return *ads;
  }
  // One opportunity; the player closes whatever shows at once. True when an interstitial showed.
  bool Opportunity(int pack = 2, int level = 5) {
    int calls = 0;
    const int shown = fake->shows;
    ads->ShowInterstitial([&] { ++calls; }, pack, level);
    fake->CloseInterstitial();
    frames.Step(0.25f);
    EXPECT_EQ(1, calls);
    return fake->shows > shown;
  }
  std::string Pattern(int opportunities, int pack = 2, int level = 5) {
    std::string pattern;
    for (int i = 0; i < opportunities; ++i) pattern += Opportunity(pack, level) ? 'X' : '.';
    return pattern;
  }
  Scheduler frames;
  RemoteConfigManager remote;
  std::unique_ptr<AdsManager> ads;
  FakeAdsProvider* fake = nullptr;
};

TEST_F(AdsTest, TheIntervalSkipsThatManyOpportunitiesBetweenInterstitials) {
  struct Case {
    int interval;
    const char* pattern;
  };
  const Case cases[] = {{2, "..X..X..X"}, {0, "XXXXXXXXX"}, {1, ".X.X.X.X."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    Restart();
    ads.reset();
    Open();
    Preferences::SetInt(AdsManager::IntervalKey, c.interval);
    EXPECT_EQ(c.pattern, Pattern(9));
  }
}

TEST_F(AdsTest, WithoutAStoredIntervalTheRemoteValueCounts) {
  Open();
  remote.InterAdInterval = 3;
  EXPECT_EQ("...X...X", Pattern(8));
  EXPECT_EQ(0, Preferences::GetInt(AdsManager::CountKey));  // reset by the last one shown
}

TEST_F(AdsTest, TheFirstLevelsOfPackOneNeverShowOne) {
  Open();
  Preferences::SetInt(AdsManager::IntervalKey, 0);
  remote.config_inter_ad_start = 3;
  EXPECT_EQ("..", Pattern(1, 1, 1) + Pattern(1, 1, 2));
  EXPECT_FALSE(Preferences::HasKey(AdsManager::CountKey));  // not even counted
  EXPECT_EQ("X", Pattern(1, 1, 3));
  EXPECT_EQ("X", Pattern(1, 2, 1));
  EXPECT_EQ("X", Pattern(1, 0, 0));  // a daily level
}

TEST_F(AdsTest, ClosingCallsBackAfterAMomentAndLoadsTheNextOne) {
  Open();
  Preferences::SetInt(AdsManager::IntervalKey, 0);
  EXPECT_EQ(1, fake->loadRequests);
  int calls = 0;
  ads->ShowInterstitial([&] { ++calls; }, 2, 1);
  EXPECT_TRUE(ads->IsShowingInterstitial());
  // Another opportunity while it is open completes at once and leaves the first caller's callback alone.
  int second = 0;
  ads->ShowInterstitial([&] { ++second; }, 2, 2);
  EXPECT_EQ(1, second);
  frames.Step(1);
  EXPECT_EQ(0, calls);
  fake->CloseInterstitial();
  frames.Step(0.1f);
  EXPECT_EQ(0, calls);
  EXPECT_EQ(1, fake->loadRequests);
  frames.Step(0.15f);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(2, fake->loadRequests);
  frames.Step(10);
  EXPECT_EQ(1, calls);
}

TEST_F(AdsTest, AFailedShowStillCallsBackOnce) {
  Open();
  Preferences::SetInt(AdsManager::IntervalKey, 0);
  fake->showSucceeds = false;
  int calls = 0;
  ads->ShowInterstitial([&] { ++calls; }, 2, 1);
  frames.Step(0.25f);
  frames.Step(5);
  EXPECT_EQ(1, calls);
  EXPECT_FALSE(ads->IsShowingInterstitial());
}

TEST_F(AdsTest, AFailedLoadIsRetriedFiveSecondsLater) {
  auto provider = std::make_unique<FakeAdsProvider>();
  provider->loadSucceeds = false;
  fake = provider.get();
  ads = std::make_unique<AdsManager>(frames, std::move(provider), remote);
  Preferences::SetInt(AdsManager::IntervalKey, 0);
  EXPECT_EQ(1, fake->loadRequests);
  EXPECT_EQ(".", Pattern(1));  // nothing loaded: no advertisement, and not counted
  EXPECT_FALSE(Preferences::HasKey(AdsManager::CountKey));
  frames.Step(4.5f);
  EXPECT_EQ(1, fake->loadRequests);
  fake->loadSucceeds = true;
  frames.Step(0.5f);
  EXPECT_EQ(2, fake->loadRequests);
  EXPECT_EQ("X", Pattern(1));
}

TEST_F(AdsTest, TheBannerNeedsReachabilityAndReportsItsHeightInLayoutUnits) {
  Open();
  EXPECT_EQ(0, ads->BannerHeight());
  fake->reachable = false;
  ads->ShowBanner();
  EXPECT_FALSE(fake->HasBanner());
  fake->reachable = true;
  fake->bannerPixels = 75;
  fake->screenPixels = 960;
  ads->ShowBanner();
  EXPECT_TRUE(fake->IsBannerShown());
  EXPECT_FLOAT_EQ(150, ads->BannerHeight());
  ads->HideBanner();
  EXPECT_FALSE(fake->IsBannerShown());
  EXPECT_FLOAT_EQ(150, ads->BannerHeight());  // a hidden banner still holds its place
  ads->ShowBanner();
  EXPECT_EQ(1, fake->bannerRequests);  // shown again, not requested again
}

TEST_F(AdsTest, TheSettingAndTheCommandLineTurnAdvertisingOff) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "--no-ads" : "setting");
    Restart();
    ads.reset();
    bool noAds = false;
    if (way == 0) {
      noAds = ApplyFlags({"--no-ads"}).noAds;
    } else {
      Preferences::SetInt(AdsManager::EnabledKey, 0);  // the player turned it off in an earlier run
    }
    Open(noAds);
    EXPECT_FALSE(ads->Enabled());
    Preferences::SetInt(AdsManager::IntervalKey, 0);
    EXPECT_EQ(0, fake->loadRequests);
    EXPECT_EQ("...", Pattern(3));
    ads->ShowBanner();
    EXPECT_FALSE(fake->HasBanner());
    EXPECT_EQ(0, ads->BannerHeight());
  }
  // Turned on again while the game runs: the service starts and the next opportunities count again.
  ads->SetCommandLineDisabled(false);
  ads->SetEnabledSetting(true);
  EXPECT_TRUE(ads->Enabled());
  EXPECT_EQ(1, fake->loadRequests);
  EXPECT_EQ("X", Pattern(1));
  // And off again: the banner goes at once.
  fake->reachable = true;
  ads->ShowBanner();
  ASSERT_TRUE(fake->IsBannerShown());
  ads->SetEnabledSetting(false);
  EXPECT_FALSE(fake->IsBannerShown());
  EXPECT_EQ(0, Preferences::GetInt(AdsManager::EnabledKey, 1));
}

// A disk that refuses the preferences file costs the counter, never the callback.
TEST_F(AdsTest, AnUnwritableDiskStillCallsBackOnce) {
  std::ofstream(folder / "file") << "not a folder";
  setenv("MAHJONG_DATA_DIR", (folder / "file" / "data").c_str(), 1);
  Preferences::Reload();
  Open();
  remote.InterAdInterval = 0;
  EXPECT_EQ("XX", Pattern(2));
}

// Each manager is its own: two (a test's and the platform's, say) do not reach into each other.
TEST_F(AdsTest, ManagersAreIndependent) {
  Open(/*noAds=*/true);
  auto provider = std::make_unique<FakeAdsProvider>();
  FakeAdsProvider& other = *provider;
  AdsManager second(frames, std::move(provider), remote);
  EXPECT_FALSE(ads->Enabled());
  EXPECT_TRUE(second.Enabled());
  EXPECT_EQ(0, fake->loadRequests);
  EXPECT_EQ(1, other.loadRequests);
}

TEST_F(AdsTest, HouseAdsShowACloseableInterstitialAndABannerStrip) {
  UICanvas canvas;
  canvas.SetScreenSize(540, 960);
  auto provider = std::make_unique<HouseAdsProvider>(canvas);
  HouseAdsProvider& house = *provider;
  ads = std::make_unique<AdsManager>(frames, std::move(provider), remote);
  Preferences::SetInt(AdsManager::IntervalKey, 0);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int calls = 0;
    ads->ShowInterstitial([&] { ++calls; }, 2, 1);
    ASSERT_NE(nullptr, house.CloseButton());
    EXPECT_TRUE(house.InterstitialElement()->ActiveInHierarchy());
    house.CloseButton()->onClick.Raise();
    EXPECT_EQ(nullptr, house.CloseButton());
    EXPECT_FALSE(house.InterstitialElement()->ActiveSelf());
    frames.Step(0.25f);
    EXPECT_EQ(1, calls);
  }

  ads->ShowBanner();
  ASSERT_NE(nullptr, house.BannerElement());
  EXPECT_TRUE(house.IsBannerShown());
  EXPECT_EQ(canvas.Root().GetChild(canvas.Root().ChildCount() - 1), house.BannerElement());
  EXPECT_FLOAT_EQ(HouseAdsProvider::BannerUnits, ads->BannerHeight());
  ads->HideBanner();
  EXPECT_FALSE(house.IsBannerShown());
  ads.reset();  // the provider's elements live on the canvas: it goes first
}

}  // namespace
}  // namespace Mahjong

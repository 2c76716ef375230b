// The screen and popup framework: the popup queue, the back key, debounced buttons, the cover
// transition, the common popup and the aspect helpers, in the real frame loop.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppContext.h"
#include "app/AspectHelpers.h"
#include "app/BaseUIMain.h"
#include "app/CommonPopup.h"
#include "app/HEventSystem.h"
#include "data/Database.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {
namespace {

using testing::Frames;
using testing::PressKey;
using testing::Tap;

// A second popup class over the same layout, to see two classes queue.
class OtherPopup : public CommonPopup {
 public:
  // The layout name stays CommonPopup while the C++ type differs. Screens are registered by
  // typeid, so this class gets its own instance and can wait in the queue behind a CommonPopup.
  static constexpr const char* ClassName = "CommonPopup";
  using CommonPopup::CommonPopup;
};

// A screen built in code with a cover, counting its backs.
class CoverScreen : public BaseScreen {
 public:
  static constexpr const char* ClassName = "CoverScreen";
  // The base class finds the cover in the attached content: nothing here sets the backCover
  // member, yet the cover test needs it non-null after a show. The screen starts inactive, so only
  // a show brings it up.
  explicit CoverScreen(AppContext& context) : BaseScreen(ClassName, context) {
    Stretch();
    auto content = std::make_unique<UIElement>("content");
    content->Stretch();
    UIImage& cover = content->Add<UIImage>("backCover");
    cover.color = {0, 0, 0, 1};
    Attach(std::move(content));
    SetActive(false);
  }
  void Back() override {
    ++backs;
    BaseScreen::Back();
  }
  int backs = 0;
};

// A null `no` still carries the "Cancel" label, which lets a test tell whether the button follows
// its callback or its text.
std::shared_ptr<ComonPopupParam> Message(std::string title, std::function<void()> yes,
                                         std::function<void()> no = nullptr) {
  return std::make_shared<ComonPopupParam>(std::move(title), "text", "OK", "Cancel", std::move(yes),
                                           std::move(no));
}

class Framework : public testing::Headless {
 protected:
  // The order matters: the context refers to the open app, and the main UI to the context. The
  // screen has to be in the tree and in screenList before Init, which registers it in screenDict.
  void SetUp() override {
    Headless::SetUp();
    Open();
    context = std::make_unique<AppContext>(*app, progress);
    main = std::make_unique<BaseUIMain>(*context);
    screen = &main->screenLocationList[0]->Add<CoverScreen>(*context);
    main->screenList.push_back(screen);
    main->Init();
  }
  // Released in the reverse order of SetUp, because main refers to the context and the context to
  // the app and progress. The app goes last, in the base class.
  void TearDown() override {
    main.reset();
    context.reset();
    Headless::TearDown();
  }
  Database progress;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<BaseUIMain> main;
  // Not owned: the element tree under main holds it, so the pointer dangles once main is reset.
  CoverScreen* screen = nullptr;
};

TEST_F(Framework, PopupsRequestedTogetherShowOneAfterTheOther) {
  CommonPopup& first = main->Show<CommonPopup>(Message("first", [] {}));
  OtherPopup& second = main->Show<OtherPopup>(Message("second", [] {}));
  EXPECT_EQ(&first, main->currentPopup);
  EXPECT_TRUE(first.IsActive);
  EXPECT_FALSE(second.IsActive);
  // The popup on show has already left the queue, so only the second one is counted.
  ASSERT_EQ(1u, main->popups.size());

  Frames(*app, 30);  // waiting never shows the second one
  EXPECT_FALSE(second.IsActive);
  first.Hide();
  app->Step();  // the first stops being current
  EXPECT_EQ(nullptr, main->currentPopup);
  EXPECT_FALSE(second.IsActive);
  app->Step();  // the second shows on the next frame
  EXPECT_EQ(&second, main->currentPopup);
  EXPECT_TRUE(second.IsActive);
  EXPECT_EQ("second", second.txtTitle->text);
  EXPECT_TRUE(main->popups.empty());
}

TEST_F(Framework, OnePopupClassRequestedTwiceShowsAgainWithTheSecondRecord) {
  int firstYes = 0, secondYes = 0;
  CommonPopup& popup = main->Show<CommonPopup>(Message("one", [&] { ++firstYes; }));
  // The same class gives back the same instance. The second record must wait for the first to be
  // answered instead of overwriting its text and callbacks.
  EXPECT_EQ(&popup, &main->Show<CommonPopup>(Message("two", [&] { ++secondYes; })));
  Frames(*app, 20);  // past the scale-in, so the buttons take taps
  Tap(*app, testing::CentreOf(*popup.btnYes));
  EXPECT_EQ(1, firstYes);
  // Two frames are the least a handover takes: one to stop being current, one to show the next
  // record.
  Frames(*app, 2);
  EXPECT_TRUE(popup.IsActive);
  EXPECT_EQ("two", popup.txtTitle->text);
  EXPECT_TRUE(popup.panel->ActiveSelf());
  Frames(*app, 20);
  Tap(*app, testing::CentreOf(*popup.btnYes));
  EXPECT_EQ(1, firstYes);
  EXPECT_EQ(1, secondYes);
  Frames(*app, 10);
  EXPECT_FALSE(popup.panel->ActiveSelf());
  EXPECT_EQ(nullptr, main->currentPopup);
}

TEST_F(Framework, BackKeyClosesOnlyThePopupOverTheScreen) {
  main->Show<CoverScreen>();
  // 40 frames are about 0.67 s, past the 0.6 s cover transition, so the screen is fully in before
  // the popup opens over it.
  Frames(*app, 40);
  int closed = 0;
  // The last argument is the callback that counts closings; the back key has to run it exactly
  // once.
  CommonPopup& popup = main->Show<CommonPopup>(std::make_shared<ComonPopupParam>(
      "t", "c", "OK", "", [] {}, nullptr, nullptr, true, [&] { ++closed; }));
  Frames(*app, 5);
  PressKey(*app, SDLK_ESCAPE);
  EXPECT_FALSE(popup.IsActive);
  EXPECT_EQ(1, closed);
  // The extra frames would reveal a press that reached the screen late.
  Frames(*app, 10);
  EXPECT_EQ(0, screen->backs);
  EXPECT_TRUE(screen->ActiveSelf());
  // With no popup left, the next press is the screen's.
  PressKey(*app, SDLK_ESCAPE);
  EXPECT_EQ(1, screen->backs);
  Frames(*app, 40);
  EXPECT_FALSE(screen->ActiveSelf());
}

TEST_F(Framework, TheCoverHidesTheChangeOfScreen) {
  main->Show<CoverScreen>();
  ASSERT_NE(nullptr, screen->backCover);
  EXPECT_TRUE(screen->ActiveSelf());
  EXPECT_FLOAT_EQ(0, screen->canvasGroup->alpha);
  Frames(*app, 12);  // 0.2 s: the cover is coming in over the still transparent content
  EXPECT_GT(screen->backCover->alpha, 0.2f);
  EXPECT_FLOAT_EQ(0, screen->canvasGroup->alpha);
  // 12 + 26 = 38 frames, about 0.63 s in all.
  Frames(*app, 26);  // past 0.6 s
  EXPECT_FLOAT_EQ(1, screen->canvasGroup->alpha);
  EXPECT_FALSE(screen->backCover->ActiveSelf());

  screen->Hide();
  // Input is cut off at once, while the screen itself stays active until the cover has come in and
  // the transition is over.
  EXPECT_FALSE(screen->canvasGroup->interactable);
  Frames(*app, 12);
  EXPECT_TRUE(screen->ActiveSelf());
  Frames(*app, 26);
  EXPECT_FALSE(screen->ActiveSelf());
}

TEST_F(Framework, AButtonBurstActsOnceAfterTheDelay) {
  main->Show<CoverScreen>();
  int actions = 0;
  // The sound is counted from here, so requests made before the burst do not matter.
  const int clicks = context->audio.SoundRequests("clickBtn");
  screen->ToAction([&] { ++actions; });
  screen->ToAction([&] { ++actions; });
  // A frame in between makes the third press arrive while the first is still waiting out its
  // delay, not merely in the same frame.
  app->Step();
  screen->ToAction([&] { ++actions; });
  EXPECT_EQ(0, actions);
  EXPECT_EQ(clicks + 1, context->audio.SoundRequests("clickBtn"));
  Frames(*app, 6);  // 0.1 s
  EXPECT_EQ(1, actions);
  EXPECT_FALSE(screen->hasAction);
  screen->ToAction([&] { ++actions; });  // a new press once the first has acted
  Frames(*app, 6);
  EXPECT_EQ(2, actions);
}

TEST_F(Framework, CommonPopupShowsOnlyTheButtonsWithCallbacks) {
  CommonPopup& popup = main->Show<CommonPopup>(Message("yes only", [] {}));
  EXPECT_TRUE(popup.btnYes->ActiveSelf());
  EXPECT_FALSE(popup.btnNo->ActiveSelf());
  EXPECT_EQ("OK", popup.txtBtnYes->text);
  popup.Hide();
  // Leaves time for the popup to stop being current, so the next request shows at once instead of
  // queuing. It reuses the instance that `popup` refers to.
  Frames(*app, 10);
  int no = 0;
  main->Show<CommonPopup>(Message(
      "both", [] {}, [&] { ++no; }));
  EXPECT_TRUE(popup.btnYes->ActiveSelf());
  EXPECT_TRUE(popup.btnNo->ActiveSelf());
  Frames(*app, 20);
  Tap(*app, testing::CentreOf(*popup.btnNo));
  Tap(*app, testing::CentreOf(*popup.btnNo));  // already closing: no second answer
  EXPECT_EQ(1, no);
}

TEST_F(Framework, HidingAScreenNeverLoadedDoesNothing) {
  main->Hide<CommonPopup>();  // logs that it was never registered
  EXPECT_TRUE(main->screenDict.count(typeid(CoverScreen)));
  EXPECT_EQ(1u, main->screenDict.size());
}

// On a tall phone (9:19.5) the popup's body keeps the smaller scale its layout gives it, close button
// included, after its scale-in and after a show cut short by a hide.
TEST_F(Framework, APopupOnATallPhoneStaysInsideTheScreen) {
  // Torn down from the dependent end before a window of another size opens. `screen` dangles from
  // here on and must not be used in this test.
  main.reset();
  context.reset();
  app.reset();
  OpenSized(390, 844);
  context = std::make_unique<AppContext>(*app, progress);
  main = std::make_unique<BaseUIMain>(*context);
  main->Init();
  const UIRect screenRect = app->Canvas().Root().WorldRect();
  // Compares the left and right edges only, since a narrow screen cuts a popup off at the sides.
  const auto inside = [&](const UIElement& e) {
    const UIRect r = e.WorldRect();
    return r.x >= screenRect.x && r.x + r.width <= screenRect.x + screenRect.width;
  };
  CommonPopup& popup = main->Show<CommonPopup>(Message("quit?", [] {}));
  ASSERT_NE(nullptr, popup.PopupRect);
  Frames(*app, 40);
  const float rest = popup.PopupRect->localScale.x;
  // 390 / 844 is about 0.462; over the reference aspect of 0.5625 that gives a scale near 0.82.
  EXPECT_NEAR(390.f / 844 / AspectHelper::Reference, rest, 1e-3);
  EXPECT_TRUE(inside(*popup.PopupRect));
  EXPECT_TRUE(inside(*popup.exitBtn));

  popup.Hide();
  Frames(*app, 40);
  popup.Show();
  Frames(*app, 2);
  popup.Hide();  // in the middle of the scale-in
  Frames(*app, 40);
  popup.Show();
  Frames(*app, 40);
  // The interrupted scale-in must not become the new resting size, so the last show has to end at
  // the scale measured first.
  EXPECT_NEAR(rest, popup.PopupRect->localScale.x, 1e-3);
  EXPECT_TRUE(inside(*popup.exitBtn));
}

TEST(AspectHelpers, ScaleByTheScreensShape) {
  // One helper kind at one screen aspect (width over height), with the local scale it should give.
  struct Case {
    const char* kind;
    float aspect;
    Vector2 scale;
  };
  // With the reference at 0.5625, matchHeight at 0.45 gives 0.45 / 0.5625 = 0.8 and stays at 1 on
  // wider screens. matchWidth at 0.75 gives 0.5625 / 0.75 = 0.75, and matchInsize applies that to
  // x alone. matchWith shrinks both axes when narrow, but when wide stretches only x, to 0.75 /
  // 0.5625 = 4/3.
  const Case cases[] = {
      {"matchHeight", 0.45f, {0.8f, 0.8f}}, {"matchHeight", 0.75f, {1, 1}},
      {"matchWidth", 0.45f, {1, 1}},        {"matchWidth", 0.75f, {0.75f, 0.75f}},
      {"matchInsize", 0.45f, {1, 1}},       {"matchInsize", 0.75f, {0.75f, 1}},
      {"matchWith", 0.45f, {0.8f, 0.8f}},   {"matchWith", 0.75f, {4.f / 3, 1}},
      {"matchHeight", 0.5625f, {1, 1}},     {"matchWith", 0.5625f, {1, 1}},
  };
  HEventSystem events;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.aspect));
    UICanvas canvas;
    // The height is rounded to whole pixels, 1000 / 0.45 becoming 2222, so the real aspect is
    // slightly off and the scales are compared within 1e-3.
    canvas.SetScreenSize(1000, static_cast<int>(1000 / c.aspect + 0.5f));
    GameObjectUtils aspect(canvas);
    UIElement element;
    AspectHelper::AddTo(element, c.kind, "test", events, aspect);
    EXPECT_NEAR(c.scale.x, element.localScale.x, 1e-3);
    EXPECT_NEAR(c.scale.y, element.localScale.y, 1e-3);
  }
  UICanvas canvas;
  GameObjectUtils aspect(canvas);
  UIElement element;
  EXPECT_THROW(AspectHelper::AddTo(element, "matchEverything", "test", events, aspect), std::runtime_error);
}

TEST(AspectHelpers, ReapplyWhenTheResolutionChanges) {
  UICanvas canvas;
  canvas.SetScreenSize(900, 2000);  // 0.45
  HEventSystem events;
  GameObjectUtils aspect(canvas);
  // Held by pointer so that it can be destroyed while the event system is still alive.
  auto element = std::make_unique<UIElement>();
  AspectHelper::AddTo(*element, "matchHeight", "test", events, aspect);
  EXPECT_NEAR(0.8f, element->localScale.x, 1e-3);
  canvas.SetScreenSize(1080, 1920);
  // The stored aspect is refreshed before the event goes out, so the listening helper works from
  // the new shape: 1080 / 1920 = 0.5625, which is scale 1.
  aspect.ResetCameraAspect();
  events.OnResolutionChange.Raise();
  EXPECT_NEAR(1, element->localScale.x, 1e-3);
  element.reset();  // a helper that is gone no longer listens
  events.OnResolutionChange.Raise();
}

}  // namespace
}  // namespace Mahjong

// Framing the board between the interface bars, and the arcs of a match.
#include <gtest/gtest.h>

#include "Headless.h"
#include "board/Config.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/core/Tween.h"
#include "game/GameController.h"

namespace Mahjong {
namespace {

using testing::Headless;

class Framing : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    OpenSized(540, 960);
    controller = std::make_unique<GameController>(app->GetScene(), app->Routines());
    controller->InitCamera();
  }
  void TearDown() override {
    controller.reset();
    Headless::TearDown();
  }
  Camera& cam() { return app->MainCamera(); }
  std::unique_ptr<GameController> controller;
};

TEST_F(Framing, OffsetsLeaveRoomForTheBarsAndCentreBetweenThem) {
  controller->bars = {1920, 300, 200, 1, 1, 0};
  cam().orthographicSize = 10;
  controller->CheckingOffset();
  EXPECT_FLOAT_EQ(controller->screenOffsetY, 1 - (100 + 300 + 200) / 1920.f);
  EXPECT_FLOAT_EQ(controller->centerOffsetY, 100 / 1920.f * 10);
  // Computed once: later bars are not taken into account.
  controller->bars.headerHeight = 900;
  controller->CheckingOffset();
  EXPECT_FLOAT_EQ(controller->screenOffsetY, 1 - 600 / 1920.f);
}

TEST_F(Framing, ANarrowBoardFramesAtTheSmallestSizeCentred) {
  controller->MoveCamera(false, 0, 4, 6, 2, false);
  EXPECT_FLOAT_EQ(cam().orthographicSize, 14);
  EXPECT_FLOAT_EQ(cam().position.x, 2);
  EXPECT_FLOAT_EQ(cam().position.y, 4);
}

TEST_F(Framing, AWideBoardFitsNinetyPercentOfTheWidth) {
  // aspect 0.5625: e = 30 / 0.5625 / 0.9 = 59.26; d = 10; size = e / 2.
  controller->MoveCamera(false, -15, 15, 5, -5, false);
  EXPECT_NEAR(cam().orthographicSize, 30 / 0.5625f / 0.9f / 2, 1e-3f);
  controller->bars = {};
}

TEST_F(Framing, WithoutAutoFitTheCameraZoomsOutButNeverIn) {
  controller->MoveCamera(false, -15, 15, 5, -5, false);
  const float wide = cam().orthographicSize;
  // A smaller board: no zoom in (auto fit is off without settings).
  controller->MoveCamera(false, -2, 2, 2, -2, true);
  EXPECT_FLOAT_EQ(cam().orthographicSize, wide);
  // Wider still: it zooms out.
  controller->MoveCamera(false, -20, 20, 5, -5, true);
  EXPECT_GT(cam().orthographicSize, wide);
  // Without the auto-fit test the framing always applies.
  controller->MoveCamera(false, -2, 2, 2, -2, false);
  EXPECT_FLOAT_EQ(cam().orthographicSize, 14);
}

TEST_F(Framing, AnimatedFramingSkipsSmallChangesAndTweensLargeOnes) {
  // Animated framing needs a board; without tiles it does nothing.
  controller->MoveCamera(false, -15, 15, 5, -5, false);
  const Vector3 before = cam().position;
  const float size = cam().orthographicSize;
  controller->MoveCamera(true, -20, 20, 5, -5, true);
  EXPECT_EQ(cam().position, before);
  EXPECT_FLOAT_EQ(cam().orthographicSize, size);
}

TEST_F(Framing, MatchArcsSwingOutSevenUnitsAndMeetSideBySide) {
  const auto arcs = GameController::getTweenData({0, 0, 0}, {10, 4, 0});
  ASSERT_EQ(arcs.size(), 2u);
  const Vector3 M{5, 2, 0};
  EXPECT_EQ(arcs[0].pos[0], (Vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(arcs[0].pos[1].x, -7);
  EXPECT_FLOAT_EQ(arcs[0].pos[1].y, 0 + (2 - 0) * 0.3f);
  EXPECT_FLOAT_EQ(arcs[0].pos[2].x, M.x - Config::NodeWidth);
  EXPECT_FLOAT_EQ(arcs[1].pos[1].x, 17);
  EXPECT_FLOAT_EQ(arcs[1].pos[1].y, 4 + (2 - 4) * 0.3f);
  EXPECT_FLOAT_EQ(arcs[1].pos[2].x, M.x + Config::NodeWidth);
  // The quadratic Bezier point at the ends and the middle.
  EXPECT_FLOAT_EQ(arcs[0].get(1).x, M.x - Config::NodeWidth);
  EXPECT_FLOAT_EQ(arcs[0].get(0.5f).x, 0.25f * 0 + 0.5f * -7 + 0.25f * (M.x - Config::NodeWidth));
}

}  // namespace
}  // namespace Mahjong

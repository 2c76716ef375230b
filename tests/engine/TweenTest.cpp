// Tweens and sequences, advanced by hand frame by frame (no clock, no window).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/SceneTweens.h"
#include "engine/core/Tween.h"

namespace Mahjong {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  void TearDown() override { Tweens::KillAll(); }
  // Advances every tween in steps of 10 ms.
  static void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.01f)); i < n; ++i) Tweens::Update(0.01f);
  }
};

TEST_F(TweenTest, EasingsHaveTheirShapeAndFixedEnds) {
  struct Case {
    Ease ease;
    float half;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5f},
      {Ease::InQuad, 0.25f},
      {Ease::OutQuad, 0.75f},
      {Ease::InQuart, 0.0625f},
      {Ease::OutQuart, 0.9375f},
      {Ease::OutCirc, std::sqrt(0.75f)},
      {Ease::InCirc, 1 - std::sqrt(0.75f)},
      {Ease::InOutQuad, 0.5f},
      {Ease::OutCubic, 0.875f},
      {Ease::InExpo, std::pow(2.f, -5.f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(c.half, Evaluate(c.ease, 0.5f), 1e-4);
    EXPECT_EQ(0.f, Evaluate(c.ease, 0));
    EXPECT_EQ(1.f, Evaluate(c.ease, 1));
  }
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_EQ(0.f, Evaluate(static_cast<Ease>(e), -0.5f));
    EXPECT_EQ(1.f, Evaluate(static_cast<Ease>(e), 2));
  }
}

TEST_F(TweenTest, ValuesAtChosenTimesWithDelayAndCompletion) {
  float value = 0;
  int completions = 0;
  Tweens::Value(0, 10, 1, [&](float v) { value = v; })->SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] {
    ++completions;
  });
  Run(0.4f);
  EXPECT_EQ(0, value) << "nothing happens during the delay";
  Run(0.35f);
  EXPECT_NEAR(2.5f, value, 1e-3);
  Run(0.75f);
  EXPECT_FLOAT_EQ(10, value);
  EXPECT_EQ(1, completions);
  EXPECT_EQ(0, Tweens::PlayingCount());
}

TEST_F(TweenTest, ATweenStartsFromTheValueItFindsWhenItBegins) {
  Scene scene;
  GameObject& o = scene.Create("o");
  auto move = SceneTweens::MoveX(o, 10, 1);
  move->SetEase(Ease::Linear).SetDelay(1);
  Run(0.5f);
  o.localPosition.x = 4;  // moved by someone else before the tween begins
  Run(1.0f);
  EXPECT_NEAR(7, o.localPosition.x, 1e-3);
}

TEST_F(TweenTest, SequencesAppendJoinInsertIntervalsAndCallbacks) {
  Scene scene;
  GameObject& o = scene.Create("gain");
  SpriteRenderer& r = o.AddSpriteRenderer();
  std::vector<std::string> calls;
  // The floating gain text: scale up in t/2, then rise in t/2 while a fade starts t/10 into it.
  const float t = 0.6f;
  auto sequence = Tweens::Sequence();
  sequence->Append(SceneTweens::Scale(o, 1.32f, t * 0.5f)->SetEase(Ease::Linear))
      .Append(SceneTweens::MoveY(o, 1.8f, t * 0.5f)->SetEase(Ease::Linear))
      .Insert(t * 0.5f + t * 0.1f, SceneTweens::Fade(r, 0, t * 0.4f)->SetEase(Ease::Linear))
      .AppendInterval(0.1f)
      .AppendCallback([&] { calls.push_back("after interval"); })
      .InsertCallback(0.1f, [&] { calls.push_back("at 0.1"); })
      .OnComplete([&] { calls.push_back("complete"); });
  EXPECT_NEAR(0.7f, sequence->Duration(), 1e-5);
  Run(0.15f);
  EXPECT_NEAR(1 + 0.32f * 0.5f, o.localScale.x, 1e-3);
  EXPECT_EQ(0, o.localPosition.y);
  EXPECT_EQ((std::vector<std::string>{"at 0.1"}), calls);
  Run(0.2f);  // 0.35 s: the move has begun, the fade not yet
  EXPECT_FLOAT_EQ(1.32f, o.localScale.x);
  EXPECT_NEAR(1.8f / 6, o.localPosition.y, 1e-3);
  EXPECT_FLOAT_EQ(1, r.color.a);
  Run(0.13f);  // 0.48 s: the fade is half done
  EXPECT_NEAR(0.5f, r.color.a, 1e-3);
  Run(0.3f);
  EXPECT_FLOAT_EQ(0, r.color.a);
  EXPECT_FLOAT_EQ(1.8f, o.localPosition.y);
  EXPECT_EQ((std::vector<std::string>{"at 0.1", "after interval", "complete"}), calls);
}

TEST_F(TweenTest, JoinRunsWithTheLastAppendedTween) {
  float a = 0, b = 0, c = 0;
  auto sequence = Tweens::Sequence();
  sequence->Append(Tweens::Value(0, 1, 0.5f, [&](float v) { a = v; })->SetEase(Ease::Linear))
      .Append(Tweens::Value(0, 1, 0.5f, [&](float v) { b = v; })->SetEase(Ease::Linear))
      .Join(Tweens::Value(0, 1, 0.25f, [&](float v) { c = v; })->SetEase(Ease::Linear));
  Run(0.6f);
  EXPECT_FLOAT_EQ(1, a);
  EXPECT_NEAR(0.2f, b, 1e-3);
  EXPECT_NEAR(0.4f, c, 1e-3);
  EXPECT_FLOAT_EQ(1.f, sequence->Duration());
}

TEST_F(TweenTest, EndlessBackAndForthAndCountedLoops) {
  float alpha = 1;
  // The star bar's flare: to 0.5 in 0.8 s, linear, back and forth forever.
  Tweens::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0.5f, 0.8f)
      ->SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Yoyo);
  Run(0.4f);
  EXPECT_NEAR(0.75f, alpha, 1e-3);
  Run(0.8f);  // 1.2 s: on the way back
  EXPECT_NEAR(0.75f, alpha, 1e-3);
  Run(0.4f);
  EXPECT_NEAR(1.f, alpha, 1e-3);
  Run(100);
  EXPECT_EQ(1, Tweens::PlayingCount()) << "never completes";

  int rounds = 0, completions = 0;
  auto shake = Tweens::Sequence();
  shake->AppendCallback([&] { ++rounds; }).AppendInterval(0.1f).SetLoops(3).OnComplete([&] {
    ++completions;
  });
  Run(0.25f);
  EXPECT_EQ(3, rounds);
  EXPECT_EQ(0, completions);
  Run(0.1f);
  EXPECT_EQ(3, rounds);
  EXPECT_EQ(1, completions);
}

TEST_F(TweenTest, KillStopsEveryTweenOfATargetAndTheSequencesHoldingThem) {
  Scene scene;
  GameObject& a = scene.Create("a");
  GameObject& b = scene.Create("b");
  auto moveA = SceneTweens::MoveX(a, 10, 1);
  auto scaleA = SceneTweens::Scale(a, 2, 1);
  auto moveB = SceneTweens::MoveX(b, 10, 1);
  auto holding = Tweens::Sequence();
  holding->Append(SceneTweens::Rotate(a, 90, 1));
  Run(0.5f);
  EXPECT_EQ(3, Tweens::Kill(&a));
  EXPECT_FALSE(moveA->IsActive());
  EXPECT_FALSE(holding->IsActive());
  const float stoppedAt = a.localPosition.x;
  Run(0.6f);
  EXPECT_EQ(stoppedAt, a.localPosition.x) << "a killed tween stays where it stopped";
  EXPECT_FLOAT_EQ(10, b.localPosition.x);

  int completions = 0;
  SceneTweens::MoveX(a, -5, 1)->OnComplete([&] { ++completions; });
  Run(0.1f);
  EXPECT_EQ(1, Tweens::Kill(&a, true));
  EXPECT_FLOAT_EQ(-5, a.localPosition.x) << "completing jumps to the end";
  EXPECT_EQ(1, completions);
}

TEST_F(TweenTest, CameraFramingCanBeStoppedWhereItIs) {
  Camera camera;
  camera.position = {0, 0, -10};
  camera.orthographicSize = 14;
  SceneTweens::Move(camera, {10, 0, -10}, 1)->SetEase(Ease::Linear);
  SceneTweens::OrthoSize(camera, 20, 1)->SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_EQ(2, Tweens::Kill(&camera));
  Run(1);
  EXPECT_NEAR(5, camera.position.x, 1e-3);
  EXPECT_NEAR(17, camera.orthographicSize, 1e-3);
}

TEST_F(TweenTest, DestroyedObjectsStopTheirTweens) {
  Scene scene;
  GameObject& o = scene.Create("o");
  SpriteRenderer& r = o.AddSpriteRenderer();
  auto fade = SceneTweens::Fade(r, 0, 1);
  auto move = SceneTweens::MoveX(o, 3, 1);
  scene.Destroy(o);
  EXPECT_FALSE(fade->IsActive());
  EXPECT_FALSE(move->IsActive());
  scene.Collect();
  Run(1);  // must not touch the freed object
  EXPECT_EQ(0, scene.Root().ChildCount());
}

TEST_F(TweenTest, CompletionCallbacksMayStartNewTweens) {
  float value = 0;
  Tweens::Delay(0.2f)->OnComplete(
      [&] { Tweens::Value(0, 1, 0.2f, [&](float v) { value = v; })->SetEase(Ease::Linear); });
  Run(0.3f);
  EXPECT_GT(value, 0.f);
  Run(0.2f);
  EXPECT_FLOAT_EQ(1, value);
}

}  // namespace
}  // namespace Mahjong

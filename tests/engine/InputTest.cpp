// Touches, the mouse as the first touch, keys, the back key and the wheel, from SDL events.
#include <gtest/gtest.h>

#include "engine/Input.h"

namespace Mahjong {
namespace {

constexpr int Width = 100, Height = 200;

void Send(const SDL_Event& e) {
  Input::Handle(e, Width, Height);
}

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

TEST(Input, TheMouseIsTheFirstTouchWithPhases) {
  Input::Reset();
  Input::BeginFrame();
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 150));
  ASSERT_EQ(1, Input::TouchCount());
  EXPECT_EQ(TouchPhase::Began, Input::GetTouch(0).phase);
  EXPECT_FLOAT_EQ(10, Input::GetTouch(0).position.x);
  EXPECT_FLOAT_EQ(50, Input::GetTouch(0).position.y) << "y counts from the bottom";
  EXPECT_TRUE(Input::GetMouseButtonDown());

  Input::BeginFrame();
  EXPECT_EQ(TouchPhase::Stationary, Input::GetTouch(0).phase);
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  Send(Mouse(SDL_MOUSEMOTION, 20, 140));
  EXPECT_EQ(TouchPhase::Moved, Input::GetTouch(0).phase);
  EXPECT_FLOAT_EQ(10, Input::GetTouch(0).deltaPosition.x);
  EXPECT_FLOAT_EQ(10, Input::GetTouch(0).deltaPosition.y);

  Input::BeginFrame();
  Send(Mouse(SDL_MOUSEBUTTONUP, 20, 140));
  EXPECT_EQ(TouchPhase::Ended, Input::GetTouch(0).phase);
  EXPECT_TRUE(Input::GetMouseButtonUp());
  Input::BeginFrame();
  EXPECT_EQ(0, Input::TouchCount());

  // A press and release within one frame (a touchpad tap) begins in that frame and ends in the
  // next, so that every reader sees it begin.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
  Send(Mouse(SDL_MOUSEBUTTONUP, 5, 5));
  ASSERT_EQ(1, Input::TouchCount());
  EXPECT_EQ(TouchPhase::Began, Input::GetTouch(0).phase);
  EXPECT_TRUE(Input::GetMouseButtonDown());
  Input::BeginFrame();
  ASSERT_EQ(1, Input::TouchCount());
  EXPECT_EQ(TouchPhase::Ended, Input::GetTouch(0).phase);
  EXPECT_TRUE(Input::GetMouseButtonUp());
  Input::BeginFrame();
  EXPECT_EQ(0, Input::TouchCount());

  Send(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  Send(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
  EXPECT_EQ(TouchPhase::Began, Input::GetTouch(0).phase);
  Input::BeginFrame();
  EXPECT_EQ(TouchPhase::Ended, Input::GetTouch(0).phase);
}

TEST(Input, RealTouchesKeepTheirOwnIdentity) {
  Input::Reset();
  Input::BeginFrame();
  Send(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  Send(Finger(SDL_FINGERDOWN, 99, 0.1f, 0.1f));
  ASSERT_EQ(2, Input::TouchCount());
  EXPECT_FLOAT_EQ(50, Input::GetTouch(0).position.x);
  EXPECT_FLOAT_EQ(150, Input::GetTouch(0).position.y);
  EXPECT_NE(Input::GetTouch(0).fingerId, Input::GetTouch(1).fingerId);
  EXPECT_TRUE(Input::GetMouseButtonDown()) << "the first touch drives the mouse state";
  Input::BeginFrame();
  Send(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  EXPECT_EQ(TouchPhase::Ended, Input::GetTouch(0).phase);
  EXPECT_EQ(TouchPhase::Stationary, Input::GetTouch(1).phase);
  Input::BeginFrame();
  ASSERT_EQ(1, Input::TouchCount());
  // A synthetic mouse copy of a touch is ignored.
  SDL_Event copy = Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
  copy.button.which = SDL_TOUCH_MOUSEID;
  Send(copy);
  EXPECT_EQ(1, Input::TouchCount());
}

TEST(Input, KeysTheBackKeyAndTheWheel) {
  Input::Reset();
  Input::BeginFrame();
  Send(Key(SDL_KEYDOWN, SDLK_a));
  EXPECT_TRUE(Input::GetKeyDown(SDLK_a));
  EXPECT_TRUE(Input::GetKey(SDLK_a));
  EXPECT_FALSE(Input::BackKeyDown());
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = -2;
  Send(wheel);
  EXPECT_FLOAT_EQ(-2, Input::MouseScrollDelta().y);
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_a));
  EXPECT_TRUE(Input::GetKey(SDLK_a));
  EXPECT_FLOAT_EQ(0, Input::MouseScrollDelta().y);
  Send(Key(SDL_KEYUP, SDLK_a));
  EXPECT_TRUE(Input::GetKeyUp(SDLK_a));
  EXPECT_FALSE(Input::GetKey(SDLK_a));
  for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    Input::BeginFrame();
    Send(Key(SDL_KEYDOWN, back));
    EXPECT_TRUE(Input::BackKeyDown());
  }
  Input::BeginFrame();
  EXPECT_FALSE(Input::BackKeyDown());
}

}  // namespace
}  // namespace Mahjong

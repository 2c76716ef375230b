#pragma once
// Plays a level by itself for designers and tests: the smart player chooses each move and it is played
// as taps at the tiles' places on screen through the real input path, with every animation. When the
// level ends it reports "level: won in N moves, T s left, S stars" (or "level: stuck ...").
#include <functional>
#include <string>

#include "engine/core/Vector.h"
#include "solver/BotController.h"

namespace Mahjong {

class GameManager;
class Tile;

class AutoPlayer {
 public:
  // Plays on `manager`'s board; the manager outlives the player.
  explicit AutoPlayer(GameManager& manager);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  // Called once with the report line when the level has ended.
  std::function<void(const std::string&)> onFinished;
  // Frames between the two taps of a move, and after a move before the next is chosen.
  int tapGap = 6;

  bool Finished() const { return finished; }
  const std::string& Report() const { return report; }
  // Window pixels (from the top-left) of the point of a tile's face on `manager`'s board that shows most
  // clearly and that a tap resolves to that tile (its art centre when nothing covers it).
  static Vector2 TileScreenPoint(const GameManager& manager, const Tile& tile);
  // Push a press or a release at a window pixel into the input queue; a tap is a press in one frame
  // and its release in a later one.
  static void Down(Vector2 windowPixel);
  static void Up(Vector2 windowPixel);

 private:
  void Step(float deltaTime);
  void Finish(const std::string& line);
  void Press(Vector2 windowPixel);

  // What a move was chosen on: the same mark twice in a row means the first play changed nothing.
  struct MoveMark {
    const Tile* a = nullptr;
    const Tile* b = nullptr;
    int tiles = 0, objectives = 0;
    BlockerType blockerA = BlockerType::None, blockerB = BlockerType::None;
    bool upA = true, upB = true;
    bool operator==(const MoveMark&) const = default;
  };
  // Plays of one move on an unchanged board before the run ends as stuck: a few taps may be swallowed
  // by the start-up splash still fading, so it takes some seconds of taps without effect.
  static constexpr int MaxRepeats = 10;

  GameManager& manager;
  MoveMark lastMove;
  int repeats = 0;
  std::uint64_t updateHandle = 0;
  Tile* pending = nullptr;  // the second tile of the move being played
  BotController bot;
  int wait = 0, stuckFrames = 0, moves = 0;
  bool finished = false, releasePending = false;
  Vector2 releaseAt;
  std::string report;
};

}  // namespace Mahjong

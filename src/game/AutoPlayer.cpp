#include "game/AutoPlayer.h"

#include <SDL.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "board/TileFaces.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "game/GameManager.h"

namespace Mahjong {

namespace {

void PushButton(Uint32 type, Vector2 p) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = Sint32(std::lround(p.x));
  e.button.y = Sint32(std::lround(p.y));
  SDL_PushEvent(&e);
}

bool OnBoard(const TileController& controller, const Tile* tile) {
  const auto& tiles = controller.GetTiles();
  return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

}  // namespace

AutoPlayer::AutoPlayer(GameManager& m) : manager(m) {
  updateHandle = manager.App().AddUpdate([this](float dt) { Step(dt); });
}

AutoPlayer::~AutoPlayer() {
  manager.App().RemoveUpdate(updateHandle);
}

Vector2 AutoPlayer::TileScreenPoint(const GameManager& manager, const Tile& tile) {
  Application& app = manager.App();
  const Camera& cam = app.MainCamera();
  Vector3 at = tile.View() ? tile.View()->ArtPosition() : Vector3{};
  // A tile next to a taller stack may have its centre drawn over: tap where its face shows and where a
  // tap reaches it, as a player would.
  if (tile.View() && manager.tileController && manager.gameController) {
    const TileController& tiles = *manager.tileController;
    const int layer = manager.gameController->layer;
    const Vector2 centre = TileFaces::RectOf(tile).Center();
    const Vector3 art = at;
    const auto reaches = [&](Vector2 p) {
      const Vector3 world{art.x + p.x - centre.x, art.y + p.y - centre.y, 0};
      return tiles.FindTileAt(world, layer) == &tile;
    };
    if (const auto point = TileFaces::Visible(tile, tiles.GetTiles(), reaches).point)
      at = {art.x + point->x, art.y + point->y, art.z};
  }
  const Vector2 screen = cam.WorldToScreenPoint(at);
  // The camera counts drawing pixels; the input queue counts window points (a phone's browser draws at 3x).
  const Vector2 scale = app.PixelsPerPoint();
  return {screen.x / scale.x, (float(cam.ScreenHeight()) - screen.y) / scale.y};
}

void AutoPlayer::Down(Vector2 windowPixel) {
  PushButton(SDL_MOUSEBUTTONDOWN, windowPixel);
}

void AutoPlayer::Up(Vector2 windowPixel) {
  PushButton(SDL_MOUSEBUTTONUP, windowPixel);
}

void AutoPlayer::Finish(const std::string& line) {
  finished = true;
  report = line;
  if (onFinished) onFinished(line);
}

void AutoPlayer::Step(float) {
  if (finished) return;
  // The player taps as soon as the board takes taps: no idle sleep while it plays.
  manager.App().KeepAwake();
  if (releasePending) {
    // The press went in last frame; the release follows, as a finger would.
    PushButton(SDL_MOUSEBUTTONUP, releaseAt);
    releasePending = false;
    return;
  }
  if (manager.IsWon()) {
    PlayInfo& info = manager.GetPlayInfo();
    Finish(fmt::format("level: won in {} moves, {} s left, {} stars", moves,
                       long(std::lround(info.CurrentScore())), info.CurrentStar()));
    return;
  }
  if (manager.IsSettingUp() || !manager.IsPlaying() || !manager.IsInteractive()) {
    wait = std::max(wait, 2);
    return;
  }
  if (wait > 0) {
    --wait;
    return;
  }
  GameController& controller = *manager.gameController;
  TileController& tiles = *manager.tileController;
  if (pending) {
    Tile* second = pending;
    pending = nullptr;
    if (OnBoard(tiles, second) && second->CanChoose()) {
      Press(TileScreenPoint(manager, *second));
      ++moves;
    }
    wait = tapGap;
    return;
  }
  if (controller.currentTile) {
    // Start each move from no selection.
    Press(TileScreenPoint(manager, *controller.currentTile));
    wait = tapGap;
    return;
  }
  Tile *a = nullptr, *b = nullptr;
  if (!bot.FindSmartMove(tiles, a, b) || !a || !b) {
    // A free lightning tile is a move of its own.
    for (Tile* t : tiles.GetTiles())
      if (t->powerupType == PowerupType::Lightning && t->CanChoose()) {
        Press(TileScreenPoint(manager, *t));
        ++moves;
        wait = tapGap;
        return;
      }
    // The game re-deals a stuck board by itself; a board that stays stuck ends the run.
    if (++stuckFrames > 600) {
      PlayInfo& info = manager.GetPlayInfo();
      Finish(fmt::format("level: stuck after {} moves with {} tiles left, {} s left, {} stars", moves,
                         tiles.GetTiles().Count(), long(std::lround(info.CurrentScore())),
                         info.CurrentStar()));
    }
    return;
  }
  stuckFrames = 0;
  // A move chosen again on an unchanged board had no effect: its taps do not reach its tiles.
  const MoveMark mark{
      a,         b,        tiles.GetTiles().Count(), tiles.objectiveTileNb, a->blockerType, b->blockerType,
      a->IsUp(), b->IsUp()};
  repeats = mark == lastMove ? repeats + 1 : 0;
  lastMove = mark;
  if (repeats >= MaxRepeats) {
    PlayInfo& info = manager.GetPlayInfo();
    Finish(
        fmt::format("level: stuck after {} moves with {} tiles left, {} s left, {} stars: the move {} - {} "
                    "repeats without effect",
                    moves, tiles.GetTiles().Count(), long(std::lround(info.CurrentScore())),
                    info.CurrentStar(), a->Log(), b->Log()));
    return;
  }
  Press(TileScreenPoint(manager, *a));
  pending = b;
  wait = tapGap;
}

void AutoPlayer::Press(Vector2 windowPixel) {
  PushButton(SDL_MOUSEBUTTONDOWN, windowPixel);
  releasePending = true;
  releaseAt = windowPixel;
}

}  // namespace Mahjong

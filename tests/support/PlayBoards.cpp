#include "PlayBoards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "board/Extensions.h"
#include "engine/core/Random.h"
#include "solver/BotController.h"

namespace Mahjong::testing {

MapData Pyramid() {
  MapData map;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) map.tiles.push_back(T(4 + 2 * x, 4 + 2 * y, 0, (x + 4 * y) / 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) map.tiles.push_back(T(6 + 2 * x, 5 + 2 * y, 1, 10 + y));
  return map;
}

MapData Tower() {
  MapData map;
  map.tiles = {T(4, 4, 0, 1), T(4, 4, 1, 1)};
  return map;
}

MapData Row(std::initializer_list<int> types, int y) {
  MapData map;
  int x = 0;
  for (int t : types) {
    map.tiles.push_back(T(x, y, 0, t));
    x += 3;
  }
  return map;
}

MapData StuckAfterTheFlip() {
  MapData map = Row({1, 1});
  map.tiles.push_back(T(0, 6, 0, 2, ObjectiveType::None, BlockerType::Flip));
  map.tiles.push_back(T(3, 6, 0, 2, ObjectiveType::None, BlockerType::Flip));
  map.tiles.push_back(T(0, 12, 0, 3));
  map.tiles.push_back(T(3, 12, 0, 4));
  // Built with its free Flip tiles turned over, so saved face down to show them up.
  map.tiles[2].isUp = map.tiles[3].isUp = false;
  return map;
}

MapData LostAfterTheFlip() {
  MapData map = Row({1, 1});
  map.tiles.push_back(T(0, 6, 0, 2, ObjectiveType::None, BlockerType::Flip));
  map.tiles.push_back(T(3, 6, 0, 2, ObjectiveType::None, BlockerType::Flip));
  map.tiles[2].isUp = false;  // built, it shows its face; the other turns down
  return map;
}

std::vector<std::filesystem::path> AutoplayLevels(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  const auto add = [&files](const std::filesystem::path& under) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             under, std::filesystem::directory_options::follow_directory_symlink))
      if (e.path().extension() == ".bytes") files.push_back(e.path());
  };
  add(folder);
  if (const char* extra = std::getenv("MAHJONG_AUTOPLAY_DIR")) add(extra);
  std::sort(files.begin(), files.end());
  return files;
}

bool SolvableAsDealt(const MapData& map) {
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController controller(board, pool);
  InitTiles(controller, map, int(map.tiles.size()), false, false);
  BotController bot;
  return bot.PlaySmart(controller);
}

PlayBoard::PlayBoard() {
  pool.viewFactory = [this] { return std::make_unique<RecordingView>(&log); };
}

bool Replay(const std::vector<TileData>& tiles, const Proof& proof, PlayMode mode, Direction fence,
            const Random* draws) {
  const Random callers = Extensions::rng();
  if (draws)
    Extensions::rng() = *draws;
  else
    Extensions::rng().Seed(proof.seed);
  TestBoard b(tiles, mode, fence);
  TileController& c = b.controller;
  const auto play = [&c, &proof] {
    for (const ProofMove& m : proof.line) {
      Tile* t1 = c.FindTileAt(m.a.x, m.a.y, m.a.l);
      EXPECT_TRUE(t1 && t1->CanChoose()) << "move " << (&m - proof.line.data());
      if (!t1 || !t1->CanChoose()) return false;
      if (m.kind == ProofMove::Kind::Lightning) {
        const AffectedTilesInfo report = c.Remove(t1, nullptr, true);
        BotController::HandleAfftected(c, report, nullptr, nullptr);
        continue;
      }
      Tile* t2 = c.FindTileAt(m.b.x, m.b.y, m.b.l);
      EXPECT_TRUE(t2 && t2->CanChoose() && c.CanMatch(*t1, *t2)) << "move " << (&m - proof.line.data());
      if (!t2 || !t2->CanChoose() || !c.CanMatch(*t1, *t2)) return false;
      if (m.kind == ProofMove::Kind::Thaw) {
        if (auto report = c.RemoveFrozen(t1, t2))
          BotController::HandleAfftected(c, *report, nullptr, nullptr);
      } else {
        const AffectedTilesInfo report = c.Remove(t1, t2, true);
        BotController::HandleAfftected(c, report, t1, t2);
        c.Flip(true);
      }
    }
    return c.IsWin();
  };
  const bool won = play();
  Extensions::rng() = callers;
  return won;
}

}  // namespace Mahjong::testing

// The automatic player wins a generated level by tapping through the real input path, every animation
// played: the end-to-end run of the mixed level of levels/ (each level there is also won headless, through
// the play core, in tests/play). MAHJONG_AUTOPLAY_DIR=folder plays every level file below a folder (the
// output of mahjong-gen batch) through taps as well.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayFixture.h"
#include "data/DataUtils.h"
#include "engine/Camera.h"
#include "game/AutoPlayer.h"
#include "solver/BotController.h"

namespace Mahjong {
namespace {

using testing::Play;

TEST_F(Play, TheAutomaticPlayerWinsGeneratedLevelsThroughTaps) {
  options.fixedDt = 1.f / 30;  // every animation still runs to its end, in half the frames
  const std::filesystem::path levels(MAHJONG_TEST_LEVELS);
  for (const auto& file : testing::AutoplayLevels(levels)) {
    if (file.parent_path() == levels && file.filename() != "mixed.bytes") continue;
    SCOPED_TRACE(file.string());
    const MapData level = DataUtils::LoadMap(file);
    const StarInfo stars = DataUtils::MakeStarInfo(
        {float(level.star1), float(level.star2), float(level.star3)}, int(level.tiles.size()));
    Start(level, false, stars);
    AutoPlayer player(*manager);
    int frame = 0;
    const bool ended = RunUntil(
        [&] {
          if (std::getenv("MAHJONG_AUTOPLAY_TRACE") && ++frame % 300 == 0)
            std::printf("frame %d: %d tiles, playing %d, interactive %d, setting up %d, free pair %d\n",
                        frame, manager->tileController->GetTiles().Count(), manager->IsPlaying(),
                        manager->IsInteractive(), manager->IsSettingUp(),
                        !manager->gameController->HasNoMove());
          if (std::getenv("MAHJONG_AUTOPLAY_TRACE") && frame % 300 == 0) {
            Tile *a = nullptr, *b = nullptr;
            BotController bot;
            if (bot.FindSmart(*manager->tileController, a, b)) {
              for (Tile* t : {a, b}) {
                const Vector2 p = AutoPlayer::TileScreenPoint(*manager, *t);
                const Vector3 w = app->MainCamera().ScreenToWorldPoint(
                    {p.x, float(app->MainCamera().ScreenHeight()) - p.y});
                Tile* hit = manager->tileController->FindTileAt(w, manager->gameController->layer);
                std::printf("  %s at (%.0f, %.0f) hits %s; current %s\n", t->Log().c_str(), p.x, p.y,
                            hit ? hit->Log().c_str() : "none",
                            manager->gameController->currentTile
                                ? manager->gameController->currentTile->Log().c_str()
                                : "none");
              }
            }
          }
          return player.Finished();
        },
        60 * 60 * 10);
    ASSERT_TRUE(ended) << "still playing";
    EXPECT_TRUE(player.Report().starts_with("level: won in ")) << player.Report();
    EXPECT_TRUE(manager->IsWon());
    std::printf("%s: %s\n", file.filename().c_str(), player.Report().c_str());
  }
}

}  // namespace
}  // namespace Mahjong

#pragma once
// The application-wide configuration record: constants, values fixed at start, and the values copied from
// the GameConfig asset ("Config/GameConfig") the first time one of them is read.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"

namespace Mahjong {

struct GameConfig;

struct Config {
  // Board geometry and limits
  static constexpr float NodeWidth = 1.3128f;
  static constexpr float NodeHeight = 1.9825f;
  static constexpr float TileLayerOffsetX = -0.18f;
  static constexpr float TileLayerOffsetY = 0.2f;
  static constexpr int MaxWidth = 20;
  static constexpr int MaxHeight = 22;
  static constexpr int MaxLayer = 6;
  static constexpr int MaxTileType = 38;
  static constexpr int NormalSize = 2;
  static constexpr int BigSize = 4;
  static constexpr int FenceSize = 4;
  static constexpr int NormalLayer = 1;
  static constexpr int FenceLayer = 2;
  // Capacities of the largest board: every tile slot, and the nodes of one layer.
  static constexpr int MaxTiles = MaxWidth * MaxHeight * MaxLayer;  // 2640
  static constexpr int MaxLayerNodes = MaxWidth * MaxHeight;        // 440

  // Constants
  static constexpr int TotalStarPerMap = 3;
  static constexpr std::string_view NormalMapDataPath = "Packs/{0}/{1}";
  static constexpr std::string_view NormalStarDataPath = "Packs/{0}/star";
  static constexpr std::string_view dailyStarPath = "DailyData/star";
  static constexpr std::string_view PackStarFormat = "{0}/{1}";
  static constexpr std::string_view TilesetPathFormat = "Tilesets/{0}";
  static constexpr std::string_view BgmPathFormat = "BGM/{0}";
  static constexpr float ButtonPressTime = 0.08f;

  // Values fixed at start
  static constexpr Vector2Int StandardScreen{1080, 1920};
  static constexpr std::string_view PackIconPath = "Config/ChaptersAtlas";
  static constexpr std::string_view MapIconPath = "MapIcon/";
  static constexpr std::string_view GameConfigPath = "Config/GameConfig";
  static constexpr std::string_view TileAtlasPath = "Tilesets/Atlas_Tile_";
  static constexpr std::string_view SkinGlowPath = "Skins/Glow{0}";
  static constexpr std::string_view DailyDataPath = "DailyData/";

  // Values of the GameConfig asset. The first read loads it; a missing or damaged asset throws an error
  // naming the file (and the next read tries again).
  static const GameConfig& Asset();
  static const std::vector<int>& MapInPack();
  static int TotalPack();
  static int PowerUpHintNb();
  static int PowerUpMatchNb();
  static float MatchedTilesScore();
  static int UndoCost();
  static int ShuffleCost();
  static int HintCost();
  static int TotalTileset();
  static const std::vector<std::string>& BgmNames();
  static const std::string& AndroidStoreId();
  static const std::string& AndroidBannerId();
  static const std::string& AndroidInterstitialId();
  static float themereward();

  // Levels of pack packId (index 0 is not a pack), 0 beyond the table.
  static int GetTotalMapInPack(int packId);
  static int GetTotalPack();
  // Pack 1, level 1 teaches the game.
  static bool IsTutorial1(int packId, int mapID);
};

}  // namespace Mahjong

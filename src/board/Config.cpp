#include "board/Config.h"

#include "data/GameConfig.h"
#include "data/Resources.h"

namespace Mahjong {

const GameConfig& Config::Asset() {
  // A throwing initialiser leaves the static uninitialised, so a failed load is reported to every reader.
  static const GameConfig asset = GameConfig::Load(Resources::PathOf(GameConfigPath, ".json"));
  return asset;
}

const std::vector<int>& Config::MapInPack() {
  return Asset().mapInPack;
}
int Config::TotalPack() {
  return Asset().GetTotalPack();
}
int Config::PowerUpHintNb() {
  return Asset().powerUpHintNb;
}
int Config::PowerUpMatchNb() {
  return Asset().powerUpMatchNb;
}
float Config::MatchedTilesScore() {
  return Asset().matchedTilesScore;
}
int Config::UndoCost() {
  return Asset().undoCost;
}
int Config::ShuffleCost() {
  return Asset().shuffleCost;
}
int Config::HintCost() {
  return Asset().hintCost;
}
int Config::TotalTileset() {
  return Asset().totalTileset;
}
const std::vector<std::string>& Config::BgmNames() {
  return Asset().bgmNames;
}
const std::string& Config::AndroidStoreId() {
  return Asset().androidStoreId;
}
const std::string& Config::AndroidBannerId() {
  return Asset().androidBannerId;
}
const std::string& Config::AndroidInterstitialId() {
  return Asset().androidInterstitialId;
}
float Config::themereward() {
  return float(Asset().themereward);
}

int Config::GetTotalMapInPack(int packId) {
  return Asset().GetTotalMapInPack(packId);
}
int Config::GetTotalPack() {
  return Asset().GetTotalPack();
}
bool Config::IsTutorial1(int packId, int mapID) {
  return packId == 1 && mapID == 1;
}

}  // namespace Mahjong

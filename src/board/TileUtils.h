#pragma once
// Groups of objective kinds used by the rules, the tile controller and the level generator.
#include "board/Config.h"
#include "board/TileTypes.h"

namespace Mahjong {

struct TileUtils {
  // Pair among their own kind, whatever the faces.
  static constexpr bool IsSpecifiedType(ObjectiveType t) {
    return t == ObjectiveType::RabbitTile || t == ObjectiveType::ElephantTile ||
           t == ObjectiveType::BeaverTile;
  }
  // Leave the board by themselves once free, face up and without blocker.
  static constexpr bool IsSelfDestructiveType(ObjectiveType t) {
    return t == ObjectiveType::PandaTile || t == ObjectiveType::MonkeyTile || t == ObjectiveType::LionTile ||
           t == ObjectiveType::PenguinTile;
  }
  static constexpr bool IsBuildingFromBaseType(ObjectiveType t) {
    return t == ObjectiveType::PandaTile || t == ObjectiveType::RabbitTile ||
           t == ObjectiveType::MonkeyTile || t == ObjectiveType::LionTile ||
           t == ObjectiveType::ElephantTile || t == ObjectiveType::PenguinTile ||
           t == ObjectiveType::BeaverTile;
  }
  static constexpr bool IsBuildingFromTopType(ObjectiveType t) { return t == ObjectiveType::CharmeleonTile; }
  static constexpr bool IsBuildingFromMidType(ObjectiveType t) { return t == ObjectiveType::OstrichTile; }
};

}  // namespace Mahjong

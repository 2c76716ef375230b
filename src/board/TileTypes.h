#pragma once
// The kinds a tile can carry and the play modes. Files store the integer values.
#include <string>

namespace Mahjong {

enum class ObjectiveType : int {
  None = -1,
  PandaTile = 0,
  RabbitTile = 1,
  MonkeyTile = 2,
  CharmeleonTile = 3,
  LionTile = 4,
  OstrichTile = 5,
  ElephantTile = 6,
  PenguinTile = 7,
  BeaverTile = 8,
  FenceTile = 9,
};

enum class BlockerType : int {
  None = -1,
  Hidden = 0,
  Frozen = 1,
  NormalWrap = 2,
  UpgradedWrap = 3,
  Flip = 4,
};

enum class PowerupType : int {
  None = -1,
  Lightning = 0,
  Guide = 1,
  Time = 2,
  Move = 3,
};

// Sides of a tile as bit flags; a set of sides is their bitwise OR.
enum class BlockDirection : int { Left = 1, Right = 2, Top = 4, Bottom = 8 };

enum class PlayMode : int { Classic = 0, Collect = 1 };

// Ranges of the stored values, for checking input.
inline constexpr int ObjectiveTypeMin = -1, ObjectiveTypeMax = 9;
inline constexpr int BlockerTypeMin = -1, BlockerTypeMax = 4;
inline constexpr int PowerupTypeMin = -1, PowerupTypeMax = 3;

// Enumeration names as logs print them ("PandaTile", "None"); a value outside the enumeration prints its
// number.
std::string ToString(ObjectiveType value);
std::string ToString(BlockerType value);
std::string ToString(PowerupType value);

}  // namespace Mahjong

#pragma once
// The pair rule, said once. A tile's pairing is reduced to a kind and a small integer, so that the
// solver's move choice and the suggestions compare integers in their loops and Tile::CanMatchWith and
// TileController::CanMatch ask the very same question.
#include <cstdint>

#include "board/TileTypes.h"
#include "board/TileUtils.h"

namespace Mahjong {

struct PairKey {
  enum class Kind : std::uint8_t {
    None,     // pairs with nothing: a power-up, an objective that never pairs, an ostrich behind a fence
    Face,     // pairs with the same face
    Special,  // an objective that pairs with its own kind, whatever the faces
    Frozen,   // pairs with any other frozen tile
  };
  int value = 0;  // the face, or the objective of a Special
  Kind kind = Kind::None;

  // Most tiles carry no objective, blocker or power-up: they pair by face.
  static constexpr bool IsPlain(ObjectiveType objective, BlockerType blocker, PowerupType powerup) {
    return objective == ObjectiveType::None && blocker == BlockerType::None && powerup == PowerupType::None;
  }
  static constexpr PairKey OfPlain(int type) { return {type, Kind::Face}; }

  // fenced: the board has a fence, behind which no ostrich pairs, frozen or not.
  static constexpr PairKey Of(int type, ObjectiveType objective, BlockerType blocker, PowerupType powerup,
                              bool fenced) {
    if (IsPlain(objective, blocker, powerup)) return OfPlain(type);
    if (powerup != PowerupType::None) return {};
    if (fenced && objective == ObjectiveType::OstrichTile) return {};
    if (blocker == BlockerType::Frozen) return {0, Kind::Frozen};
    if (objective != ObjectiveType::None && objective != ObjectiveType::CharmeleonTile)
      return TileUtils::IsSpecifiedType(objective) ? PairKey{int(objective), Kind::Special} : PairKey{};
    return {type, Kind::Face};
  }

  constexpr bool Pairs(PairKey other) const {
    if (kind == Kind::None || kind != other.kind) return false;
    return kind == Kind::Frozen || value == other.value;
  }

  // An index into per-key tables of DenseKeys entries, for the keys that pair by equality: faces below
  // FaceKeys, then the Special kinds. -1 for the others; callers then compare pair by pair.
  static constexpr int FaceKeys = 100;
  static constexpr int DenseKeys = FaceKeys + int(ObjectiveType::FenceTile) + 1;
  constexpr int Dense() const {
    if (kind == Kind::Face) return value >= 0 && value < FaceKeys ? value : -1;
    if (kind == Kind::Special) return FaceKeys + value;
    return -1;
  }
};

}  // namespace Mahjong

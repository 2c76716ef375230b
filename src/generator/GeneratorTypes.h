#pragma once
// The generator's enumerations. Files and tables store their integer values.

namespace Mahjong {

// Which mirror images a layout keeps: Y mirrors left to right, X top to bottom, XY both.
enum class Symmetry : int { None = 0, Y = 1, X = 2, XY = 3 };

// The stage of objective placement, which selects the objective kinds the budget hands out.
enum class SpecialBuildType : int { Base = 0, Mid = 1, Top = 2 };

inline bool MirrorsLeftRight(Symmetry s) {
  return s == Symmetry::Y || s == Symmetry::XY;
}
inline bool MirrorsTopBottom(Symmetry s) {
  return s == Symmetry::X || s == Symmetry::XY;
}

}  // namespace Mahjong

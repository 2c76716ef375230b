#pragma once

namespace Mahjong {

// Indexes a node's neighbours and names the open side of the fence. Stored in level files as its value.
enum class Direction : int { Left = 0, Top = 1, Right = 2, Bottom = 3 };

}  // namespace Mahjong

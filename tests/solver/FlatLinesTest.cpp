// The play on boards of lines against the flat bot's answer: random one-layer plain boards (rows of every
// length with gaps, tiles in any level order, few and many faces) and the benchmark board's dealer groups
// must get the same answer, and every board that is no board of lines must be declined.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "BoardFixture.h"
#include "board/Extensions.h"
#include "solver/FlatBot.h"
#include "solver/FlatDeal.h"
#include "solver/FlatLines.h"

namespace Mahjong::testing {
namespace {

// Faces for slots [0, n): uniform over faces, or dealt in pairs (as the dealer deals) and shuffled.
std::vector<int> Faces(Random& r, int n, int faces, bool paired) {
  std::vector<int> out(static_cast<size_t>(n));
  for (int s = 0; s < n; ++s) out[size_t(s)] = paired ? (s / 2) % faces : r.Next(faces);
  if (paired)
    for (int k = n; k > 1; --k) std::swap(out[size_t(r.Next(k))], out[size_t(k - 1)]);
  return out;
}

// The reference: the flat bot's answer with these faces.
bool ReferenceClears(const FlatLayout& layout, const std::vector<int>& faces) {
  FlatBoard board(layout);
  board.ResetFaces(faces.data());
  FlatBot bot;
  return bot.Clears(board);
}

// A random board on one layer: rows of 2 × 2 tiles with gaps of a node or more now and then, rows that lie
// half a tile apart (no side of theirs touches) or tiles anywhere (offset ones then often have two tiles on
// one side), in the order placed, backwards or shuffled.
std::vector<TileData> OneLayer(Random& r) {
  std::vector<TileData> tiles;
  std::set<std::pair<int, int>> used;
  const int layer = r.Next(Config::MaxLayer);
  const int shape = r.Next(3);
  // A third of them as large as the board (more than 64 tiles: the wide masks).
  const bool large = r.Next(3) == 0;
  const int width = large ? Config::MaxWidth : 4 + r.Next(Config::MaxWidth - 3);
  const int height = large ? Config::MaxHeight : 2 + r.Next(Config::MaxHeight - 1);
  auto fits = [&](int x, int y) {
    if (x + 2 > width || y + 2 > height) return false;
    for (int j = y; j < y + 2; ++j)
      for (int i = x; i < x + 2; ++i)
        if (used.count({i, j})) return false;
    return true;
  };
  auto place = [&](int x, int y) {
    for (int j = y; j < y + 2; ++j)
      for (int i = x; i < x + 2; ++i) used.insert({i, j});
    tiles.push_back(T(x, y, layer));
  };
  if (shape < 2) {
    for (int y = shape == 0 ? 0 : r.Next(2); y + 2 <= height; y += shape == 0 ? 2 : 3 + r.Next(2)) {
      const int gaps = r.Next(4);  // 0: a full row; else a gap this often in ten
      for (int x = r.Next(3); x + 2 <= width;) {
        if (r.Next(10) >= gaps && r.Next(12) != 0) place(x, y);
        x += 2 + (gaps && r.Next(10) < gaps ? 1 + r.Next(3) : 0);
      }
    }
  } else {
    const int n = 1 + r.Next(90);
    for (int k = 0; k < 4 * n && int(tiles.size()) < n; ++k) {
      const int x = r.Next(width - 1), y = r.Next(height - 1);
      if (fits(x, y)) place(x, y);
    }
  }
  // In the order placed (rows in slot order), backwards (every row falling), or shuffled.
  const int order = r.Next(3);
  if (order == 1) std::reverse(tiles.begin(), tiles.end());
  if (order == 2)
    for (int k = int(tiles.size()); k > 1; --k) std::swap(tiles[size_t(r.Next(k))], tiles[size_t(k - 1)]);
  return tiles;
}

TEST(FlatLines, AnswersAsTheFlatBotOnRandomBoardsOfLines) {
  Random r(2027);
  int accepted = 0, declined = 0, ordered = 0, wide = 0, wins = 0, losses = 0;
  for (int board = 0; board < 4000 && !::testing::Test::HasFailure(); ++board) {
    const std::vector<TileData> tiles = OneLayer(r);
    FlatLayout layout;
    layout.Build(tiles.data(), int(tiles.size()));
    FlatLines lines;
    const int n = layout.Count();
    if (!lines.Build(layout)) {
      ++declined;
      EXPECT_EQ(-1, lines.Clears(Faces(r, n, 4, false).data())) << "board " << board;
      continue;
    }
    ++accepted;
    ordered += lines.Ordered();
    wide += n > 64;
    // The crowded cases (one or two faces: every free tile pairs), the dealer's palette and the most
    // faces the answer takes, each uniform and in pairs; the same play object every time.
    for (const int faces : {1, 2, 3, 6, 12, 38, 64})
      for (const bool paired : {false, true}) {
        const std::vector<int> f = Faces(r, n, faces, paired);
        const bool expected = ReferenceClears(layout, f);
        ASSERT_EQ(int(expected), lines.Clears(f.data())) << "board " << board << ", " << n << " tiles, "
                                                         << faces << " faces" << (paired ? " in pairs" : "");
        (expected ? wins : losses) += 1;
      }
    // A face past the bit masks: not answered here.
    std::vector<int> past = Faces(r, n, 12, true);
    if (n > 0) {
      past[size_t(r.Next(n))] = 64;
      EXPECT_EQ(-1, lines.Clears(past.data())) << "board " << board;
    }
  }
  EXPECT_GT(accepted, 2000);
  EXPECT_GT(declined, 300);
  EXPECT_GT(ordered, 1000);
  EXPECT_GT(accepted - ordered, 500);
  EXPECT_GT(wide, 200);
  EXPECT_GT(wins, 3000);
  EXPECT_GT(losses, 3000);
}

// The benchmark board's layers: 80 + 40 + 18 + 6 tiles, each layer a group of the dealer and a board of
// lines; their answers on deals like the dealer's (uniform, in pairs, few faces).
TEST(FlatLines, AnswersAsTheFlatBotOnTheBenchBoardsGroups) {
  const std::vector<TileData> tiles = Board144();
  FlatDealer dealer;
  dealer.Build(tiles.data(), int(tiles.size()));
  Random r(144);
  int groups = 0, wins = 0, losses = 0;
  for (int g = 0; g < FlatDealer::GroupCount; ++g) {
    const std::vector<std::int16_t> members = dealer.GroupOf(g);
    if (members.empty()) continue;
    ++groups;
    FlatLayout layout;
    layout.Build(tiles.data(), members.data(), int(members.size()), Direction::Left, PlayMode::Classic,
                 Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
    FlatLines lines;
    ASSERT_TRUE(lines.Build(layout)) << "group " << g;
    EXPECT_TRUE(lines.Ordered()) << "group " << g;
    for (int deal = 0; deal < 3000; ++deal) {
      const int faces = deal % 3 == 0 ? 1 + r.Next(6) : Config::MaxTileType;
      const std::vector<int> f = Faces(r, layout.Count(), faces, deal % 2 == 0);
      const bool expected = ReferenceClears(layout, f);
      ASSERT_EQ(int(expected), lines.Clears(f.data())) << "group " << g << " deal " << deal;
      (expected ? wins : losses) += 1;
    }
  }
  EXPECT_EQ(4, groups);
  EXPECT_GT(wins, 1000);
  EXPECT_GT(losses, 1000);
}

TEST(FlatLines, DeclinesWhatIsNoBoardOfLines) {
  struct Case {
    const char* name;
    std::vector<TileData> tiles;
  };
  const Case cases[] = {
      {"a tile on another", {T(0, 0, 0), T(2, 0, 0), T(1, 0, 1)}},
      {"a kind", {T(0, 0, 0), T(2, 0, 0, 0, O::None, B::Frozen)}},
      {"two tiles on one side", {T(0, 0, 0), T(2, 1, 0), T(0, 2, 0)}},
      {"a face-down tile", {T(0, 0, 0), T(2, 0, 0, 0, O::None, B::None, P::None, false)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatLayout layout;
    layout.Build(c.tiles.data(), int(c.tiles.size()));
    FlatLines lines;
    EXPECT_FALSE(lines.Build(layout));
    const std::vector<int> faces(c.tiles.size(), 0);
    EXPECT_EQ(-1, lines.Clears(faces.data()));
  }
  // Rows half a tile apart touch nowhere: a board of lines.
  const std::vector<TileData> apart = {T(0, 0, 0), T(2, 0, 0), T(1, 2, 0), T(3, 2, 0)};
  FlatLayout layout;
  layout.Build(apart.data(), int(apart.size()));
  FlatLines lines;
  EXPECT_TRUE(lines.Build(layout));
  const int faces[] = {0, 1, 1, 0};
  EXPECT_EQ(1, lines.Clears(faces));
}

}  // namespace
}  // namespace Mahjong::testing

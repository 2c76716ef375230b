/*
 * Pins down the tile rules on tiny boards: which tiles pair, what blocks a tile, how wraps come
 * off, which nodes surround a tile, and how tile data compares and prints. A test lists its tiles
 * as data, TestBoard turns them into live tiles, and At finds one by its grid position. Most rules
 * are asked of the tile itself; the controller is asked only where the rest of the board matters.
 * Table cases get a fresh board each, because unwrapping changes the tile.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/TileUtils.h"

namespace Mahjong::testing {
namespace {

// Only the first tile is asked, so the order within a case matters: a face-down tile that asks
// gets false, while a face-up tile asking a face-down partner of the same face gets true.
TEST(TileMatching, PairRule) {
  struct Case {
    const char* name;
    // The loop looks the tiles up at fixed cells, so a must sit at (0, 0, 0) and b at (6, 0, 0).
    TileData a, b;
    bool pairs;
  };
  // Tiles lie apart on layer 0, each free.
  const Case cases[] = {
      {"same faces", T(0, 0, 0, 3), T(6, 0, 0, 3), true},
      {"different faces", T(0, 0, 0, 3), T(6, 0, 0, 4), false},
      {"frozen pair ignores faces", T(0, 0, 0, 3, O::None, B::Frozen), T(6, 0, 0, 7, O::None, B::Frozen),
       true},
      {"frozen and plain never pair", T(0, 0, 0, 3, O::None, B::Frozen), T(6, 0, 0, 3), false},
      {"frozen rabbits pair as frozen", T(0, 0, 0, 1, O::RabbitTile, B::Frozen),
       T(6, 0, 0, 2, O::PandaTile, B::Frozen), true},
      {"rabbits ignore faces", T(0, 0, 0, 1, O::RabbitTile), T(6, 0, 0, 2, O::RabbitTile), true},
      {"elephants pair", T(0, 0, 0, 1, O::ElephantTile), T(6, 0, 0, 2, O::ElephantTile), true},
      {"beavers pair", T(0, 0, 0, 1, O::BeaverTile), T(6, 0, 0, 1, O::BeaverTile), true},
      {"rabbit and elephant", T(0, 0, 0, 1, O::RabbitTile), T(6, 0, 0, 1, O::ElephantTile), false},
      {"rabbit and plain of its face", T(0, 0, 0, 1, O::RabbitTile), T(6, 0, 0, 1), false},
      {"pandas never pair", T(0, 0, 0, 1, O::PandaTile), T(6, 0, 0, 1, O::PandaTile), false},
      {"ostriches never pair", T(0, 0, 0, 1, O::OstrichTile), T(6, 0, 0, 1, O::OstrichTile), false},
      {"chameleon pairs by face", T(0, 0, 0, 5, O::CharmeleonTile), T(6, 0, 0, 5), true},
      {"chameleon of another face", T(0, 0, 0, 5, O::CharmeleonTile), T(6, 0, 0, 6), false},
      {"hidden pairs by face", T(0, 0, 0, 5, O::None, B::Hidden), T(6, 0, 0, 5), true},
      {"wrapped pairs by face", T(0, 0, 0, 5, O::None, B::NormalWrap),
       T(6, 0, 0, 5, O::None, B::UpgradedWrap), true},
      {"guide pairs with nothing", T(0, 0, 0, 5, O::None, B::None, P::Guide),
       T(6, 0, 0, 5, O::None, B::None, P::Guide), false},
      {"lightning and plain", T(0, 0, 0, 5, O::None, B::None, P::Lightning), T(6, 0, 0, 5), false},
      {"face down asks", T(0, 0, 0, 5, O::None, B::None, P::None, false), T(6, 0, 0, 5), false},
      {"face-down partner is not tested", T(0, 0, 0, 5), T(6, 0, 0, 5, O::None, B::None, P::None, false),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard b({c.a, c.b});
    EXPECT_EQ(b.At(0, 0, 0)->CanMatchWith(*b.At(6, 0, 0)), c.pairs);
  }
}

// The tile rule and the board rule differ here. Two frozen ostriches pair by the tile rule, yet
// the controller refuses them once a fence is on the board. The fence stands far off at (10, 10),
// so it is its presence that counts and not any contact with the tiles.
TEST(TileMatching, OstrichesNeverPairOnAFencedBoard) {
  TestBoard fenced(
      {Fence(10, 10, 0), T(0, 0, 0, 1, O::OstrichTile, B::Frozen), T(4, 0, 0, 2, O::OstrichTile, B::Frozen)});
  EXPECT_TRUE(fenced.At(0, 0, 0)->CanMatchWith(*fenced.At(4, 0, 0)));
  EXPECT_FALSE(fenced.controller.CanMatch(*fenced.At(0, 0, 0), *fenced.At(4, 0, 0)));
  // The same two tiles without the fence, which shows that the refusal comes from the fence and
  // not from the ostriches.
  TestBoard open({T(0, 0, 0, 1, O::OstrichTile, B::Frozen), T(4, 0, 0, 2, O::OstrichTile, B::Frozen)});
  EXPECT_TRUE(open.controller.CanMatch(*open.At(0, 0, 0), *open.At(4, 0, 0)));
}

// A subject tile at (4, 4) on layer 0 with neighbours around it.
TEST(TileFreedom, RuleOfEachBlocker) {
  struct Case {
    const char* name;
    B blocker;
    std::vector<TileData> around;
    // Expected from both IsBlock and CheckBlock, which must agree.
    bool blocked;
  };
  // Tiles are 2 by 2 and y grows upwards, so the subject fills columns 4-5 and rows 4-5. T(2, 3,
  // 0) fills columns 2-3 and rows 3-4 and touches half of the left side, which is enough to occupy
  // it. Plain tiles need both sides occupied to be blocked, a normal wrap needs one, and an
  // upgraded wrap also counts top and bottom. T(5, 2, 0) touches the bottom edge under column 5,
  // while T(6, 6, 0) meets only a corner and does not count.
  const Case cases[] = {
      {"alone", B::None, {}, false},
      {"left half covered", B::None, {T(2, 3, 0)}, false},
      {"both sides touched", B::None, {T(2, 5, 0), T(6, 4, 0)}, true},
      {"covered from above", B::None, {T(5, 5, 1)}, true},
      {"two layers up is not covering", B::None, {T(4, 4, 2)}, false},
      {"hidden follows the plain rule", B::Hidden, {T(2, 5, 0), T(6, 4, 0)}, true},
      {"frozen with one side", B::Frozen, {T(6, 4, 0)}, false},
      {"normal wrap, one side", B::NormalWrap, {T(6, 4, 0)}, true},
      {"normal wrap, other side", B::NormalWrap, {T(2, 5, 0)}, true},
      {"normal wrap, above and below free", B::NormalWrap, {T(4, 6, 0), T(4, 2, 0)}, false},
      {"upgraded wrap, bottom-right corner", B::UpgradedWrap, {T(5, 2, 0)}, true},
      {"upgraded wrap, top", B::UpgradedWrap, {T(3, 6, 0)}, true},
      {"plain, bottom-right corner", B::None, {T(5, 2, 0)}, false},
      {"upgraded wrap, diagonal only", B::UpgradedWrap, {T(6, 6, 0)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TileData> tiles = c.around;
    tiles.push_back(T(4, 4, 0, 0, O::None, c.blocker));
    TestBoard b(tiles);
    Tile* subject = b.At(4, 4, 0);
    EXPECT_EQ(subject->IsBlock(), c.blocked);
    EXPECT_EQ(subject->CheckBlock(), c.blocked);
  }
}

// A side with no node beyond it counts as clear. The plain tile at the left edge is therefore free
// although its right side is occupied; with a wrap, that one occupied side is enough to block it.
TEST(TileFreedom, BoardEdgesAreClear) {
  TestBoard plain({T(0, 0, 0), T(2, 0, 0)});
  EXPECT_FALSE(plain.At(0, 0, 0)->IsBlock());
  EXPECT_TRUE(plain.At(0, 0, 0)->IsBlockRight());
  TestBoard wrapped({T(0, 0, 0, 0, O::None, B::NormalWrap), T(2, 0, 0)});
  EXPECT_TRUE(wrapped.At(0, 0, 0)->IsBlock());
}

// A fence placed on layer 0 also fills layer 1. Tiles on layer 1 are therefore its neighbours, the
// first layer that can cover it is 2, and a tile overlapping it on layer 1 is rejected when the
// board is built.
TEST(TileFreedom, FenceCoversTwoLayers) {
  // Fence on layer 0 at (4, 4); a tile on layer 1 left of it, and one on layer 2 over it.
  TestBoard b({Fence(4, 4, 0), T(2, 4, 1), T(8, 4, 1)});
  Tile* fence = b.At(4, 4, 0);
  // The fence was placed with, and is found by, layer 0, so this field must not be read as its
  // grid layer.
  EXPECT_EQ(fence->layer, 2);
  Tile* left = b.At(2, 4, 1);
  EXPECT_TRUE(left->IsBlockRight()) << "the fence's upper layer is a side neighbour on layer 1";
  EXPECT_FALSE(fence->IsBlockAbove());
  EXPECT_FALSE(fence->IsBlockLeft()) << "the fence's own side tests look at layer 0";

  TestBoard covered({Fence(4, 4, 0), T(5, 5, 2)});
  EXPECT_TRUE(covered.At(4, 4, 0)->IsBlockAbove());
  EXPECT_THROW(TestBoard({Fence(4, 4, 0), T(5, 5, 1)}), std::invalid_argument)
      << "layer 1 there is the fence's";
}

// A piece comes off for each clear side the wrap looks at, even while the tile stays blocked. The
// blocker becomes None only when all of those sides are clear, and a tile on top holds every piece
// in place.
TEST(TileUnwrap, PiecesComeOffSideBySide) {
  struct Case {
    const char* name;
    B blocker;
    std::vector<TileData> around;
    std::vector<std::string> unwraps;
    // Sum of the pieces that came off: left 1, right 2, top 4, bottom 8. With only the top
    // occupied this is 1 + 2 + 8 = 11.
    int flags;
    bool blocked;
    B after;
  };
  const Case cases[] = {
      {"normal, right occupied", B::NormalWrap, {T(6, 4, 0)}, {"Unwrap Left"}, 1, true, B::NormalWrap},
      {"normal, both clear", B::NormalWrap, {T(4, 6, 0)}, {"Unwrap Left", "Unwrap Right"}, 3, false, B::None},
      {"upgraded, top occupied",
       B::UpgradedWrap,
       {T(4, 6, 0)},
       {"Unwrap Left", "Unwrap Right", "Unwrap Bottom"},
       11,
       true,
       B::UpgradedWrap},
      {"upgraded, all clear",
       B::UpgradedWrap,
       {},
       {"Unwrap Left", "Unwrap Right", "Unwrap Top", "Unwrap Bottom"},
       15,
       false,
       B::None},
      {"covered: nothing comes off", B::NormalWrap, {T(4, 4, 1)}, {}, 0, true, B::NormalWrap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TileData> tiles = c.around;
    tiles.push_back(T(4, 4, 0, 0, O::None, c.blocker));
    // The result and the blocker must be the same without views; only the flags and the log depend
    // on them.
    for (bool views : {true, false}) {
      TestBoard b(tiles, PlayMode::Classic, Direction::Left, false, views);
      Tile* subject = b.At(4, 4, 0);
      // Has to run before the checks below, since this call is what changes the blocker, the flags
      // and the log.
      EXPECT_EQ(subject->CheckBlockAndUnwrap(), c.blocked);
      EXPECT_EQ(subject->blockerType, c.after);
      EXPECT_EQ(subject->unblockFlag, views ? c.flags : 0) << "flags only with a view";
      EXPECT_EQ(b.viewLog, views ? c.unwraps : std::vector<std::string>{});
    }
  }
}

TEST(TileNodes, RelatedNodesInRemovalOrder) {
  // Keeps the order of the nodes but drops their layer, so the comparisons below pin the sequence
  // as well as the set.
  auto coords = [](const NodeList& nodes) {
    std::vector<std::pair<int, int>> out;
    for (const Node* n : nodes) out.emplace_back(n->gridX, n->gridY);
    return out;
  };
  TestBoard normal({T(4, 4, 0)});
  NodeList all, sides;
  normal.At(4, 4, 0)->GetRelatedNodes(all, false);
  normal.At(4, 4, 0)->GetRelatedNodes(sides, true);
  using V = std::vector<std::pair<int, int>>;
  // The eight nodes share an edge with the 2 by 2 tile; diagonal ones such as (3, 3) are not
  // included. Passing true keeps just the left and right ones, in the same relative order.
  EXPECT_EQ(coords(all), (V{{3, 4}, {4, 3}, {5, 3}, {6, 4}, {3, 5}, {4, 6}, {5, 6}, {6, 5}}));
  EXPECT_EQ(coords(sides), (V{{3, 4}, {6, 4}, {3, 5}, {6, 5}}));

  TestBoard corner({T(0, 0, 0)});
  NodeList edge;
  corner.At(0, 0, 0)->GetRelatedNodes(edge, false);
  EXPECT_EQ(coords(edge), (V{{2, 0}, {0, 2}, {1, 2}, {2, 1}})) << "missing neighbours are skipped";

  // A 4 by 4 tile has sixteen such nodes, four on each side. Their order is not a plain walk round
  // the tile, so it is spelled out in full.
  TestBoard big({TileData(4, 4, 4, 4, 0, 0, O::None, B::None, P::None, true, 0)});
  NodeList bigAll;
  big.At(4, 4, 0)->GetRelatedNodes(bigAll, false);
  EXPECT_EQ(coords(bigAll), (V{{3, 4},
                               {4, 3},
                               {5, 3},
                               {6, 3},
                               {7, 3},
                               {8, 4},
                               {8, 5},
                               {8, 6},
                               {3, 7},
                               {4, 8},
                               {3, 5},
                               {3, 6},
                               {7, 8},
                               {8, 7},
                               {5, 8},
                               {6, 8}}));
}

TEST(TileDataTest, EqualityIgnoresFaceAndLogsFormat) {
  const TileData a(1, 2, 2, 2, 3, 7, O::RabbitTile, B::Hidden, P::None, true, 0);
  TileData b = a;
  // Face, facing and unwrap flags may differ between equal records; the layer changed further down
  // may not.
  b.type = 9;
  b.isUp = false;
  b.unblockFlag = 5;
  EXPECT_TRUE(a.IsEqual(b));
  b.gridL = 2;
  EXPECT_FALSE(a.IsEqual(b));
  // The layer prints third, right after x and y, although the constructor takes it after width and
  // height.
  EXPECT_EQ(a.Log(), "1-2-3|2-2|7|RabbitTile-Hidden-None");

  TestBoard board({T(2, 2, 0, 4, O::None, B::Frozen, P::Lightning)});
  const Tile* t = board.At(2, 2, 0);
  // The id is read from the tile rather than written as a number, so the check does not depend on
  // how ids are given out.
  EXPECT_EQ(t->Log(), std::to_string(t->id) + "|2-2-0|2-2|False|None-Frozen-Lightning");
  const TileData copy(*t);
  EXPECT_EQ(copy, TileData(2, 2, 2, 2, 0, 4, O::None, B::Frozen, P::Lightning, true, 0));
}

// Walks the whole numeric range of kinds, so each predicate is also checked on the kinds it must
// reject. A kind added within the range is expected to be in no group until it is listed here.
TEST(TileUtilsTest, KindGroups) {
  for (int v = ObjectiveTypeMin; v <= ObjectiveTypeMax; ++v) {
    const O o = O(v);
    SCOPED_TRACE(ToString(o));
    const bool specified = o == O::RabbitTile || o == O::ElephantTile || o == O::BeaverTile;
    const bool self = o == O::PandaTile || o == O::MonkeyTile || o == O::LionTile || o == O::PenguinTile;
    EXPECT_EQ(TileUtils::IsSpecifiedType(o), specified);
    EXPECT_EQ(TileUtils::IsSelfDestructiveType(o), self);
    // The base group is exactly the union of the two groups above; the chameleon and the ostrich
    // stay outside it.
    EXPECT_EQ(TileUtils::IsBuildingFromBaseType(o), specified || self);
    EXPECT_EQ(TileUtils::IsBuildingFromTopType(o), o == O::CharmeleonTile);
    EXPECT_EQ(TileUtils::IsBuildingFromMidType(o), o == O::OstrichTile);
  }
}

}  // namespace
}  // namespace Mahjong::testing

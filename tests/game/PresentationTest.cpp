// Tile pictures: the skin's faces (objective faces after the plain ones), the overlays a tile's kinds
// and state call for, tints, and where a tile stands.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "board/Config.h"
#include "board/TileUtils.h"
#include "engine/Camera.h"
#include "engine/core/Tween.h"
#include "game/PlayEvents.h"
#include "game/TileAssetHolder.h"
#include "game/TileSkin.h"

namespace Mahjong {
namespace {

using testing::Plain;
using testing::Play;
using testing::Row;

std::string Name(const std::shared_ptr<Sprite>& s) {
  return s ? s->name : "(none)";
}

// The tile must exist and its view must be a TileAssetHolder, because the cast result is
// dereferenced unchecked. The reference points at the tile's own view, so it shows later changes
// to that tile.
TileAssetHolder& Holder(const Tile* t) {
  return *dynamic_cast<TileAssetHolder*>(t->View());
}

// Needs only the application's assets, no level. One TileSkin is refreshed for all six indices, so
// each round also checks that nothing of the previous skin remains.
TEST_F(Play, SkinCountsOnlyPlainFacesAndFindsObjectiveFacesAfterThem) {
  Open(options);
  TileSkin skins(app->GetAssets());
  for (int skin = 0; skin < 6; ++skin) {
    skins.RefreshData(skin);
    SCOPED_TRACE(skin);
    EXPECT_EQ(skins.MaxNormalTile(), 42);
    EXPECT_EQ(skins.DealFaces(), 42);  // the dealer deals from the plain faces only
    EXPECT_EQ(Name(skins.GetSprite(5, ObjectiveType::None)), "1_05");
    // The chameleon keeps the plain face of its type, so 7 gives 1_07, while the panda and beaver
    // below ignore the type and have a face of their own.
    EXPECT_EQ(Name(skins.GetSprite(7, ObjectiveType::CharmeleonTile)), "1_07");
    EXPECT_EQ(Name(skins.GetSprite(7, ObjectiveType::PandaTile)), "2_0_panda");
    EXPECT_EQ(Name(skins.GetSprite(7, ObjectiveType::BeaverTile)), "2_8_beaver");
    // A fence's face is chosen by its direction, not by its type, which is 0 in both calls.
    EXPECT_EQ(Name(skins.GetSprite(0, ObjectiveType::FenceTile, Direction::Top)), "2_9_fence_1_top");
    EXPECT_EQ(Name(skins.GetSprite(0, ObjectiveType::FenceTile, Direction::Bottom)), "2_9_fence_3_bottom");
    EXPECT_EQ(Name(skins.Selected), "0_select");
    EXPECT_EQ(Name(skins.Shadow), "0_shadow");
  }
  skins.Unload();
}

// One board holds a tile of each special kind, built by the normal set-up. Two of those tiles are
// then refreshed in place as plain ones, to show that a renderer switched on for the old kind is
// switched off again.
TEST_F(Play, RefreshShowsTheOverlaysOfTheTilesKindsAndNeverAStaleOne) {
  MapData level = Row({1, 1});
  level.tiles.push_back(Plain(0, 4, 0, 2, ObjectiveType::PandaTile));
  level.tiles.push_back(Plain(3, 4, 0, 3, ObjectiveType::None, BlockerType::Hidden));
  TileData wrapped = Plain(6, 4, 0, 4, ObjectiveType::None, BlockerType::NormalWrap);
  // Set before push_back, which copies the description into the level. With the left side open,
  // renderer 0 is off and renderer 1 still shows the right piece.
  wrapped.unblockFlag = int(BlockDirection::Left);
  level.tiles.push_back(wrapped);
  TileData down = Plain(9, 4, 0, 5, ObjectiveType::None, BlockerType::Flip);
  down.isUp = false;
  level.tiles.push_back(down);
  level.tiles.push_back(Plain(12, 4, 0, 6, ObjectiveType::None, BlockerType::None, PowerupType::Lightning));
  Start(level);

  TileAssetHolder& panda = Holder(At(0, 4));
  EXPECT_TRUE(panda.viewRenderer->enabled);
  EXPECT_EQ(Name(panda.viewRenderer->sprite), "2_0_panda");

  TileAssetHolder& hidden = Holder(At(3, 4));
  EXPECT_FALSE(hidden.viewRenderer->enabled);
  EXPECT_TRUE(hidden.hiddenRenderer->enabled);

  TileAssetHolder& wrap = Holder(At(6, 4));
  EXPECT_FALSE(wrap.blockerRenderer[0]->enabled);  // the left piece is already off
  EXPECT_TRUE(wrap.blockerRenderer[1]->enabled);
  EXPECT_EQ(Name(wrap.blockerRenderer[1]->sprite), "wrap_right");

  // Free Flip tiles turn over once when the board is built: this one was saved face down.
  Tile* flip = At(9, 4);
  TileAssetHolder& flipView = Holder(flip);
  // Compared with IsUp() rather than a fixed value: whichever way the tile lies, exactly one of
  // cover and face shows.
  EXPECT_EQ(flipView.blockerRenderer[0]->enabled, !flip->IsUp());
  EXPECT_EQ(flipView.viewRenderer->enabled, flip->IsUp());

  TileAssetHolder& lightning = Holder(At(12, 4));
  EXPECT_TRUE(lightning.powerupRenderer->enabled);
  EXPECT_FALSE(lightning.viewRenderer->enabled);

  // The same tile made new as a plain tile keeps nothing of what it was.
  Tile* reused = At(3, 4);
  // Same origin and size, but now type 8 with no special kind, so the face must become 1_08. The
  // holder taken earlier still refers to this tile's view.
  reused->Refresh(3, 4, 0, 2, 2, 8, ObjectiveType::None, BlockerType::None, PowerupType::None, true, true, 0);
  EXPECT_TRUE(hidden.viewRenderer->enabled);
  EXPECT_FALSE(hidden.hiddenRenderer->enabled);
  EXPECT_EQ(Name(hidden.viewRenderer->sprite), "1_08");
  Tile* wrappedTile = At(6, 4);
  wrappedTile->Refresh(6, 4, 0, 2, 2, 8, ObjectiveType::None, BlockerType::None, PowerupType::None, true,
                       true, 0);
  EXPECT_FALSE(wrap.blockerRenderer[1]->enabled);

  // A skin change keeps the objective face.
  manager->UpdateSkin(2);
  EXPECT_EQ(Name(panda.viewRenderer->sprite), "2_0_panda");
  EXPECT_TRUE(panda.viewRenderer->enabled);
  Screenshot("overlays");
}

TEST_F(Play, TheChameleonsBadgeStaysReadableOnAWideBoard) {
  // A board across the whole width at 540 x 960: small tiles.
  MapData level = Row({1, 1, 2, 2, 3, 3});
  // Row places its tiles three columns apart, at 0 to 15 here, so this one at 18 extends the row
  // and widens the framing. Smaller tiles on screen make the badge need enlarging.
  level.tiles.push_back(Plain(18, 0, 0, 4, ObjectiveType::CharmeleonTile));
  level.tiles.push_back(Plain(18, 4, 0, 4));
  Start(level);
  Frames(2);
  const float ppu = app->MainCamera().PixelsPerUnit();
  const TileAssetHolder& mark = Holder(At(18, 0));
  ASSERT_TRUE(mark.chameleonRenderer->enabled);
  // The small slack absorbs float rounding. A scale above 1 on the next line proves that the badge
  // was enlarged to reach the minimum, not that it was big enough anyway.
  EXPECT_GE(mark.BadgePixels(ppu), TileAssetHolder::LeastBadgePixels - 0.01f);
  EXPECT_GT(mark.chameleonMark->localScale.x, 1);
  Screenshot("chameleon-badge");

  // Close up, it grows little if at all.
  const float wide = mark.chameleonMark->localScale.x;
  // Only the scale's value is carried over to the second board, since Start replaces the tiles
  // that the first holder belongs to.
  MapData small = Row({1, 1});
  small.tiles.push_back(Plain(0, 4, 0, 4, ObjectiveType::CharmeleonTile));
  small.tiles.push_back(Plain(3, 4, 0, 4));
  Start(small);
  Frames(2);
  const TileAssetHolder& near = Holder(At(0, 4));
  // Fewer columns mean more pixels per unit, so less enlargement reaches the same least size.
  EXPECT_LT(near.chameleonMark->localScale.x, wide);
  EXPECT_GE(near.BadgePixels(app->MainCamera().PixelsPerUnit()), TileAssetHolder::LeastBadgePixels);
}

TEST_F(Play, SelectingTwiceRaisesOneSelectionAndTintsFollowTheHighlightSetting) {
  MapData level = Row({1, 1});
  level.tiles.push_back(Plain(0, 6, 0, 2));
  // Same origin one layer up. At(0, 6) looks on layer 0 by default, so it returns the covered
  // tile.
  level.tiles.push_back(Plain(0, 6, 1, 3));  // covers the one below
  Start(level);
  int selections = 0;
  const auto handle = manager->tileLook.events.SelectTile.Add([&selections](GameObject*) { ++selections; });
  Tile* t = At(0, 0);
  t->Select();
  // The tile is already selected, so this call must raise no second event.
  t->Select();
  EXPECT_EQ(selections, 1);
  t->Deselect();
  // The handler captures a local counter by reference, and the manager outlives this test body, so
  // the handler has to go first.
  manager->tileLook.events.SelectTile.Remove(handle);

  TileAssetHolder& below = Holder(At(0, 6));
  EXPECT_TRUE(At(0, 6)->IsBlock());
  EXPECT_EQ(below.viewRenderer->color, manager->tileLook.skin.BlockedColor);
  user.uData.isShowFreeTiles = false;
  manager->UpdateFreeTiles();
  // 30 frames are 0.5 s, longer than the 0.3 s tint, so the colour has reached its end value and
  // can be compared exactly.
  Frames(30);
  EXPECT_EQ(below.viewRenderer->color, manager->tileLook.skin.NormalColor);
  user.uData.isShowFreeTiles = true;
  manager->UpdateFreeTiles();
  // 6 frames are 0.1 s, a third of the way, so the tint must not have arrived yet. With the 20
  // below, 26 frames make about 0.43 s and it has.
  Frames(6);  // part of the 0.3 s
  EXPECT_NE(below.viewRenderer->color, manager->tileLook.skin.BlockedColor);
  Frames(20);
  EXPECT_EQ(below.viewRenderer->color, manager->tileLook.skin.BlockedColor);
}

// Column 4, row 6 and layer 2 all differ, so a mix-up between them would change the expected
// position.
TEST_F(Play, TilesStandAtTheirGridPlaceWithDepthByLayerAndRow) {
  MapData level = Row({1, 1});
  level.tiles.push_back(Plain(4, 6, 2, 2));
  level.tiles.push_back(Plain(10, 6, 0, 2));
  Start(level);
  Tile* t = At(4, 6, 2);
  const Vector3 p = t->Pos();
  EXPECT_FLOAT_EQ(p.x, 0.5f + 4 * Config::NodeWidth);
  EXPECT_FLOAT_EQ(p.y, 0.5f + 6 * Config::NodeHeight);
  // Layer 2 gives the -2, and the hundredths match column 4 and row 6: -2 - 0.04 + 0.06 = -1.98.
  // Whole layers therefore outweigh the small steps within one.
  EXPECT_FLOAT_EQ(p.z, -2 - 0.04f + 0.06f);
  const Vector3 art = t->View()->ArtPosition();
  // The layer offset is in the tile's local space, scaled by its width.
  EXPECT_NEAR(art.x - p.x, Config::TileLayerOffsetX * 2 * 2, 1e-4f);
  // The first 2 is the layer, the second the tile's width, which scales the vertical offset too.
  EXPECT_NEAR(art.y - p.y, Config::TileLayerOffsetY * 2 * 2, 1e-4f);
}

}  // namespace
}  // namespace Mahjong

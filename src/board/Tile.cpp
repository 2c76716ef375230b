/*
 * Works out when a piece is blocked, finds the nodes around it, resets it for reuse and passes its
 * changes on to an optional view. Blocking is read from the tile's node slots and from the
 * occupation of those nodes and their neighbours, so a tile must be connected to a board before a
 * check means anything. CheckBlock and CheckBlockAndUnwrap store their answer in isBlock, which
 * later queries read without recomputing, so a check has to follow each change around the tile.
 */
#include "board/Tile.h"

#include "board/Config.h"

namespace Mahjong {

// The counter is atomic, so tiles made on several threads still get distinct ids.
Tile::Tile(std::unique_ptr<TileView> tileView) : id(cId++), view(std::move(tileView)) {}

Tile::~Tile() = default;

void Tile::Refresh(int x, int y, int l, int w, int h, int tileType, ObjectiveType sType, BlockerType bType,
                   PowerupType pType, bool canUseView, bool up, int flagForUnlock) {
  useView = canUseView;
  isBlock = false;
  affectedMark = 0;  // marks belong to the controller the tile now joins
  // Runs before nodeLength is overwritten, because the old length tells how many slots are in use:
  // a 4 × 4 tile reused as 2 × 2 must empty 16 slots, not 4.
  Refresh();
  unblockFlag = flagForUnlock;
  width = w;
  height = h;
  gridX = x;
  gridY = y;
  gridL = l;
  isUp = up;
  // The view receives the tile itself, so place and size must be set by now, as the kinds must be
  // before RefreshView.
  RefreshTransform();
  type = tileType;
  objectiveType = sType;
  blockerType = bType;
  powerupType = pType;
  nodeLength = w * h;
  RefreshView();
  isMarkedForDestroy = false;
}

void Tile::Refresh(int tileType, ObjectiveType sType, BlockerType bType, PowerupType pType) {
  type = tileType;
  objectiveType = sType;
  blockerType = bType;
  powerupType = pType;
  RefreshView();
}

void Tile::Refresh() {
  for (int i = 0; i < nodeLength && i < int(nodes.size()); ++i) nodes[size_t(i)] = nullptr;
}

void Tile::RefreshView() {
  // Set with or without a view, because the blocking rules and the placing on nodes depend on how
  // many layers the tile covers.
  layer = objectiveType == ObjectiveType::FenceTile ? Config::FenceLayer : Config::NormalLayer;
  if (HasView()) view->RefreshView(*this);
}

// Changes the coordinates only; the node slots and the board's occupation stay as they were.
void Tile::UpdateGrid(int x, int y, int l) {
  gridX = x;
  gridY = y;
  gridL = l;
}

void Tile::GetNodes(NodeList& result) const {
  for (int i = 0; i < nodeLength; ++i) result.Add(nodes[size_t(i)]);
}

namespace {

void AddIfAny(NodeList& result, const Node* node, Direction side) {
  if (!node) return;
  if (Node* neighbour = node->GetNeighbor(side)) result.Add(neighbour);
}

}  // namespace

// The order of the calls matters: it decides the order in which a removal visits the neighbours,
// and the controller's unrolled 2 × 2 path repeats it. Slots 0 and 1 are the bottom row, 2 and 3
// the top, which gives up to 8 nodes, or 4 with blockOnly.
void Tile::GetRelatedNodes(NodeList& result, bool blockOnly) const {
  const bool all = !blockOnly;
  const auto& n = nodes;
  if (width == 2 && height == 2) {
    AddIfAny(result, n[0], Direction::Left);
    if (all) AddIfAny(result, n[0], Direction::Bottom), AddIfAny(result, n[1], Direction::Bottom);
    AddIfAny(result, n[1], Direction::Right);
    AddIfAny(result, n[2], Direction::Left);
    if (all) AddIfAny(result, n[2], Direction::Top), AddIfAny(result, n[3], Direction::Top);
    AddIfAny(result, n[3], Direction::Right);
  } else if (width == 4 && height == 4) {
    // Slots 0, 4, 8 and 12 are the left column, 3, 7, 11 and 15 the right. With both rows that
    // makes up to 16 nodes, which a NodeList holds without the heap.
    AddIfAny(result, n[0], Direction::Left);
    if (all)
      for (int i : {0, 1, 2, 3}) AddIfAny(result, n[size_t(i)], Direction::Bottom);
    for (int i : {3, 7, 11}) AddIfAny(result, n[size_t(i)], Direction::Right);
    AddIfAny(result, n[12], Direction::Left);
    if (all) AddIfAny(result, n[12], Direction::Top);
    for (int i : {4, 8}) AddIfAny(result, n[size_t(i)], Direction::Left);
    if (all) AddIfAny(result, n[15], Direction::Top);
    AddIfAny(result, n[15], Direction::Right);
    if (all)
      for (int i : {13, 14}) AddIfAny(result, n[size_t(i)], Direction::Top);
  } else {
    // Sizes that levels never hold: left and right columns, then bottom and top rows.
    for (int r = 0; r < height; ++r) {
      AddIfAny(result, n[size_t(r * width)], Direction::Left);
      AddIfAny(result, n[size_t(r * width + width - 1)], Direction::Right);
    }
    if (all)
      for (int c = 0; c < width; ++c) {
        AddIfAny(result, n[size_t(c)], Direction::Bottom);
        AddIfAny(result, n[size_t((height - 1) * width + c)], Direction::Top);
      }
  }
}

// Walks the tile's edge slots on that side and asks whether the node one step further holds a tile
// on gridL. One occupied node is enough, so a neighbour shifted by half a tile blocks too. A
// missing node or the board's edge counts as clear.
bool Tile::SideBlocked(Direction side) const {
  auto occupied = [this, side](int slot) {
    const Node* node = nodes[size_t(slot)];
    const Node* neighbour = node ? node->GetNeighbor(side) : nullptr;
    return neighbour && neighbour->IsOccupied(gridL);
  };
  switch (side) {
    case Direction::Left:
      for (int r = 0; r < height; ++r)
        if (occupied(r * width)) return true;
      return false;
    case Direction::Right:
      for (int r = 0; r < height; ++r)
        if (occupied(r * width + width - 1)) return true;
      return false;
    case Direction::Top:
      for (int c = 0; c < width; ++c)
        if (occupied((height - 1) * width + c)) return true;
      return false;
    case Direction::Bottom:
      for (int c = 0; c < width; ++c)
        if (occupied(c)) return true;
      return false;
  }
  return false;
}

bool Tile::IsBlockAbove() const {
  // A normal tile on layer 2 looks at layer 3, a fence there at layer 4. Past the node's last
  // layer GetOccupied returns nullptr, which reads as clear.
  const int above = gridL + layer;
  for (int i = 0; i < nodeLength; ++i) {
    const Node* node = nodes[size_t(i)];
    if (node && node->IsOccupied(above)) return true;
  }
  return false;
}

bool Tile::IsBlockLeft() const {
  return SideBlocked(Direction::Left);
}
bool Tile::IsBlockRight() const {
  return SideBlocked(Direction::Right);
}
bool Tile::IsBlockTop() const {
  return SideBlocked(Direction::Top);
}
bool Tile::IsBlockBottom() const {
  return SideBlocked(Direction::Bottom);
}

bool Tile::CheckBlock() {
  // Other sizes, the fence, wraps and tiles with an empty slot take the general path below. Both
  // paths must give the same answer, so a change to one rule belongs in both.
  if (width == 2 && height == 2 && layer == 1 && nodes[0] && nodes[1] && nodes[2] && nodes[3] &&
      blockerType != BlockerType::NormalWrap && blockerType != BlockerType::UpgradedWrap) {
    // The plain rule on a normal tile, unrolled: block checks run after every removal of every play.
    const size_t above = size_t(gridL + 1), own = size_t(gridL);
    auto occupied = [](const Node* n, size_t l) { return l < size_t(n->LayerCount()) && n->occupation[l]; };
    if (occupied(nodes[0], above) || occupied(nodes[1], above) || occupied(nodes[2], above) ||
        occupied(nodes[3], above))
      return isBlock = true;
    auto side = [&](const Node* a, const Node* b, Direction d) {
      const Node* na = a->GetNeighbor(d);
      const Node* nb = b->GetNeighbor(d);
      return (na && occupied(na, own)) || (nb && occupied(nb, own));
    };
    // Slots 0 and 2 are the left column, 1 and 3 the right. Either half blocks its side, but both
    // sides must be blocked: a tile with only its left taken stays free.
    return isBlock = side(nodes[0], nodes[2], Direction::Left) && side(nodes[1], nodes[3], Direction::Right);
  }
  isBlock = IsBlockAbove();
  if (isBlock) return true;
  switch (blockerType) {
    case BlockerType::NormalWrap:
      isBlock = IsBlockLeft() || IsBlockRight();
      break;
    case BlockerType::UpgradedWrap:
      isBlock = IsBlockLeft() || IsBlockRight() || IsBlockTop() || IsBlockBottom();
      break;
    default:
      isBlock = IsBlockLeft() && IsBlockRight();
      break;
  }
  return isBlock;
}

bool Tile::CheckBlockAndUnwrap() {
  isBlock = IsBlockAbove();
  // A covered tile stops here, before its sides are looked at, so it loses no wrap piece.
  if (isBlock) return true;
  struct Side {
    BlockDirection flag;
    bool blocked;
  };
  Side sides[4];
  int count = 0;
  sides[count++] = {BlockDirection::Left, IsBlockLeft()};
  sides[count++] = {BlockDirection::Right, IsBlockRight()};
  if (blockerType == BlockerType::UpgradedWrap) {
    sides[count++] = {BlockDirection::Top, IsBlockTop()};
    sides[count++] = {BlockDirection::Bottom, IsBlockBottom()};
  }
  isBlock = false;
  // One blocked side keeps a wrapped tile blocked, out of two for NormalWrap and four for
  // UpgradedWrap.
  for (int i = 0; i < count; ++i) isBlock = isBlock || sides[i].blocked;
  if (HasView()) {
    for (int i = 0; i < count; ++i) {
      if (sides[i].blocked) continue;
      view->Unwrap(blockerType, sides[i].flag, true);
      unblockFlag |= int(sides[i].flag);
    }
  }
  // From now on CheckBlock applies the ordinary rule, under which a single side neighbour no
  // longer blocks.
  if (!isBlock) blockerType = BlockerType::None;
  return isBlock;
}

void Tile::Flip(bool hasAnim) {
  isUp = !isUp;
  if (HasView()) view->Flip(isUp, hasAnim);
}

void Tile::FlipDown(bool hasAnim) {
  isUp = false;
  if (HasView()) view->Flip(false, hasAnim);
}

void Tile::ShowContent() {
  blockerType = BlockerType::None;
  if (HasView()) view->ShowHiddenTile();
}

void Tile::RemoveFrozen() {
  blockerType = BlockerType::None;
  if (HasView()) view->BrokeFrozen();
}

void Tile::SetupForMatching(int extraLayer) {
  if (HasView()) view->SetupForMatching(extraLayer);
  blockerType = BlockerType::None;
  Deselect();
}

void Tile::RefreshTransform() {
  if (HasView()) view->RefreshTransform(*this);
}
void Tile::Show() {
  if (HasView()) view->Show();
}
void Tile::Hide() {
  if (HasView()) view->Hide();
}
void Tile::Select() {
  if (HasView()) view->Select(objectiveType);
}
void Tile::Deselect() {
  if (HasView()) view->Deselect(objectiveType);
}
void Tile::ToggleBlockView() {
  if (HasView()) view->ToggleBlockView(isBlock);
}
void Tile::HideBlockView() {
  if (HasView()) view->HideBlockView();
}
void Tile::PosShake(float time) {
  if (HasView()) view->PosShake(time);
}
void Tile::RotShake() {
  if (HasView()) view->RotShake();
}
void Tile::ToggleAnim() {
  if (HasView()) view->ToggleAnim();
}
void Tile::StopShake() {
  if (HasView()) view->StopShake();
}
void Tile::Fadeout(float time) {
  if (HasView()) view->Fadeout(time);
}
void Tile::TogglePause(bool active) {
  if (HasView()) view->TogglePause(active, *this);
}
void Tile::Destroy() {
  // Tests view and not HasView, so a view switched off through useView is destroyed as well.
  if (view) view->Destroy();
}

bool Tile::Contains(Vector3 point) const {
  if (!HasView()) return false;
  const Vector3 art = view->ArtPosition();
  // Half extents around the centre of the art: a width of 2 nodes reaches one NodeWidth to each
  // side.
  const float hw = width * Config::NodeWidth / 2, hh = height * Config::NodeHeight / 2;
  return art.x - hw <= point.x && point.x <= art.x + hw && art.y - hh <= point.y && point.y <= art.y + hh;
}

Vector3 Tile::Pos() const {
  return view ? view->Position() : Vector3{};
}
void Tile::Pos(Vector3 position) {
  if (view) view->SetPosition(position);
}

std::string Tile::Log() const {
  return std::to_string(id) + "|" + std::to_string(gridX) + "-" + std::to_string(gridY) + "-" +
         std::to_string(gridL) + "|" + std::to_string(width) + "-" + std::to_string(height) + "|" +
         (isBlock ? "True" : "False") + "|" + ToString(objectiveType) + "-" + ToString(blockerType) + "-" +
         ToString(powerupType);
}

std::string Tile::DebugLog() const {
  return Log() + (view ? " view" : " no view");
}

}  // namespace Mahjong

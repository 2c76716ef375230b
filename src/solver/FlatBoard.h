#pragma once
// A board for the boards nobody sees: the solver's, the dealer's group tests, the win-rate test's games.
// The same rules as TileController and Tile, on plain arrays indexed by tile slot (the tile's index in the
// level's order): the geometry of a layout is worked out once (which slots lie on a slot, beside it, under
// it, in the order a removal collects them), and a play changes only small per-slot records. Nothing is
// allocated once a board is built, and a removal touches only the slots around the removed tiles.
//
// FlatLayout is the geometry and the start of a layout; FlatState is everything a play changes (trivially
// copyable, so a search can keep one per position); FlatBoard plays on a state with a layout's rules.
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "board/Config.h"
#include "board/Direction.h"
#include "board/TileData.h"
#include "board/TileTypes.h"

namespace Mahjong {

// What a play changes of one slot.
struct FlatSlot {
  enum Flag : std::uint8_t {
    Present = 1,  // on the board (in the tile list, on its nodes)
    Blocked = 2,  // the last block check found it not free (Tile::IsBlock)
    Up = 4,       // face up
    Marked = 8,   // leaving the board (matched, or chosen to destroy itself)
    Special = 16  // an objective, a blocker or a power-up: the rules beyond the plain tile's apply
  };
  // The counters, four bits each: present tiles on the nodes that decide its freedom, above it and beside it
  // on its own layer (the top and bottom rows of its layer plane: kept only for an UpgradedWrap tile and the
  // fence, the only ones whose rules look at them; 0 for the others).
  enum Counter : int { AboveShift = 0, LeftShift = 4, RightShift = 8, TopShift = 12, BottomShift = 16 };
  int face = 0;
  std::uint32_t counters = 0;
  std::int8_t objective = -1, blocker = -1, powerup = -1;
  std::uint8_t flags = 0;

  int Above() const { return int(counters & 15u); }
  int Left() const { return int((counters >> LeftShift) & 15u); }
  int Right() const { return int((counters >> RightShift) & 15u); }
  int Top() const { return int((counters >> TopShift) & 15u); }
  int Bottom() const { return int((counters >> BottomShift) & 15u); }
  ObjectiveType Objective() const { return ObjectiveType(objective); }
  BlockerType Blocker() const { return BlockerType(blocker); }
  PowerupType Powerup() const { return PowerupType(powerup); }
  bool Has(Flag f) const { return (flags & f) != 0; }
};

struct FlatState {
  // 110 normal tiles fill a layer of the largest board, which has 6 layers.
  static constexpr int MaxSlots = Config::MaxLayerNodes / 4 * Config::MaxLayer;  // 660
  static constexpr int Words = (MaxSlots + 63) / 64;

  int count = 0;       // slots of the layout
  int tilesLeft = 0;   // present tiles (TileController's tile list)
  int objectives = 0;  // objectiveTileNb
  bool fenceOpen = true;
  bool smallFaces = true;  // every face in [0, 64): the smart player's quick choice works on bit masks
  // CanChoose (present, free, face up, not marked) and Special, one bit per slot.
  std::array<std::uint64_t, Words> choosable{}, special{};
  std::array<FlatSlot, MaxSlots> slots{};
};
static_assert(std::is_trivially_copyable_v<FlatState>);

// The geometry of one layout and its state when built (before any face is dealt into it).
class FlatLayout {
 public:
  // Checks what TileController::CreateTiles checks (sizes, nodes and layers inside the board, no two tiles
  // on one node and layer) and throws std::invalid_argument naming the first tile that is wrong.
  void Build(const TileData* tiles, int length, Direction fenceDir = Direction::Left,
             PlayMode mode = PlayMode::Classic, int boardWidth = Config::MaxWidth,
             int boardHeight = Config::MaxHeight, int boardLayers = Config::MaxLayer);
  // The same, for the tiles at the given indexes of tiles (a dealer's group, in level order).
  void Build(const TileData* tiles, const std::int16_t* indexes, int length, Direction fenceDir,
             PlayMode mode, int boardWidth, int boardHeight, int boardLayers);

  int Count() const { return start.count; }
  // A slot's tile as the level describes it (its face as given to Build).
  const TileData& Tile(int slot) const { return tiles[size_t(slot)]; }
  // What the removal of slot s does, in the order the removal rules collect the tiles it touched: the tiles
  // beside it on its layer (the order of Tile::GetRelatedNodes), then the tiles under it (slot order of its
  // nodes), then the tiles whose counters it is in without being collected. Each step takes delta off the
  // slot's counters (FlatSlot::counters; 0 when s is in none of them).
  struct Step {
    enum Collect : std::uint8_t { No = 0, Beside = 1, Beneath = 2 };
    std::int16_t slot;
    Collect collect;
    std::uint32_t delta;
  };
  struct Steps {
    const Step* first;
    const Step* last;
    const Step* begin() const { return first; }
    const Step* end() const { return last; }
  };
  Steps StepsOf(int s) const {
    return {steps.data() + stepsAt[size_t(s)], steps.data() + stepsAt[size_t(s) + 1]};
  }
  // Only the steps that take from a counter, in the same order.
  Steps CountingStepsOf(int s) const {
    return {counting.data() + countingAt[size_t(s)], counting.data() + countingAt[size_t(s) + 1]};
  }
  // The same as arrays: slot s's counting steps are CountingSteps()[CountingAt()[s] … CountingAt()[s + 1]).
  const Step* CountingSteps() const { return counting.data(); }
  const int* CountingAt() const { return countingAt.data(); }
  // The plain play's steps of a plain layout: a slot and what its counters lose (above, left and right
  // only: a plain layout keeps no others). PlainWidth() to a slot (slot s's from PlainSteps()[s * width]),
  // those past a slot's own taking nothing from the slot itself. A loop run as often for every tile is one
  // the processor foresees; the width is where the steps left over cost less than the padding.
  struct PlainStep {
    std::int16_t slot;
    std::uint16_t delta;
  };
  const PlainStep* PlainSteps() const { return plainSteps.data(); }
  int PlainWidth() const { return plainWidth; }
  // The counters of every slot at the start of a plain layout, two bytes a slot (above, left, right).
  const std::uint16_t* PlainCounters() const { return plainCounters.data(); }
  // Slot s's steps past the width: PlainExtra()[span >> 8 …] for span & 255 steps, span = PlainSpans()[s].
  const PlainStep* PlainExtra() const { return plainExtra.data(); }
  const std::uint32_t* PlainSpans() const { return plainSpans.data(); }
  int PlainExtraSteps() const { return int(plainExtra.size()); }
  // Flip tiles in slot order.
  const std::vector<std::int16_t>& FlipSlots() const { return flips; }
  int Fence() const { return fence; }  // the board's fence (the last fence of the list), -1 without
  Direction FenceDir() const { return fenceDir; }
  PlayMode Mode() const { return mode; }
  // Every tile whose counters a removable tile is in is collected by its removal (no odd geometry).
  bool Merged() const { return merged; }
  // Some tile carries an objective, a blocker or a power-up (a plain layout stays plain).
  bool AnyKinds() const { return anyKinds; }
  // The state of the board when built: every tile checked once, and every free Flip tile turned over.
  const FlatState& Start() const { return start; }
  // Bytes held by the geometry (not counting the start state).
  size_t GeometryBytes() const;

 private:
  void BuildPlainSteps();

  std::vector<TileData> tiles;
  std::vector<int> stepsAt, countingAt;
  std::vector<Step> steps, counting;
  std::vector<PlainStep> plainSteps, plainExtra;
  std::vector<std::uint32_t> plainSpans;
  std::vector<std::uint16_t> plainCounters;
  int plainWidth = 0;
  std::vector<std::int16_t> flips;
  int fence = -1;
  bool merged = true;
  bool anyKinds = false;
  Direction fenceDir = Direction::Left;
  PlayMode mode = PlayMode::Classic;
  FlatState start;
};

// The report of one removal, as AffectedTilesInfo. Its self-destructive tiles and hidden tiles are ranges of
// the board's report storage, valid until the board is reset (self-destructive) or the next removal
// (hidden).
struct FlatReport {
  struct Chameleon {
    std::int16_t current = -1, next = -1;
  };
  int destroyFirst = 0, destroyLast = 0;
  int hiddenCount = 0;
  std::array<Chameleon, 2> chameleons{};
  int chameleonCount = 0;
  bool suggest = false;  // a Lightning or Guide tile left: the board of play would suggest pairs now
  bool HasSelfDestructive() const { return destroyLast > destroyFirst; }
};

class FlatBoard {
 public:
  FlatBoard();
  // Plays on layout, which must outlive the board's use of it. Starts at the layout's start.
  explicit FlatBoard(const FlatLayout& layout) : FlatBoard() { Bind(layout); }
  void Bind(const FlatLayout& layout);
  const FlatLayout& Layout() const { return *layout; }

  // Back to the layout's start with its faces as built, or with the faces of tiles (the layout's slots
  // are tiles[0 …]), or faces set one by one after Reset.
  void Reset();
  void Reset(const TileData* tiles);
  // With the faces of tiles[indexes[s]] (a dealer's group), or faces[s].
  void Reset(const TileData* tiles, const std::int16_t* indexes);
  void ResetFaces(const int* faces);
  // For a board nothing reads but the plain smart play (a dealer's group test, played without onMove):
  // on a plain layout with every face in [0, 64), back to the start with faces[s] only where that play
  // reads them, and true; the slots keep the faces they had. Otherwise false, and nothing is done.
  bool ResetPlainFaces(const int* faces);
  void SetFace(int s, int face) {
    state.slots[size_t(s)].face = face;
    state.smallFaces = state.smallFaces && static_cast<unsigned>(face) < 64u;
    Forget();
  }
  // Works out what the board keeps beside its state for the smart player's quick choice; Reset, Load and
  // SetFace drop it.
  void Derive();
  bool Derived() const { return derived; }
  // Drops those tables (the quick choice does not apply until Derive).
  void Forget() { derived = tracked = false; }
  // The smart player's move when no choosable tile carries a kind: of the faces with two choosable tiles,
  // the one whose second choosable slot is lowest, that slot (a) with the face's first (b). 1 with a move,
  // -1 without one, -2 when the quick choice does not apply.
  int QuickPair(int& a, int& b) const;
  // A plain layout (no kinds, every removal collecting what it touches) in Classic play with every face
  // in [0, 64): the smart player's moves need nothing but the choosable bits and the faces.
  bool Plain() const {
    return !layout->AnyKinds() && layout->Merged() && layout->Mode() == PlayMode::Classic && state.smallFaces;
  }
  // The smart player's whole play on a plain board (its moves, as FlatBot::PlaySmart makes them), once
  // derived: true when it clears the board.
  bool PlaySmartPlain();
  // Only whether that play clears the board, from the start; the board is left in no state to go on
  // from (Reset it first).
  bool ClearsPlain();

  // The state, for a search to keep and put back (Load copies only the layout's slots).
  const FlatState& State() const { return state; }
  void Save(FlatState& to) const;
  void Load(const FlatState& from);

  const FlatSlot& Slot(int s) const { return state.slots[size_t(s)]; }
  bool CanChoose(int s) const { return (state.choosable[size_t(s) >> 6] >> (s & 63)) & 1; }
  // TileController::IsWin.
  bool IsWin() const {
    return layout->Mode() == PlayMode::Collect ? state.objectives == 0
                                               : state.tilesLeft == (layout->Fence() >= 0 ? 1 : 0);
  }
  // TileController::CanMatch, for two distinct choosable slots.
  bool CanMatch(int a, int b) const;

  // TileController::Remove without views or undo (b = -1 removes one tile).
  FlatReport Remove(int a, int b);
  // TileController::RemoveFrozen: false when neither tile may now destroy itself (no report).
  bool RemoveFrozen(int a, int b, FlatReport& report);
  // BotController::HandleAfftected: self-destructions one by one with their chains, then the chameleon.
  void PlayOut(const FlatReport& report);
  // TileController::Flip: every free Flip tile turns over.
  void Flip();
  // The solver's whole move with the pair (a, b): a thaw of two frozen tiles, else the removal played out
  // and every free Flip tile turned over.
  inline void Move(int a, int b);

  // Report storage: self-destructive slots of the removals since the last reset, and the hidden slots of
  // the last removal.
  std::int16_t Destroyed(int i) const { return destroyed[size_t(i)]; }
  std::int16_t Hidden(int i) const { return hidden[size_t(i)]; }
  // When set, every tile that destroys itself is appended here as it leaves (the solver's trace).
  std::vector<std::int16_t>* destroyedTrace = nullptr;

  // Bytes of one board: its state and scratch (the layout's geometry not counted).
  static constexpr size_t Bytes();

 private:
  FlatSlot& At(int s) { return state.slots[size_t(s)]; }
  template <size_t N>
  static void SetBit(std::array<std::uint64_t, N>& bits, int s, bool on) {
    const std::uint64_t bit = std::uint64_t(1) << (s & 63);
    std::uint64_t& word = bits[size_t(s) >> 6];
    word = on ? word | bit : word & ~bit;
  }
  void SetChoosable(int s, bool on);
  std::uint64_t* FaceBits(int face) { return faceBits.data() + size_t(face) * FlatState::Words; }
  const std::uint64_t* FaceBits(int face) const { return faceBits.data() + size_t(face) * FlatState::Words; }
  // A slot joins or leaves its face's choosable slots; the face's two lowest and the second slots follow.
  void JoinFace(int s);
  void LeaveFace(int s);
  // The two lowest slots of a face's mask again, after they were taken from it.
  void Retop(int f);
  void MoveSecond(int before, int after) {
    if (before != NoTop) SetBit(second, before, false);
    if (after != NoTop) SetBit(second, after, true);
  }
  void UpdateChoosable(int s);
  void UpdateSpecial(int s);
  void Mark(int s) {
    At(s).flags |= FlatSlot::Marked;
    SetChoosable(s, false);
  }
  void Copy(const FlatState& from);
  template <typename FaceOf>
  void ResetWith(FaceOf faceOf);
  template <typename FaceOf>
  void Rank(FaceOf faceOf);
  // Off its nodes: every counter it was in drops.
  void Lift(int s);
  // Checks the plain tiles s touched again; special: one of them carries a kind.
  void Recheck(int s, bool& special);
  // Lift and Recheck in one pass: every tile a removed tile's counters touch is collected by it, so the
  // tiles it touched see their final counters once the pair's second tile is lifted and checks them again.
  // Returns whether one of them carries a kind; Kinds false: the layout has none, and the steps that only
  // collect (nothing to do for a plain tile) are left out.
  template <bool Kinds>
  bool LiftChecking(int s) {
    bool special = false;
    for (const FlatLayout::Step& e : Kinds ? layout->StepsOf(s) : layout->CountingStepsOf(s)) {
      FlatSlot& t = At(e.slot);
      if (Kinds && e.delta == 0) {
        // Beside it above or below in its plane: a plain tile's freedom does not change, a kind's rules may.
        special |= (t.flags & (FlatSlot::Present | FlatSlot::Marked | FlatSlot::Special)) ==
                   (FlatSlot::Present | FlatSlot::Special);
        continue;
      }
      t.counters -= e.delta;
      special |= RecheckPlain(e.slot, t);
    }
    FlatSlot& slot = At(s);
    slot.flags = std::uint8_t(slot.flags & ~FlatSlot::Present);
    if (Kinds && slot.objective != -1) --state.objectives;
    --state.tilesLeft;
    return special;
  }
  // Marks a plain pair, two choosable tiles of one face.
  void MarkPlainPair(int a, int b);
  // The plain play with the masks, Width steps to a tile (0: the layout's width, counted at run time).
  // Full: the board is left as the play leaves it; else only the answer counts.
  // Extra: some tile has steps past the width.
  template <bool Full>
  bool PlainPlay();
  template <bool Full, bool Extra>
  bool PlainPlay();
  template <int Width, bool Full, bool Extra>
  bool PlainPlay();
  void FinishMove(int a, int b);
  void MoveSlow(int a, int b);
  // The block check of a plain tile a removal touched. Tiles only leave during a play, so a free tile
  // stays free: only a blocked one can change.
  bool RecheckPlain(int s, FlatSlot& t) {
    constexpr std::uint8_t kinds = FlatSlot::Present | FlatSlot::Marked | FlatSlot::Special;
    const std::uint8_t f = t.flags;
    if ((f & (kinds | FlatSlot::Blocked)) != (FlatSlot::Present | FlatSlot::Blocked))
      return (f & kinds) == (FlatSlot::Present | FlatSlot::Special);
    constexpr std::uint32_t left = 15u << FlatSlot::LeftShift, right = 15u << FlatSlot::RightShift;
    const std::uint32_t c = t.counters;
    if ((c & 15u) != 0 || ((c & left) != 0 && (c & right) != 0)) return false;
    t.flags = std::uint8_t(f & ~FlatSlot::Blocked);
    if (f & FlatSlot::Up) SetChoosable(s, true);
    return false;
  }
  // Marks and lifts a pair (b = -1: one tile), checking the plain tiles it touched; true when one of them
  // carries a kind, and Finish must follow over the touched tiles collected in the rules' order.
  bool LiftPair(int a, int b);
  void NewRemoval(FlatReport& report);
  void CollectTouched(int s);
  void Finish(FlatReport& report);
  bool Chameleon(int a, int b) const;
  void Collect(int s, FlatReport& report);
  void Add(int s);
  void CheckBlock(int s);
  void CheckSelfDestructive(int s, FlatReport& report);

  const FlatLayout* layout = nullptr;
  FlatState state;
  // Scratch of one removal: the tiles it touched, stamped so that none is taken twice.
  std::array<std::int16_t, 64> affected{};
  int affectedCount = 0;
  std::array<std::uint32_t, FlatState::MaxSlots> stamp{};
  std::uint32_t removal = 0;
  std::array<std::int16_t, FlatState::MaxSlots> destroyed{};
  int destroyedCount = 0;
  std::array<std::int16_t, 64> hidden{};
  // The quick choice, every face in [0, 64): per face the mask of its choosable slots (the layout's words
  // of it), the faces whose masks may hold a bit (a reset clears only those), and the slots that are the
  // second choosable one of their face.
  // Per face its two lowest choosable slots, NoTop for none.
  static constexpr std::int16_t NoTop = 0x7fff;
  bool tracked = false, derived = false;
  int words = 0;
  std::uint64_t facesInUse = 0;
  std::array<std::uint64_t, 64 * FlatState::Words> faceBits{};
  std::array<std::array<std::int16_t, 2>, 64> top{};
  // A plain board's faces, one byte a slot: the plain play reads nothing else of them.
  std::array<std::uint8_t, FlatState::MaxSlots> faceBytes{};
  // The plain play's tables, empty between plays: per face how many choosable slots it has and the
  // lowest of them (PlainNone, above every slot, for none), and the choosable slots that are not the
  // lowest of their face. The latter has one word more than a layout's: where a face's first tile puts
  // the bit of the first before it, which it does not have.
  static constexpr std::int16_t PlainNone = FlatState::Words * 64;
  std::array<std::uint16_t, 64> plainCount{};  // one face's choosable tiles may outnumber a byte
  std::array<std::int16_t, 64> plainFirst{};
  // The slots' counters during a plain play, two bytes a slot: the steps' loads and stores at one stride;
  // and the tiles a move's steps freed (each tile is freed once in a play).
  std::array<std::uint16_t, FlatState::MaxSlots> plainCounters{};
  std::array<std::int16_t, FlatState::MaxSlots + 1> plainFreed{};
  std::array<std::uint64_t, FlatState::Words + 1> plainLater{};
  // The quick choice's second slots.
  std::array<std::uint64_t, FlatState::Words> second{};
};

inline void FlatBoard::SetChoosable(int s, bool on) {
  const std::uint64_t bit = std::uint64_t(1) << (s & 63);
  std::uint64_t& word = state.choosable[size_t(s) >> 6];
  if (((word & bit) != 0) == on) return;
  word ^= bit;
  if (!tracked) return;
  if (on)
    JoinFace(s);
  else
    LeaveFace(s);
}

inline void FlatBoard::JoinFace(int s) {
  const int f = state.slots[size_t(s)].face;
  facesInUse |= std::uint64_t(1) << f;
  FaceBits(f)[size_t(s) >> 6] |= std::uint64_t(1) << (s & 63);
  std::array<std::int16_t, 2>& t = top[size_t(f)];
  if (s < t[0]) {
    if (t[0] != NoTop) MoveSecond(t[1], t[0]);
    t[1] = t[0];
    t[0] = std::int16_t(s);
  } else if (s < t[1]) {
    MoveSecond(t[1], s);
    t[1] = std::int16_t(s);
  }
}

inline void FlatBoard::LeaveFace(int s) {
  const int f = state.slots[size_t(s)].face;
  FaceBits(f)[size_t(s) >> 6] &= ~(std::uint64_t(1) << (s & 63));
  const std::array<std::int16_t, 2>& t = top[size_t(f)];
  if (s == t[0] || s == t[1]) Retop(f);
}

inline int FlatBoard::QuickPair(int& a, int& b) const {
  if (!tracked || !derived) return -2;
  const int words = (state.count + 63) >> 6;
  if (layout->AnyKinds())
    for (int w = 0; w < words; ++w)
      if (state.choosable[size_t(w)] & state.special[size_t(w)]) return -2;
  for (int w = 0; w < words; ++w)
    if (const std::uint64_t bits = second[size_t(w)]) {
      a = w * 64 + std::countr_zero(bits);
      b = top[size_t(state.slots[size_t(a)].face)][0];
      return 1;
    }
  return -1;
}

inline void FlatBoard::MarkPlainPair(int a, int b) {
  FlatSlot& x = At(a);
  FlatSlot& y = At(b);
  x.flags |= FlatSlot::Marked;
  y.flags |= FlatSlot::Marked;
  state.choosable[size_t(a) >> 6] &= ~(std::uint64_t(1) << (a & 63));
  state.choosable[size_t(b) >> 6] &= ~(std::uint64_t(1) << (b & 63));
  if (!tracked) return;
  const int f = x.face;
  std::uint64_t* m = FaceBits(f);
  m[size_t(a) >> 6] &= ~(std::uint64_t(1) << (a & 63));
  m[size_t(b) >> 6] &= ~(std::uint64_t(1) << (b & 63));
  const std::array<std::int16_t, 2>& t = top[size_t(f)];
  if (a == t[0] || a == t[1] || b == t[0] || b == t[1]) Retop(f);
}

// The solver's move; most are a plain pair whose removal touches plain tiles only, done here.
inline void FlatBoard::Move(int a, int b) {
  if (((Slot(a).flags | Slot(b).flags) & FlatSlot::Special) != 0 || !layout->Merged()) {
    MoveSlow(a, b);
    return;
  }
  MarkPlainPair(a, b);
  if (!layout->AnyKinds()) {
    LiftChecking<false>(a);
    LiftChecking<false>(b);
    return;
  }
  const bool nearA = LiftChecking<true>(a);
  const bool nearB = LiftChecking<true>(b);
  if (nearA || nearB) FinishMove(a, b);
  if (!layout->FlipSlots().empty()) Flip();
}

constexpr size_t FlatBoard::Bytes() {
  return sizeof(FlatBoard);
}

}  // namespace Mahjong

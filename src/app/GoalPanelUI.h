#pragma once
// The goal of a Collect level on screen: a row in the header with one icon and count per kind to
// collect ("2/4"), counted again every frame from the board, and a card over the board that says what
// a kind is and how to free it on the first level that brings it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/TileController.h"
#include "board/TileTypes.h"
#include "data/MapData.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

class Application;
struct TileSkin;

class GoalPanelUI {
 public:
  struct Goal {
    ObjectiveType kind = ObjectiveType::None;
    int total = 0;      // of the level as shipped
    int collected = 0;  // gone from the board
  };
  // The height the header gains to hold the row, in canvas units.
  static constexpr float RowHeight = 104;
  // Seconds the card stays when no match takes it away first.
  static constexpr float CardSeconds = 9;
  // The preference that says a kind was introduced: the prefix and the kind's value ("GoalSeen_0").
  static constexpr std::string_view SeenKeyPrefix = "GoalSeen_";

  // row: the header's "goalRow"; card: the screen's "goalCard" (a panel over the bottom of the board);
  // app: the frame loop the card's time runs in; the icons are the faces of `skin` (the board's; none: no
  // faces). Both outlive the panel.
  GoalPanelUI(UIElement& row, UIElement& card, Application& app, const TileSkin* skin);

  // The kinds a level asks to collect, by value, with their counts: none for a Classic level.
  static std::vector<Goal> GoalsOf(const MapData& level);
  // One line on what a kind is and how it leaves the board.
  static std::string IntroLine(ObjectiveType kind);
  // The kinds among `goals` never introduced on this device.
  static std::vector<ObjectiveType> NewKinds(const std::vector<Goal>& goals);

  // Shows the row for these goals (hides it for none) with nothing collected yet.
  void Setup(std::vector<Goal> goals);
  // Counts the board again; a count that rises pops its slot.
  void Refresh(const TileController& tiles);
  bool HasGoals() const { return !goals.empty(); }
  const std::vector<Goal>& Goals() const { return goals; }
  // The text of slot i ("2/4").
  std::string CountText(int i) const;

  // The card of the kinds given, its bottom edge at `bottom` canvas units above the screen's bottom; the
  // kinds count as introduced from now on.
  void ShowIntro(const std::vector<ObjectiveType>& kinds, float bottom);
  void HideIntro();
  bool IntroShown() const;
  // Runs the card's time out.
  void Update(float deltaTime);

  UIElement* row;
  UIElement* card;

 private:
  Application& app;
  struct Slot {
    UIElement* root = nullptr;
    UIImage* icon = nullptr;
    UIText* count = nullptr;
  };
  void ShowCount(int i);
  void FadeCard();
  // The face that stands for a kind: its own animal face, or for the chameleon its mark on a plain face.
  std::shared_ptr<Sprite> IconOf(ObjectiveType kind) const;

  const TileSkin* skin;
  std::vector<Goal> goals;
  std::vector<Slot> slots;
  float cardTime = 0;
};

}  // namespace Mahjong

#pragma once
// The game menu: a new game, the level list, the same level again, or how to play.
#include <functional>

#include "app/BasePopup.h"

namespace Mahjong {

// The menu's choices by name: NewgameScreenParam({.onLevel = ..., .onNewGame = ...}).
struct NewGameChoices {
  std::function<void()> onLevel{};      // the level browser
  std::function<void()> onReplay{};     // the same level again
  std::function<void()> onHowtoplay{};  // the rules
  std::function<void()> onClose{};      // back to the level
  std::function<void()> onNewGame{};    // the next level, or the next daily day
};

struct NewgameScreenParam : BasePopupParam, NewGameChoices {
  explicit NewgameScreenParam(NewGameChoices choices) : NewGameChoices(std::move(choices)) {}
};

class NewGamePopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "NewGamePopup";
  explicit NewGamePopup(AppContext& context) : BasePopup(ClassName, context) {}

  UIButton* btnNewgame = nullptr;
  UIButton* btnLevel = nullptr;
  UIButton* btnReplay = nullptr;
  UIButton* btnHowtoplay = nullptr;
  std::function<void()> onNewGame, onReplay, onLevels, onHowtoplay, onClose;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;
  void ToExit() override;

 private:
  // Hides the menu, then runs the choice; a second press in the same fade does nothing.
  void Choose(const std::function<void()>& choice);
};

}  // namespace Mahjong

#pragma once
// The game menu: a new game, the level list, the same level again, or how to play.
#include <functional>

#include "app/BasePopup.h"

namespace Mahjong {

struct NewgameScreenParam : BasePopupParam {
  NewgameScreenParam(std::function<void()> onLevel, std::function<void()> onReplay,
                     std::function<void()> onHowtoplay, std::function<void()> onClose,
                     std::function<void()> onNewGame)
      : onLevel(std::move(onLevel)),
        onReplay(std::move(onReplay)),
        onHowtoplay(std::move(onHowtoplay)),
        onClose(std::move(onClose)),
        onNewGame(std::move(onNewGame)) {}
  const std::function<void()> onLevel, onReplay, onHowtoplay, onClose, onNewGame;
};

class NewGamePopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "NewGamePopup";
  NewGamePopup() : BasePopup(ClassName) {}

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

#include "app/NewGamePopup.h"

#include "app/AppContext.h"
#include "engine/ui/Layout.h"

namespace Mahjong {

void NewGamePopup::Init() {
  BasePopup::Init();
  btnNewgame = &UILayout::Require<UIButton>(*panel, "btnNewgame");
  btnLevel = &UILayout::Require<UIButton>(*panel, "btnLevel");
  btnReplay = &UILayout::Require<UIButton>(*panel, "btnReplay");
  btnHowtoplay = &UILayout::Require<UIButton>(*panel, "btnHowtoplay");
  btnNewgame->onClick.Add([this] { Choose(onNewGame); });
  btnLevel->onClick.Add([this] { Choose(onLevels); });
  btnReplay->onClick.Add([this] { Choose(onReplay); });
  btnHowtoplay->onClick.Add([this] { Choose(onHowtoplay); });
}

void NewGamePopup::Show(std::shared_ptr<const BasePopupParam> param) {
  BasePopup::Show();
  if (const auto* p = dynamic_cast<const NewgameScreenParam*>(param.get())) {
    onNewGame = p->onNewGame;
    onReplay = p->onReplay;
    onLevels = p->onLevel;
    onHowtoplay = p->onHowtoplay;
    onClose = p->onClose;
    onExit = p->onExit;
  }
}

void NewGamePopup::Choose(const std::function<void()>& choice) {
  if (!IsActive) return;
  context.audio.PlaySound("clickBtn");
  const std::function<void()> run = choice;
  Hide(nullptr);
  if (run) run();
}

void NewGamePopup::ToExit() {
  if (!IsActive) return;
  if (onClose) onClose();
  BasePopup::ToExit();
}

}  // namespace Mahjong

#include "app/NoMovesPopup.h"

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "engine/ui/Layout.h"

namespace Mahjong {

void NoMovesPopup::Init() {
  BasePopup::Init();
  btnRetry = &UILayout::Require<UIButton>(*panel, "btnRetry");
  btnUndo = &UILayout::Require<UIButton>(*panel, "btnUndo");
  btnHome = &UILayout::Require<UIButton>(*panel, "btnHome");
  btnRetry->onClick.Add([this] { Choose(onRetry); });
  btnUndo->onClick.Add([this] { Choose(onUndo); });
  btnHome->onClick.Add([this] { ToExit(); });
}

void NoMovesPopup::Show(std::shared_ptr<const BasePopupParam> param) {
  BasePopup::Show(param);
  const auto* p = dynamic_cast<const NoMovesPopupParam*>(param.get());
  onRetry = p ? p->onRetry : nullptr;
  onUndo = p ? p->onUndo : nullptr;
  onExit = p ? p->onExit : nullptr;
  btnUndo->SetActive(onUndo != nullptr);
}

void NoMovesPopup::Choose(const std::function<void()>& choice) {
  if (!IsActive) return;
  context.audio.PlaySound("clickBtn");
  // After the fade, in place of the way home that closing takes.
  Hide(choice);
}

}  // namespace Mahjong

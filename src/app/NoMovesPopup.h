#pragma once
// The end of a board that no arrangement of its tiles can win: "No more moves", and the ways on: play the
// level again, undo the last move (when there is one), or go to the level browser. The close button and the
// back key go to the browser too.
#include <functional>
#include <memory>

#include "app/BasePopup.h"

namespace Mahjong {

class UIButton;

struct NoMovesPopupParam : BasePopupParam {
  // Without onUndo the undo button is not shown.
  NoMovesPopupParam(std::function<void()> onRetry, std::function<void()> onUndo, std::function<void()> onHome)
      : BasePopupParam(onHome), onRetry(std::move(onRetry)), onUndo(std::move(onUndo)) {}
  const std::function<void()> onRetry;
  const std::function<void()> onUndo;
};

class NoMovesPopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "NoMovesPopup";
  explicit NoMovesPopup(AppContext& context) : BasePopup(ClassName, context) {}

  UIButton* btnRetry = nullptr;
  UIButton* btnUndo = nullptr;
  UIButton* btnHome = nullptr;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;

 private:
  // One answer per showing: the popup hides, then the choice runs.
  void Choose(const std::function<void()>& choice);

  std::function<void()> onRetry, onUndo;
};

}  // namespace Mahjong

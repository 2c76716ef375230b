#pragma once
// Popups over the screens: one shown at a time (the framework queues the others), scaling in over a
// dimmed background, closed by their close buttons or the back key.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Tween.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

struct AppContext;
class UIButton;

struct BasePopupParam {
  BasePopupParam() = default;
  explicit BasePopupParam(std::function<void()> exit) : onExit(std::move(exit)) {}
  virtual ~BasePopupParam() = default;
  const std::function<void()> onExit;
};

class BasePopup : public UIElement {
 public:
  static constexpr float ShowTime = 0.3f, HideTime = 0.1f, StartScale = 0.6f;

  // `context` outlives the popup.
  BasePopup(std::string className, AppContext& context);
  const std::string& ClassName() const { return name; }

  // The running program's pieces: the frame loop, resources, canvas, event hub and sounds.
  AppContext& context;
  int Order = 1;
  // The layout's elements: "panel" (its root), "exitBtn" (required), "exitBtn2", "BlackBg",
  // "PopupRect" (optional).
  UIElement* panel = nullptr;
  UIButton* exitBtn = nullptr;
  UIButton* exitBtn2 = nullptr;
  UIElement* BlackBg = nullptr;
  UIElement* PopupRect = nullptr;
  bool IsActive = false;
  bool isInit = false;
  bool isActivated = false;
  std::function<void()> onExit;
  // This element's own group: the popup as a whole fades and stops taking taps.
  UIElement* canvasGroup = nullptr;

  // ---- Per frame: the back key closes the popup while it is activated.
  void Update(float deltaTime) override;
  virtual void Init();
  // The base form only shows; derived popups show, then read their record.
  virtual void Show(std::shared_ptr<const BasePopupParam> param);
  virtual void Show();
  virtual void Hide();
  virtual void Hide(std::function<void()> callback);
  virtual void ToExit();

  void Attach(std::unique_ptr<UIElement> layout);

 private:
  TweenPtr animation;
  std::uint64_t shownFrame = ~std::uint64_t{0};
};

}  // namespace Mahjong

#pragma once
// Full-size screens: created once from their layout, shown and hidden with an optional cover
// transition, buttons debounced through ToAction, the back key handled once per press.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Tween.h"
#include "engine/core/Vector.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

struct AppContext;
class BaseUIMain;

struct BaseScreenParam {
  BaseScreenParam() = default;
  explicit BaseScreenParam(std::function<void()> exit) : onExit(std::move(exit)) {}
  virtual ~BaseScreenParam() = default;
  const std::function<void()> onExit;
};

class BaseScreen : public UIElement {
 public:
  // Seconds between a button's press and its action.
  static constexpr float ButtonDelay = 0.08f;
  // The cover transition: the cover fades in, the content changes, the cover fades out.
  static constexpr float CoverInTime = 0.4f, CoverOutTime = 0.2f;

  // `context` outlives the screen.
  BaseScreen(std::string className, AppContext& context)
      : UIElement(std::move(className)), context(context) {}
  const std::string& ClassName() const { return name; }

  // The running program's pieces: the frame loop, resources, canvas, event hub and sounds.
  AppContext& context;
  int Order = 0;
  Vector2 canvasSize{1080, 1920};
  std::function<void()> onExit;
  bool isInit = false;
  BaseUIMain* main = nullptr;
  bool hasAction = false;
  // The layout's content and its optional opaque cover (an element named "backCover").
  UIElement* canvasGroup = nullptr;
  UIElement* backCover = nullptr;

  // ---- Per frame: the back key, when no popup is open.
  void Update(float deltaTime) override;
  virtual void Init();
  virtual void Show(std::shared_ptr<const BaseScreenParam> param);
  virtual void Hide();
  // Hide, then onExit.
  virtual void Back();

  // A debounced button action: ignored while another is pending; otherwise the click sound, then
  // after ButtonDelay the callback.
  void ToAction(std::function<void()> callback);
  void Connect(BaseUIMain& owner) { main = &owner; }
  bool CanBack() const;

  // Places the layout's tree under this screen (once, by the framework).
  void Attach(std::unique_ptr<UIElement> layout);

 private:
  TweenPtr transition;
};

}  // namespace Mahjong

#include "app/BaseUIMain.h"

#include "app/AppContext.h"
#include "app/AspectHelpers.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

namespace {
// First in the tree, so the queue moves before any screen or popup reads it in a frame.
class QueuePump : public UIElement {
 public:
  explicit QueuePump(BaseUIMain& owner) : UIElement("UIMainQueue"), main(owner) { sizeDelta = {0, 0}; }
  void Update(float) override { main.Update(); }

 private:
  BaseUIMain& main;
};
}  // namespace

BaseUIMain::BaseUIMain(AppContext& appContext, int layers) : context(appContext) {
  UIElement& root = context.canvas.Root();
  pump = &root.Add<QueuePump>(*this);
  for (int i = 0; i < layers; ++i) {
    UIElement& layer = root.Add<UIElement>("Layer" + std::to_string(i));
    layer.Stretch();
    screenLocationList.push_back(&layer);
  }
}

BaseUIMain::~BaseUIMain() {
  // The screens and popups go with the framework: they hold the context and the pieces they were given,
  // which their owner drops after it.
  for (UIElement* layer : screenLocationList)
    if (layer->Parent()) layer->Parent()->RemoveChild(*layer);
  if (pump && pump->Parent()) pump->Parent()->RemoveChild(*pump);
}

void BaseUIMain::Init() {
  for (BaseScreen* screen : screenList) {
    screenDict[typeid(*screen)] = screen;
    screen->Connect(*this);
  }
  for (BasePopup* popup : popupList) popupDict[typeid(*popup)] = popup;
}

void BaseUIMain::Update() {
  if (currentPopup) {
    if (!currentPopup->IsActive) currentPopup = nullptr;
    return;
  }
  if (popups.empty()) return;
  PopupData next = popups.front();
  popups.pop_front();
  currentPopup = next.popup;
  next.popup->Show(next.param);
}

UIElement& BaseUIMain::LayerOf(int order) {
  if (order < 0 || order >= static_cast<int>(screenLocationList.size()))
    throw std::runtime_error("no layer " + std::to_string(order) + " for the interface");
  return *screenLocationList[order];
}

void BaseUIMain::Place(std::unique_ptr<BaseScreen> element, const std::string& className) {
  element->Attach(LoadLayout("UI/screen/" + className, context));
  element->Stretch();
  element->localScale = {1, 1};
  element->SetActive(false);
  LayerOf(element->Order).AddChild(std::move(element));
}

void BaseUIMain::Place(std::unique_ptr<BasePopup> element, const std::string& className) {
  element->Attach(LoadLayout("UI/screen/" + className, context));
  element->Stretch();
  element->localScale = {1, 1};
  LayerOf(element->Order).AddChild(std::move(element));
}

}  // namespace Mahjong

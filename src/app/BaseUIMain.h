#pragma once
// The screen and popup framework: one instance per class, created on first use from the layout
// "UI/screen/<Class>", placed under the layer parent of its Order; popups one at a time, the others
// waiting first in, first out.
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>

#include "app/BasePopup.h"
#include "app/BaseScreen.h"

namespace Mahjong {

struct AppContext;
class DailyScreen;

struct PopupData {
  BasePopup* const popup;
  const std::shared_ptr<const BasePopupParam> param;
};

class BaseUIMain {
 public:
  // Layer parents under the context's interface root: screens (0), popups (1) and whatever lies over
  // them (2). Screens and popups are made with `context`, which outlives the framework; they go with it.
  explicit BaseUIMain(AppContext& context, int layers = 3);
  ~BaseUIMain();
  BaseUIMain(const BaseUIMain&) = delete;
  BaseUIMain& operator=(const BaseUIMain&) = delete;

  std::vector<UIElement*> screenLocationList;
  std::vector<BaseScreen*> screenList;  // screens built in advance, registered by Init
  std::vector<BasePopup*> popupList;
  std::deque<PopupData> popups;
  std::unordered_map<std::type_index, BaseScreen*> screenDict;
  std::unordered_map<std::type_index, BasePopup*> popupDict;
  BasePopup* currentPopup = nullptr;

  void Init();

  // A screen is shown at once; other screens stay as they are (the one handing over hides itself).
  // A popup is shown at once when none is current, else queued.
  template <typename T, typename Param>
  T& Show(std::shared_ptr<Param> param) {
    if constexpr (std::is_base_of_v<BaseScreen, T>) {
      T& screen = Load<T>();
      screen.Show(std::move(param));
      return screen;
    } else {
      static_assert(std::is_base_of_v<BasePopup, T>, "Show takes a screen or a popup class");
      T& popup = Load<T>();
      std::shared_ptr<const BasePopupParam> record = std::move(param);
      if (currentPopup) {
        popups.push_back({&popup, std::move(record)});
      } else {
        currentPopup = &popup;
        popup.Show(std::move(record));
      }
      return popup;
    }
  }
  template <typename T>
  T& Show() {
    if constexpr (std::is_base_of_v<BaseScreen, T>)
      return Show<T>(std::make_shared<const BaseScreenParam>());
    else
      return Show<T>(std::make_shared<const BasePopupParam>());
  }

  // Hides the registered screen; a class never loaded is logged and nothing else happens.
  template <typename T>
  void Hide() {
    auto found = screenDict.find(typeid(T));
    if (found == screenDict.end()) {
      spdlog::error("{} has not been registerd!!!", T::ClassName);
      return;
    }
    found->second->Hide();
  }

  // The instance of a class, created from its layout the first time.
  template <typename T>
  T& Load() {
    if constexpr (std::is_base_of_v<BaseScreen, T>) {
      if (auto found = screenDict.find(typeid(T)); found != screenDict.end())
        return static_cast<T&>(*found->second);
      auto made = std::make_unique<T>(context);
      T& screen = *made;
      Place(std::move(made), T::ClassName);
      screenDict[typeid(T)] = &screen;
      screen.Connect(*this);
      return screen;
    } else {
      if (auto found = popupDict.find(typeid(T)); found != popupDict.end())
        return static_cast<T&>(*found->second);
      auto made = std::make_unique<T>(context);
      T& popup = *made;
      Place(std::move(made), T::ClassName);
      popupDict[typeid(T)] = &popup;
      return popup;
    }
  }
  template <typename T>
  T* Find() const {
    if constexpr (std::is_base_of_v<BaseScreen, T>) {
      auto found = screenDict.find(typeid(T));
      return found == screenDict.end() ? nullptr : static_cast<T*>(found->second);
    } else {
      auto found = popupDict.find(typeid(T));
      return found == popupDict.end() ? nullptr : static_cast<T*>(found->second);
    }
  }

  bool HasPopupShowed() const { return currentPopup != nullptr; }

  // Once per frame (the framework's own element runs it first in the interface's update): a current
  // popup that started hiding stops being current; otherwise the oldest queued one is shown. Never
  // both in one frame.
  void Update();

 private:
  // Builds the layout "UI/screen/<className>" into `element` and puts it under its layer parent.
  void Place(std::unique_ptr<BaseScreen> element, const std::string& className);
  void Place(std::unique_ptr<BasePopup> element, const std::string& className);
  UIElement& LayerOf(int order);

  AppContext& context;
  UIElement* pump = nullptr;
};

}  // namespace Mahjong

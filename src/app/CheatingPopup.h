#pragma once
// The developer popup: win the level with a chosen number of stars, wipe every stored file and quit,
// or show the camera's size in the corner.
#include <functional>

#include "app/BasePopup.h"

namespace Mahjong {

class UIInputField;
class UIText;
class UIToggle;

struct CheatPopupParam : BasePopupParam {
  explicit CheatPopupParam(std::function<void(int)> onGameOver) : onGameOver(std::move(onGameOver)) {}
  const std::function<void(int)> onGameOver;
  // Every stored file was deleted: nothing of the running game is written again.
  std::function<void()> onWiped;
};

class CheatingPopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "CheatingPopup";
  explicit CheatingPopup(AppContext& context) : BasePopup(ClassName, context) {}

  UIInputField* winStarInput = nullptr;
  UIButton* winBtn = nullptr;
  UIButton* deleteBtn = nullptr;
  UIToggle* camSizeToggle = nullptr;
  std::function<void(int)> onGameOver;
  // After the wipe, before quitting: the owner resets the settings and writes nothing more.
  std::function<void()> onWiped;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;
  void Update(float deltaTime) override;

  // What the star field holds, as a star count: 0 when it is not an integer, clamped to 0 … 3.
  static int ReadStars(const std::string& text);
  void OnWin();
  void OnDelete();

 private:
  UIText* camSizeText = nullptr;
};

}  // namespace Mahjong

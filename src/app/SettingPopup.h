#pragma once
// The settings: sound, music, the tile set (the reward set shown locked until the calendar's gift is
// collected), the camera following the board and the free-tile highlight.
#include <functional>
#include <string>
#include <vector>

#include "app/BasePopup.h"

namespace Mahjong {

class UIImage;
class UIText;
class UIToggle;
class UserData;

struct SettingInfo {
  bool sound = false;
  int theme = 0;
  std::string bgm;
  void Refresh(bool s, int t, std::string b) {
    sound = s;
    theme = t;
    bgm = std::move(b);
  }
  bool IsDiff(bool s, int t, const std::string& b) const { return s != sound || t != theme || b != bgm; }
};

struct SettingPopupParam : BasePopupParam {
  SettingPopupParam(std::function<int(int)> updateSkin, std::function<void()> onUnlockClick,
                    std::function<void()> onExit)
      : BasePopupParam(std::move(onExit)),
        updateSkin(std::move(updateSkin)),
        onUnlockClick(std::move(onUnlockClick)) {}
  const std::function<int(int)> updateSkin;
  const std::function<void()> onUnlockClick;
  // The settings the popup shows and changes.
  UserData* userData = nullptr;
  // The free-tile highlight was switched: the board shows it at once.
  std::function<void()> onFreeTilesChanged;
  // The sound was switched: the board's effects follow it at once.
  std::function<void()> onSoundChanged;
};

class SettingElementUI {
 public:
  static constexpr std::string_view GotGiftKey = "GotGift";

  // Plays and shows through `context`, which outlives it.
  explicit SettingElementUI(AppContext& context) : context(context) {}

  UIToggle* autofixToggle = nullptr;
  UIToggle* highlightToggle = nullptr;
  UIText* txtTheme = nullptr;
  UIImage* bgSample = nullptr;
  UIElement* tileSetImg = nullptr;
  std::vector<UIImage*> sampleImages;
  std::vector<int> sampleTileTypes;  // the plain faces shown in the preview, by their index
  UIButton* nextTileSetBtn = nullptr;
  UIButton* prevTileSetBtn = nullptr;
  UIButton* lockThemeBtn = nullptr;
  UIElement* oblock = nullptr;
  UserData* userData = nullptr;
  std::function<void()> onFreeTilesChanged, onSoundChanged;
  SettingInfo initialInfo;
  int temp = -1;    // the set shown by the last cycling press; -1 before any
  int lastPos = 0;  // 1 next, 2 previous, 0 none yet
  int currentBgmIdx = -1;
  UIButton* nextMusicBtn = nullptr;
  UIButton* previousMusicbtn = nullptr;
  UIText* bgmCurrentIdxTxt = nullptr;
  UIButton* btnChangeSound1 = nullptr;
  UIButton* btnChangeSound2 = nullptr;
  UIText* soundtxt = nullptr;
  UIImage* soundIcon = nullptr;

  void Init(UIElement& panel, std::function<int(int)> changeSkin, std::function<void()> onLockClick);
  void Show();
  void Hide();
  void UpdateImages(int skinId);
  void UpdateBgm(int step);
  void ToggleSound();

  static bool CheckUnLockSkin();
  void ProcessUILock();
  // The third "_" part of a track's name ("BGM_01_Classic" -> "Classic"); "None" when there is none.
  static std::string GetBgmName(const std::string& name);
  // The tracks to cycle through: the shipped ones, then no music.
  static std::vector<std::string> MusicChoices();
  // The step a tile-set press hands to the controller. Onto the locked reward set the press previews
  // it; from there the same direction jumps over it and the other goes back to the applied set.
  static int CycleStep(bool next, bool unlocked, int temp, int themereward, int lastPos);

 private:
  void OnTileSetPress(bool next);
  void ShowTextSound();
  AppContext& context;
  std::function<int(int)> changeSkin;
  std::function<void()> onLockClick;
};

class SettingPopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "SettingPopup";
  explicit SettingPopup(AppContext& context) : BasePopup(ClassName, context), settingUI(context) {}

  SettingElementUI settingUI;
  std::function<int(int)> updateSkin;
  std::function<void()> onUnlockClick;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;
  void Hide() override;
  using BasePopup::Hide;
  int ChangeSkin(int step) { return updateSkin ? updateSkin(step) : 0; }
  // The lock's control: closes without resuming the level (the calendar opens over it).
  void OnUnClockClick();
};

}  // namespace Mahjong

#include "app/SettingPopup.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Preferences.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/Widgets.h"
#include "game/TileSkin.h"
#include "services/TrackingManager.h"

namespace Mahjong {

bool SettingElementUI::CheckUnLockSkin() {
  return Preferences::GetInt(GotGiftKey) != 0;
}

std::string SettingElementUI::GetBgmName(const std::string& name) {
  const auto first = name.find('_');
  if (first == std::string::npos) return std::string(AudioManager::NoMusic);
  const auto second = name.find('_', first + 1);
  if (second == std::string::npos) return std::string(AudioManager::NoMusic);
  const auto third = name.find('_', second + 1);
  return name.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
}

std::vector<std::string> SettingElementUI::MusicChoices() {
  std::vector<std::string> names = GameConfig::Asset().bgmNames;
  names.emplace_back(AudioManager::NoMusic);
  return names;
}

int SettingElementUI::CycleStep(bool next, bool unlocked, int temp, int themereward, int lastPos) {
  const bool previewingLocked = !unlocked && temp == themereward;
  if (next) return !previewingLocked ? 1 : (lastPos == 2 ? 0 : 2);
  return !previewingLocked ? -1 : (lastPos == 1 ? 0 : -2);
}

void SettingElementUI::Init(UIElement& panel, std::function<int(int)> skin, std::function<void()> lock) {
  changeSkin = std::move(skin);
  onLockClick = std::move(lock);
  autofixToggle = &UILayout::Require<UIToggle>(panel, "autofixToggle");
  highlightToggle = &UILayout::Require<UIToggle>(panel, "highlightToggle");
  txtTheme = &UILayout::Require<UIText>(panel, "txtTheme");
  bgSample = &UILayout::Require<UIImage>(panel, "bgSample");
  tileSetImg = &UILayout::Require<UIElement>(panel, "tileSetImg");
  sampleImages.clear();
  for (int i = 1; auto* image = panel.Find<UIImage>("sample" + std::to_string(i)); ++i)
    sampleImages.push_back(image);
  sampleTileTypes.clear();
  for (size_t i = 0; i < sampleImages.size(); ++i) sampleTileTypes.push_back(int(i) * 9);
  nextTileSetBtn = &UILayout::Require<UIButton>(panel, "nextTileSetBtn");
  prevTileSetBtn = &UILayout::Require<UIButton>(panel, "prevTileSetBtn");
  lockThemeBtn = &UILayout::Require<UIButton>(panel, "lockThemeBtn");
  oblock = &UILayout::Require<UIElement>(panel, "oblock");
  nextMusicBtn = &UILayout::Require<UIButton>(panel, "nextMusicBtn");
  previousMusicbtn = &UILayout::Require<UIButton>(panel, "previousMusicbtn");
  bgmCurrentIdxTxt = &UILayout::Require<UIText>(panel, "bgmCurrentIdxTxt");
  btnChangeSound1 = &UILayout::Require<UIButton>(panel, "btnChangeSound1");
  btnChangeSound2 = &UILayout::Require<UIButton>(panel, "btnChangeSound2");
  soundtxt = &UILayout::Require<UIText>(panel, "soundtxt");
  soundIcon = panel.Find<UIImage>("soundIcon");

  autofixToggle->onValueChanged.Add([this](bool on) {
    if (userData) userData->uData.isMoveCamera = on;
    context.audio.PlaySound("clickBtn");
  });
  highlightToggle->onValueChanged.Add([this](bool on) {
    if (userData) userData->uData.isShowFreeTiles = on;
    context.audio.PlaySound("clickBtn");
    if (onFreeTilesChanged) onFreeTilesChanged();
  });
  nextTileSetBtn->onClick.Add([this] { OnTileSetPress(true); });
  prevTileSetBtn->onClick.Add([this] { OnTileSetPress(false); });
  lockThemeBtn->onClick.Add([this] {
    if (onLockClick) onLockClick();
  });
  nextMusicBtn->onClick.Add([this] { UpdateBgm(1); });
  previousMusicbtn->onClick.Add([this] { UpdateBgm(-1); });
  btnChangeSound1->onClick.Add([this] { ToggleSound(); });
  btnChangeSound2->onClick.Add([this] { ToggleSound(); });
}

void SettingElementUI::Show() {
  const uData& user = userData->uData;
  autofixToggle->Setup(user.isMoveCamera);
  highlightToggle->Setup(user.isShowFreeTiles);
  UpdateImages(user.currentSkin);
  initialInfo.Refresh(user.hasSound, user.currentSkin, user.bgmName);
  oblock->SetActive(false);
  if (user.currentSkin == GameConfig::Asset().themereward) ProcessUILock();
  temp = user.currentSkin;
  lastPos = 0;
  const auto names = MusicChoices();
  const auto found = std::find(names.begin(), names.end(),
                               user.bgmName.empty() ? std::string(AudioManager::NoMusic) : user.bgmName);
  currentBgmIdx = found == names.end() ? -1 : int(found - names.begin());
  bgmCurrentIdxTxt->text = GetBgmName(user.bgmName);
  ShowTextSound();
}

void SettingElementUI::Hide() {
  const uData& user = userData->uData;
  if (initialInfo.IsDiff(user.hasSound, user.currentSkin, user.bgmName))
    TrackingManager::TrackSettings(user.hasSound, user.currentSkin, user.bgmName);
}

void SettingElementUI::ProcessUILock() {
  oblock->SetActive(!CheckUnLockSkin());
}

void SettingElementUI::UpdateImages(int skinId) {
  const int total = GameConfig::Asset().totalTileset;
  txtTheme->text = "Themes (" + std::to_string(skinId + 1) + "/" + std::to_string(total) + ")";
  // The previewed set's own faces, also for the locked set that is not applied.
  try {
    ArtConfig art = ArtConfig::Load(context.assets, skinId);
    art.Init(context.assets);
    bgSample->sprite = art.bgSample;
    for (size_t i = 0; i < sampleImages.size(); ++i) {
      const size_t face = size_t(sampleTileTypes[i]);
      sampleImages[i]->sprite = face < art.normalTileSprites.size() ? art.normalTileSprites[face] : nullptr;
      sampleImages[i]->SetActive(sampleImages[i]->sprite != nullptr);
    }
  } catch (const std::exception& e) {
    spdlog::error("tile set {} has no preview: {}", skinId, e.what());
  }
  if (CheckUnLockSkin())
    oblock->SetActive(false);
  else if (skinId == GameConfig::Asset().themereward)
    ProcessUILock();
}

void SettingElementUI::OnTileSetPress(bool next) {
  context.audio.PlaySound("clickBtn");
  const int step = CycleStep(next, CheckUnLockSkin(), temp, GameConfig::Asset().themereward, lastPos);
  temp = changeSkin ? changeSkin(step) : temp;
  UpdateImages(temp);
  oblock->SetActive(false);
  if (temp == GameConfig::Asset().themereward) ProcessUILock();
  lastPos = next ? 1 : 2;
}

void SettingElementUI::UpdateBgm(int step) {
  context.audio.PlaySound("clickBtn");
  const auto names = MusicChoices();
  const int count = int(names.size());
  currentBgmIdx = ((step + count + currentBgmIdx) % count + count) % count;
  userData->uData.bgmName = names[size_t(currentBgmIdx)];
  bgmCurrentIdxTxt->text = GetBgmName(userData->uData.bgmName);
  context.audio.UpdateBgMusic(userData->uData.bgmName);
  try {
    userData->Save();
  } catch (const std::exception& e) {
    spdlog::error("saving the settings failed: {}", e.what());
  }
}

void SettingElementUI::ToggleSound() {
  userData->uData.hasSound = !userData->uData.hasSound;
  context.audio.SetSound(userData->uData.hasSound);
  if (onSoundChanged) onSoundChanged();
  ShowTextSound();
  context.audio.PlaySound("clickBtn");
}

void SettingElementUI::ShowTextSound() {
  const bool on = userData->uData.hasSound;
  soundtxt->text = on ? "Sound On" : "Sound Off";
  if (soundIcon)
    soundIcon->sprite =
        context.assets.LoadSprite(on ? "UI/Common/Icon_sound_on" : "UI/Common/Icon_sound_off");
}

void SettingPopup::Init() {
  BasePopup::Init();
  settingUI.Init(
      *panel, [this](int step) { return ChangeSkin(step); }, [this] { OnUnClockClick(); });
}

void SettingPopup::Show(std::shared_ptr<const BasePopupParam> param) {
  BasePopup::Show();
  if (const auto* p = dynamic_cast<const SettingPopupParam*>(param.get())) {
    onExit = p->onExit;
    updateSkin = p->updateSkin;
    onUnlockClick = p->onUnlockClick;
    settingUI.userData = p->userData;
    settingUI.onFreeTilesChanged = p->onFreeTilesChanged;
    settingUI.onSoundChanged = p->onSoundChanged;
  }
  settingUI.Show();
}

void SettingPopup::Hide() {
  if (!IsActive) return;
  BasePopup::Hide();
  settingUI.Hide();
}

void SettingPopup::OnUnClockClick() {
  if (!IsActive) return;
  context.audio.PlaySound("clickBtn");
  BasePopup::Hide(nullptr);
  if (onUnlockClick) onUnlockClick();
}

}  // namespace Mahjong

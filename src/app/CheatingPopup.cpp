#include "app/CheatingPopup.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "app/AppContext.h"
#include "data/Database.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Preferences.h"
#include "engine/core/DataFolder.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/Widgets.h"

namespace Mahjong {

void CheatingPopup::Init() {
  BasePopup::Init();
  winStarInput = &UILayout::Require<UIInputField>(*panel, "winStarInput");
  winBtn = &UILayout::Require<UIButton>(*panel, "winBtn");
  deleteBtn = &UILayout::Require<UIButton>(*panel, "deleteBtn");
  camSizeToggle = &UILayout::Require<UIToggle>(*panel, "camSizeToggle");
  winBtn->onClick.Add([this] { OnWin(); });
  deleteBtn->onClick.Add([this] { OnDelete(); });
  // The camera's size stays in the corner after the popup closes, over everything else.
  UIElement& root = context.canvas.Root();
  camSizeText = &root.Add<UIText>("camSizeText");
  camSizeText->anchorMin = camSizeText->anchorMax = camSizeText->pivot = {0, 1};
  camSizeText->sizeDelta = {40, 40};
  camSizeText->fontSize = 40;
  camSizeText->alignment = TextAlign::Left;
  camSizeText->SetActive(false);
  camSizeToggle->onValueChanged.Add([this](bool on) { camSizeText->SetActive(on); });
}

void CheatingPopup::Show(std::shared_ptr<const BasePopupParam> param) {
  Show();
  if (auto* p = dynamic_cast<const CheatPopupParam*>(param.get())) {
    onGameOver = p->onGameOver;
    onWiped = p->onWiped;
  }
}

void CheatingPopup::Update(float deltaTime) {
  BasePopup::Update(deltaTime);
  if (camSizeText && camSizeText->ActiveSelf()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", context.app.MainCamera().orthographicSize);
    camSizeText->text = text;
  }
}

int CheatingPopup::ReadStars(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return 0;
  int value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end) return 0;
  return std::clamp(value, 0, 3);
}

void CheatingPopup::OnWin() {
  const int stars = ReadStars(winStarInput->Text());
  auto callback = onGameOver;
  Hide();
  if (callback) callback(stars);
}

void CheatingPopup::OnDelete() {
  spdlog::info("developer: every stored file deleted");
  Preferences::DeleteAll();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder::Path(), error))
    if (entry.is_regular_file(error)) std::filesystem::remove(entry.path(), error);
  context.progress.Close();
  if (onWiped) onWiped();
  context.app.Quit();
}

}  // namespace Mahjong

#pragma once
// The level browser: the pack list ("Packs") with each pack's stars, and the level list of one
// pack ("Levels") with each level's stars. Every pack and level is open; a level press leaves the
// screen and plays it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseScreen.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

class Assets;
class UIScrollList;
class UIText;
class UserData;

struct PackSelectionScreenParam : BaseScreenParam {
  using PlayCallback =
      std::function<void(int packId, int mapId, bool isDaily, std::int64_t day, bool isFirstGame)>;
  PackSelectionScreenParam(int packId, PlayCallback onPlay, std::function<void()> onExit)
      : BaseScreenParam(std::move(onExit)), packId(packId), onPlay(std::move(onPlay)) {}
  const int packId;  // negative: the pack list
  const PlayCallback onPlay;
  // The settings the browser reads and marks (null: none).
  UserData* userData = nullptr;
  // The advertising banner's height in canvas units, kept free at the bottom.
  float bannerHeight = 0;
  // The advertising opportunity before a chosen level; `then` runs once, after it (empty: at once).
  std::function<void(int packId, int mapId, std::function<void()> then)> interstitial;
};

struct PackElementParam {
  PackElementParam(std::string star, std::string total, std::shared_ptr<Sprite> bg)
      : star(std::move(star)), total(std::move(total)), bg(std::move(bg)) {}
  const std::string star;
  const std::string total;  // the pack's name
  const std::shared_ptr<Sprite> bg;
  std::function<void()> action;
};

class PackElementUI : public UIButton {
 public:
  static constexpr Vector2 DesignSize{1000, 380};
  // The art comes from `assets`.
  explicit PackElementUI(Assets& assets);
  UIElement* body = nullptr;
  UIText* lvTxt = nullptr;
  UIText* starTxt = nullptr;
  UIImage* background = nullptr;
  std::function<void()> onPress;  // the record's action
  void Set(const PackElementParam& data);
  void Press() {
    if (onPress) onPress();
  }
};

struct MapElementParam {
  int packId, mapId, star;
  bool isUnlocked;
  std::function<void()> action;
};

class MapElementUI : public UIButton {
 public:
  // The art comes from `assets`.
  explicit MapElementUI(Assets& assets);
  UIElement* unlockedPanel = nullptr;
  std::vector<UIImage*> stars;
  UIText* number = nullptr;
  std::function<void()> onPress;  // the record's action
  int packId = 0, mapId = 0;
  void Setup(int pack, int map, int star, bool isUnlocked, std::function<void()> action);
  // An advertising opportunity first, then the level.
  void Press();

 private:
  std::shared_ptr<Sprite> starOn, starOff;
};

class PackSelectionScreen : public BaseScreen {
 public:
  static constexpr const char* ClassName = "PackSelectionScreen";
  static constexpr int TotalStarPerMap = 3;
  // From this highest played level on, the level list opens scrolled to it.
  static constexpr int AutoScrollFrom = 24;
  static constexpr float AutoScrollSpeed = 5000, PlayDelay = 0.38f;
  // Cells per row at most where the screen is wide enough (landscape); narrower screens take fewer.
  static constexpr int MapColumns = 8, PackColumns = 3;
  explicit PackSelectionScreen(AppContext& context) : BaseScreen(ClassName, context) {}
  ~PackSelectionScreen() override;

  UIButton* exitMapBtn = nullptr;
  UIElement* bound = nullptr;
  UserData* userData = nullptr;
  UIElement* packListRoot = nullptr;
  UIScrollList* scrollRect = nullptr;
  UIElement* mapListRoot = nullptr;
  UIScrollList* mapRect = nullptr;
  PackSelectionScreenParam::PlayCallback onPlay;
  std::function<void(int packId, int mapId, std::function<void()> then)> interstitial;
  bool hasUpdatedPack = false;
  UIText* txtChapters = nullptr;
  UIText* txtTotalStarts = nullptr;
  int countStart = 0;
  int shownPack = 0;

  void Init() override;
  void Show(std::shared_ptr<const BaseScreenParam> param) override;
  void Update(float deltaTime) override;
  void ShowPack(bool hasToggle);
  void ShowMap(int packId, bool hasToggle);
  void Toggle(bool isPack, bool HasAnim);
  void backClick();
  void UpdateCountStart();
  bool ShowsPackList() const;

  // "{0}/{1}" of a pack: its stars over three per level.
  static std::string StarCaption(int stars, int levels) {
    return std::to_string(stars) + "/" + std::to_string(levels * TotalStarPerMap);
  }

 private:
  void Swap(bool isPack);
  // Pack cells as wide as the list allows (side by side where several fit), level rows of as many
  // cells as fit.
  void FitToWidth();
  // The cover fades in, `change` runs under it, the cover fades out.
  void Covered(std::function<void()> change);
  void PlayLevel(int packId, int mapId);
  TweenPtr cover;
  std::uint64_t resolutionHandle = 0;
};

}  // namespace Mahjong

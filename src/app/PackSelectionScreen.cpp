#include "app/PackSelectionScreen.h"

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "app/BaseUIMain.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollList.h"

namespace Mahjong {

namespace {
constexpr Color Brown{0.36f, 0.22f, 0.1f, 1};
constexpr Color White{1, 1, 1, 1};

UIText& Label(UIElement& parent, const char* name, float size, Color color, Vector2 position, Vector2 box) {
  UIText& text = parent.Add<UIText>(name);
  text.fontSize = size;
  text.color = color;
  text.font = "NotoSans-Bold.ttf";
  text.anchoredPosition = position;
  text.SetSize(box);
  return text;
}
}  // namespace

PackElementUI::PackElementUI(Assets& assets) : UIButton("pack") {
  sprite = assets.LoadSprite("UI/Common/Panel");
  // The content keeps its design size and is scaled to the cell, which narrow screens shrink.
  body = &Add<UIElement>("body");
  body->SetSize(DesignSize);
  background = &body->Add<UIImage>("background");
  background->SetSize({600, 338});
  background->anchoredPosition = {-150, 0};
  background->preserveAspect = true;
  background->raycastTarget = false;
  lvTxt = &Label(*body, "lvTxt", 52, Brown, {330, 40}, {300, 90});
  starTxt = &Label(*body, "starTxt", 46, Brown, {360, -50}, {240, 80});
  UIImage& star = body->Add<UIImage>("star");
  star.sprite = assets.LoadSprite("UI/Common/Star_On");
  star.preserveAspect = true;
  star.SetSize({64, 64});
  star.anchoredPosition = {220, -50};
  UIButton::onClick.Add([this] { Press(); });
}

void PackElementUI::Set(const PackElementParam& data) {
  starTxt->text = data.star;
  lvTxt->text = data.total;
  background->sprite = data.bg;
  onPress = data.action;
}

MapElementUI::MapElementUI(Assets& assets)
    : UIButton("map"),
      starOn(assets.LoadSprite("UI/Common/Star_On")),
      starOff(assets.LoadSprite("UI/Common/Star_Off")) {
  sprite = assets.LoadSprite("UI/Common/Button_Blue");
  unlockedPanel = &Add<UIElement>("unlockedPanel");
  unlockedPanel->Stretch();
  number = &Label(*unlockedPanel, "number", 64, White, {0, 25}, {180, 100});
  for (int i = 0; i < 3; ++i) {
    UIImage& star = unlockedPanel->Add<UIImage>("star" + std::to_string(i + 1));
    star.preserveAspect = true;
    star.raycastTarget = false;
    star.SetSize({52, 52});
    star.anchoredPosition = {float(i - 1) * 58, -50};
    stars.push_back(&star);
  }
  UIButton::onClick.Add([this] { Press(); });
}

void MapElementUI::Setup(int pack, int map, int star, bool isUnlocked, std::function<void()> action) {
  packId = pack;
  mapId = map;
  onPress = std::move(action);
  unlockedPanel->SetActive(isUnlocked);
  number->text = std::to_string(map);
  for (int i = 0; i < int(stars.size()); ++i) stars[size_t(i)]->sprite = i < star ? starOn : starOff;
}

void MapElementUI::Press() {
  if (onPress) onPress();
}

void PackSelectionScreen::Init() {
  BaseScreen::Init();
  exitMapBtn = &UILayout::Require<UIButton>(*canvasGroup, "exitMapBtn");
  bound = &UILayout::Require<UIElement>(*canvasGroup, "bound");
  packListRoot = &UILayout::Require<UIElement>(*canvasGroup, "packListRoot");
  scrollRect = &UILayout::Require<UIScrollList>(*canvasGroup, "scrollRect");
  mapListRoot = &UILayout::Require<UIElement>(*canvasGroup, "mapListRoot");
  mapRect = &UILayout::Require<UIScrollList>(*canvasGroup, "mapRect");
  txtChapters = &UILayout::Require<UIText>(*canvasGroup, "txtChapters");
  txtTotalStarts = &UILayout::Require<UIText>(*canvasGroup, "txtTotalStarts");
  exitMapBtn->onClick.Add([this] { backClick(); });
  scrollRect->SetCellFactory([this] { return std::make_unique<PackElementUI>(context.assets); });
  mapRect->SetCellFactory([this] { return std::make_unique<MapElementUI>(context.assets); });
  resolutionHandle = context.events.OnResolutionChange.Add([this] {
    if (!ActiveSelf()) return;
    FitToWidth();
    if (ShowsPackList())
      ShowPack(false);
    else
      ShowMap(shownPack, false);
  });
}

PackSelectionScreen::~PackSelectionScreen() {
  context.events.OnResolutionChange.Remove(resolutionHandle);
}

void PackSelectionScreen::FitToWidth() {
  const float width = scrollRect->Size().x;
  const auto fitting = [width](const UIScrollList& list, float cell, int most) {
    return std::clamp(int((width - 2 * list.padding + list.spacing.x) / (cell + list.spacing.x)), 1, most);
  };
  const float packWidth = std::min(PackElementUI::DesignSize.x, width - 2 * scrollRect->padding);
  scrollRect->cellSize = {packWidth, PackElementUI::DesignSize.y * packWidth / PackElementUI::DesignSize.x};
  scrollRect->columns = fitting(*scrollRect, packWidth, PackColumns);
  mapRect->columns = fitting(*mapRect, mapRect->cellSize.x, MapColumns);
}

void PackSelectionScreen::Show(std::shared_ptr<const BaseScreenParam> param) {
  BaseScreen::Show(param);
  const auto* p = dynamic_cast<const PackSelectionScreenParam*>(param.get());
  if (p) userData = p->userData;
  // The content ends above the advertising banner.
  const float banner = p ? p->bannerHeight : 0;
  bound->sizeDelta.y = -banner;
  bound->anchoredPosition.y = banner / 2;
  if (userData) userData->uData.doShowRate = false;
  FitToWidth();
  if (p) {
    onPlay = p->onPlay;
    interstitial = p->interstitial;
    onExit = p->onExit;
    hasUpdatedPack = false;
    if (p->packId < 0)
      ShowPack(false);
    else
      ShowMap(p->packId, true);
  }
}

void PackSelectionScreen::Update(float) {
  // Replaces the base screen's back handling: from the level list back goes to the packs first.
  if (Input::BackKeyDown() && main && !main->HasPopupShowed() && ActiveSelf()) backClick();
}

bool PackSelectionScreen::ShowsPackList() const {
  return packListRoot->ActiveSelf();
}

void PackSelectionScreen::ShowPack(bool hasToggle) {
  txtChapters->text = "Packs";
  packListRoot->SetActive(true);
  mapListRoot->SetActive(false);
  hasUpdatedPack = true;
  if (hasToggle) Toggle(true, false);
  const GameConfig& config = GameConfig::Asset();
  countStart = 0;
  std::vector<PackElementParam> records;
  for (int p = 1; p <= config.GetTotalPack(); ++p) {
    const PackData* pack = context.progress.GetPackData(p);
    const int stars = pack ? pack->TotalStar : 0;
    countStart += stars;
    std::shared_ptr<Mahjong::Sprite> picture;
    try {
      picture = context.assets.LoadSprite("Config/ChaptersAtlas", std::to_string(p));
    } catch (const std::exception& e) {
      spdlog::error("pack {} has no picture: {}", p, e.what());
    }
    PackElementParam& record = records.emplace_back(StarCaption(stars, config.GetTotalMapInPack(p)),
                                                    GameConfig::PackName(p), picture);
    record.action = [this, p] { ToAction([this, p] { Covered([this, p] { ShowMap(p, true); }); }); };
  }
  UpdateCountStart();
  const float scale = scrollRect->cellSize.x / PackElementUI::DesignSize.x;
  scrollRect->SetData<PackElementParam>(std::move(records),
                                        [scale](UIElement& cell, const PackElementParam& r) {
                                          auto& pack = static_cast<PackElementUI&>(cell);
                                          pack.body->localScale = {scale, scale};
                                          pack.Set(r);
                                        });
}

void PackSelectionScreen::ShowMap(int packId, bool hasToggle) {
  txtChapters->text = "Levels";
  if (hasToggle) Toggle(false, false);
  shownPack = packId;
  const int n = GameConfig::Asset().GetTotalMapInPack(packId);
  const int last = context.progress.LoadMapDataOfPack(packId);
  int sum = 0;
  std::vector<MapElementParam> records;
  for (int m = 1; m <= n; ++m) {
    const LevelData* level = context.progress.GetMapData(m);
    const int star = level ? std::max(0, level->Star) : 0;
    sum += star;
    records.push_back({packId, m, star, true, [this, packId, m] {
                         const auto play = [this, packId, m] { PlayLevel(packId, m); };
                         interstitial ? interstitial(packId, m, play) : play();
                       }});
  }
  mapRect->SetData<MapElementParam>(std::move(records), [](UIElement& cell, const MapElementParam& r) {
    static_cast<MapElementUI&>(cell).Setup(r.packId, r.mapId, r.star, r.isUnlocked, r.action);
  });
  mapRect->SetOffset(0);
  if (last >= AutoScrollFrom) mapRect->ScrollToIndex(last - 1, AutoScrollSpeed);
  txtTotalStarts->text = std::to_string(sum);
}

void PackSelectionScreen::PlayLevel(int packId, int mapId) {
  ToAction([this, packId, mapId] {
    Hide();
    const std::int64_t day = userData ? userData->LastDailyPlay() : 0;
    auto play = onPlay;
    context.Routines().Delay(PlayDelay, [play, packId, mapId, day] {
      if (play) play(packId, mapId, false, day, false);
    });
  });
}

void PackSelectionScreen::Swap(bool isPack) {
  packListRoot->SetActive(isPack);
  mapListRoot->SetActive(!isPack);
  if (isPack) {
    if (!hasUpdatedPack) ShowPack(false);
    txtChapters->text = "Packs";
    UpdateCountStart();
  } else {
    txtChapters->text = "Levels";
  }
}

void PackSelectionScreen::Covered(std::function<void()> change) {
  if (cover) cover->Kill();
  if (!backCover) return change();
  backCover->SetActive(true);
  backCover->alpha = 0;
  cover = Tweens::Sequence();
  cover->Append(UITweens::Fade(*backCover, 1, CoverInTime))
      .AppendCallback(std::move(change))
      .Append(UITweens::Fade(*backCover, 0, CoverOutTime))
      .AppendCallback([this] { backCover->SetActive(false); });
}

void PackSelectionScreen::Toggle(bool isPack, bool HasAnim) {
  if (!HasAnim) return Swap(isPack);
  Covered([this, isPack] { Swap(isPack); });
}

void PackSelectionScreen::backClick() {
  context.audio.PlaySound("clickBtn");
  if (!ShowsPackList())
    Toggle(true, true);
  else
    Back();
}

void PackSelectionScreen::UpdateCountStart() {
  txtTotalStarts->text = std::to_string(countStart);
}

}  // namespace Mahjong

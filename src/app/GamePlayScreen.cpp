/*
 * Runs the screen of one level: chooses what to start, lays out the interface and passes play on
 * to the game manager. SetGame has to come before Init, because Init hooks up the game's callbacks
 * only when a manager is bound. Show then copies the level's parameters, and LoadMapData chooses
 * between resuming a save, going on from a finished one and starting fresh; these paths meet in
 * StartLevel. During play the manager calls back into MUpdate, which runs the banner countdown and
 * reads the keys. Layout changes flow through Arrange, LayoutHeader and UpdateBars, which tells
 * the board's controller how much room the interface takes.
 */
#include "app/GamePlayScreen.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "app/AppContext.h"
#include "board/Config.h"
#include "data/DataUtils.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UICanvas.h"
#include "game/GameManager.h"
#include "game/SavedGame.h"

namespace Mahjong {

namespace {
// A level file's own star numbers are those of a star-table line in hundredths; a file without them
// takes one of each per tile.
constexpr float DefaultStarNumber = 1.0f;

// The world point under an interface element's centre, where matched tiles fly to.
Vector3 WorldAt(const AppContext& context, const UIElement& element) {
  const Vector2 canvas = element.WorldRect().Center();
  const Vector2 pixels = context.canvas.CanvasToScreen(canvas);
  return context.app.MainCamera().ScreenToWorldPoint(pixels, 0);
}
}  // namespace

GamePlayScreen::GamePlayScreen(AppContext& appContext) : BaseScreen(ClassName, appContext) {
  ResetBannerDuration();
}

// The callbacks hooked up in Init capture this, so each place that holds one is cleared here or in
// ReleaseGame before the screen's memory goes.
GamePlayScreen::~GamePlayScreen() {
  ReleaseGame();
  HEventSystem& events = context.events;
  events.HideBanner = nullptr;
  events.ShowBanner = nullptr;
  events.OnResolutionChange.Remove(resolutionHandle);
}

// Undoes the hooks Init placed on the game. The pointer is cleared last, so a second call, such as
// the destructor's after an explicit release, returns at once.
void GamePlayScreen::ReleaseGame() {
  if (!gameManager) return;
  gameManager->OnGameOver.Remove(onGameOverHandle);
  gameManager->OnScreenTap.Remove(onScreenTapHandle);
  gameManager->OnCost.Remove(onCostHandle);
  gameManager->screenUpdate = nullptr;
  gameManager->hideTutorial = nullptr;
  gameManager->gameController->playInfoPanelUI = {};
  gameManager = nullptr;
}

// Only stores the pointers and the banner's functions; the hooks are made in Init. Without this
// call Init gives the goal panel a null skin and leaves the game unhooked.
void GamePlayScreen::SetGame(GameManager& manager, UserData& user, BannerAd banner) {
  gameManager = &manager;
  userData = &user;
  showBannerAd = std::move(banner.show);
  hideBannerAd = std::move(banner.hide);
  bannerHeightOf = std::move(banner.height);
}

// The order matters: the panels are built first, then the notice and cost texts, then the portrait
// placements are recorded, and only then does Arrange move anything.
void GamePlayScreen::Init() {
  BaseScreen::Init();
  UIElement& root = *canvasGroup;
  settingBtn = &UILayout::Require<UIButton>(root, "settingBtn");
  gameBtn = &UILayout::Require<UIButton>(root, "gameBtn");
  cheat = &UILayout::Require<UIButton>(root, "cheat");
  header = &UILayout::Require<UIElement>(root, "header");
  footer = &UILayout::Require<UIElement>(root, "footer");
  bannerSlot = &UILayout::Require<UIElement>(root, "bannerSlot");
  tutorial = &UILayout::Require<UIElement>(root, "tutorial");
  playInfoPanel = std::make_unique<PlayInfoPanelUI>(UILayout::Require<UIElement>(root, "playInfoPanel"));
  helpPanel = std::make_unique<HelpPanelUI>(UILayout::Require<UIElement>(root, "helpPanel"), HelpHidePosY);
  gameInfoPanel =
      std::make_unique<GameInfoPanelUI>(*header, *footer, 0, header->Size().y, 0, -footer->Size().y);
  goalPanel = std::make_unique<GoalPanelUI>(UILayout::Require<UIElement>(root, "goalRow"),
                                            UILayout::Require<UIElement>(root, "goalCard"), context.app,
                                            gameManager ? &gameManager->tileLook.skin : nullptr);
  // Taken before LayoutHeader can grow the header, so a level without goals can return to this
  // height.
  baseHeaderHeight = header->Size().y;
  // LayoutBanner asks the help panel whether it is active, so the panel must exist by now.
  LayoutBanner();

  playInfo = std::make_unique<PlayInfo>();
  playInfoPanel->Init(*playInfo);
  helpPanel->OnFreeTileDisplay.Add([this] { DisplayFreeTile(); });
  helpPanel->OnHint.Add([this] { ActivateHintHelp(); });
  helpPanel->OnUndo.Add([this] { ActivateUndoHelp(); });
  helpPanel->OnShuffle.Add([this] { ActivateShuffleHelp(); });
  helpPanel->OnDaily.Add([this] { OnDaily(); });
  // The costs read on the buttons, so a player knows what a help takes off the clock.
  const auto label = [](UIButton& button, int cost, const char* name) {
    // A button without a "cost" text is left as it is. A cost of 15 reads "-15s"; a cost of 0
    // shows the help's name instead.
    if (auto* text = button.Find<UIText>("cost"))
      text->text = cost > 0 ? "-" + std::to_string(cost) + "s" : name;
  };
  label(*helpPanel->helpHintBtn, GameConfig::Asset().hintCost, "Hint");
  label(*helpPanel->helpUndoBtn, GameConfig::Asset().undoCost, "Undo");
  label(*helpPanel->helpShuffleBtn, GameConfig::Asset().shuffleCost, "Shuffle");

  // Built here rather than in the layout: a strip under the header and a text over the clock.
  notice = &root.Add<UIImage>("notice");
  notice->anchorMin = notice->anchorMax = {0.5f, 1};
  notice->pivot = {0.5f, 1};
  notice->anchoredPosition = {0, -header->Size().y - 24};
  notice->SetSize({820, 104});
  notice->color = {0.03f, 0.12f, 0.09f, 0.85f};
  // Lets taps pass through the strip to what lies below it.
  notice->blocksRaycasts = false;
  noticeText = &notice->Add<UIText>("noticeText");
  noticeText->Stretch();
  noticeText->fontSize = 46;
  noticeText->color = Color::White();
  notice->SetActive(false);
  // Beside the clock, on its line.
  costFloat = &header->Add<UIText>("costFloat");
  costFloat->anchorMin = costFloat->anchorMax = {0.5f, 1};
  costFloat->SetSize({200, 80});
  costFloat->fontSize = 60;
  costFloat->color = {1, 0.42f, 0.36f, 1};
  costFloat->blocksRaycasts = false;
  costFloat->SetActive(false);

  // These hooks are made once per bound manager; the three handles are kept because ReleaseGame
  // needs them to remove the listeners.
  if (gameManager) {
    onGameOverHandle = gameManager->OnGameOver.Add([this](bool win) { OnGameOverReport(win); });
    onScreenTapHandle = gameManager->OnScreenTap.Add([this] { OnScreenTap(); });
    onCostHandle = gameManager->OnCost.Add([this](const std::string& cost) { FloatCost(cost); });
    gameManager->screenUpdate = [this] { MUpdate(); };
    gameManager->hideTutorial = [this] {
      HideTutorial();
      goalPanel->HideIntro();
    };
    PlayInfoPanelLink& link = gameManager->gameController->playInfoPanelUI;
    link.TileImage = [this] { return WorldAt(context, *playInfoPanel->TileImage); };
    link.Tile1Image = [this] { return WorldAt(context, *playInfoPanel->Tile1Image); };
    link.ShowTile = [this](std::shared_ptr<Sprite> sprite) { playInfoPanel->ShowTile(std::move(sprite)); };
  }
  context.events.HideBanner = [this] { HideBanner(); };
  context.events.ShowBanner = [this] { ShowBanner(); };
  tutorialBox = &UILayout::Require<UIElement>(root, "tutorialBox");
  playInfoRoot = &UILayout::Require<UIElement>(root, "playInfoPanel");
  helpButtons = &UILayout::Require<UIElement>(root, "buttons");
  // Recorded before the first Arrange, which restores from this list and may then overwrite the
  // elements for landscape. The casts give the braced list a single element type, which the loop
  // needs to deduce it.
  for (UIElement* e :
       {header, footer, playInfoRoot, tutorialBox, goalPanel->card, helpPanel->panel, helpButtons,
        static_cast<UIElement*>(helpPanel->helpHintBtn), static_cast<UIElement*>(helpPanel->helpUndoBtn),
        static_cast<UIElement*>(helpPanel->helpShuffleBtn), static_cast<UIElement*>(helpPanel->dailyBtn)})
    portrait.push_back({e, e->anchorMin, e->anchorMax, e->pivot, e->anchoredPosition, e->sizeDelta});
  Arrange();
  UpdateBars(false);
  // The goal's card is moved only while its intro shows. The bars are updated with a reframe here,
  // so a board already on screen moves to its new room at once.
  resolutionHandle = context.events.OnResolutionChange.Add([this] {
    Arrange();
    LayoutHeader(goalPanel->HasGoals());
    if (goalPanel->IntroShown()) goalPanel->card->anchoredPosition.y = GoalCardY();
    UpdateBars(true);
  });
  settingBtn->onClick.Add([this] { ToAction([this] { Pause(); }); });
  gameBtn->onClick.Add([this] { ToAction([this] { GameScreen(); }); });
  // onCheat is looked up at the press and not captured, because Show assigns it after Init and may
  // replace it with each level.
  cheat->onClick.Add([this] {
    ToAction([this] {
      if (onCheat) onCheat();
    });
  });
}

// Every recorded element first goes back to its portrait placement, and landscape values are laid
// over that. The result therefore doesn't depend on which arrangement came before, and turning the
// screen back and forth adds up no offsets.
void GamePlayScreen::Arrange() {
  const Vector2 size = context.canvas.Size();
  // A square canvas counts as portrait.
  landscape = size.x > size.y;
  for (const Placement& p : portrait) {
    p.element->anchorMin = p.anchorMin;
    p.element->anchorMax = p.anchorMax;
    p.element->pivot = p.pivot;
    p.element->anchoredPosition = p.anchoredPosition;
    p.element->sizeDelta = p.sizeDelta;
  }
  helpPanel->hidePosY = HelpHidePosY;
  // The word over the board ("No more moves"): under the header, or at the top between the columns.
  if (notice)
    notice->anchoredPosition =
        landscape ? Vector2{(LeftColumn - RightColumn) / 2, -24} : Vector2{0, -header->Size().y - 24};
  if (landscape) {
    // Both anchors share one x, and they span the full height, so a zero height delta means as
    // tall as the parent. With the pivot on the same side the column grows inwards from the
    // screen's edge.
    const auto column = [](UIElement& e, float side, float width) {
      e.anchorMin = {side, 0};
      e.anchorMax = {side, 1};
      e.pivot = {side, 0.5f};
      e.anchoredPosition = {0, 0};
      e.sizeDelta = {width, 0};
    };
    column(*header, 0, LeftColumn);
    column(*footer, 1, RightColumn);
    // Under the two round buttons, then the tutorial's box in the rest of the column.
    playInfoRoot->anchoredPosition = {0, -170};
    tutorialBox->anchorMin = tutorialBox->anchorMax = {0, 1};
    tutorialBox->pivot = {0.5f, 1};
    tutorialBox->anchoredPosition = {LeftColumn / 2, -LandscapeTutorialTop};
    tutorialBox->sizeDelta = {LeftColumn - 40, LandscapeTutorialHeight};
    // The goal's card under the tutorial's box, in the same column.
    UIElement& card = *goalPanel->card;
    card.anchorMin = card.anchorMax = {0, 1};
    card.pivot = {0.5f, 1};
    card.anchoredPosition = {LeftColumn / 2, GoalCardY()};
    card.sizeDelta = {LeftColumn - 40, card.sizeDelta.y};
    UIElement& panel = *helpPanel->panel;
    panel.Stretch();
    helpButtons->sizeDelta = {220, 900};
    const UIButton* buttons[] = {helpPanel->helpHintBtn, helpPanel->helpUndoBtn, helpPanel->helpShuffleBtn,
                                 helpPanel->dailyBtn};
    // Four buttons spaced 220 apart around the middle: y = 342, 122, -98 and -318.
    for (int i = 0; i < 4; ++i)
      const_cast<UIButton*>(buttons[i])->anchoredPosition = {0, 342 - 220.f * float(i)};
    // The panel fills the whole column here, so the portrait offset of -300 would leave most of it
    // in view; a full canvas height takes it out.
    helpPanel->hidePosY = -size.y;
  }
  // A panel hidden now stays hidden in its new place.
  if (!helpPanel->IsActive()) helpPanel->panel->anchoredPosition.y = helpPanel->hidePosY;
  // Comes last because it measures the play-info panel, whose place was set above.
  LayoutHeader(goalPanel->HasGoals());
}

// Tells the controller how much of each edge the interface covers. It reads the landscape flag,
// the header's and footer's sizes and whether the tutorial is active, so call it after changing
// any of these.
void GamePlayScreen::UpdateBars(bool reframe) {
  if (!gameManager) return;
  GameController& controller = *gameManager->gameController;
  ScreenBars& bars = controller.bars;
  bars.canvasHeight = canvasSize.y;
  bars.canvasWidth = context.canvas.Size().x;
  if (landscape) {
    // The board between the columns, above the banner's strip that runs under it.
    bars.headerHeight = 0;
    bars.footerHeight = DefaultBannerHeight;
    bars.leftWidth = LeftColumn;
    bars.rightWidth = RightColumn;
  } else {
    bars.headerHeight = header->Size().y;
    bars.footerHeight = footer->Size().y;
    // While the tutorial shows, the board stays above its box.
    if (tutorial->ActiveSelf()) {
      const UIRect box = tutorialBox->WorldRect();
      // The larger of the footer and the box's top edge plus a gap of 10: with a footer of 300 and
      // a box from 320 to 520 the bar is 530.
      bars.footerHeight = std::max(bars.footerHeight, box.y + box.height + 10);
    }
    bars.leftWidth = bars.rightWidth = 0;
  }
  controller.ResetOffsets();
  // The camera stays put while the board is being set up or has no tiles; the bars stored above
  // remain for a later framing.
  if (reframe && !gameManager->IsSettingUp() && gameManager->tileController->GetTiles().Count() > 0)
    controller.MoveCamera(false);
}

// A negative height counts as 0. The strip is active only when it has a height and the help panel
// is away.
void GamePlayScreen::LayoutBanner() {
  bannerSlot->SetSize({bannerSlot->Size().x, std::max(0.f, bannerHeight)});
  bannerSlot->SetActive(bannerHeight > 0 && IsBannerShown());
}

void GamePlayScreen::Show(std::shared_ptr<const BaseScreenParam> param) {
  BaseScreen::Show(param);
  auto* p = dynamic_cast<const GamePlayScreenParam*>(param.get());
  // A null parameter or one of another type ends here, with the level and callbacks untouched.
  if (!p) return;
  // Returns before the copying below: a resuming parameter carries only defaults, which would wipe
  // the callbacks and the level's identity.
  if (p->isResuming) {
    if (gameManager) gameManager->Play();
    return;
  }
  onPause = p->onPause;
  onGameOver = p->onResult;
  onCheat = p->onCheat;
  onGammeButton = p->onGammeButton;
  onDailyButton = p->onDailyButton;
  OnBackKey = p->OnBackKey;
  packId = p->packId;
  mapId = p->mapId;
  isDaily = p->isDaily;
  dailyMapID = p->dailyMapID;
  isFirstGame = p->isFirstGame;
  freshStart = p->freshStart;
  levelFile = p->levelFile;
  daily = p->daily;
  // The running countdown picks this up when LoadMapData calls HideBanner, which resets it.
  showBannerDuration = p->showBannerDuration;
  gameInfoPanel->Show();
  LoadMapData();
}

void GamePlayScreen::LayoutHeader(bool withGoal) {
  // The row goes right under the play-info panel, which shrinks on tall phones; in landscape it stays in
  // the left column under the panel, and the column keeps its size.
  const float panelBottom = (playInfoRoot->Size().y - GoalRowOverlap) * playInfoRoot->localScale.y;
  // The panel's bottom is (height - overlap) * scale: a panel 400 high at scale 0.8 gives (400 -
  // 10) * 0.8 = 312 units below its anchored y.
  goalPanel->row->anchoredPosition.y = playInfoRoot->anchoredPosition.y - panelBottom;
  if (!landscape) {
    const float height =
        withGoal
            ? std::max(baseHeaderHeight, panelBottom + GoalPanelUI::RowHeight * goalPanel->row->localScale.y)
            : baseHeaderHeight;
    // With goals the header reaches to the end of the row but never gets lower than its base
    // height; without them it returns to the base. The header's hide position and the notice
    // follow the same height.
    header->SetSize({header->Size().x, height});
    gameInfoPanel->headerHidePos = height;
    if (notice) notice->anchoredPosition.y = -height - 24;
  }
  UpdateBars(false);
}

// Shows no card when NewKinds returns nothing. Call it after SHowTutorial, since the card's height
// depends on whether the tutorial is active.
void GamePlayScreen::ShowGoalIntro() {
  const auto kinds = GoalPanelUI::NewKinds(goalPanel->Goals());
  if (kinds.empty()) return;
  goalPanel->ShowIntro(kinds, GoalCardY());
}

// Landscape gives -(640 + 240 + 20) = -900, measured down from the top; portrait values are
// measured up from the bottom.
float GamePlayScreen::GoalCardY() const {
  // In landscape the card hangs from the left column's top, under the tutorial's box.
  if (landscape) return -(LandscapeTutorialTop + LandscapeTutorialHeight + 20);
  // Above the tutorial's box and its pointing hand when that shows too.
  if (!tutorial->ActiveSelf()) return GoalCardBottom;
  return tutorialBox->anchoredPosition.y +
         (tutorialBox->Size().y + TutorialHandRise) * tutorialBox->localScale.y;
}

void GamePlayScreen::Update(float deltaTime) {
  // Only notes the press; MUpdate hands it on later. LoadMapData, Pause and GameScreen clear the
  // note, so an old press can't act on a new level or behind a menu.
  if (Input::BackKeyDown() && gameManager && gameManager->IsShuffling()) backPending = true;
  goalPanel->Update(deltaTime);
  // The board is the worker's while it is built or re-dealt.
  if (gameManager && goalPanel->HasGoals() && !gameManager->IsSettingUp() && !gameManager->IsShuffling())
    goalPanel->Refresh(*gameManager->tileController);
}

// The common end of every way to start a level. The goals are set first because the header's
// height depends on them, and they are read from the level before it is moved into the manager.
// The star lines are stored in the screen before the panel and the manager are given them.
void GamePlayScreen::StartLevel(int pack, int map, MapData level, const StarInfo& stars, bool isResume,
                                const MapData* shipped) {
  goalPanel->Setup(GoalPanelUI::GoalsOf(shipped ? *shipped : level));
  LayoutHeader(goalPanel->HasGoals());
  starInfo.emplace(stars);
  playInfo->Clear();
  playInfoPanel->Setup(*starInfo, isDaily, pack, map, isDaily ? userData->LastDailyPlay() : 0);
  if (!levelFile.empty()) playInfoPanel->txtTyplay->text = levelFile.stem().string();
  gameManager->dailyTicks = isDaily ? userData->LastDailyPlay() : 0;
  gameManager->Setup(*playInfo, *starInfo, pack, map, std::move(level), isResume, isDaily);
  RefreshHelpButtons();
}

namespace {

// Whether every tile of a saved board lies where a tile of the shipped level lies: a save of one level
// never comes back under another's name.
bool BoardOf(const MapData& saved, const MapData& shipped) {
  // A saved board may have fewer tiles, since matched ones are gone, but not more. Only grid
  // place, layer and size are compared, so an empty saved board passes too.
  if (saved.tiles.size() > shipped.tiles.size()) return false;
  for (const TileData& t : saved.tiles) {
    const bool found = std::any_of(shipped.tiles.begin(), shipped.tiles.end(), [&t](const TileData& s) {
      return s.gridX == t.gridX && s.gridY == t.gridY && s.gridL == t.gridL && s.width == t.width &&
             s.height == t.height;
    });
    if (!found) return false;
  }
  return true;
}

}  // namespace

// Chooses the start. An unfinished save of the wanted level is resumed, and if that fails the
// level starts fresh. A finished save leads to the next level on the first start of the game only;
// otherwise the wanted level starts.
void GamePlayScreen::LoadMapData() {
  backPending = false;
  std::optional<SavedState> saved;
  const SavePlace want =
      isDaily ? SavePlace::Daily(userData->LastDailyPlay()) : SavePlace::Pack(packId, mapId);
  // A level file or a requested fresh start skips reading, so saved stays empty and the last
  // branch below is taken.
  if (levelFile.empty() && !freshStart) saved = SavedGame::Read(want);
  // A save that names no place gets past this check; ResumeSaved still compares its tiles with the
  // shipped level.
  if (saved && saved->place && !(*saved->place == want)) {
    // The pack place holds another level than the settings name (a stop between their writes, or
    // damaged settings): on the first start that level is resumed, later the level asked for starts.
    const SavePlace own = *saved->place;
    if (isFirstGame && !saved->Finished() && !own.isDaily && !isDaily) {
      spdlog::warn("the settings name level {}, the game in progress is level {}: resuming {}", want.Name(),
                   own.Name(), own.Name());
      // ResumeSaved builds its place from these members, so they must name the save's level before
      // it is called.
      packId = own.packId;
      mapId = own.mapId;
    } else {
      saved.reset();
    }
  }
  if (saved && !saved->Finished()) {
    if (!ResumeSaved(*saved)) StartGameNormal();
  } else if (saved && isFirstGame) {
    AdvanceFromFinished();
  } else {
    StartGameNormal();
  }
  // Brings up the help panel and restarts the banner countdown. The tutorial comes before the
  // goal's intro because the card is placed above the tutorial's box.
  HideBanner();
  SHowTutorial();
  ShowGoalIntro();
}

// On success the level has been started. On false nothing has been started and the caller must
// start one.
bool GamePlayScreen::ResumeSaved(SavedState& saved) {
  uData& user = userData->uData;
  const SavePlace place =
      isDaily ? SavePlace::Daily(userData->LastDailyPlay()) : SavePlace::Pack(packId, mapId);
  // The thresholds come from the level as shipped, not from the saved board.
  std::optional<ShippedLevel> level;
  try {
    level.emplace(Shipped());
  } catch (const std::exception& e) {
    spdlog::error("the game in progress is level {}, which cannot be opened ({})", place.Name(), e.what());
    // LoadMapData may have switched these to the save's own level, so they go back to the level in
    // the user's data, which the caller then starts.
    packId = user.currentPackPlaying;
    mapId = user.currentMapPlaying;
    return false;
  }
  if (!BoardOf(saved.board, level->map)) {
    SavedGame::KeepAside(place, "its tiles are not those of level " + place.Name() + ", which starts fresh");
    return false;
  }
  // A daily level leaves these alone, so they still name the pack level in progress;
  // AdvanceFromFinished relies on that to come back to it.
  if (!isDaily) {
    user.currentPackPlaying = packId;
    user.currentMapPlaying = mapId;
  }
  // Must come before StartLevel, whose argument moves the board out of saved.
  gameManager->SetResume(saved);
  StartLevel(packId, mapId, std::move(saved.board), level->stars, true, &level->map);
  return true;
}

// Steps to the next map, then to the next pack: after map 30 of a pack with 30 maps comes map 1 of
// the following pack.
void GamePlayScreen::AdvanceFromFinished() {
  uData& user = userData->uData;
  if (isDaily) {
    // After a finished daily day the pack level in progress comes back (resumed when it was left so).
    isDaily = false;
    user.isDaily = false;
    packId = user.currentPackPlaying;
    mapId = user.currentMapPlaying;
    std::optional<SavedState> pack = SavedGame::Read(SavePlace::Pack(packId, mapId));
    // Stricter than LoadMapData: here a save without a place is not resumed, and the pack level
    // starts fresh.
    if (pack && pack->place && *pack->place == SavePlace::Pack(packId, mapId) && !pack->Finished() &&
        ResumeSaved(*pack))
      return;
    return StartGameNormal();
  }
  ++mapId;
  if (mapId > GameConfig::Asset().GetTotalMapInPack(packId)) {
    ++packId;
    mapId = 1;
  }
  // Past the last pack the numbers are held at its last map, so that level is played again.
  if (packId > GameConfig::Asset().GetTotalPack()) {
    packId = GameConfig::Asset().GetTotalPack();
    mapId = GameConfig::Asset().GetTotalMapInPack(packId);
  }
  StartGameNormal();
}

void GamePlayScreen::StartGameNormal() {
  uData& user = userData->uData;
  // A level file is played without touching the user's current pack and map.
  if (!levelFile.empty()) {
    MapData level = DataUtils::LoadMap(levelFile, BoardCheck::Play);
    // Counted before the level is moved away; inside the call below, the order in which arguments
    // are evaluated is not fixed.
    const int tiles = static_cast<int>(level.tiles.size());
    std::array<float, 3> c{DefaultStarNumber, DefaultStarNumber, DefaultStarNumber};
    // One positive number is enough for all three to be taken from the file, a missing one then
    // counting as 0. A value of 250 becomes 2.5.
    if (level.star1 > 0 || level.star2 > 0 || level.star3 > 0)
      c = {level.star1 / 100.f, level.star2 / 100.f, level.star3 / 100.f};
    StartLevel(packId, mapId, std::move(level), DataUtils::MakeStarInfo(c, tiles), false);
    return;
  }
  // Read before the user's data changes: if it throws, the level that could not be opened is not
  // recorded as the current one.
  ShippedLevel level = Shipped();
  if (!isDaily) {
    user.currentPackPlaying = packId;
    user.currentMapPlaying = mapId;
  }
  StartLevel(packId, mapId, std::move(level.map), level.stars, false);
}

ShippedLevel GamePlayScreen::Shipped() const {
  // The level handed over is used only when its number matches. It is returned as a copy, so it is
  // still whole for another start.
  if (isDaily && daily && daily->dailyMapID == dailyMapID) return *daily;
  MapData map = isDaily ? DataUtils::LoadDaily(dailyMapID) : DataUtils::LoadMap(packId, mapId);
  const int tiles = static_cast<int>(map.tiles.size());
  StarInfo stars = isDaily ? DataUtils::LoadStarDailyFromCSV(dailyMapID, tiles)
                           : DataUtils::LoadStarFromCSV(packId, mapId, tiles);
  return {isDaily ? dailyMapID : 0, std::move(map), stars};
}

// Called at the end of StartLevel and from each MUpdate, so the button follows the moves made
// without being told of them.
void GamePlayScreen::RefreshHelpButtons() {
  // Undo reads as off with nothing to undo; a press on it would do nothing.
  const bool canUndo = gameManager && !gameManager->IsSettingUp() && gameManager->CanUndo();
  UIButton& undo = *helpPanel->helpUndoBtn;
  undo.interactable = canUndo;
  undo.alpha = canUndo ? 1 : DisabledAlpha;
}

void GamePlayScreen::MUpdate() {
  RefreshHelpButtons();
  // The countdown runs only while the help panel is up. At zero or below it stays idle until
  // something resets it.
  if (helpPanel->IsActive() && ShowBannerDuration > 0) {
    ShowBannerDuration -= context.app.DeltaTime();
    if (ShowBannerDuration <= 0)
      ShowBanner();
    else
      context.app.WakeWithin(ShowBannerDuration);
  }
  ReadHelpKeys();
  // The exchange reads and clears the noted press in one step, so that press is delivered once.
  const bool back = Input::BackKeyDown() || std::exchange(backPending, false);
  if (back && OnBackKey) OnBackKey();
}

// Raising onClick directly goes round the button's own input handling, so activity and
// interactability are checked here. MUpdate refreshes the undo button just before, so the key sees
// its present state.
void GamePlayScreen::ReadHelpKeys() {
  // A key does what a press of its button does, and only while the button could be pressed.
  const auto press = [](UIButton* button) {
    if (button && button->ActiveInHierarchy() && button->EffectiveInteractable()) button->onClick.Raise();
  };
  if (Input::GetKeyDown(SDLK_h)) press(helpPanel->helpHintBtn);
  // Z without Control does nothing.
  if (Input::GetKeyDown(SDLK_u) || (Input::GetKeyDown(SDLK_z) && Input::ControlHeld()))
    press(helpPanel->helpUndoBtn);
  if (Input::GetKeyDown(SDLK_s)) press(helpPanel->helpShuffleBtn);
}

// Swaps the help panel for the banner; does nothing when the panel is already away. The
// advertisement is shown before its height is asked for, as the height is known only then.
void GamePlayScreen::ShowBanner() {
  if (!helpPanel->IsActive()) return;
  if (showBannerAd) showBannerAd();
  if (bannerHeightOf) {
    bannerHeight = bannerHeightOf();
    LayoutBanner();
  }
  // Reset even when no banner follows. Otherwise the countdown would stay at or below zero and
  // MUpdate would not try again; this way the next try comes after another full duration.
  ResetBannerDuration();
  // Without a banner (advertising off, or none to show) nothing would take the panel's place.
  if (bannerHeight <= 0) return;
  helpPanel->Hide();
  // LayoutBanner above ran while the panel was still active and so left the strip hidden; it is
  // turned on here.
  bannerSlot->SetActive(true);
}

void GamePlayScreen::HideBanner() {
  helpPanel->Show(true);
  if (hideBannerAd) hideBannerAd();
  bannerSlot->SetActive(false);
  ResetBannerDuration();
}

// Two fields differ only in their first letter: ShowBannerDuration is the time left,
// showBannerDuration the full length set by the level. A length of 0 or less switches the timed
// change off, since MUpdate counts only from a positive value.
void GamePlayScreen::ResetBannerDuration() {
  ShowBannerDuration = showBannerDuration;
}

void GamePlayScreen::OnScreenTap() {
  if (helpPanel->IsActive())
    ShowBanner();
  else
    HideBanner();
}

void GamePlayScreen::DisplayFreeTile() {
  gameManager->UpdateFreeTiles();
}

// Using a help restarts the countdown, so the panel stays up for a full duration afterwards; undo
// and shuffle do the same.
void GamePlayScreen::ActivateHintHelp() {
  ResetBannerDuration();
  gameManager->ActivateHintHelp();
}

void GamePlayScreen::ActivateUndoHelp() {
  ResetBannerDuration();
  gameManager->ActivateUndoHelp();
}

void GamePlayScreen::ActivateShuffleHelp() {
  ResetBannerDuration();
  gameManager->ActivateShuffleHelp();
}

void GamePlayScreen::Pause() {
  backPending = false;
  ShowBanner();
  gameManager->Pause();
  if (onPause) onPause(GetResult(false));
}

void GamePlayScreen::GameScreen() {
  backPending = false;
  ShowBanner();
  gameManager->Pause();
  if (onGammeButton) onGammeButton();
}

void GamePlayScreen::OnDaily() {
  context.audio.PlaySound("clickBtn");
  ShowBanner();
  gameManager->Pause();
  if (onDailyButton) onDailyButton();
}

// Reads the score and stars as they stand now, so it needs a bound game and an initialised screen.
// Pause passes false for finished, a win passes true.
ResultInfo GamePlayScreen::GetResult(bool finished) const {
  return ResultInfo(context.progress, packId, mapId, isDaily, playInfo->currentStar, finished,
                    playInfo->currentScore, userData->LastDailyPlay());
}

void GamePlayScreen::SHowTutorial() {
  // The key's presence decides, not its value. It is written as soon as the tutorial appears, so
  // the tutorial isn't shown again even if the game is closed before it is dismissed.
  if (Preferences::HasKey(TutorialKey)) {
    tutorial->SetActive(false);
    UpdateBars(false);
    return;
  }
  // Stops a fade still running from an earlier level, which would otherwise go on to hide the
  // tutorial.
  Tweens::Kill(tutorial);
  tutorial->SetActive(true);
  tutorial->alpha = 1;
  Preferences::SetInt(TutorialKey, 1);
  gameManager->isShowHintTut = true;
  UpdateBars(false);
}

void GamePlayScreen::HideTutorial() {
  // An alpha below 1 means the fade is already running, so repeated calls don't start a second
  // one.
  if (!tutorial->ActiveSelf() || tutorial->alpha < 1) return;
  UITweens::Fade(*tutorial, 0, 0.3f)->OnComplete([this] {
    tutorial->SetActive(false);
    UpdateBars(false);  // the next framing (after this match) may use the room
  });
}

void GamePlayScreen::OnGameOverReport(bool win) {
  if (win) {
    if (onGameOver) onGameOver(GetResult(true));
    return;
  }
  // A stuck board is re-dealt at the shuffle's cost, and the player is told why.
  gameManager->ActivateShuffleHelp();
  // The text appears only if the shuffle has really begun.
  if (gameManager->IsShuffling()) ShowNotice(ShufflingNotice);
}

void GamePlayScreen::ShowNotice(const std::string& text) {
  spdlog::info("notice: {}", text);
  // An earlier notice is stopped before the text and alpha are set, or its fade would hide the new
  // one early. Making notice the sequence's target below is what lets this call find it. The whole
  // notice lasts 1.6 + 0.4 = 2 seconds.
  Tweens::Kill(notice);
  noticeText->text = text;
  notice->alpha = 1;
  notice->SetActive(true);
  auto seq = Tweens::Sequence();
  seq->SetTarget(notice);
  seq->AppendInterval(1.6f);
  seq->Append(UITweens::Fade(static_cast<UIElement&>(*notice), 0, 0.4f));
  seq->OnComplete([this] { notice->SetActive(false); });
}

void GamePlayScreen::FloatCost(const std::string& text) {
  spdlog::info("cost {}", text);
  Tweens::Kill(costFloat);
  costFloat->text = text;
  costFloat->alpha = 1;
  costFloat->anchoredPosition = {230, -150};
  costFloat->SetActive(true);
  auto seq = Tweens::Sequence();
  seq->SetTarget(costFloat);
  // The text rises 40 units in 0.9 seconds. The joined fade waits 0.4 and takes 0.5, so both end
  // together.
  seq->Append(UITweens::AnchorPosY(*costFloat, -110, 0.9f));
  seq->Join(UITweens::Fade(static_cast<UIElement&>(*costFloat), 0, 0.5f)->SetDelay(0.4f));
  seq->OnComplete([this] { costFloat->SetActive(false); });
}

}  // namespace Mahjong

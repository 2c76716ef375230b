#pragma once
// The level flow: a level opened on the gameplay screen, the level browser's choice, the next level, a
// replay, the result with its stars saved, and the winning popup's ways on. Where its buttons lead
// outside it (the menus, the calendar) the root tells it through Routes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "data/PlayInfo.h"
#include "engine/core/Event.h"

namespace Mahjong {

struct AppParts;
struct GameConfig;
struct ShippedLevel;

class LevelFlow {
 public:
  struct Routes {
    // The gameplay screen's settings, game menu, daily and developer buttons, and the back key.
    std::function<void()> pause{}, gameMenu{}, daily{}, cheat{}, backKey{};
    // A daily result's ways on: the calendar (after the win is marked on it).
    std::function<void()> homeDaily{};
    std::function<void(std::int64_t day)> dailyWon{};
    // A save the disk refused, to be told.
    std::function<void()> saveTrouble{};
  };
  // What a level is opened with; a daily level's number comes from its day.
  struct Start {
    int packId = 0, mapId = 0;
    bool isDaily = false;
    std::int64_t dailyDay = 0;
    bool isFirstGame = false;  // the first level of a run: a saved game in progress comes back
    bool fresh = false;        // afresh even when its place holds a game in progress
    std::shared_ptr<const ShippedLevel> daily{};  // the daily level already read by its flow
  };

  LevelFlow(AppParts& parts, Routes routes);
  ~LevelFlow();
  LevelFlow(const LevelFlow&) = delete;
  LevelFlow& operator=(const LevelFlow&) = delete;

  void Play(const Start& start);
  // The level played last, once start-up is done.
  void OpenFirstLevel();
  // A level chosen in the level browser: asked about first when it would throw away the pack level in
  // progress (continue or restart it, or leave it for another level).
  void PickLevel(int packId, int mapId, std::int64_t day, std::function<void()> onClose);
  void NextGame();
  // The game menu's new game on a pack level (or a designer's file): the next level, asked first.
  void NewLevel();
  // Asks first when a game in progress would be thrown away.
  void ReplayGame();
  // The same level again, afresh, without asking.
  void ReplayNow();
  void ResumeGame();
  void ShowResult(ResultInfo result);
  void CalculateStar(int star);
  void ShowWinningPopup(ResultInfo result);
  void ToLevelList();
  void ToHome(std::function<void()> onClose);
  void ShowPackSelection(int packId, std::function<void()> onClose);
  // An advertising opportunity between levels; `then` runs once, after the advertisement if one shows.
  void Interstitial(int pack, int map, std::function<void()> then) const;
  // Asks before throwing the running game away: `then` runs at once when there is nothing to lose.
  void ConfirmDiscard(const std::string& title, const std::string& question, std::function<void()> then);
  // Whether the level on screen has shown its result.
  bool ResultShown() const { return resultShown; }

  // The level after (pack, map): the next in the pack, else level 1 of the next pack; after the last
  // level of the last pack, that level again.
  static std::pair<int, int> NextLevelOf(int pack, int map, const GameConfig& config);

 private:
  // Whether the level running would be thrown away by starting another one in its place.
  bool RunningGameAtStake() const;
  // The platform's rating card, when there is one.
  void RequestReview();

  // The browser's win popup is built two seconds into the first level that plays, not in the frame of
  // the win: its layout is most of that frame's work.
  void BuildWinPopupSoon();

  AppParts& parts;
  const Routes routes;
  bool resultShown = false;
  Event<float>::Handle winPopupBuild = 0;
  float winPopupPlayed = 0;  // seconds of the level played while the build waits
};

}  // namespace Mahjong

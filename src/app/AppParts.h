#pragma once
// What the application's flows share, owned by the root (MainManager): the window, the command line's
// options, the settings, and the pieces built at start (the screen framework, the game and its screen).
// A flow holds a reference to these and never a copy: the root builds them once, before any flow runs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "data/Database.h"
#include "data/UserData.h"
#include "services/RemoteValues.h"

namespace Mahjong {

class AdsManager;
class Application;
class BaseUIMain;
class GameManager;
class GamePlayScreen;
struct GameConfig;
class RemoteConfigManager;
class ReviewService;

struct AppOptions {
  std::filesystem::path playFile;  // --play: this level file instead of the level played last
  bool autoplay = false;           // --autoplay: the smart player taps each move
  int autoplayLevels = 1;          // --autoplay-levels: that many levels in a row, then quit
  bool developer = false;          // --dev: the hidden developer control shows
  // Called once with the autoplay report line ("level: won in ...").
  std::function<void(const std::string&)> onReport;
  // --open: this screen or popup is shown over the first level (one of MainManager::OpenableNames()).
  std::string open;
  // The clock of the player's calendar (none: the local time; --today moves it).
  LocalClock localNow;
  // The platform's rating card (none: no rating prompt).
  ReviewService* review = nullptr;
  // The platform's advertising (none: no advertisement, every opportunity passes at once).
  AdsManager* ads = nullptr;
  // The platform's remote configuration (none: the game keeps one of its own that nothing polls, so it
  // runs on the defaults and the stored copies).
  RemoteConfigManager* remoteConfig = nullptr;
};

struct AppParts {
  AppParts(Application& application, AppOptions opts);
  ~AppParts();
  AppParts(const AppParts&) = delete;
  AppParts& operator=(const AppParts&) = delete;

  Application& app;
  // The player's progress: opened at start (StartupFlow::LoadStores), read by the flows and, through
  // the context, by the screens.
  Database progress;
  // What the screens and popups are made with: the engine's pieces, the event hub, music and effects.
  AppContext context;
  const AppOptions options;
  // The shipped configuration, read once at start (StartupFlow::LoadStores).
  const GameConfig* config = nullptr;
  UserData userData;
  // Before the framework, so that the screens (which go with it) are gone before the game they show.
  std::unique_ptr<GameManager> gameManager;
  std::unique_ptr<BaseUIMain> ui;
  GamePlayScreen* screen = nullptr;
  // The remote configuration as start-up found it settled (the defaults until then).
  RemoteValues remote;

  // False once the stored files were wiped: nothing is written again on the way out.
  bool saving = true;
  // The spell of refused saves the player was told about last (SaveHealth::Spell()).
  std::uint64_t toldSpell = 0;

  // A designer's level file (--play) is played: nothing of the player's is resumed, recorded or saved.
  bool PlaysFile() const { return !options.playFile.empty(); }
  uData& User() { return userData.uData; }
  const GameConfig& Config() const { return *config; }
  // The advertising service, when one runs (null: none).
  AdsManager* Ads() const { return options.ads; }
  // The remote configuration start-up settles (the platform's, else the game's own).
  RemoteConfigManager& RemoteConfig() const { return remoteConfig; }
  // Writes the settings; a refusal is recorded with the save health (and told), never thrown.
  void SaveSettings();
  // Whether a refused save has not been told yet.
  bool SaveTroubleUntold() const;

 private:
  std::unique_ptr<RemoteConfigManager> ownRemoteConfig;
  RemoteConfigManager& remoteConfig;
};

}  // namespace Mahjong

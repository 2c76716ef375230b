#pragma once
// Threads that share out the games of win-rate tests. A test is published with its number of games; its
// caller plays games of it, and so do the team's own helper threads and any thread lent to the team (a
// batch worker with no row left), each on its own board. Which thread plays which game changes nothing:
// each game is played from its own seed, and the caller gathers the results by game index. Several tests
// may be published at once (a batch lays out its next attempts while the games of the last ones play):
// a free thread joins the open test with the fewest players, the oldest of those.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/BoardController.h"
#include "board/Config.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "data/MapData.h"
#include "solver/BotController.h"
#include "solver/FlatDeal.h"

namespace Mahjong {

// One thread's board for playing games, made once and reused for every game it plays: the games run on
// its flat board, worked out again for each test (flatTest: the test it was last built for).
struct GameBoard {
  BoardController board{Config::MaxWidth, Config::MaxHeight, Config::MaxLayer};
  PoolController pool{false, false};
  TileController tiles{board, pool};
  BotController bot;
  MapData map;
  std::unique_ptr<FlatSolver> flat = std::make_unique<FlatSolver>();
  std::uint64_t flatTest = 0;
};

class GameTeam {
 public:
  // Plays game number `game` on the given board; false ends the test: no further game is started.
  using Play = std::function<bool(int game, GameBoard& board)>;

  // Starts `helpers` threads of its own (0: only the callers and lent threads play). When the system
  // refuses one, the threads already started are stopped and joined, and std::runtime_error says
  // "cannot start N threads" (N: `asked` when given, the threads the caller was asked for).
  explicit GameTeam(int helpers, int asked = 0);
  ~GameTeam();
  GameTeam(const GameTeam&) = delete;
  GameTeam& operator=(const GameTeam&) = delete;

  struct Test;
  // A published test. Dropping it unfinished cancels it: no game of it starts any more, and the drop
  // waits for the games being played.
  class Ticket {
   public:
    Ticket();
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    ~Ticket();
    explicit operator bool() const { return test != nullptr; }

   private:
    friend class GameTeam;
    Ticket(GameTeam* team, std::unique_ptr<Test> test);
    void Release();
    GameTeam* team = nullptr;
    std::unique_ptr<Test> test;
  };

  // Publishes games 0 to count - 1 of play (kept until the test ends) and returns at once.
  Ticket Start(int count, Play play);
  // Plays games of the ticket's test on this thread (on board) until none is left to start, waits for the
  // games other threads play, and ends the ticket. A game that throws ends the test, and Finish throws that.
  void Finish(Ticket& ticket, GameBoard& board);
  // Plays the games of the ticket's test that no thread has started yet here. True when no other thread
  // plays it any more either: the ticket is then ended as by Finish (which throws what a game threw).
  bool Help(Ticket& ticket, GameBoard& board);
  // Start and Finish in one.
  void Run(int count, const Play& play, GameBoard& board);
  // Lends this thread to the team: it plays games of published tests on board until done() is true.
  // Call Wake after anything that done() looks at changes.
  void Lend(GameBoard& board, const std::function<bool()>& done);
  void Wake();

  // All the cores of the machine.
  static int Cores();
  // Runs work on count threads of its own and returns when all have ended. No thread works before all
  // have started: when the system refuses one, those started leave at once and std::runtime_error says
  // "cannot start N threads".
  static void RunThreads(int count, const std::function<void()>& work);
  // The message of a thread the system would not start: "cannot start N threads (...)".
  static std::string CannotStart(int count, const std::exception& why);

 private:
  // Plays games of test until none is left to start.
  static void PlayAll(Test& test, GameBoard& board);
  // PlayAll as one of the test's players; returns how many other threads still play it.
  int PlayHere(Test& test, GameBoard& board);
  // Of the published tests with a game left to start, the one with the fewest players (the oldest of
  // those); null when there is none.
  Test* Open() const;
  void Serve(GameBoard& board, const std::function<bool()>& done);
  // Unpublishes the test and waits until no thread plays it; with `cancel`, no further game starts.
  void End(Test& test, bool cancel);

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Test*> tests;
  bool closing = false;
  std::vector<std::thread> threads;
};

}  // namespace Mahjong

#include "generator/GameTeam.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Mahjong {

struct GameTeam::Test {
  GameTeam* team;
  Play play;
  int count;
  std::atomic<int> next{0};
  std::atomic<bool> ended{false};
  int players = 0;           // threads inside PlayAll; under the team's mutex
  std::exception_ptr error;  // the first game that threw; under the team's mutex
  bool Exhausted() const { return ended.load(std::memory_order_relaxed) || next.load() >= count; }
};

GameTeam::GameTeam(int helpers, int asked) {
  try {
    threads.reserve(size_t(std::max(0, helpers)));
    for (int i = 0; i < helpers; ++i)
      threads.emplace_back([this] {
        // When the memory runs out as the team starts (the threads' stacks took it), a helper without a
        // board leaves the games to the others: the caller plays too, and the refused start is reported.
        std::optional<GameBoard> board;
        try {
          board.emplace();
        } catch (const std::bad_alloc&) {
          return;
        }
        Serve(*board, [] { return false; });
      });
  } catch (const std::exception& e) {
    // A thread left running would end the program once this vector goes: stop and join those started.
    const std::string message = CannotStart(asked > 0 ? asked : helpers, e);
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
    throw std::runtime_error(message);
  }
}

GameTeam::~GameTeam() {
  {
    std::lock_guard lock(mutex);
    closing = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
}

int GameTeam::Cores() {
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

std::string GameTeam::CannotStart(int count, const std::exception& why) {
  return "cannot start " + std::to_string(count) + " threads (" + why.what() + "): ask for fewer jobs";
}

void GameTeam::RunThreads(int count, const std::function<void()>& work) {
  enum class Gate { Closed, Open, Refused };
  std::mutex mutex;
  std::condition_variable changed;
  Gate gate = Gate::Closed;
  auto gated = [&] {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return gate != Gate::Closed; });
      if (gate == Gate::Refused) return;
    }
    work();
  };
  auto open = [&](Gate to) {
    {
      std::lock_guard lock(mutex);
      gate = to;
    }
    changed.notify_all();
  };
  std::vector<std::thread> threads;
  threads.reserve(size_t(std::max(0, count)));
  try {
    for (int i = 0; i < count; ++i) threads.emplace_back(gated);
  } catch (const std::exception& e) {
    open(Gate::Refused);
    for (std::thread& t : threads) t.join();
    throw std::runtime_error(CannotStart(count, e));
  }
  open(Gate::Open);
  for (std::thread& t : threads) t.join();
}

void GameTeam::PlayAll(Test& test, GameBoard& board) {
  try {
    for (int game; !test.ended.load(std::memory_order_relaxed) && (game = test.next++) < test.count;)
      if (!test.play(game, board)) test.ended = true;
  } catch (...) {
    // A game that throws ends the test; the caller rethrows once every player has left.
    test.ended = true;
    std::lock_guard lock(test.team->mutex);
    if (!test.error) test.error = std::current_exception();
  }
}

GameTeam::Test* GameTeam::Open() const {
  // The fewest players first, then the oldest: threads spread over the open tests instead of all crowding
  // the oldest, so that each builds its board for fewer tests (a thread's board is built again for every
  // test it joins) and no test waits long for a first player.
  Test* best = nullptr;
  for (Test* t : tests)
    if (!t->Exhausted() && (!best || t->players < best->players)) best = t;
  return best;
}

GameTeam::Ticket::Ticket() = default;

GameTeam::Ticket::Ticket(GameTeam* team, std::unique_ptr<Test> test) : team(team), test(std::move(test)) {}

GameTeam::Ticket::Ticket(Ticket&& other) noexcept : team(other.team), test(std::move(other.test)) {}

GameTeam::Ticket& GameTeam::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    Release();
    team = other.team;
    test = std::move(other.test);
  }
  return *this;
}

GameTeam::Ticket::~Ticket() {
  Release();
}

void GameTeam::Ticket::Release() {
  if (test) team->End(*test, true);
  test.reset();
}

GameTeam::Ticket GameTeam::Start(int count, Play play) {
  auto test = std::make_unique<Test>();
  test->team = this;
  test->play = std::move(play);
  test->count = count;
  {
    std::lock_guard lock(mutex);
    tests.push_back(test.get());
  }
  changed.notify_all();
  return Ticket(this, std::move(test));
}

void GameTeam::End(Test& test, bool cancel) {
  if (cancel) test.ended = true;
  std::unique_lock lock(mutex);
  // Unpublished first, so that no thread joins a test whose caller is about to leave.
  std::erase(tests, &test);
  changed.wait(lock, [&] { return test.players == 0; });
}

int GameTeam::PlayHere(Test& test, GameBoard& board) {
  {
    std::lock_guard lock(mutex);
    ++test.players;
  }
  PlayAll(test, board);
  std::lock_guard lock(mutex);
  return --test.players;
}

void GameTeam::Finish(Ticket& ticket, GameBoard& board) {
  Test& test = *ticket.test;
  PlayHere(test, board);
  End(test, false);
  const std::exception_ptr error = test.error;
  ticket.test.reset();
  if (error) std::rethrow_exception(error);
}

bool GameTeam::Help(Ticket& ticket, GameBoard& board) {
  // No game is left to start after it, so no thread joins from then on.
  if (PlayHere(*ticket.test, board) != 0) return false;
  Finish(ticket, board);
  return true;
}

void GameTeam::Run(int count, const Play& play, GameBoard& board) {
  Ticket ticket = Start(count, play);
  Finish(ticket, board);
}

void GameTeam::Lend(GameBoard& board, const std::function<bool()>& done) {
  Serve(board, done);
}

void GameTeam::Wake() {
  { std::lock_guard lock(mutex); }
  changed.notify_all();
}

void GameTeam::Serve(GameBoard& board, const std::function<bool()>& done) {
  std::unique_lock lock(mutex);
  for (;;) {
    Test* test = nullptr;
    changed.wait(lock, [&] { return closing || done() || (test = Open()) != nullptr; });
    if (!test) return;
    ++test->players;
    lock.unlock();
    PlayAll(*test, board);
    lock.lock();
    // The caller waits for the last player to leave its test.
    if (--test->players == 0) changed.notify_all();
  }
}

}  // namespace Mahjong

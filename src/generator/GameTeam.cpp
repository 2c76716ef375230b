#include "generator/GameTeam.h"

#include <algorithm>
#include <exception>

namespace Mahjong {

struct GameTeam::Test {
  GameTeam* team;
  const Play* play;
  int count;
  std::atomic<int> next{0};
  std::atomic<bool> ended{false};
  int players = 0;           // threads inside PlayAll; under the team's mutex
  std::exception_ptr error;  // the first game that threw; under the team's mutex
  bool Exhausted() const { return ended.load(std::memory_order_relaxed) || next.load() >= count; }
};

GameTeam::GameTeam(int helpers) {
  for (int i = 0; i < helpers; ++i)
    threads.emplace_back([this] {
      GameBoard board;
      Serve(board, [] { return false; });
    });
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

void GameTeam::PlayAll(Test& test, GameBoard& board) {
  try {
    for (int game; !test.ended.load(std::memory_order_relaxed) && (game = test.next++) < test.count;)
      if (!(*test.play)(game, board)) test.ended = true;
  } catch (...) {
    // A game that throws ends the test; the caller rethrows once every player has left.
    test.ended = true;
    std::lock_guard lock(test.team->mutex);
    if (!test.error) test.error = std::current_exception();
  }
}

GameTeam::Test* GameTeam::Open() const {
  for (Test* t : tests)
    if (!t->Exhausted()) return t;
  return nullptr;
}

void GameTeam::Run(int count, const Play& play, GameBoard& board) {
  Test test;
  test.team = this;
  test.play = &play;
  test.count = count;
  test.players = 1;
  {
    std::lock_guard lock(mutex);
    tests.push_back(&test);
  }
  changed.notify_all();
  PlayAll(test, board);
  std::unique_lock lock(mutex);
  // Unpublished first, so that no thread joins a test whose caller is about to leave.
  std::erase(tests, &test);
  --test.players;
  changed.wait(lock, [&] { return test.players == 0; });
  if (test.error) std::rethrow_exception(test.error);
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

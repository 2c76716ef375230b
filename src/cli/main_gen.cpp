// mahjong-gen: the headless level generator. Every command prints its results on stdout and its errors, as
// one line naming what is wrong, on stderr with a non-zero exit code.
#include <malloc.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "board/BoardController.h"
#include "board/Config.h"
#include "board/Extensions.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "engine/core/Resources.h"
#include "generator/LevelBatch.h"
#include "generator/LevelCreator.h"
#include "generator/LevelFiles.h"
#include "generator/Report.h"
#include "generator/SpecialTileService.h"
#include "play/HeadlessLevel.h"
#include "solver/BotController.h"
#include "solver/ExactSolver.h"
#include "solver/FlatBoard.h"

using namespace Mahjong;
namespace fs = std::filesystem;

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted = true;
}

void SeedGenerators(std::optional<std::uint64_t> seed) {
  if (!seed) return;
  Utils::Rand().Seed(*seed);
  Extensions::rng().Seed(~*seed);
}

std::string Place(const BotMove::Place& p) {
  return fmt::format("({},{},{})", p.x, p.y, p.l);
}

int Solve(const fs::path& file, bool trace, std::optional<std::uint64_t> seed) {
  SeedGenerators(seed);
  MapData map = DataUtils::LoadMap(file);
  BoardController board(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
  PoolController pool(false, false);
  TileController tiles(board, pool);
  InitTiles(tiles, map, int(map.tiles.size()), false, false);
  BotController bot;
  std::vector<BotMove> moves;
  bot.onMove = [&moves](const BotMove& m) { moves.push_back(m); };
  const bool cleared = bot.PlaySmart(tiles);
  std::string out = fmt::format("result: {}\nmoves: {}\nleft: {}\n", cleared ? "cleared" : "stuck",
                                moves.size(), tiles.GetTiles().Count());
  if (trace)
    for (size_t i = 0; i < moves.size(); ++i) {
      const BotMove& m = moves[i];
      std::string destroyed;
      for (const BotMove::Place& p : m.selfDestructed) destroyed += (destroyed.empty() ? "" : " ") + Place(p);
      out += fmt::format("{}: {} {} {} sd: {}\n", i + 1, Place(m.a), Place(m.b), m.thaw ? "thaw" : "match",
                         destroyed.empty() ? "-" : destroyed);
    }
  std::cout << out;
  return 0;
}

// One line a file: "FILE: solvable in 72 moves, 1204 positions"; with trace the winning line follows, a move
// a line as solve prints them. A file that cannot be read is named on its line, and the exit code is then 1.
int Prove(const std::vector<fs::path>& files, std::int64_t budget, bool trace, std::uint64_t seed) {
  ExactSolver solver(FlatState::MaxSlots);
  bool bad = false;
  for (const fs::path& f : files) {
    try {
      const MapData map = DataUtils::LoadMap(f);
      const Proof proof = solver.Solve(map, budget, seed);
      std::string out = f.string() + ": " + Describe(proof) + "\n";
      if (trace)
        for (size_t i = 0; i < proof.line.size(); ++i) {
          const ProofMove& m = proof.line[i];
          const auto place = [](const ProofMove::Place& p) {
            return fmt::format("({},{},{})", p.x, p.y, p.l);
          };
          out += fmt::format("{}: {} {} {}\n", i + 1, place(m.a), place(m.b),
                             m.kind == ProofMove::Kind::Thaw ? "thaw" : "match");
        }
      std::cout << out << std::flush;
    } catch (const std::exception& e) {
      bad = true;
      std::cout << f.string() << ": error: " << e.what() << "\n" << std::flush;
    }
  }
  return bad ? 1 : 0;
}

// One line a file: "FILE: level: won in 42 moves, 180 s left, 3 stars" (or "level: stuck ..."), each level
// set up and played as the game plays it, through the play core with no window and no time passing between
// moves. A file that cannot be read, or a level not won, makes the exit code 1.
int Autoplay(const std::vector<fs::path>& files, std::optional<std::uint64_t> seed) {
  SeedGenerators(seed);
  const PlayCosts costs =
      PlayCosts::From(GameConfig::Load(Resources::PathOf(Config::GameConfigPath, ".json")));
  bool bad = false;
  for (const fs::path& f : files) {
    try {
      const MapData map = DataUtils::LoadMap(f, BoardCheck::Play);
      HeadlessLevel level(costs);
      level.Setup(map, DataUtils::MakeStarInfo({float(map.star1), float(map.star2), float(map.star3)},
                                               int(map.tiles.size())));
      const std::string report = level.AutoPlay();
      bad = bad || !level.IsWon();
      std::cout << f.string() << ": " << report << "\n" << std::flush;
    } catch (const std::exception& e) {
      bad = true;
      std::cout << f.string() << ": error: " << e.what() << "\n" << std::flush;
    }
  }
  return bad ? 1 : 0;
}

int Check(const std::vector<fs::path>& files) {
  bool bad = false;
  for (const fs::path& f : files) {
    try {
      const MapData map = DataUtils::LoadMap(f);
      const auto toPair = std::count_if(map.tiles.begin(), map.tiles.end(), [](const TileData& t) {
        return t.objectiveType != ObjectiveType::FenceTile;
      });
      if (toPair % 2 != 0)
        throw std::runtime_error("an odd number of tiles to pair (" + std::to_string(toPair) + ")");
      std::cout << "ok " << f.string() << ": " << map.tiles.size() << " tiles\n";
    } catch (const std::exception& e) {
      bad = true;
      std::cout << "bad " << f.string() << ": " << e.what() << "\n";
    }
  }
  return bad ? 1 : 0;
}

// "A-B" (rows counted from 1, both included) or a single "A".
std::pair<int, int> ParseRows(const std::string& text) {
  const size_t dash = text.find('-');
  try {
    size_t used = 0;
    const int a = std::stoi(text.substr(0, dash), &used);
    if (used != (dash == std::string::npos ? text.size() : dash)) throw std::invalid_argument(text);
    const int b = dash == std::string::npos ? a : std::stoi(text.substr(dash + 1), &used);
    if (dash != std::string::npos && used != text.size() - dash - 1) throw std::invalid_argument(text);
    if (a < 1 || b < a) throw std::invalid_argument(text);
    return {a, b};
  } catch (const std::exception&) {
    throw CLI::ValidationError("--rows", "expected A-B with 1 <= A <= B, not \"" + text + "\"");
  }
}

// A whole number of at least `least`, with a message a new user can act on (CLI11's own range check
// prints the largest double).
CLI::Validator AtLeast(int least) {
  return CLI::Validator(
      [least](std::string& text) -> std::string {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range) return "\"" + text + "\" is too large";
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
          return "expected a whole number, not \"" + text + "\"";
        if (value < least) return "must be at least " + std::to_string(least) + ", not " + text;
        return {};
      },
      "INT>=" + std::to_string(least));
}

// Finds an output folder that cannot be written before any work starts: creates it and a file in it.
void CheckWritableFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    throw std::runtime_error("--out " + folder.string() + ": cannot create the folder: " + error.message());
  if (!fs::is_directory(folder)) throw std::runtime_error("--out " + folder.string() + ": not a folder");
  std::string probe = (folder / ".mahjong-gen-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0)
    throw std::runtime_error("--out " + folder.string() + ": cannot write there: " + std::strerror(errno));
  close(fd);
  fs::remove(probe, error);
}

// The test's result as the tool shows it, with "-" where no game gives a value.
std::string TestResult(const LevelCreator& creator, int games) {
  const TestInfo& info = creator.lastTestInfo;
  if (info.totalWin > 0) return creator.aiResultText;
  return fmt::format(
      "Win/Lose: 0/{}\nWinRate: {}\nTime (Min-Max-Avg):\n  - - -\nMove (Min-Max-Avg):\n  - - -", games,
      games > 0 ? "0" : "-");
}

struct BatchOptions {
  std::vector<fs::path> tables;
  fs::path out;
  int attempts = LevelBatch::BuildPerFile, games = 1000, jobs = 0;
  std::string rows;
  std::optional<std::uint64_t> seed;
  bool thumbnails = true;
};

int Batch(const BatchOptions& o) {
  const bool tty = isatty(STDERR_FILENO);
  LevelBatch batch;
  SpecialTileService service;
  std::optional<std::string> tableError;
  // Several tables share the threads, each table's rows in a folder named after it: the same files as a
  // batch of each table alone, without the idle ends of one batch after the other.
  std::map<std::string, fs::path> names;
  for (const fs::path& table : o.tables) {
    const std::string name = o.tables.size() > 1 ? table.stem().string() : "";
    if (const auto [it, fresh] = names.emplace(name, table); !fresh)
      throw std::invalid_argument(it->second.string() + " and " + table.string() +
                                  " would write to one folder " + name + ": give the tables different names");
    std::vector<MainMapInfo> rows;
    try {
      ReadMapInfoTable(table, service, rows,
                       [](const std::string& note) { std::cerr << "mahjong-gen: " << note << "\n"; });
    } catch (const TableError& e) {
      // The rows before the bad line are still generated.
      std::cerr << "mahjong-gen: " << e.what() << "\n";
      tableError = e.what();
    }
    if (rows.empty() && !tableError)
      std::cerr << "mahjong-gen: " << table.string() << ": no rows to generate\n";
    for (MainMapInfo& row : rows) {
      row.folder = name;
      batch.mapInfoList.push_back(std::move(row));
    }
  }
  if (batch.mapInfoList.empty()) return 1;
  if (!o.rows.empty() && o.tables.size() > 1)
    throw std::invalid_argument("--rows " + o.rows + ": a slice is of one table, and " +
                                std::to_string(o.tables.size()) + " are given");
  if (!o.rows.empty()) {
    const auto [a, b] = ParseRows(o.rows);
    if (a > int(batch.mapInfoList.size()))
      throw std::invalid_argument("--rows " + o.rows + ": the table has " +
                                  std::to_string(batch.mapInfoList.size()) + " rows" +
                                  (tableError ? " before its bad line" : ""));
    std::vector<MainMapInfo> slice;
    for (int i = a; i <= b && i <= int(batch.mapInfoList.size()); ++i)
      slice.push_back(batch.mapInfoList[size_t(i - 1)]);
    batch.mapInfoList = std::move(slice);
  }
  CheckWritableFolder(o.out);
  batch.exportFolderPath = o.out;
  batch.jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
  batch.testWinRateTime = o.games;
  batch.thumbnails = o.thumbnails;
  batch.seed = o.seed ? *o.seed : std::random_device{}() * 0x100000001ull ^ std::random_device{}();
  batch.onReport = [tty](const std::string& text) { std::cerr << (tty ? "\r\033[K" : "") << text << "\n"; };
  // Each file as it is written, so that a pipe or a killed run sees every finished level.
  batch.onWritten = [](const fs::path& path) { std::cout << path.string() << "\n" << std::flush; };
  std::cerr << "seed: " << batch.seed << ", rows: " << batch.mapInfoList.size() << ", jobs: " << batch.jobs
            << "\n";

  std::signal(SIGINT, OnInterrupt);
  batch.GenerateInThread(o.attempts);
  // Woken at the batch's end, so that a short batch is not held up by the progress display's beat.
  while (!batch.WaitFor(std::chrono::milliseconds(100))) {
    if (interrupted) {
      if (tty) std::cerr << "\r\033[K";
      std::cerr << "stopping after the current attempts...\n";
      batch.CloseThread();
      break;
    }
    if (tty) {
      const int done = batch.totalBuildIndex, total = batch.totalBuildNb;
      const double elapsed = batch.TotalTime();
      const std::string eta = done > 0 ? fmt::format("{:.0f}s", elapsed * (total - done) / done) : "?";
      std::cerr << fmt::format("\r\033[K{:.1f}s  attempts {}/{}  written {}  ETA {}", elapsed, done, total,
                               batch.writtenNb.load(), eta)
                << std::flush;
    }
  }
  batch.Wait();
  if (tty) std::cerr << "\r\033[K";
  const int written = batch.writtenNb;
  std::cerr << written << " levels written in " << fmt::format("{:.1f}", batch.TotalTime()) << "s ("
            << batch.ShowProcessText() << ")\n";
  if (interrupted) {
    std::cerr << "mahjong-gen: stopped by Ctrl-C; the levels written so far are kept\n";
    return 130;
  }
  if (tableError || batch.failed) return 1;
  if (batch.failedRows > 0) {
    std::cerr << "mahjong-gen: " << batch.failedRows << " row(s) failed, see above\n";
    return 1;
  }
  if (written == 0) {
    std::cerr << "mahjong-gen: no level was written: try more --attempts, or settings that suit the board\n";
    return 1;
  }
  if (batch.failedThumbnails > 0) {
    std::cerr << "mahjong-gen: " << batch.failedThumbnails
              << " thumbnail(s) could not be written, see above\n";
    return 1;
  }
  return 0;
}

// Deals every level of a list as `pregen IN OUT --seed SEED` does, on `jobs` threads: each file is seeded on
// its own, so the bytes do not depend on the threads. The outputs are listed in the list's order; each
// level that fails is reported and the exit code is 1.
int PregenList(const fs::path& list, int jobs) {
  struct Item {
    fs::path in, out;
    std::uint64_t seed = 0;
  };
  std::vector<Item> items;
  const auto bytes = DataUtils::LoadFile(list);
  const std::string text(bytes.begin(), bytes.end());
  int line = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(at, end - at);
    at = end + 1;
    ++line;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.empty()) continue;
    const size_t a = row.find('\t'), b = a == std::string::npos ? a : row.find('\t', a + 1);
    const auto bad = [&](const std::string& why) {
      return std::invalid_argument(list.string() + " line " + std::to_string(line) + ": " + why);
    };
    if (b == std::string::npos || row.find('\t', b + 1) != std::string::npos || a == 0 || b == a + 1)
      throw bad("not IN, OUT and SEED separated by tabs");
    Item item{row.substr(0, a), row.substr(a + 1, b - a - 1), 0};
    const std::string seed = row.substr(b + 1);
    const auto [end2, error] = std::from_chars(seed.data(), seed.data() + seed.size(), item.seed);
    if (seed.empty() || error != std::errc() || end2 != seed.data() + seed.size())
      throw bad("the seed \"" + seed + "\" is not a whole number of 0 or more");
    items.push_back(std::move(item));
  }
  std::vector<std::string> errors(items.size());
  std::atomic<size_t> next{0};
  GameTeam::RunThreads(std::min<int>(jobs, std::max<int>(1, int(items.size()))), [&] {
    LevelCreator creator;
    for (size_t i; (i = next++) < items.size();) {
      try {
        SeedGenerators(items[i].seed);
        creator.Pregen(items[i].in, items[i].out);
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    }
  });
  int failed = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (errors[i].empty()) {
      std::cout << items[i].out.string() << "\n";
    } else {
      std::cerr << "mahjong-gen: " << errors[i] << "\n";
      ++failed;
    }
  }
  return failed > 0 ? 1 : 0;
}

struct ReportOptions {
  fs::path dir, out, table;
  int games = 1000, builds = 0, jobs = 0, worst = 10;
  std::uint64_t seed = 1;
};

int Jobs(int jobs) {
  return jobs > 0 ? jobs : int(std::max(1u, std::thread::hardware_concurrency()));
}

int Report(const ReportOptions& o) {
  const GameConfig config = GameConfig::Load(Resources::PathOf(Config::GameConfigPath, ".json"));
  const auto groups = LevelReport::MeasureGroups(o.dir, config, o.games, o.builds, Jobs(o.jobs), o.seed);
  fs::path out = o.out.empty() ? o.dir / "report" : o.out;
  if (out.has_parent_path()) fs::create_directories(out.parent_path());
  const std::string csv = LevelReport::CsvText(groups, config);
  DataUtils::WriteToFile(fs::path(out).concat(".csv"), std::vector<std::uint8_t>(csv.begin(), csv.end()));
  DataUtils::WriteToFile(fs::path(out).concat(".png"), LevelReport::Picture(groups, config));
  std::cout << fs::path(out).concat(".csv").string() << "\n" << fs::path(out).concat(".png").string() << "\n";
  // The summary a designer reads first: each group's mean win rate and the levels to look at.
  std::vector<std::pair<const LevelReport::Group*, const LevelMeasure*>> all;
  for (const auto& g : groups) {
    float sum = 0;
    for (const auto& m : g.levels) {
      sum += m.randomWinRate;
      all.emplace_back(&g, &m);
    }
    std::cout << fmt::format("{}: {} levels, mean win rate {:.1f}%\n", g.name, g.levels.size(),
                             g.levels.empty() ? 0.0 : 100.0 * sum / double(g.levels.size()));
  }
  if (o.builds > 0) {
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.second->buildsOk < b.second->buildsOk; });
    std::cout << "fewest good builds:\n";
    for (size_t i = 0; i < all.size() && int(i) < o.worst; ++i)
      std::cout << fmt::format("  {} level {}: {} of {} builds\n", all[i].first->name, all[i].second->name,
                               all[i].second->buildsOk, all[i].second->builds);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Every worker thread gets a heap of its own, which malloc grows by remapping a little at a time; the
  // threads of a batch start together, and each remap holds the process's memory map against the others'
  // first page faults. Growing in large steps lets them start side by side (address space, not memory).
  mallopt(M_TOP_PAD, 32 << 20);
  spdlog::set_default_logger(spdlog::stderr_color_mt("mahjong-gen"));
  spdlog::set_level(spdlog::level::warn);

  CLI::App app{"mahjong-gen: generates, tests and checks Mahjong levels without a screen."};
  app.require_subcommand(1);
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Log what the generator does on stderr");

  BatchOptions batch;
  CLI::App* batchCmd = app.add_subcommand(
      "batch",
      "Generate levels for every row of a parameter table.\n"
      "Each row's levels go to OUT/{level id}/map_{level id}_{index}_{win rate}.bytes with a PNG thumbnail\n"
      "beside each, drawn right after its level; stdout lists each level file as it is written. Several\n"
      "tables share the threads, each into OUT/{table name}/{level id}/ (the files each alone writes). A "
      "table\n"
      "is CSV with a header line and 20 columns (see README); a cell that does not parse is an error\n"
      "naming its line and column. Progress is shown on stderr when it is a terminal; Ctrl-C stops between\n"
      "attempts and keeps what was written. A layout that no deal makes solvable is reported and not\n"
      "written. The exit code is 1 when a row fails or no level is written.");
  batchCmd->add_option("table", batch.tables, "Parameter tables (.csv)")
      ->required()
      ->check(CLI::ExistingFile);
  batchCmd->add_option("--out", batch.out, "Output folder")->required();
  batchCmd->add_option("--attempts", batch.attempts, "Layout attempts per row")
      ->capture_default_str()
      ->check(AtLeast(1));
  batchCmd->add_option("--games", batch.games, "Test games per candidate level")
      ->capture_default_str()
      ->check(AtLeast(1));
  batchCmd->add_option("--jobs", batch.jobs, "Worker threads (default: all cores)")->check(AtLeast(1));
  batchCmd->add_option("--rows", batch.rows, "Only data rows A to B (counted from 1), e.g. 3-7");
  batchCmd->add_option("--seed", batch.seed, "Seed: the same seed writes the same bytes, whatever --jobs");
  batchCmd->add_flag("!--no-thumbnails", batch.thumbnails, "Do not draw thumbnails");

  fs::path testFile;
  int testGames = 1000;
  std::optional<std::uint64_t> testSeed;
  CLI::App* testCmd =
      app.add_subcommand("test",
                         "Deal a level's faces and print its win rate over N games of the random player:\n"
                         "wins and losses, rate, times (min max avg) and moves (min max avg).");
  testCmd->add_option("file", testFile, "Level file")->required();
  testCmd->add_option("--games", testGames, "Games to play")->capture_default_str()->check(AtLeast(0));
  testCmd->add_option("--seed", testSeed, "Seed of the deals and the random player");
  // The level tool's tests share their games over threads; the results do not depend on how many.
  int toolJobs = 0;
  const char* const toolJobsHelp = "Threads playing the test games (default: all cores)";
  testCmd->add_option("--jobs", toolJobs, toolJobsHelp)->check(AtLeast(1));

  fs::path solveFile;
  bool solveTrace = false;
  std::optional<std::uint64_t> solveSeed;
  CLI::App* solveCmd = app.add_subcommand(
      "solve",
      "Play a level as stored with the smart player (no views, no undo) and print, one per line:\n"
      "  result: cleared | result: stuck\n"
      "  moves: N      (a thaw counts as a move)\n"
      "  left: K       (tiles left on the board; the fence counts)\n"
      "With --trace, then one line per move in the order played:\n"
      "  I: (AX,AY,AL) (BX,BY,BL) KIND sd: LIST\n"
      "I counts from 1; the two tiles' gridX, gridY, gridL as the player chose them; KIND is match or\n"
      "thaw; LIST is - or the tiles that then left the board by themselves, (X,Y,L) separated by spaces,\n"
      "in the order they left.");
  solveCmd->add_option("file", solveFile, "Level file")->required();
  solveCmd->add_flag("--trace", solveTrace, "Print every move");
  solveCmd->add_option("--seed", solveSeed, "Seed of the chameleon's shuffle");

  std::vector<fs::path> autoplayFiles;
  std::optional<std::uint64_t> autoplaySeed;
  CLI::App* autoplayCmd = app.add_subcommand(
      "autoplay",
      "Play level files as the game's automatic player does, headless: set up as play sets them up (dealt\n"
      "when written without faces, re-dealt when stuck, with the config's costs), one line a file:\n"
      "  FILE: level: won in N moves, T s left, S stars | FILE: level: stuck ...\n"
      "No time passes between moves. Exit code 1 when a level is not won or a file cannot be read.");
  autoplayCmd->add_option("files", autoplayFiles, "Level files")->required();
  autoplayCmd->add_option("--seed", autoplaySeed, "Seed of the deals");

  std::vector<fs::path> proveFiles;
  std::int64_t proveBudget = ExactSolver::DefaultBudget;
  bool proveTrace = false;
  std::uint64_t proveSeed = 0;
  CLI::App* proveCmd = app.add_subcommand(
      "prove",
      "Whether each level as stored can be won at all, every face known: one line a file,\n"
      "  FILE: solvable in N moves, P positions | unsolvable, P positions | undecided, P positions\n"
      "undecided when the budget of positions ran out first. On levels whose chameleons move at random the\n"
      "line says so: the answer holds for the draws of --seed. With --trace the winning line follows, one\n"
      "move a line: I: (AX,AY,AL) (BX,BY,BL) KIND, KIND match or thaw (what a move sets off is not listed).");
  proveCmd->add_option("files", proveFiles, "Level files")->required();
  proveCmd->add_option("--budget", proveBudget, "Positions to search at most per level")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  proveCmd->add_flag("--trace", proveTrace, "Print the winning line");
  proveCmd->add_option("--seed", proveSeed, "Seed of the chameleon's draws")->capture_default_str();

  std::vector<fs::path> checkFiles;
  CLI::App* checkCmd = app.add_subcommand("check",
                                          "Check level files: prints \"ok FILE: N tiles\" or \"bad FILE: "
                                          "reason\" per file; exit 1 when any is bad.");
  checkCmd->add_option("files", checkFiles, "Level files")->required();

  fs::path retestDir;
  CLI::App* retestCmd = app.add_subcommand(
      "retest-collect",
      "Re-test every .bytes file directly in DIR in Collect mode (1000 games), save it in Collect mode and\n"
      "rename it, with its thumbnail, to map_{a}_{b}_{rate}.bytes (rate truncated). Prints OLD -> NEW.");
  retestCmd->add_option("dir", retestDir, "Folder of level files")->required();
  retestCmd->add_option("--jobs", toolJobs, toolJobsHelp)->check(AtLeast(1));

  fs::path exportDir;
  int exportGames = 1000;
  CLI::App* exportCmd = app.add_subcommand(
      "export-table",
      "Write DIR/data.csv: one line per .bytes file directly in DIR with its lists and win rate.");
  exportCmd->add_option("dir", exportDir, "Folder of level files")->required();
  exportCmd->add_option("--jobs", toolJobs, toolJobsHelp)->check(AtLeast(1));
  exportCmd->add_option("--games", exportGames, "Test games per level")
      ->capture_default_str()
      ->check(AtLeast(1));

  fs::path thumbDir;
  int thumbJobs = 0;
  CLI::App* thumbCmd = app.add_subcommand(
      "thumbnails", "Draw FILE.png (1024 x 1024) beside every .bytes file directly in DIR.");
  thumbCmd->add_option("dir", thumbDir, "Folder of level files")->required();
  thumbCmd->add_option("--jobs", thumbJobs, "Threads (default: all cores)")->check(AtLeast(1));

  fs::path pregenIn, pregenOut;
  std::optional<std::uint64_t> pregenSeed;
  CLI::App* pregenCmd = app.add_subcommand(
      "pregen",
      "Deal faces into level files as the board build does and save them with those faces.\n"
      "IN and OUT are both files, or both folders (the .bytes files directly in IN).");
  fs::path pregenList;
  int pregenJobs = 0;
  CLI::Option* pregenInOption = pregenCmd->add_option("in", pregenIn, "Level file or folder");
  CLI::Option* pregenOutOption = pregenCmd->add_option("out", pregenOut, "Output file or folder");
  pregenCmd->add_option("--seed", pregenSeed, "Seed of the deals");
  pregenCmd
      ->add_option(
          "--list", pregenList,
          "Many files at once, each seeded on its own: one line per file, IN, OUT and SEED separated "
          "by tabs; they are shared over --jobs threads and OUT is the same as for IN OUT --seed SEED")
      ->check(CLI::ExistingFile)
      ->excludes(pregenInOption)
      ->excludes(pregenOutOption);
  pregenCmd->add_option("--jobs", pregenJobs, "Threads for --list (default: all cores)")->check(AtLeast(1));

  ReportOptions report;
  CLI::App* reportCmd = app.add_subcommand(
      "report",
      "The difficulty report of the numbered levels (N.bytes) of DIR, or of every pack and the dailies when\n"
      "DIR is a resources folder (it holds Packs/): OUT.csv with one line per level (tiles, kinds, the "
      "random\n"
      "player's win rate, the smart player's success on fresh deals and on the stored board, board builds,\n"
      "the steady player's seconds, the star line and the steady player's stars) and OUT.png, the curve.\n"
      "Star lines come from each folder's star.txt, or are chosen as `stars` would.");
  reportCmd->add_option("dir", report.dir, "Folder of levels, or the resources folder")
      ->required()
      ->check(CLI::ExistingDirectory);
  reportCmd->add_option("--out", report.out, "Path of the report without extension (default DIR/report)");
  reportCmd->add_option("--games", report.games, "Random player's games per level")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  reportCmd->add_option("--builds", report.builds, "Board builds for play per level")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  reportCmd->add_option("--worst", report.worst, "Levels listed with the fewest good builds")
      ->capture_default_str();
  reportCmd->add_option("--jobs", report.jobs, "Threads (default: all cores)")->check(CLI::PositiveNumber);
  reportCmd->add_option("--seed", report.seed, "Seed of every level's games")->capture_default_str();

  ReportOptions stars;
  CLI::App* starsCmd = app.add_subcommand(
      "stars",
      "Write the star table of the numbered levels (N.bytes) of DIR: line k holds \"k,c1,c2,c3\" for level "
      "k,\n"
      "chosen from the steady player's time so that such a player earns three stars on light levels and\n"
      "two on the hardest (see content/README.md).");
  starsCmd->add_option("dir", stars.dir, "Folder of levels")->required()->check(CLI::ExistingDirectory);
  starsCmd->add_option("--out", stars.out, "Star table to write")->required();
  starsCmd->add_option("--games", stars.games, "Random player's games per level")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  starsCmd->add_option("--jobs", stars.jobs, "Threads (default: all cores)")->check(CLI::PositiveNumber);
  starsCmd->add_option("--seed", stars.seed, "Seed of every level's games")->capture_default_str();
  starsCmd
      ->add_option("--table", stars.table,
                   "The levels' parameter table: a row whose Note2 cell reads \"pace X\" gets its line for "
                   "a player X times slower than the steady player (a newcomer on the first levels)")
      ->check(CLI::ExistingFile);

  CLI11_PARSE(app, argc, argv);
  if (verbose) spdlog::set_level(spdlog::level::debug);

  try {
    if (*batchCmd) return Batch(batch);
    if (*solveCmd) return Solve(solveFile, solveTrace, solveSeed);
    if (*checkCmd) return Check(checkFiles);
    if (*autoplayCmd) return Autoplay(autoplayFiles, autoplaySeed);
    if (*proveCmd) return Prove(proveFiles, proveBudget, proveTrace, proveSeed);
    if (*reportCmd) return Report(report);
    if (*starsCmd) {
      const GameConfig config = GameConfig::Load(Resources::PathOf(Config::GameConfigPath, ".json"));
      const std::map<int, float> paces =
          stars.table.empty() ? std::map<int, float>{} : LevelReport::PacesOf(stars.table);
      std::vector<StarLine> lines;
      for (LevelMeasure& m :
           LevelReport::MeasureFolder(stars.dir, stars.games, 0, Jobs(stars.jobs), stars.seed)) {
        if (const auto pace = paces.find(std::stoi(m.name)); pace != paces.end()) m.pace = pace->second;
        lines.push_back(LevelReport::ChooseStarLine(m, config));
      }
      const std::string text = LevelReport::StarTableText(lines);
      DataUtils::WriteToFile(stars.out, std::vector<std::uint8_t>(text.begin(), text.end()),
                             FileIO::WriteMode::Atomic);
      std::cout << stars.out.string() << "\n";
      return 0;
    }
    LevelCreator creator;
    if (*testCmd || *retestCmd || *exportCmd) creator.Jobs(toolJobs > 0 ? toolJobs : GameTeam::Cores());
    if (*testCmd) {
      SeedGenerators(testSeed);
      creator.testWinRateTime = testGames;
      creator.LoadDataFromFile(testFile, true, true);
      creator.StartAITest(true);
      std::cout << TestResult(creator, testGames) << "\n";
      if (!creator.lastTestSolvable)
        std::cerr << "mahjong-gen: " << testFile.string() << ": no deal makes this level solvable\n";
      return 0;
    }
    if (*retestCmd) {
      for (const auto& [from, to] : creator.RetestCollect(retestDir))
        std::cout << from.string() << " -> " << to.string() << "\n";
      return 0;
    }
    if (*exportCmd) {
      creator.testWinRateTime = exportGames;
      std::cout << creator.ExportTable(exportDir).string() << "\n";
      return 0;
    }
    if (*thumbCmd) {
      LevelBatch drawer;
      drawer.onReport = [](const std::string& text) { std::cerr << "mahjong-gen: " << text << "\n"; };
      const std::vector<fs::path> files = LevelFilesIn(thumbDir);
      const std::vector<fs::path> pictures = drawer.DrawThumbnails(
          files, thumbJobs > 0 ? thumbJobs : int(std::max(1u, std::thread::hardware_concurrency())));
      for (const fs::path& f : pictures) std::cout << f.string() << "\n";
      return pictures.size() < files.size() ? 1 : 0;
    }
    if (*pregenCmd) {
      if (!pregenList.empty()) return PregenList(pregenList, Jobs(pregenJobs));
      if (pregenIn.empty() || pregenOut.empty())
        throw std::invalid_argument("pregen: give IN and OUT, or --list FILE");
      SeedGenerators(pregenSeed);
      if (fs::is_directory(pregenIn)) {
        fs::create_directories(pregenOut);
        for (const fs::path& f : LevelFilesIn(pregenIn)) {
          creator.Pregen(f, pregenOut / f.filename());
          std::cout << (pregenOut / f.filename()).string() << "\n";
        }
      } else {
        creator.Pregen(pregenIn, pregenOut);
        std::cout << pregenOut.string() << "\n";
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "mahjong-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

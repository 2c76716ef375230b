#include "generator/Report.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <stdexcept>

#include "board/BoardController.h"
#include "board/Config.h"
#include "board/Extensions.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "generator/Canvas.h"
#include "generator/LevelCreator.h"
#include "solver/BotController.h"
#include "solver/ExactSolver.h"
#include "solver/FlatBoard.h"
#include "solver/FlatDeal.h"
#include "solver/GameUtils.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

constexpr const char* ObjectiveNames[] = {"panda",   "rabbit",   "monkey",  "chameleon", "lion",
                                          "ostrich", "elephant", "penguin", "beaver"};
constexpr const char* BlockerNames[] = {"hidden", "frozen", "wrap", "wrap4", "flip"};
constexpr const char* PowerupNames[] = {"lightning", "guide", "time", "move"};

template <size_t N>
const char* NameOf(const char* const (&names)[N], int value) {
  return value >= 0 && value < int(N) ? names[value] : "?";
}

// "kind:count" in the order objectives, blockers, power-ups, each by its value.
std::string KindsText(const MapData& map) {
  std::map<int, int> counts;  // objectives from 0, blockers from 100, power-ups from 200
  for (const TileData& t : map.tiles) {
    if (t.objectiveType != ObjectiveType::None && t.objectiveType != ObjectiveType::FenceTile)
      ++counts[int(t.objectiveType)];
    if (t.blockerType != BlockerType::None) ++counts[100 + int(t.blockerType)];
    if (t.powerupType != PowerupType::None) ++counts[200 + int(t.powerupType)];
  }
  std::string out;
  for (const auto& [key, n] : counts) {
    const char* name = key < 100   ? NameOf(ObjectiveNames, key)
                       : key < 200 ? NameOf(BlockerNames, key - 100)
                                   : NameOf(PowerupNames, key - 200);
    out += fmt::format("{}{}:{}", out.empty() ? "" : " ", name, n);
  }
  return out;
}

void Seed(std::uint64_t seed) {
  Utils::Rand().Seed(seed);
  Extensions::rng().Seed(~seed);
}

// The seed of level n of a folder.
std::uint64_t LevelSeed(std::uint64_t seed, int n) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * std::uint64_t(n + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The steady player over the stored board: the smart player's moves, each timed from the free tiles and
// free pairs in front of the player.
void PlaySteady(const MapData& map, LevelMeasure& m) {
  BoardController board(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
  PoolController pool(false, false);
  TileController tiles(board, pool);
  InitTiles(tiles, map, int(map.tiles.size()), false, false);
  BotController bot;
  bot.onMove = [&m](const BotMove& move) {
    ++m.moves;
    if (!move.thaw) ++m.matches;
  };
  std::vector<Tile*> free;
  for (int step = 0; step < 4 * Config::MaxTiles && !tiles.IsWin(); ++step) {
    free.clear();
    for (Tile* t : tiles.GetTiles())
      if (t->CanChoose()) free.push_back(t);
    int pairs = 0;
    for (size_t i = 0; i < free.size(); ++i)
      for (size_t j = i + 1; j < free.size(); ++j)
        if (tiles.CanMatch(*free[i], *free[j])) ++pairs;
    Tile *a = nullptr, *b = nullptr;
    if (!bot.FindSmart(tiles, a, b)) break;
    if (!bot.FindMatchedTiles(tiles, false)) break;
    const float scan = std::min(StarModel::MaxScanTiles, float(free.size()) / float(std::max(1, pairs)));
    m.steadySeconds += StarModel::ReactionSeconds + StarModel::ScanSeconds * scan;
  }
  m.storedCleared = tiles.IsWin();
  tiles.Clear(true);
}

// Fresh deals for the smart player, and board builds for play.
void PlaySmartDeals(const MapData& map, int deals, int builds, LevelMeasure& m) {
  BoardController board(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
  PoolController pool(false, false);
  TileController tiles(board, pool);
  BotController bot;
  MapData copy = map;
  const int n = int(copy.tiles.size());
  int cleared = 0;
  auto flat = std::make_unique<FlatSolver>();
  if (deals > 0) flat->Build(copy.tiles.data(), n, copy.fenceDir, copy.playMode);
  for (int i = 0; i < deals; ++i) {
    flat->dealer.TestedDeal(flat->bot, copy.tiles.data(), Config::MaxTileType);
    if (flat->Solvable(copy.tiles.data())) ++cleared;
  }
  m.smartSuccess = deals > 0 ? float(cleared) / float(deals) : 0;
  m.builds = builds;
  for (int i = 0; i < builds; ++i) {
    copy = map;
    const int made = GameUtils::GenMapCore(copy, tiles, nullptr, &pool, true);
    bool ok = made <= GameUtils::MaxSafeCheck;
    if (!ok) {  // the build's last deal is kept unplayed: it may still be a good one
      InitTiles(tiles, copy, n, false, false);
      ok = bot.PlaySmart(tiles);
      tiles.Clear(true);
    }
    if (ok) ++m.buildsOk;
  }
}

std::vector<std::pair<int, fs::path>> NumberedLevels(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw std::invalid_argument(folder.string() + ": not a folder");
  std::vector<std::pair<int, fs::path>> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().extension() != ".bytes") continue;
    const std::string stem = e.path().stem().string();
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    out.emplace_back(std::stoi(stem), e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

LevelMeasure LevelReport::Measure(const fs::path& file, int games, int builds, std::uint64_t seed,
                                  GameTeam* team) {
  Seed(seed);
  const MapData map = DataUtils::LoadMap(file);
  LevelMeasure m;
  m.name = file.stem().string();
  m.tiles = int(map.tiles.size());
  m.mode = map.playMode;
  m.kinds = KindsText(map);
  PlaySteady(map, m);
  {
    // One solver per thread: its tables are made once.
    static thread_local ExactSolver solver(FlatState::MaxSlots, 18);
    const Proof proof = solver.Solve(map, ExactSolver::DefaultBudget, seed);
    m.proven = ProofVerdictName(proof.verdict);
    m.provenPositions = proof.positions;
  }
  PlaySmartDeals(map, std::min(games, 200), builds, m);
  if (games > 0) {
    LevelCreator creator;
    creator.team = team;
    MapData copy = map;
    const TestInfo info = creator.TestWinRate(copy, m.tiles, games);
    m.randomWinRate = float(info.totalWin) / float(games);
  }
  return m;
}

std::vector<LevelMeasure> LevelReport::MeasureFolder(const fs::path& folder, int games, int builds, int jobs,
                                                     std::uint64_t seed) {
  const auto levels = NumberedLevels(folder);
  std::vector<LevelMeasure> out(levels.size());
  std::vector<std::string> errors(levels.size());
  // Largest first, by file size (the tiles' records): a level's figures do not depend on when it is measured.
  std::vector<size_t> order(levels.size());
  std::vector<std::uintmax_t> sizes(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    order[i] = i;
    std::error_code error;
    sizes[i] = fs::file_size(levels[i].second, error);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
  std::atomic<size_t> next{0};
  std::atomic<size_t> left{levels.size()};
  GameTeam team(0);
  auto work = [&] {
    for (size_t k; (k = next++) < order.size();) {
      const size_t i = order[k];
      try {
        out[i] = Measure(levels[i].second, games, builds, LevelSeed(seed, levels[i].first), &team);
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
      --left;
    }
    team.Wake();
    GameBoard board;
    team.Lend(board, [&] { return left == 0; });
  };
  GameTeam::RunThreads(std::max(1, jobs), work);
  for (const std::string& e : errors)
    if (!e.empty()) throw std::runtime_error(e);
  return out;
}

float LevelReport::NetSeconds(const LevelMeasure& m, const GameConfig& config) {
  const float gains = std::max(0.0f, config.matchedTilesScore) * float(m.matches);
  const float stuck = StarModel::StuckShare * (1 - m.randomWinRate) * float(config.shuffleCost);
  return m.steadySeconds * m.pace - gains + stuck;
}

std::map<int, float> LevelReport::PacesOf(const fs::path& table) {
  constexpr size_t NoteColumn = 5;  // Note2
  const auto bytes = DataUtils::LoadFile(table);
  std::map<int, float> paces;
  size_t line = 0, at = 0;
  const std::string text(bytes.begin(), bytes.end());
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(at, end - at);
    at = end + 1;
    if (++line == 1) continue;  // the header
    if (!row.empty() && row.back() == '\r') row.pop_back();
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
      const size_t comma = row.find(',', from);
      cells.push_back(row.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (cells.size() <= NoteColumn || cells[0].empty()) continue;
    const std::string& note = cells[NoteColumn];
    if (note.rfind("pace", 0) != 0) continue;
    float pace = 0;
    try {
      size_t used = 0;
      pace = std::stof(note.substr(4), &used);
    } catch (const std::exception&) {
      pace = 0;
    }
    if (!(pace > 0))
      throw std::runtime_error(fmt::format("{}: line {}: the note \"{}\" is not \"pace X\" with X above 0",
                                           table.string(), line, note));
    paces[std::stoi(cells[0])] = pace;
  }
  return paces;
}

float LevelReport::Difficulty(const LevelMeasure& m) {
  const float d =
      (StarModel::LightWinRate - m.randomWinRate) / (StarModel::LightWinRate - StarModel::HardWinRate);
  return std::clamp(d, 0.0f, 1.0f);
}

StarLine LevelReport::ChooseStarLine(const LevelMeasure& m, const GameConfig& config) {
  const float n = float(std::max(1, m.tiles));
  // A level whose gains outrun the steady player's time still gets a clock that runs.
  const float net = std::max(NetSeconds(m, config), 0.25f * n);
  const float k3 = StarModel::ThreeStarBudgetLight +
                   (StarModel::ThreeStarBudgetHard - StarModel::ThreeStarBudgetLight) * Difficulty(m);
  // The line's format gives three stars at least 0.6 s per tile of the clock.
  const float b3 = std::max(k3 * net, 0.6f * n);
  const float b2 = std::max(StarModel::TwoStarBudget * net, b3);
  const float total = std::max(StarModel::ClockBudget * net, b2);
  // Four decimals, as the table stores them.
  auto round = [](float v) { return std::round(v * 10000.0f) / 10000.0f; };
  return {round((total - b2) / n), round((b2 - b3) / n), round(b3 / n - 0.6f)};
}

int LevelReport::ExpectedStars(const LevelMeasure& m, const StarLine& line, const GameConfig& config) {
  const StarInfo info = DataUtils::MakeStarInfo(line, m.tiles);
  const float left = std::max(0.0f, info.maxPoint - NetSeconds(m, config));
  return left >= info.star3Point ? 3 : left >= info.star2Point ? 2 : left >= info.star1Point ? 1 : 0;
}

std::string LevelReport::StarTableText(const std::vector<StarLine>& lines) {
  std::string out = "level,c1,c2,c3\n";
  for (size_t k = 0; k < lines.size(); ++k)
    out += fmt::format("{},{:.4f},{:.4f},{:.4f}\n", k + 1, lines[k][0], lines[k][1], lines[k][2]);
  return out;
}

std::vector<LevelReport::Group> LevelReport::MeasureGroups(const fs::path& folder, const GameConfig& config,
                                                           int games, int builds, int jobs,
                                                           std::uint64_t seed) {
  std::vector<std::pair<std::string, fs::path>> folders;
  if (fs::is_directory(folder / "Packs")) {
    for (int p = 1; p <= config.GetTotalPack(); ++p)
      if (fs::is_directory(folder / "Packs" / std::to_string(p)))
        folders.emplace_back("pack " + std::to_string(p), folder / "Packs" / std::to_string(p));
    if (fs::is_directory(folder / "DailyData")) folders.emplace_back("daily", folder / "DailyData");
  } else {
    folders.emplace_back(folder.filename().string(), folder);
  }
  std::vector<Group> groups;
  for (const auto& [name, dir] : folders) {
    Group g{name, MeasureFolder(dir, games, builds, jobs, seed), {}};
    const fs::path table = dir / "star.txt";
    std::string text;
    if (fs::exists(table)) {
      const auto bytes = DataUtils::LoadFile(table);
      text.assign(bytes.begin(), bytes.end());
    }
    for (const LevelMeasure& m : g.levels)
      g.stars.push_back(text.empty() ? ChooseStarLine(m, config)
                                     : DataUtils::LoadStar(text, std::stoi(m.name), table.string()));
    groups.push_back(std::move(g));
  }
  return groups;
}

std::string LevelReport::CsvText(const std::vector<Group>& groups, const GameConfig& config) {
  std::string out =
      "group,level,tiles,mode,kinds,random_win_rate,smart_success,stored_cleared,builds_ok,builds,moves,"
      "steady_seconds,net_seconds,c1,c2,c3,expected_stars,proven\n";
  for (const Group& g : groups)
    for (size_t i = 0; i < g.levels.size(); ++i) {
      const LevelMeasure& m = g.levels[i];
      const StarLine& s = g.stars[i];
      out += fmt::format(
          "{},{},{},{},{},{:.3f},{:.3f},{},{},{},{},{:.1f},{:.1f},{:.4f},{:.4f},{:.4f},{},{}\n", g.name,
          m.name, m.tiles, m.mode == PlayMode::Collect ? "collect" : "classic", m.kinds, m.randomWinRate,
          m.smartSuccess, m.storedCleared ? 1 : 0, m.buildsOk, m.builds, m.moves, m.steadySeconds,
          NetSeconds(m, config), s[0], s[1], s[2], ExpectedStars(m, s, config), m.proven);
    }
  return out;
}

std::vector<std::uint8_t> LevelReport::Picture(const std::vector<Group>& groups, const GameConfig& config) {
  size_t count = 0;
  for (const Group& g : groups) count += g.levels.size();
  constexpr int Left = 70, Right = 30, Gap = 14, Cell = 4;
  const int width = std::max(800, Left + Right + int(count) * Cell + Gap * int(groups.size()));
  constexpr int Height = 900;
  constexpr int RateTop = 70, RateBottom = 520;     // win rates
  constexpr int TilesTop = 580, TilesBottom = 740;  // tile counts
  constexpr int StarsTop = 770, StarsBottom = 800;  // expected stars
  const Rgb background{30, 33, 40}, grid{60, 65, 76}, text{225, 225, 230}, dim{150, 155, 165};
  const Rgb classic{90, 160, 240}, collect{245, 160, 60}, mean{255, 255, 255};
  const Rgb starColours[] = {{120, 40, 40}, {170, 110, 70}, {190, 195, 205}, {250, 205, 60}};
  Canvas c(width, Height);
  c.Fill(0, 0, width, Height, background);
  c.Text(Left, 18,
         "Difficulty curve: random player's win rate per level (blue classic, orange collect; white: mean)",
         2, text);
  for (int pct = 0; pct <= 100; pct += 25) {
    const int y = RateBottom - (RateBottom - RateTop) * pct / 100;
    c.Fill(Left, y, width - Right, y + 1, grid);
    c.Text(Left - 44, float(y) - 6, fmt::format("{}%", pct).c_str(), 2, dim);
  }
  c.Text(Left, TilesTop - 26, "tiles per level (bar; lines at 48, 96, 144)", 2, text);
  for (int t : {48, 96, 144}) {
    const int y = TilesBottom - (TilesBottom - TilesTop) * t / 144;
    c.Fill(Left, y, width - Right, y + 1, grid);
    c.Text(Left - 40, float(y) - 6, std::to_string(t).c_str(), 2, dim);
  }
  c.Text(8, StarsTop + 6, "stars", 2, text);
  c.Text(Left, StarsBottom + 14,
         "steady player's stars: gold 3, silver 2, bronze 1. Ticks: where a special kind first comes in.", 2,
         dim);

  int x = Left;
  std::map<std::string, bool> seen;
  int labelRow = 0;
  for (const Group& g : groups) {
    const int x0 = x;
    float sum = 0;
    for (size_t i = 0; i < g.levels.size(); ++i, x += Cell) {
      const LevelMeasure& m = g.levels[i];
      sum += m.randomWinRate;
      const int y = RateBottom - int((RateBottom - RateTop) * m.randomWinRate);
      c.Disc(float(x) + Cell / 2.0f, float(y), 2.5f, m.mode == PlayMode::Collect ? collect : classic);
      const int h = (TilesBottom - TilesTop) * std::min(m.tiles, 144) / 144;
      c.Fill(x, TilesBottom - h, x + Cell - 1, TilesBottom, m.mode == PlayMode::Collect ? collect : classic);
      const int stars = ExpectedStars(m, g.stars[i], config);
      c.Fill(x, StarsTop, x + Cell - 1, StarsBottom, starColours[std::clamp(stars, 0, 3)]);
      // Each kind's first level over all groups, in the order given.
      size_t start = 0;
      while (start < m.kinds.size()) {
        const size_t colon = m.kinds.find(':', start);
        const std::string kind = m.kinds.substr(start, colon - start);
        start = m.kinds.find(' ', colon);
        start = start == std::string::npos ? m.kinds.size() : start + 1;
        if (seen[kind]) continue;
        seen[kind] = true;
        const float ly = float(RateTop + 4 + 16 * (labelRow++ % 8));
        c.Fill(x + 1, RateTop - 6, x + 2, RateBottom, {60, 120, 70});
        c.Fill(x + 2, int(ly) - 2, x + 6 + int(Canvas::TextWidth(kind.c_str(), 1.5f)), int(ly) + 13,
               background);
        c.Text(float(x) + 4, ly, kind.c_str(), 1.5f, {120, 215, 130});
      }
    }
    if (!g.levels.empty()) {
      const int y = RateBottom - int((RateBottom - RateTop) * sum / float(g.levels.size()));
      c.Fill(x0, y - 1, x, y + 1, mean);
    }
    c.Text(float(x0), RateBottom + 8, g.name.c_str(), 1.5f, dim);
    x += Gap;
  }
  return EncodeRgbaPng(c.pixels, width, Height);
}

}  // namespace Mahjong

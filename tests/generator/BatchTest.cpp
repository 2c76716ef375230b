// Batches end to end, the Collect re-test, thumbnails, and the real mahjong-gen program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "GeneratorFixture.h"
#include "generator/LevelBatch.h"
#include "generator/LevelFiles.h"
#include "generator/SpecialTileService.h"
#include "generator/Thumbnail.h"
#include "solver/BotController.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;

// Rows are read by the position of their twenty cells. The header line and the row starting
// "9,pandas" are cut out of this text by other tests, so their wording and order matter beyond
// this constant. Level 4 is a Classic row on two layers, level 9 a Collect row on three.
const char* const Table =
    "id,name,mode,objectives,a,b,width,height,layers,blockers,powerups,amount,winrate,symmetry,fill,odd,s1,"
    "s2,s3,reward\n"
    "4,classic,0,,,,8,8,2,,,48,60,1,60,0,60,90,120,5\n"
    "9,pandas,1,[0_4_1x1],,,8,8,3,[1_2_1x1],[0_2_1x1],64,50,1,60,2,60,90,120,5\n";

// Gives each test a folder of its own, removed afterwards with what is in it, and a batch set up
// with a fixed seed, so that two batches configured alike can be compared byte by byte.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override { root = MakeTempFolder(); }
  void TearDown() override { fs::remove_all(root); }

  // Sets the win rate to be measured over 20 games. A test that needs another number sets
  // testWinRateTime after this call, as the value here would overwrite an earlier one.
  void Configure(LevelBatch& batch, const fs::path& out, int jobs, const std::string& table = Table) {
    SpecialTileService service;
    ReadMapInfoTable(table, "table", service, batch.mapInfoList);
    batch.exportFolderPath = out;
    batch.jobs = jobs;
    batch.seed = 5;
    batch.testWinRateTime = 20;
  }
  // Paths are relative to the folder, so the lists of two output folders can be compared directly,
  // and sorted, because a directory is walked in no fixed order.
  std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir));
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path root;
};

TEST_F(BatchTest, WrittenLevelsLoadFitAndAreClearedAfterPregen) {
  LevelBatch batch;
  Configure(batch, root / "out", 2);
  batch.GenerateMaps(25);
  // Two rows with 25 attempts each give 50; the number of files is counted apart in writtenNb.
  EXPECT_EQ(batch.totalBuildIndex, 50);
  EXPECT_EQ(batch.totalBuildNb, 50);
  const std::vector<fs::path> written = batch.drawList->Drain();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(int(written.size()), batch.writtenNb.load());
  // Indexed by whether the level is 9, so slot 0 stands for level 4 and slot 1 for level 9.
  bool bothRows[2] = {false, false};
  LevelCreator creator;
  for (const fs::path& path : written) {
    SCOPED_TRACE(path.string());
    const MapData map = DataUtils::LoadMap(path);  // fits the board of play, or throws
    // A name such as map_4_0_55 splits into four parts: the word map, the level id, the attempt's
    // index and the win rate.
    const auto parts = NameParts(path);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1], std::to_string(map.mapId));
    EXPECT_EQ(path.parent_path().filename().string(), parts[1]);
    bothRows[map.mapId == 9] = true;
    // Fence tiles are not matched and are left out; the remaining tiles have to be even in number
    // or one would be left without a partner.
    const auto toPair = std::count_if(map.tiles.begin(), map.tiles.end(), [](const TileData& t) {
      return t.objectiveType != ObjectiveType::FenceTile;
    });
    EXPECT_EQ(toPair % 2, 0);
    EXPECT_TRUE(
        std::all_of(map.tiles.begin(), map.tiles.end(), [](const TileData& t) { return t.type == 0; }));

    // The batch writes layouts with type 0 throughout; Pregen deals the faces, and the bot then
    // has to clear the dealt board.
    creator.Pregen(path, root / "dealt.bytes");
    MapData dealt = DataUtils::LoadMap(root / "dealt.bytes");
    BoardController board(20, 22, 6);
    PoolController pool(false, false);
    TileController tiles(board, pool);
    InitTiles(tiles, dealt, int(dealt.tiles.size()), false, false);
    BotController bot;
    EXPECT_TRUE(bot.PlaySmart(tiles));
    tiles.Clear(true);
  }
  EXPECT_TRUE(bothRows[0] && bothRows[1]);

  // Thumbnails: a 1024 × 1024 PNG beside each level file.
  EXPECT_EQ(batch.DrawThumbnails({written.front()}, 1),
            std::vector<fs::path>{written.front().string() + ".png"});
  // In a PNG the width is four bytes at offset 16 and the height four at offset 20, high byte
  // first, so 1024 is stored as 0, 0, 4, 0. The signature's letters begin at byte 1.
  const auto png = ReadAll(fs::path(written.front().string() + ".png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ((png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]), 1024);
  EXPECT_EQ((png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]), 1024);
}

TEST_F(BatchTest, SameSeedSameBytesWhateverTheThreads) {
  LevelBatch one, two;
  Configure(one, root / "one", 1);
  Configure(two, root / "two", 2);
  one.GenerateMaps(10);
  two.GenerateMaps(10);
  const auto files = Files(root / "one");
  // An empty output would let the comparisons below pass without comparing anything.
  ASSERT_FALSE(files.empty());
  ASSERT_EQ(files, Files(root / "two"));
  for (const fs::path& f : files) EXPECT_EQ(ReadAll(root / "one" / f), ReadAll(root / "two" / f)) << f;

  // A slice of the table writes what the whole table wrote for those rows.
  LevelBatch slice;
  Configure(slice, root / "slice", 1);
  // Leaves level 9 alone and first in the list. Its files must still match, so a row's random
  // numbers may depend neither on its place in the table nor on the rows before it.
  slice.mapInfoList.erase(slice.mapInfoList.begin());
  slice.GenerateMaps(10);
  const auto sliceFiles = Files(root / "slice");
  ASSERT_FALSE(sliceFiles.empty());
  for (const fs::path& f : sliceFiles) EXPECT_EQ(ReadAll(root / "slice" / f), ReadAll(root / "one" / f)) << f;
}

// A row lays out its next attempts while the games of the earlier ones play, and lays them out again when
// a test forgets the saved base: a row whose target is the rate its layouts get forgets it often, and still
// writes the bytes one attempt after the other writes.
TEST_F(BatchTest, AttemptsLaidOutAheadWriteWhatOneAfterTheOtherWrites) {
  // Takes the header with its line break from the shared table and adds two rows whose targets are
  // 90 and 80.
  const std::string table = std::string(Table).substr(0, std::string(Table).find('\n') + 1) +
                            "3,near its rate,0,,,,8,8,2,,,48,90,0,60,0,60,90,120,5\n"
                            "5,pandas near,1,[0_4_1x1],,,8,8,3,,,64,80,1,60,2,60,90,120,5\n";
  auto run = [&](const fs::path& out, int jobs) {
    LevelBatch batch;
    Configure(batch, out, jobs, table);
    batch.testWinRateTime = 40;
    batch.GenerateMaps(30);
    EXPECT_EQ(batch.totalBuildIndex, 60);
  };
  run(root / "one", 1);
  // Six threads on two rows call for work ahead within a row; the run with one thread is the
  // reference.
  run(root / "many", 6);
  const auto files = Files(root / "one");
  ASSERT_EQ(files, Files(root / "many"));
  int forgotten = 0;  // files whose rate is within 10 points of the target: each forgets the base
  for (const fs::path& f : files) {
    EXPECT_EQ(ReadAll(root / "one" / f), ReadAll(root / "many" / f)) << f;
    const std::string name = f.stem().string();
    // The rate is the number after the last underscore: map_3_7_88 gives 88, which lies between 80
    // and 100 and so counts for row 3 with its target of 90.
    const int rate = std::stoi(name.substr(name.rfind('_') + 1));
    const int target = f.parent_path() == "3" ? 90 : 80;
    forgotten += rate > target - 10 && rate < target + 10;
  }
  // Without enough such files the runs could agree while the saved base was hardly ever forgotten.
  EXPECT_GE(forgotten, 5) << "the rows should hit their targets often";
}

TEST_F(BatchTest, SecondStartIsIgnoredAndStoppingKeepsTheFiles) {
  LevelBatch batch;
  Configure(batch, root / "out", 1);
  // A thousand games an attempt keep the batch busy long enough for the second start and the stop
  // to meet it running.
  batch.testWinRateTime = 1000;
  ASSERT_TRUE(batch.GenerateInThread(1000));
  EXPECT_FALSE(batch.GenerateInThread(1));
  while (batch.writtenNb == 0 && batch.isRunning) std::this_thread::yield();
  // Returns once the batch has ended, so the flags and counters below no longer change.
  batch.CloseThread();
  EXPECT_FALSE(batch.isRunning);
  // Two rows of 1000 attempts would make 2000, so a lower count shows that the batch was cut
  // short.
  EXPECT_LT(batch.totalBuildIndex, 2000);
  for (const fs::path& path : batch.drawList->Drain()) EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(BatchTest, TwoRowsWithOneLevelIdAreRefused) {
  LevelBatch batch;
  Configure(batch, root / "out", 1);
  // Files go to a folder named after the level id, so two rows with one id would write into the
  // same place. The refusal comes before the output folder is made.
  batch.mapInfoList[1].lvId = batch.mapInfoList[0].lvId;
  EXPECT_THROW(batch.GenerateMaps(1), std::invalid_argument);
  EXPECT_FALSE(fs::exists(root / "out"));
}

TEST_F(BatchTest, CollectRetestRenamesByTruncatedRate) {
  LevelBatch batch;
  Configure(batch, root / "out", 1);
  // Keeps the first row, the Classic level 4, so the mode found after the re-test shows a change.
  batch.mapInfoList.resize(1);
  batch.GenerateMaps(3);
  const fs::path dir = root / "out" / "4";
  const auto before = LevelFilesIn(dir);
  ASSERT_FALSE(before.empty());
  // Drawn first so that the renaming has pictures to take along with the levels.
  batch.DrawThumbnails(before, 1);
  LevelCreator creator;
  const auto moved = creator.RetestCollect(dir);
  ASSERT_EQ(moved.size(), before.size());
  for (const auto& [from, to] : moved) {
    const auto a = NameParts(from), b = NameParts(to);
    // The level id and the attempt's index stay as they were; the rate at the end of the name may
    // differ.
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_EQ(DataUtils::LoadMap(to).playMode, PlayMode::Collect);
    EXPECT_TRUE(fs::exists(to.string() + ".png"));
  }
}

// Runs the real program; returns its exit code with its stdout and stderr.
// A run that outlasts `seconds` is killed (exit code 124).
int RunGen(const std::string& args, std::string& out, std::string& err, const fs::path& scratch,
           int seconds = 120) {
  // The arguments pass through the shell unquoted, so the paths in them must hold no spaces. Each
  // run writes over out.txt and err.txt in the scratch folder.
  const std::string command = "timeout " + std::to_string(seconds) + " " + std::string(MAHJONG_GEN) + " " +
                              args + " >" + (scratch / "out.txt").string() + " 2>" +
                              (scratch / "err.txt").string();
  const int status = std::system(command.c_str());
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  out = read(scratch / "out.txt");
  err = read(scratch / "err.txt");
  // system returns a wait status, not the exit code itself, which has to be taken out of it.
  return WEXITSTATUS(status);
}

// The README's recipe on this machine: a table cut into --rows shards that GNU parallel runs as separate
// processes, each into its own folder; the folders copied into one give byte for byte what one run of the
// whole table gives, thumbnails included.
TEST_F(BatchTest, ShardsRunUnderGnuParallelMergeIntoWhatOneRunWrites) {
  ASSERT_EQ(std::system("command -v parallel >/dev/null"), 0)
      << "GNU parallel is missing: scripts/install-deps.sh";
  // A third row gives the two shards unequal work: the slices 1-1 and 2-3, with rows counted from
  // 1 after the header and both ends included.
  std::ofstream(root / "t.csv") << Table << "12,third,0,,,,8,8,2,,,32,60,0,60,0,60,90,120,5\n";
  const std::string gen = std::string(MAHJONG_GEN) + " batch " + (root / "t.csv").string() +
                          " --attempts 4 --games 20 --seed 9 --jobs 2";
  ASSERT_EQ(std::system((gen + " --out " + (root / "one").string() + " >/dev/null 2>&1").c_str()), 0);
  // parallel puts each slice in place of both pairs of braces, so the slice names its own folder
  // too; with --halt now,fail=1 the first failing shard stops the run.
  const std::string shards = "parallel --halt now,fail=1 " + gen + " --rows {} --out " +
                             (root / "shard").string() + "/{} ::: 1-1 2-3 >/dev/null 2>" +
                             (root / "err.txt").string();
  ASSERT_EQ(std::system(shards.c_str()), 0) << [&] {
    const auto bytes = ReadAll(root / "err.txt");
    return std::string(bytes.begin(), bytes.end());
  }();
  // The dot after the folder name makes cp copy what is inside each shard's folder, so the level
  // folders meet directly under merged.
  const std::string merge = "mkdir -p " + (root / "merged").string() + " && for d in " +
                            (root / "shard").string() + "/*/; do cp -r \"$d\". " +
                            (root / "merged").string() + "/; done";
  ASSERT_EQ(std::system(merge.c_str()), 0);

  const auto files = Files(root / "one");
  EXPECT_TRUE(
      std::any_of(files.begin(), files.end(), [](const fs::path& f) { return f.extension() == ".png"; }));
  for (const char* id : {"4", "9", "12"})
    EXPECT_TRUE(fs::is_directory(root / "one" / id)) << "no level written for row " << id;
  ASSERT_EQ(Files(root / "merged"), files);
  for (const fs::path& f : files) EXPECT_EQ(ReadAll(root / "merged" / f), ReadAll(root / "one" / f)) << f;
}

// Several tables in one batch share its threads; each table's rows go to a folder named after it, with the
// files a batch of that table alone writes (the same level ids in two tables do not meet).
TEST_F(BatchTest, SeveralTablesInOneBatchWriteWhatEachAloneWrites) {
  const std::string header = std::string(Table).substr(0, std::string(Table).find('\n') + 1);
  std::ofstream(root / "first.csv") << Table;
  // Uses level id 4 again with another layout, so rows from the two tables would collide if they
  // shared a folder.
  std::ofstream(root / "second.csv") << header << "4,other,0,,,,6,10,3,[0_4_1x1],,56,70,0,60,0,60,90,120,5\n";
  const std::string options = " --attempts 4 --games 20 --seed 9 --no-thumbnails";
  std::string out, err;
  ASSERT_EQ(RunGen("batch " + (root / "first.csv").string() + " " + (root / "second.csv").string() +
                       " --out " + (root / "all").string() + options + " --jobs 3",
                   out, err, root),
            0)
      << err;
  for (const char* name : {"first", "second"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(RunGen("batch " + (root / (std::string(name) + ".csv")).string() + " --out " +
                         (root / "alone" / name).string() + options + " --jobs 1",
                     out, err, root),
              0)
        << err;
    const auto files = Files(root / "alone" / name);
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(Files(root / "all" / name), files);
    for (const fs::path& f : files)
      EXPECT_EQ(ReadAll(root / "all" / name / f), ReadAll(root / "alone" / name / f)) << f;
  }

  fs::create_directories(root / "elsewhere");
  // A second table with the same file name in another folder: both would get an output folder
  // named "first".
  fs::copy_file(root / "first.csv", root / "elsewhere" / "first.csv");
  const struct {
    std::string tables, more, error;
  } refused[] = {
      {"first.csv elsewhere/first.csv", "", "would write to one folder first"},
      {"first.csv second.csv", " --rows 1-1", "--rows 1-1: a slice is of one table, and 2 are given"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.tables);
    std::string tables;
    // Splits the names at spaces and puts the test's folder before each. For "first.csv
    // second.csv" the first ends at 9, the next starts at 10, and the end of the text at 20 closes
    // the last one.
    for (size_t at = 0, end; at < c.tables.size(); at = end + 1) {
      end = std::min(c.tables.find(' ', at), c.tables.size());
      tables += (root / c.tables.substr(at, end - at)).string() + " ";
    }
    EXPECT_EQ(
        RunGen("batch " + tables + "--out " + (root / "refused").string() + options + c.more, out, err, root),
        1);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // The refusal has to come before any output is made.
    EXPECT_FALSE(fs::exists(root / "refused"));
  }
}

// pregen --list deals every file of its list as pregen of that file alone with its seed does, whatever the
// threads; a line that is not three tab-separated fields is named.
TEST_F(BatchTest, PregenListDealsEachFileAsPregenAloneDoes) {
  const fs::path shipped = fs::path(MAHJONG_SOURCE_DIR) / "resources/Packs/2";
  std::string list, out, err;
  for (int level = 1; level <= 4; ++level) {
    const std::string in = (shipped / (std::to_string(level) + ".bytes")).string();
    // Seeds 101 to 104: a different one for each file, so a seed given to the wrong file would
    // show in its bytes.
    const std::string seed = std::to_string(100 + level);
    list += in + "\t" + (root / ("list" + std::to_string(level) + ".bytes")).string() + "\t" + seed + "\n";
    ASSERT_EQ(RunGen("pregen " + in + " " + (root / ("alone" + std::to_string(level) + ".bytes")).string() +
                         " --seed " + seed,
                     out, err, root),
              0)
        << err;
  }
  std::ofstream(root / "list.txt") << list;
  ASSERT_EQ(RunGen("pregen --list " + (root / "list.txt").string() + " --jobs 3", out, err, root), 0) << err;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
  for (int level = 1; level <= 4; ++level)
    EXPECT_EQ(ReadAll(root / ("list" + std::to_string(level) + ".bytes")),
              ReadAll(root / ("alone" + std::to_string(level) + ".bytes")))
        << level;

  std::ofstream(root / "bad.txt") << list << "a.bytes b.bytes 7\n";
  EXPECT_EQ(RunGen("pregen --list " + (root / "bad.txt").string(), out, err, root), 1);
  EXPECT_NE(err.find("bad.txt line 5: not IN, OUT and SEED separated by tabs"), std::string::npos) << err;
  std::ofstream(root / "seed.txt") << "a.bytes\tb.bytes\t-3\n";
  EXPECT_EQ(RunGen("pregen --list " + (root / "seed.txt").string(), out, err, root), 1);
  EXPECT_NE(err.find("seed.txt line 1: the seed \"-3\" is not a whole number"), std::string::npos) << err;
}

TEST_F(BatchTest, SolveCommandPrintsResultAndTrace) {
  // A panda under a tile: the match that frees it sets it off.
  MapData map;
  // One move clears this board: matching the 3s on layer 1 and at column 6 uncovers the panda on
  // layer 0, which goes by itself and is listed after sd.
  map.tiles = {
      TileData(0, 0, 2, 2, 0, 0, ObjectiveType::PandaTile, BlockerType::None, PowerupType::None, true, 0),
      TileData(0, 0, 2, 2, 1, 3, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0),
      TileData(6, 0, 2, 2, 0, 3, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0)};
  const fs::path level = root / "panda.bytes";
  DataUtils::WriteToFile(level, DataUtils::SaveTiles(ExtraMapInfo{}, map.tiles));

  std::string out, err;
  ASSERT_EQ(RunGen("solve " + level.string() + " --trace --seed 1", out, err, root), 0) << err;
  // The pair may be printed with either tile first, so the expected text follows the order found.
  const bool firstOrder = out.find("(0,0,1) (6,0,0)") != std::string::npos;
  EXPECT_EQ(out, std::string("result: cleared\nmoves: 1\nleft: 0\n1: ") +
                     (firstOrder ? "(0,0,1) (6,0,0)" : "(6,0,0) (0,0,1)") + " match sd: (0,0,0)\n");

  EXPECT_NE(RunGen("solve " + (root / "missing.bytes").string(), out, err, root), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_NE(err.find("missing.bytes"), std::string::npos) << err;
}

// prove: a line per file, the winning line with --trace, the stacked pair unsolvable, a bad file named and
// the exit code 1 while the other files are still answered.
TEST_F(BatchTest, ProveCommandAnswersPerFile) {
  // Row 0 and a size of 2 by 2 are fixed; column, layer and face are what the boards here differ
  // in.
  auto tile = [](int x, int l, int face) {
    return TileData(x, 0, 2, 2, l, face, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0);
  };
  const fs::path pair = root / "pair.bytes", stacked = root / "stacked.bytes";
  // Columns 0 and 4 leave both tiles free at once. In the stacked board the upper tile lies on its
  // own partner, so the two are never free together.
  const std::vector<TileData> pairTiles = {tile(0, 0, 1), tile(4, 0, 1)},
                              stackedTiles = {tile(0, 0, 1), tile(0, 1, 1)};
  DataUtils::WriteToFile(pair, DataUtils::SaveTiles(ExtraMapInfo{}, pairTiles));
  DataUtils::WriteToFile(stacked, DataUtils::SaveTiles(ExtraMapInfo{}, stackedTiles));
  std::string out, err;
  ASSERT_EQ(RunGen("prove " + pair.string() + " " + stacked.string() + " --trace", out, err, root), 0) << err;
  EXPECT_EQ(out, pair.string() + ": solvable in 1 moves, 1 positions\n1: (0,0,0) (4,0,0) match\n" +
                     stacked.string() + ": unsolvable, 1 positions\n");
  // The bad file is named first, so an answer for the pair shows that the command went on after
  // the error. The error is on stdout, in that file's place.
  EXPECT_EQ(RunGen("prove " + (root / "missing.bytes").string() + " " + pair.string() + " --budget 10", out,
                   err, root),
            1);
  EXPECT_NE(out.find("missing.bytes: error: "), std::string::npos) << out;
  EXPECT_NE(out.find(pair.string() + ": solvable"), std::string::npos) << out;
  EXPECT_NE(RunGen("prove " + pair.string() + " --budget 0", out, err, root), 0);
}

TEST_F(BatchTest, InterruptedBatchKeepsWhatItWrote) {
  std::ofstream(root / "t.csv") << Table;
  const std::string out = (root / "out.txt").string();
  // Started with fork and exec rather than RunGen, because the test needs the process id to send
  // it a signal while it runs.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::freopen(out.c_str(), "w", stdout);
    std::freopen((root / "err.txt").c_str(), "w", stderr);
    execl(MAHJONG_GEN, MAHJONG_GEN, "batch", (root / "t.csv").c_str(), "--out", (root / "gen").c_str(),
          "--attempts", "100000", "--jobs", "2", "--seed", "3", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child at once, so it does not go on running the
    // test program as a second copy.
    _exit(127);
  }
  // Each level is listed as it is written (stdout is a file here, so only a flush shows it this early),
  // and has its thumbnail by then. Ctrl-C once the first level is listed.
  std::string firstLine;
  while (firstLine.empty() || firstLine.back() != '\n') {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    firstLine.assign(std::istreambuf_iterator<char>(in), {});
    // Keeps the text up to and including the first line break. With no break yet the whole text
    // stays, and the loop goes round again.
    firstLine = firstLine.substr(0, firstLine.find('\n') + (firstLine.find('\n') != std::string::npos));
    // waitpid gives 0 while the child still runs; this also ends the loop if the batch dies before
    // listing a level.
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the batch ended before it listed a level";
  }
  firstLine.pop_back();
  EXPECT_TRUE(fs::exists(firstLine)) << firstLine;
  EXPECT_TRUE(fs::exists(firstLine + ".png")) << firstLine;
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // The handled signal ends in an ordinary exit with 128 + 2, the shell's code for SIGINT, and not
  // in death by the signal.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::ifstream listed(out);
  int count = 0;
  // Goes through the whole list, including levels that were listed between the first line and the
  // stop.
  for (std::string line; std::getline(listed, line); ++count) {
    EXPECT_NO_THROW(DataUtils::LoadMap(line)) << line;
    EXPECT_TRUE(fs::exists(line + ".png")) << line;
  }
  EXPECT_GT(count, 0);
}

// A thumbnail that cannot be written (its name taken by a folder) fails the command; the levels stay.
TEST_F(BatchTest, ThumbnailsThatCannotBeWrittenFailTheBatch) {
  // Cuts the table before its second row, leaving the header and level 4.
  std::ofstream(root / "t.csv") << std::string(Table).substr(0, std::string(Table).find("9,pandas"));
  // The win rate in the name is not known beforehand, so a folder takes the name for each of 3
  // attempts and 101 rates, 303 in all.
  for (int index = 0; index < 3; ++index)
    for (int rate = 0; rate <= 100; ++rate)
      fs::create_directories(root / "gen" / "4" /
                             ("map_4_" + std::to_string(index) + "_" + std::to_string(rate) + ".bytes.png"));
  std::string out, err;
  EXPECT_EQ(RunGen("batch " + (root / "t.csv").string() + " --out " + (root / "gen").string() +
                       " --attempts 3 --games 5 --seed 1 --jobs 2",
                   out, err, root),
            1);
  EXPECT_NE(err.find("thumbnail(s) could not be written"), std::string::npos) << err;
  EXPECT_FALSE(out.empty()) << "the levels are still written and listed";
}

// A thread the system will not start (here: too little address space for its stack) ends the command
// with a message, the threads already started joined, instead of aborting the program.
TEST_F(BatchTest, ThreadsThatCannotStartEndTheCommandWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
  MapData map;
  map.tiles = {
      TileData(0, 0, 2, 2, 0, 0, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0),
      TileData(4, 0, 2, 2, 0, 0, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0)};
  DataUtils::WriteToFile(root / "a.bytes", DataUtils::SaveTiles(ExtraMapInfo{}, map.tiles));
  fs::create_directories(root / "numbered");
  DataUtils::WriteToFile(root / "numbered" / "1.bytes", DataUtils::SaveTiles(ExtraMapInfo{}, map.tiles));
  std::ofstream(root / "t.csv") << Table;
  const std::string commands[] = {
      "report " + (root / "numbered").string() + " --games 5 --jobs 1000",
      "test " + (root / "a.bytes").string() + " --games 20 --jobs 1000",
      "batch " + (root / "t.csv").string() + " --out " + (root / "gen").string() +
          " --attempts 2 --games 5 --no-thumbnails --jobs 1000",
      "thumbnails " + root.string() + " --jobs 1000",
  };
  for (const std::string& args : commands) {
    SCOPED_TRACE(args);
    // ulimit counts in units of 1024 bytes, so this allows a little under 1 GiB of address space,
    // far less than the stacks of 1000 threads take at the usual 8 MiB. The limit holds for this
    // shell and what it starts, not for the test itself.
    const std::string command = "ulimit -v 1000000; timeout 60 " + std::string(MAHJONG_GEN) + " " + args +
                                " >/dev/null 2>" + (root / "err.txt").string();
    const int status = std::system(("bash -c '" + command + "'").c_str());
    const auto bytes = ReadAll(root / "err.txt");
    const std::string err(bytes.begin(), bytes.end());
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("cannot start 1000 threads"), std::string::npos) << err;
    // The C++ runtime prints this word when a program ends by an exception nobody caught.
    EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
  }
  EXPECT_FALSE(fs::exists(root / "gen" / "4")) << "no row starts before every thread has";
}

TEST_F(BatchTest, CheckCommandAndBadTables) {
  MapData map;
  map.tiles = {
      TileData(0, 0, 2, 2, 0, 0, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0)};
  // A single tile has no partner, so the check has to call this level bad.
  DataUtils::WriteToFile(root / "odd.bytes", DataUtils::SaveTiles(ExtraMapInfo{}, map.tiles));
  // The copy is moved to column 4, which makes a free pair.
  map.tiles.push_back(map.tiles[0]);
  map.tiles[1].gridX = 4;
  DataUtils::WriteToFile(root / "good.bytes", DataUtils::SaveTiles(ExtraMapInfo{}, map.tiles));
  std::string out, err;
  EXPECT_EQ(
      RunGen("check " + (root / "good.bytes").string() + " " + (root / "odd.bytes").string(), out, err, root),
      1);
  EXPECT_NE(out.find("ok " + (root / "good.bytes").string() + ": 2 tiles\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad " + (root / "odd.bytes").string() + ": "), std::string::npos) << out;

  // The row before the bad line is still generated.
  std::ofstream(root / "t.csv") << std::string(Table) << "5,short,0,,,,8,8\n";
  EXPECT_EQ(RunGen("batch " + (root / "t.csv").string() + " --out " + (root / "gen").string() +
                       " --attempts 3 --games 5 --jobs 2 --seed 1 --no-thumbnails",
                   out, err, root),
            1);
  EXPECT_NE(err.find("line 4: the row has 8 cells, needs 20"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(root / "gen" / "4"));
}

TEST_F(BatchTest, BadCommandLinesAndTablesGetReadableErrors) {
  const std::string rows = "1,a,0,,,,8,8,2,,,48,60,0,60,0,60,90,120,5\n";
  // These column names differ from those of the shared table, as cells are found by position.
  const std::string header = "id,name,mode,objectives,a,b,w,h,l,bl,pu,amount,win,sym,fill,odd,s1,s2,s3,r\n";
  std::ofstream(root / "good.csv") << header << rows;
  std::ofstream(root / "empty.csv") << "";
  std::ofstream(root / "header.csv") << header;
  std::ofstream(root / "noheader.csv") << rows << rows;
  std::ofstream(root / "skipped.csv") << header << ",forgotten,0,,,,8,8,2,,,48,60,0,60,0,60,90,120,5\n"
                                      << rows;
  // The same as the good row but for an amount of 47 in place of 48, which is refused outright.
  std::ofstream(root / "never.csv") << header << "1,a,0,,,,8,8,2,,,47,60,0,60,0,60,90,120,5\n";
  // Ten tiles on six layers are accepted as a row but yield no level, which leads to the warning
  // instead of a table error.
  std::ofstream(root / "hopeless.csv") << header << "1,a,0,,,,8,8,6,,,10,60,0,60,0,60,90,120,5\n";
  std::ofstream(root / "word.csv") << header << "1,a,0,,,,eight,8,2,,,48,60,0,60,0,60,90,120,5\n";
  std::ofstream(root / "oneHopeless.csv") << header << rows << "2,a,0,,,,8,8,6,,,10,60,0,60,0,60,90,120,5\n";
  std::ofstream(root / "file") << "";
  const std::string quick = " --games 3 --seed 1 --no-thumbnails --jobs 1";
  auto batch = [&](const std::string& table, const std::string& more = "") {
    return "batch " + (root / table).string() + " --out " + (root / "gen").string() + quick + more;
  };
  struct Case {
    std::string args;
    int code;
    std::string error;  // on stderr
  };
  // A wrong option value ends with 105, a table or folder that cannot be used with 1. A batch that
  // wrote some level ends with 0, even if a row was skipped or gave nothing.
  const Case cases[] = {
      {batch("good.csv", " --attempts 0"), 105, "--attempts: must be at least 1, not 0"},
      {batch("good.csv", " --jobs 0"), 105, "--jobs: must be at least 1, not 0"},
      {batch("good.csv", " --games 0"), 105, "--games: must be at least 1, not 0"},
      {batch("good.csv", " --jobs many"), 105, "--jobs: expected a whole number, not \"many\""},
      {"thumbnails " + root.string() + " --jobs 0", 105, "--jobs: must be at least 1, not 0"},
      {batch("empty.csv"), 1, "empty.csv: the table is empty"},
      {batch("header.csv"), 1, "header.csv: no rows to generate"},
      {batch("noheader.csv"), 1,
       "noheader.csv: line 1 is a row of level 1, but the first line must be the header"},
      {batch("skipped.csv", " --attempts 2"), 0,
       "skipped.csv: line 2: no level id in column 1: the row is skipped"},
      {batch("word.csv"), 1, "word.csv: line 2: column 7 (width): \"eight\" is not a whole number"},
      {batch("never.csv"), 1, "line 2 (level 1): level parameters: amount 47 less 0 objective tile(s)"},
      {batch("hopeless.csv", " --attempts 2"), 1, "no level was written"},
      {batch("hopeless.csv", " --attempts 2"), 1,
       "line 2 (level 1): warning: no level written in 2 attempts"},
      {batch("oneHopeless.csv", " --attempts 2"), 0,
       "line 3 (level 2): warning: no level written in 2 attempts"},
      {"batch " + (root / "good.csv").string() + " --out " + (root / "file" / "sub").string() + quick, 1,
       "--out " + (root / "file" / "sub").string() + ": cannot create the folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    EXPECT_EQ(RunGen(c.args, out, err, root), c.code) << err;
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(err.find("179769"), std::string::npos) << err;
  }
  // An unwritable folder is found before any row is generated. Root writes anywhere but in /proc.
  fs::create_directories(root / "locked");
  fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path locked = access((root / "locked").c_str(), W_OK) != 0 ? root / "locked" : fs::path("/proc");
  if (fs::is_directory(locked)) {
    std::string out, err;
    EXPECT_EQ(
        RunGen("batch " + (root / "good.csv").string() + " --out " + locked.string() + quick, out, err, root),
        1);
    EXPECT_NE(err.find("--out " + locked.string() + ": cannot write there"), std::string::npos) << err;
    EXPECT_EQ(err.find("seed:"), std::string::npos) << "generation started: " << err;
  }
  // Given back so that TearDown meets an ordinary folder.
  fs::permissions(root / "locked", fs::perms::owner_all);
}

TEST_F(BatchTest, TestThumbnailsAndReadingRefuseWhatTheyCannotUse) {
  MapData map;
  map.tiles = {
      TileData(0, 0, 2, 2, 0, 0, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0),
      TileData(4, 0, 2, 2, 0, 0, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0)};
  const fs::path dir = root / "levels";
  fs::create_directories(dir);
  DataUtils::WriteToFile(dir / "a.bytes", DataUtils::SaveTiles(ExtraMapInfo{}, map.tiles));
  std::ofstream(dir / "b.bytes") << "not a level";
  std::string out, err;

  // thumbnails lists only the pictures it drew.
  EXPECT_EQ(RunGen("thumbnails " + dir.string() + " --jobs 2", out, err, root), 1);
  // The broken b.bytes makes the exit code 1, and the picture of a.bytes is drawn and listed all
  // the same.
  EXPECT_EQ(out, (dir / "a.bytes").string() + ".png\n");
  EXPECT_NE(err.find("b.bytes"), std::string::npos) << err;

  // No games: nothing undefined is printed.
  EXPECT_EQ(RunGen("test " + (dir / "a.bytes").string() + " --games 0", out, err, root), 0) << err;
  // With no games there is no rate or average to work out, so dashes stand in their places. Unlike
  // batch, this command accepts 0.
  EXPECT_EQ(out, "Win/Lose: 0/0\nWinRate: -\nTime (Min-Max-Avg):\n  - - -\nMove (Min-Max-Avg):\n  - - -\n");
  EXPECT_EQ(RunGen("test " + (dir / "a.bytes").string() + " --games 5 --seed 2", out, err, root), 0) << err;
  // The board is a single free pair, so no game can be lost.
  EXPECT_NE(out.find("Win/Lose: 5/0\nWinRate: 1\n"), std::string::npos) << out;

  // A FIFO is refused at once instead of waiting for a writer.
  ASSERT_EQ(mkfifo((root / "pipe.bytes").c_str(), 0600), 0);
  for (const char* command : {"check", "solve", "test"}) {
    SCOPED_TRACE(command);
    // Opening a FIFO for reading waits until someone writes, so the limit of 20 seconds would end
    // a run that tried. The message may be on either stream, and both are searched.
    RunGen(std::string("--verbose ") + command + " " + (root / "pipe.bytes").string(), out, err, root, 20);
    EXPECT_NE((out + err).find("not a regular file: " + (root / "pipe.bytes").string()), std::string::npos)
        << out << err;
  }
}

// report and stars over a folder of numbered levels: the same figures for the same seed, a star line per
// level, a CSV line per level and a PNG; a folder with a damaged level names the file.
TEST_F(BatchTest, ReportAndStarsCommandsOnAFolderOfLevels) {
  const fs::path shipped = fs::path(MAHJONG_SOURCE_DIR) / "resources/Packs/1";
  const fs::path levels = root / "lv";
  fs::create_directories(levels);
  // The levels are copied because a damaged file is added to the folder at the end.
  fs::copy_file(shipped / "1.bytes", levels / "1.bytes");
  fs::copy_file(shipped / "2.bytes", levels / "2.bytes");
  std::string out, err;
  const std::string stars = "stars " + levels.string() + " --games 20 --jobs 2 --seed 3 --out ";
  ASSERT_EQ(RunGen(stars + (root / "a.txt").string(), out, err, root), 0) << err;
  ASSERT_EQ(RunGen(stars + (root / "b.txt").string(), out, err, root), 0) << err;
  // One thread measures what two measure, the games of a level shared or not.
  ASSERT_EQ(
      RunGen("stars " + levels.string() + " --games 20 --jobs 1 --seed 3 --out " + (root / "c.txt").string(),
             out, err, root),
      0)
      << err;
  const auto a = DataUtils::LoadFile(root / "a.txt");
  EXPECT_EQ(a, DataUtils::LoadFile(root / "b.txt"));
  EXPECT_EQ(a, DataUtils::LoadFile(root / "c.txt"));
  const std::string table(a.begin(), a.end());
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
  EXPECT_NO_THROW(DataUtils::LoadStar(table, 2, "a.txt"));

  ASSERT_EQ(RunGen("report " + levels.string() + " --games 20 --builds 2 --out " + (root / "rep").string(),
                   out, err, root),
            0)
      << err;
  // The --out value is a stem: the figures go to rep.csv and the picture to rep.png.
  const auto csv = DataUtils::LoadFile(root / "rep.csv");
  const std::string text(csv.begin(), csv.end());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  EXPECT_NE(text.find("\nlv,1,"), std::string::npos) << text;
  EXPECT_NE(text.find(",expected_stars,proven\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",solvable\n"), std::string::npos) << text;
  EXPECT_NE(out.find("fewest good builds"), std::string::npos) << out;
  const auto png = DataUtils::LoadFile(root / "rep.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');

  // Three bytes are no level; the file is added last so that the runs above see two good ones.
  DataUtils::WriteToFile(levels / "3.bytes", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(RunGen("report " + levels.string() + " --games 5", out, err, root), 1);
  EXPECT_NE(err.find("3.bytes"), std::string::npos) << err;
}

}  // namespace
}  // namespace Mahjong::testing

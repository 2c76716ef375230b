/*
 * Tests the player's progress on disk: one level list per pack, named p and the pack number, and
 * pList with the totals of the packs. A win goes first into the level list and then into the pack
 * list, so a stop in between can leave the totals behind, and Init repairs them from the levels.
 * Damaged files are set aside under a numbered name, and a win that cannot be written waits in
 * memory for a later save. Several tests therefore call Close and Init to act out a new start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "DataFixtures.h"
#include "data/DataUtils.h"
#include "data/schema/Progress_generated.h"
#include "engine/core/FileIO.h"
#include "engine/core/SaveHealth.h"

namespace Mahjong {
namespace {

using ::testing::AllOf;
using testing::DataFolderTest;
using ::testing::HasSubstr;
using testing::LogCapture;
using testing::ReadAll;

// Drops the ids of the map but keeps its order, so the comparisons below also check the order of
// the records in the file. A LevelData is id, best stars and finish count.
std::vector<LevelData> Levels(const std::filesystem::path& path) {
  std::vector<LevelData> out;
  for (const auto& [id, level] : DataUtils::LoadLevelList(path)) out.push_back(level);
  return out;
}
// A PackData is id, completed levels and total stars.
std::vector<PackData> Packs(const std::filesystem::path& path) {
  std::vector<PackData> out;
  for (const auto& [id, pack] : DataUtils::LoadPackList(path)) out.push_back(pack);
  return out;
}

class Progress : public DataFolderTest {};

TEST_F(Progress, FreshInstall) {
  progress.Init();
  EXPECT_TRUE(std::filesystem::is_directory(Dat()));
  EXPECT_EQ(progress.GetMapData(1), nullptr) << "no pack loaded yet";
  // LoadMapDataOfPack returns the highest level id with a record, not their number: 0 for a pack
  // without a file, and 4 for a pack that holds levels 4 and 1.
  EXPECT_EQ(progress.LoadMapDataOfPack(1), 0);
  EXPECT_EQ(progress.GetPackData(1), nullptr);
  EXPECT_EQ(progress.GetMapData(1), nullptr);
}

TEST_F(Progress, InitRemovesTemporariesOfWritersThatDied) {
  std::filesystem::create_directories(Dat());
  // A temporary is named with a leading dot, the target's name, ".tmp", the writer's process id
  // and a counter. This one carries the id of the running test, so its writer is alive and it must
  // stay.
  const std::string mine = ".p1.tmp" + std::to_string(getpid()) + "-7";
  for (const std::string name : {".pList.tmp999999999-0", mine.c_str(), ".notours.tmp", "p2.tmp5-1"})
    std::ofstream(Dat() / name) << "x";
  progress.Init();
  // No process has the id 999999999, so its writer counts as dead. Of the files that stay, one has
  // no process id and another no leading dot, and Init must not delete what does not match the
  // pattern.
  EXPECT_FALSE(std::filesystem::exists(Dat() / ".pList.tmp999999999-0"));
  for (const std::string name : {mine.c_str(), ".notours.tmp", "p2.tmp5-1"})
    EXPECT_TRUE(std::filesystem::exists(Dat() / name)) << name;
}

TEST_F(Progress, WinsUpdateLevelAndPackRecords) {
  progress.Init();
  progress.SaveMapData(2, 4, 2);
  EXPECT_EQ(Levels(Dat() / "p2"), (std::vector<LevelData>{{4, 2, 1}}));
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{2, 1, 2}}));

  const auto firstPackList = std::filesystem::last_write_time(Dat() / "pList");
  // A repeat with fewer stars raises only the finish count. The pack totals build on the best
  // stars and on distinct levels, so they stay at 1 completed and 2 stars.
  progress.SaveMapData(2, 4, 1);
  EXPECT_EQ(Levels(Dat() / "p2"), (std::vector<LevelData>{{4, 2, 2}})) << "best stars kept, count raised";
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{2, 1, 2}}));
  EXPECT_GE(std::filesystem::last_write_time(Dat() / "pList"), firstPackList);

  progress.SaveMapData(2, 1, 0);
  EXPECT_EQ(Levels(Dat() / "p2"), (std::vector<LevelData>{{4, 2, 2}, {1, 0, 1}})) << "file order, then new";
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{2, 2, 2}})) << "a 0-star win counts as completed";
  EXPECT_EQ(progress.LoadMapDataOfPack(2), 4);
  ASSERT_NE(progress.GetMapData(1), nullptr);
  // GetMapData has no pack argument: it answers for the pack loaded last.
  EXPECT_EQ(*progress.GetMapData(1), (LevelData{1, 0, 1}));

  // A win in another pack goes to that pack's file only.
  const auto p2 = ReadAll(Dat() / "p2");
  progress.SaveMapData(3, 1, 3);
  EXPECT_EQ(ReadAll(Dat() / "p2"), p2);
  EXPECT_EQ(Levels(Dat() / "p3"), (std::vector<LevelData>{{1, 3, 1}}));
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{2, 2, 2}, {3, 1, 3}}));
  EXPECT_EQ(*progress.GetPackData(3), (PackData{3, 1, 3}));

  // A new start reads the same state back.
  progress.Close();
  progress.Init();
  EXPECT_EQ(*progress.GetPackData(2), (PackData{2, 2, 2}));
  EXPECT_EQ(progress.GetLevelPath(3), Dat() / "p3");
}

TEST_F(Progress, ZeroStarIsStoredAsAnAbsentField) {
  IdMap<LevelData> levels;
  levels.TryAdd(1, {1, 0, 1});
  const auto bytes = DataUtils::EncodeLevelList(levels);
  const Data::DMap* map = flatbuffers::GetRoot<Data::DMapList>(bytes.data())->maps()->Get(0);
  // The generated table types derive privately from flatbuffers::Table, so CheckField is reachable
  // only through the cast. The star() getter would not help, as it gives 0 for an absent and for a
  // stored zero alike.
  const auto* table = reinterpret_cast<const flatbuffers::Table*>(map);
  EXPECT_FALSE(table->CheckField(Data::DMap::VT_STAR));
  EXPECT_TRUE(table->CheckField(Data::DMap::VT_FINISHEDCOUNT));
}

TEST_F(Progress, GoldenPackList) {
  IdMap<PackData> packs;
  packs.TryAdd(1, {1, 3, 7});
  // The total of 0 is on purpose: it is left out of the bytes, so this record is laid out
  // differently from the first.
  packs.TryAdd(2, {2, 1, 0});
  // The same bytes as flatc -b gives for
  // {"packs":[{"id":1,"completed":3,"totalStar":7},{"id":2,"completed":1}]}.
  const std::vector<std::uint8_t> golden = {
      0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x08, 0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x00,
      0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00,
      0x08, 0x00, 0x0e, 0x00, 0x04, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x10, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0c, 0x00,
      0x0a, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
  };
  EXPECT_EQ(DataUtils::EncodePackList(packs), golden);
}

TEST_F(Progress, DamagedListsAreKeptAsideAndWhatCanBeReadGoesOn) {
  std::filesystem::create_directories(Dat());
  const std::vector<std::uint8_t> garbage = {0x10, 0, 0, 0, 'n', 'o', 't', ' ', 'a', ' ', 'b', 'u', 'f'};
  DataUtils::WriteToFile(Dat() / "pList", garbage);
  {
    LogCapture log;
    progress.Init();
    EXPECT_THAT(log.Text(), AllOf(HasSubstr("pList"), HasSubstr("damaged"), HasSubstr("pList.damaged-1")));
  }
  EXPECT_EQ(ReadAll(Dat() / "pList.damaged-1"), garbage);
  // Nothing could be read from the file, so no new list is written at once; the first win creates
  // it.
  EXPECT_FALSE(std::filesystem::exists(Dat() / "pList"));
  progress.SaveMapData(1, 1, 3);
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{1, 1, 3}}));

  // Two records under one id: the first stays, the file is kept aside and rewritten with what was read.
  std::vector<std::uint8_t> twice;
  {
    flatbuffers::FlatBufferBuilder builder(1024);
    // The arguments are id, stars and finish count. The third record repeats id 5 with other
    // values, so it shows which of the two is kept.
    std::vector<flatbuffers::Offset<Data::DMap>> maps = {Data::CreateDMap(builder, 5, 3, 2),
                                                         Data::CreateDMap(builder, 6, 1, 1),
                                                         Data::CreateDMap(builder, 5, 0, 9)};
    builder.Finish(Data::CreateDMapList(builder, builder.CreateVector(maps)));
    twice.assign(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
  }
  DataUtils::WriteToFile(Dat() / "p4", twice);
  {
    LogCapture log;
    // A repeated id is damage to the content although the buffer itself is well formed. Ids 5 and
    // 6 remain and the highest is returned.
    EXPECT_EQ(progress.LoadMapDataOfPack(4), 6);
    EXPECT_THAT(log.Text(), AllOf(HasSubstr("p4"), HasSubstr("two records with one id")));
  }
  EXPECT_EQ(ReadAll(Dat() / "p4.damaged-1"), twice);
  EXPECT_EQ(Levels(Dat() / "p4"), (std::vector<LevelData>{{5, 3, 2}, {6, 1, 1}}));

  // A second damage of the same file does not replace the first one kept aside.
  DataUtils::WriteToFile(Dat() / "p4", garbage);
  // Pack 4 is already the loaded one, yet the call reads the file again and finds the new damage.
  EXPECT_EQ(progress.LoadMapDataOfPack(4), 0);
  EXPECT_EQ(ReadAll(Dat() / "p4.damaged-1"), twice);
  EXPECT_EQ(ReadAll(Dat() / "p4.damaged-2"), garbage);
}

// A stop between the two files of a win leaves the pack totals behind its levels: the next start sets
// them from the levels, with a line in the log.
TEST_F(Progress, StaleTotalsAreSetFromTheLevelsAtStart) {
  progress.Init();
  progress.SaveMapData(2, 1, 3);
  progress.SaveMapData(2, 2, 3);
  // Taken after two wins, so it holds 2 levels and 6 stars; the third win then brings the levels
  // to 3 and 9.
  const auto stale = ReadAll(Dat() / "pList");
  progress.SaveMapData(2, 3, 3);
  DataUtils::WriteToFile(Dat() / "pList", stale);  // as if the stop came before the pack list's write
  DataUtils::SaveLevelList({}, Dat() / "p5");
  // No win is pending here, so Close leaves the older pack list on disk for Init to find.
  progress.Close();
  LogCapture log;
  progress.Init();
  EXPECT_THAT(log.Text(), HasSubstr("pack 2 totals were 2/6 over levels holding 3/9"));
  ASSERT_NE(nullptr, progress.GetPackData(2));
  EXPECT_EQ(*progress.GetPackData(2), (PackData{2, 3, 9}));
  // The corrected totals are also written back, so the next start finds nothing to repair.
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{2, 3, 9}}));
  EXPECT_EQ(nullptr, progress.GetPackData(5)) << "an empty level list makes no pack record";
}

// A disk that refuses the win: the error reaches the caller, the win stays in memory (also across a
// change of the loaded pack) and a later save writes it.
TEST_F(Progress, AWinTheDiskRefusesStaysInMemoryUntilSaved) {
  progress.Init();
  // Clears what an earlier test may have left, so the trouble seen below belongs to this save.
  SaveHealth::Reset();
  ASSERT_TRUE(FileIO::InstallFault("full:1"));
  EXPECT_THROW(progress.SaveMapData(3, 7, 2), std::system_error);
  FileIO::SetFaultHook(nullptr);
  EXPECT_TRUE(SaveHealth::Troubled());
  EXPECT_EQ("the disk is full", SaveHealth::Reason());
  EXPECT_TRUE(progress.HasPending());
  // The failed write leaves no file under the real name, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(Dat() / "p3"));
  progress.LoadMapDataOfPack(1);
  // With no p3 on disk, the 7 can only come from the win held in memory. Loading a pack must not
  // replace unsaved records with the older state of the file.
  EXPECT_EQ(progress.LoadMapDataOfPack(3), 7);
  ASSERT_NE(nullptr, progress.GetPackData(3));
  EXPECT_EQ(*progress.GetPackData(3), (PackData{3, 1, 2}));
  // Writes both the level list and the pack list. Success also clears the trouble flag, so no
  // separate Reset is needed at the end.
  progress.SavePending();
  EXPECT_FALSE(SaveHealth::Troubled());
  EXPECT_FALSE(progress.HasPending());
  EXPECT_EQ(Levels(Dat() / "p3"), (std::vector<LevelData>{{7, 2, 1}}));
  EXPECT_EQ(Packs(Dat() / "pList"), (std::vector<PackData>{{3, 1, 2}}));
}

}  // namespace
}  // namespace Mahjong

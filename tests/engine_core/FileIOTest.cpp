// The whole-file helpers: atomic replacement, errors that name the path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "TestSupport.h"
#include "engine/core/FileIO.h"

namespace Mahjong::testing {
namespace {

using ::testing::HasSubstr;

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override { root = MakeTempFolder("mahjong-fileio"); }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(FileIOTest, WritesReplaceWholeFilesAndFailuresKeepTheOldOne) {
  const auto path = root / "file";
  FileIO::SaveFile(path, "old contents");
  FileIO::SaveFile(path, "new");
  EXPECT_EQ(ReadAll(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));

  // A full disk, as the file-size limit makes it: the write fails and the old file stays whole.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(FileIO::SaveFile(path, std::string(1000, 'x')), std::system_error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(ReadAll(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));

  EXPECT_THROW(FileIO::SaveFile(root / "missing" / "file", "x"), std::system_error);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(root))
    names.push_back(e.path().filename().string());
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("file")) << "no temporary file is left";
  EXPECT_THAT([&] { FileIO::LoadFile(root / "nothing"); },
              ::testing::ThrowsMessage<std::system_error>(HasSubstr((root / "nothing").string())));
}

TEST_F(FileIOTest, KeepAsideNeverOverwritesAnEarlierCopy) {
  const auto path = root / "save";
  FileIO::SaveFile(path, "first");
  EXPECT_EQ(FileIO::KeepAside(path), root / "save.damaged-1");
  FileIO::SaveFile(path, "second");
  EXPECT_EQ(FileIO::KeepAside(path), root / "save.damaged-2");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(ReadAll(root / "save.damaged-1"), (std::vector<std::uint8_t>{'f', 'i', 'r', 's', 't'}));
}

TEST_F(FileIOTest, LeftoverTempsOfDeadWritersGoOthersStay) {
  // pid 999999999 is above any pid_max (at most 2^22): no such process runs.
  for (const char* name : {".save.tmp999999999-0", ".save.tmp1-0", "save", ".save.tmpx-0"})
    FileIO::SaveFile(root / name, "x");
  EXPECT_EQ(FileIO::RemoveLeftoverTemps(root), 1);
  EXPECT_FALSE(std::filesystem::exists(root / ".save.tmp999999999-0"));
  EXPECT_TRUE(std::filesystem::exists(root / ".save.tmp1-0")) << "pid 1 is alive";
  EXPECT_TRUE(std::filesystem::exists(root / ".save.tmpx-0")) << "not one of ours";
}

}  // namespace
}  // namespace Mahjong::testing

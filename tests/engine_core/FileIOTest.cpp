// The whole-file helpers: atomic replacement, errors that name the path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>

#include "TestSupport.h"
#include "engine/core/AsyncWriter.h"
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

// Both modes replace the file whole; Atomic only leaves out the flush to the disk.
TEST_F(FileIOTest, WritesReplaceWholeFilesAndFailuresKeepTheOldOne) {
  for (const FileIO::WriteMode mode : {FileIO::WriteMode::Durable, FileIO::WriteMode::Atomic}) {
    SCOPED_TRACE(mode == FileIO::WriteMode::Durable ? "durable" : "atomic");
    const auto folder = root / (mode == FileIO::WriteMode::Durable ? "durable" : "atomic");
    std::filesystem::create_directories(folder);
    const auto write = [mode](const std::filesystem::path& to, const std::string& text) {
      FileIO::WriteToFile(to, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          mode);
    };
    const auto path = folder / "file";
    write(path, "old contents");
    write(path, "new");
    EXPECT_EQ(ReadAll(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));

    // A full disk, as the file-size limit makes it: the write fails and the old file stays whole.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(write(path, std::string(1000, 'x')), std::system_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ReadAll(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));

    EXPECT_THROW(write(folder / "missing" / "file", "x"), std::system_error);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("file")) << "no temporary file is left";
  }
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

// A thousand copies from earlier starts must not stop the next one: past the last name the oldest copy
// makes room, whatever it is.
TEST_F(FileIOTest, KeepAsideNeverRunsOutOfNamesAndReplacesTheOldest) {
  const auto path = root / "prefs.json";
  for (int n = 1; n <= 1000; ++n) std::ofstream(root / ("prefs.json.damaged-" + std::to_string(n))) << "old";
  // Copy 7 is the oldest, and a folder.
  std::filesystem::remove(root / "prefs.json.damaged-7");
  std::filesystem::create_directories(root / "prefs.json.damaged-7" / "inside");
  const timeval past[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimes((root / "prefs.json.damaged-7").c_str(), past), 0);
  FileIO::SaveFile(path, "newest");
  EXPECT_EQ(FileIO::KeepAside(path), root / "prefs.json.damaged-7");
  EXPECT_EQ(ReadAll(root / "prefs.json.damaged-7"),
            (std::vector<std::uint8_t>{'n', 'e', 'w', 'e', 's', 't'}));
  // Special files move aside too: a folder, a FIFO.
  std::filesystem::create_directories(root / "folder" / "x");
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
  for (const char* name : {"folder", "fifo"}) {
    EXPECT_TRUE(FileIO::IsSpecial(root / name)) << name;
    const auto aside = FileIO::KeepAside(root / name);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / name))) << name;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside))) << name;
  }
}

// Reads never wait on a FIFO nor follow a link into an endless device, and stop at their bound.
TEST_F(FileIOTest, OnlyRegularFilesAreReadAndOnlyUpToTheirBound) {
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", root / "zero");
  std::filesystem::create_directories(root / "folder");
  for (const char* name : {"fifo", "zero", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileIO::IsSpecial(root / name));
    EXPECT_THAT([&] { FileIO::LoadFile(root / name); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr((root / name).string())));
  }
  FileIO::SaveFile(root / "big", std::string(2000, 'x'));
  EXPECT_FALSE(FileIO::IsSpecial(root / "big"));
  EXPECT_FALSE(FileIO::IsSpecial(root / "nothing"));
  EXPECT_THAT([&] { FileIO::LoadFile(root / "big", 1000); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("2000 bytes")));
  EXPECT_EQ(FileIO::LoadFile(root / "big", 2000).size(), 2000u);
}

// The writer off the frame: the newest text of a path wins, everything posted is on disk after Wait,
// and a refused write comes back as an error until the same path is written again.
TEST_F(FileIOTest, TheWriterOffTheFrameKeepsTheNewestAndReportsRefusals) {
  AsyncWriter writer;
  for (int i = 0; i < 50; ++i) writer.Post(root / "save", "state " + std::to_string(i));
  writer.Wait();
  EXPECT_EQ(ReadAll(root / "save"), (std::vector<std::uint8_t>{'s', 't', 'a', 't', 'e', ' ', '4', '9'}));
  EXPECT_TRUE(writer.Take().done);
  EXPECT_FALSE(writer.Take().done) << "taken once";

  ASSERT_TRUE(FileIO::InstallFault("full:1"));
  writer.Post(root / "save", "lost");
  writer.Wait();
  const AsyncWriter::Outcome refused = writer.Take();
  FileIO::SetFaultHook(nullptr);
  ASSERT_TRUE(refused.error);
  EXPECT_THROW(std::rethrow_exception(refused.error), std::system_error);
  EXPECT_EQ(ReadAll(root / "save").size(), 8u) << "the old file stays";
  writer.Post(root / "save", "again");
  writer.Wait();
  EXPECT_FALSE(writer.Take().error);
  EXPECT_FALSE(FileIO::InstallFault("full:0"));
  EXPECT_FALSE(FileIO::InstallFault("melt:3"));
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

// A seeded batch whose files are compared with a stored digest, so that a change of generator output fails
// here instead of passing silently. Rows between them use every stage of an attempt: a fence, big tiles, a
// full base, objectives mirrored one and both ways, blockers spread by layer and over the whole list, and
// power-ups.
//
// The same files whatever the number of workers: the rows and the games of each row's win-rate test are
// shared out over them, and every game deals from its own seed.
//
// When the output is meant to change, run this test, check the new levels by eye and paste the digest it
// prints. (Last changed when two chameleons matched together stopped passing to one tile: one level of row
// 23 measures 33 instead of 25.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "GeneratorFixture.h"
#include "generator/LevelBatch.h"
#include "generator/SpecialTileService.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;

const char* const GoldenTable =
    "id,name,mode,objectives,a,b,width,height,layers,blockers,powerups,amount,winrate,symmetry,fill,odd,s1,"
    "s2,s3,reward\n"
    "21,fence,1,[5_2_1x1;0_2_1x1],,,9,9,3,[0_4_1x1],[2_1_1x1],80,50,1,60,1,60,90,120,5\n"
    "22,big,1,[6_2_2x2;0_2_1x1],,,9,9,2,[0_2_1x1],[0_2_1x1],50,50,1,60,3,60,90,120,5\n"
    "23,full,1,[0_2_1x1;3_2_1x1],,,6,6,3,[1_2_1x1;3_2_1x1],[1_1_1x1],72,50,2,100,2,60,90,120,5\n"
    "24,mirrored both ways,1,[4_4_1x1],,,10,10,3,[0_4_1x1],[1_4_1x1],110,50,3,70,1,60,90,120,5\n";

constexpr const char* GoldenDigest = "80e567e0a584d63a";

std::uint64_t Fnv1a(std::uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

TEST(GoldenTest, SeededBatchWritesTheStoredFiles) {
  for (const int jobs : {1, 5}) {
    SCOPED_TRACE(jobs);
    const fs::path root = MakeTempFolder();
    LevelBatch batch;
    SpecialTileService service;
    ReadMapInfoTable(GoldenTable, "golden", service, batch.mapInfoList);
    batch.exportFolderPath = root;
    batch.jobs = jobs;
    batch.seed = 20261223;
    batch.testWinRateTime = 12;
    batch.GenerateMaps(40);

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root));
    std::sort(files.begin(), files.end());
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const fs::path& f : files) {
      const std::string name = f.generic_string();
      h = Fnv1a(h, name.c_str(), name.size() + 1);
      const auto bytes = ReadAll(root / f);
      h = Fnv1a(h, bytes.data(), bytes.size());
    }
    fs::remove_all(root);

    for (const char* id : {"21/", "22/", "23/", "24/"})
      EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                              [id](const fs::path& f) { return f.generic_string().rfind(id, 0) == 0; }))
          << "no level written for row " << id;
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
    EXPECT_EQ(std::string(digest), GoldenDigest) << files.size() << " files";
  }
}

}  // namespace
}  // namespace Mahjong::testing

// The settings line: reading never crashes; a record that reads writes one line that reads back the same.
#include <stdexcept>
#include <string_view>

#include "FuzzCheck.h"
#include "data/UserData.h"

using namespace Mahjong;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  uData record;
  try {
    record = uData::FromJson(line, "fuzz");
  } catch (const std::exception&) {
    return 0;
  }
  const std::string json = record.ToJson(638'000'000'000'000'000);
  FUZZ_CHECK(json.find('\n') == std::string::npos);
  FUZZ_CHECK(uData::FromJson(json, "json") == record);
  return 0;
}

#pragma once
// Pack and level list files, read through the data folder the way the store reads them: loading never
// crashes, a damaged file is kept aside byte for byte, and what comes back is what is on disk afterwards.
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "FuzzCheck.h"
#include "data/DataUtils.h"

template <typename Load, typename Encode>
int FuzzListFile(const std::uint8_t* data, size_t size, Load load, Encode encode) {
  FuzzSupport::QuietLogs();
  FuzzSupport::ClearScratch();
  const std::filesystem::path path = FuzzSupport::Scratch() / "list";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  const auto records = load(path);
  const std::filesystem::path aside = FuzzSupport::Scratch() / "list.damaged-1";
  if (std::filesystem::exists(aside)) {
    std::ifstream in(aside, std::ios::binary);
    const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    FUZZ_CHECK(kept == std::vector<std::uint8_t>(data, data + size));
    FUZZ_CHECK(std::filesystem::exists(path) == !records.empty());
  } else {
    FUZZ_CHECK(encode(records).size() > 0);
  }
  if (std::filesystem::exists(path)) FUZZ_CHECK(load(path) == records);
  return 0;
}

#include "fuzz_progress_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  return FuzzListFile(data, size, Mahjong::DataUtils::LoadPackList, Mahjong::DataUtils::EncodePackList);
}

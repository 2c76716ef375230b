#pragma once
// The finished buffer of a builder as the bytes of a file: from the root offset to the end, no size prefix.
#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <vector>

namespace Mahjong {

inline std::vector<std::uint8_t> FinishedBytes(const flatbuffers::FlatBufferBuilder& builder) {
  return std::vector<std::uint8_t>(builder.GetBufferPointer(),
                                   builder.GetBufferPointer() + builder.GetSize());
}

}  // namespace Mahjong

// The table-driven reader and writer of JSON records: any input reads or is refused in the one wording
// (the where, a key of the table, what was wrong, the value cut to 40 characters); a record that reads is
// written by both writers as the same text, and that text reads back as the same record.
#include <chrono>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/JsonFields.h"

using namespace Mahjong;
using JsonFields::Json;
using JsonFields::Member;

namespace {

enum class Shade : int { Light = 0, Dark = 1 };

// Every kind of member, every range rule and flag.
struct Record {
  int id = 0;
  bool on = false;
  int count = 0;
  std::int64_t ticks = 0;
  float ratio = 0;
  std::string name;
  Shade shade = Shade::Light;
  std::chrono::seconds wait{0};
  std::chrono::system_clock::time_point when{};
  std::int8_t small = 0;
  int level = 1;
  friend bool operator==(const Record&, const Record&) = default;
};

const JsonFields::Table<Record>& Fields() {
  static const JsonFields::Table<Record> table{
      {"id", Member<&Record::id>, std::nullopt, JsonFields::Required},
      {"on", Member<&Record::on>},
      {"count", Member<&Record::count>, JsonFields::Range{0, 10}},
      {"ticks", Member<&Record::ticks>},
      {"ratio", Member<&Record::ratio>},
      {"name", Member<&Record::name>, std::nullopt, JsonFields::NullIsEmpty},
      {"shade", Member<&Record::shade>},
      {"wait", Member<&Record::wait>},
      {"when", Member<&Record::when>},
      {"small", Member<&Record::small>},
      {"level", Member<&Record::level>, JsonFields::Range{1, 5, JsonFields::Outside::Nearest}},
      {"oldCount", Member<&Record::count>, JsonFields::Range{0, 10}, JsonFields::ReadOnly},
  };
  return table;
}

// Counted in characters: a continuation byte never starts one.
size_t Characters(std::string_view text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  FuzzSupport::QuietLogs();
  const Json input = Json::parse(data, data + size, nullptr, false);
  if (input.is_discarded()) return 0;
  const std::string shown = JsonFields::Shown(input);
  FUZZ_CHECK(Characters(shown) <= 40);
  Record record;
  try {
    Fields().Read(input, record, "fuzz: ");
  } catch (const std::runtime_error& e) {
    const std::string_view what = e.what();
    if (what == "fuzz: not a JSON object") return 0;
    FUZZ_CHECK(what.starts_with("fuzz: \""));
    const size_t keyEnd = what.find('"', 7);
    FUZZ_CHECK(keyEnd != std::string_view::npos && Fields().Find(what.substr(7, keyEnd - 7)) != nullptr);
    if (const size_t colon = what.find(": ", keyEnd); colon != std::string_view::npos)
      FUZZ_CHECK(Characters(what.substr(colon + 2)) <= 40);
    return 0;
  }
  const std::string text = Fields().Write(record);
  FUZZ_CHECK(Fields().Object(record).dump() == text);
  Record again;
  Fields().Read(Json::parse(text), again, "written: ");
  // The reader refuses broken UTF-8, so every name is written as it was read.
  FUZZ_CHECK(again == record);
  FUZZ_CHECK(Fields().Write(again) == text);
  return 0;
}

#include "data/GameConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "board/Config.h"
#include "engine/core/JsonFields.h"
#include "engine/core/Resources.h"

namespace Mahjong {

namespace {

using json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
  throw std::runtime_error("GameConfig " + source + ": " + what);
}

const json& Field(const json& root, const char* key, const std::string& source) {
  const auto it = root.find(key);
  if (it == root.end()) Fail(source, std::string("missing field \"") + key + "\"");
  return *it;
}

using JsonFields::Member;
using JsonFields::Range;
using JsonFields::Required;

// The single values of the asset; the two lists are read beside them. Costs may be 0; the hint and
// lightning consumers stop at the first empty suggestion, so both counts must be at least 1.
const JsonFields::Table<GameConfig>& Fields() {
  constexpr std::int64_t Most = 1'000'000;
  static const JsonFields::Table<GameConfig> table{
      {"powerUpHintNb", Member<&GameConfig::powerUpHintNb>, Range{1, Most}, Required},
      {"powerUpMatchNb", Member<&GameConfig::powerUpMatchNb>, Range{1, Most}, Required},
      {"matchedTilesScore", Member<&GameConfig::matchedTilesScore>, std::nullopt, Required},
      {"undoCost", Member<&GameConfig::undoCost>, Range{0, Most}, Required},
      {"shuffleCost", Member<&GameConfig::shuffleCost>, Range{0, Most}, Required},
      {"hintCost", Member<&GameConfig::hintCost>, Range{0, Most}, Required},
      {"totalTileset", Member<&GameConfig::totalTileset>, Range{1, Most}, Required},
      {"androidStoreId", Member<&GameConfig::androidStoreId>, std::nullopt, Required},
      {"androidBannerId", Member<&GameConfig::androidBannerId>, std::nullopt, Required},
      {"androidInterstitialId", Member<&GameConfig::androidInterstitialId>, std::nullopt, Required},
      {"themereward", Member<&GameConfig::themereward>, Range{0, Most}, Required},
  };
  return table;
}

}  // namespace

GameConfig GameConfig::FromJson(std::string_view text, const std::string& source) {
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) Fail(source, "not valid JSON");
  if (!root.is_object()) Fail(source, "not a JSON object");

  GameConfig c;
  const json& packs = Field(root, "mapInPack", source);
  if (!packs.is_array() || packs.empty()) Fail(source, "field \"mapInPack\" is not a non-empty array");
  for (const json& n : packs) {
    if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 100000)
      Fail(source, "field \"mapInPack\" holds a value that is not a level count");
    c.mapInPack.push_back(n.get<int>());
  }
  const json& names = Field(root, "bgmNames", source);
  if (!names.is_array()) Fail(source, "field \"bgmNames\" is not an array");
  for (const json& n : names) {
    if (!n.is_string()) Fail(source, "field \"bgmNames\" holds a value that is not a string");
    c.bgmNames.push_back(n.get<std::string>());
  }
  Fields().Read(root, c, "GameConfig " + source + ": ");
  if (c.themereward >= c.totalTileset) Fail(source, "field \"themereward\" names no tile set");
  return c;
}

GameConfig GameConfig::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path.string(), "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), path.string());
}

const GameConfig& GameConfig::Asset() {
  // A throwing initialiser leaves the static uninitialised, so a failed load is reported to every reader.
  static const GameConfig asset = Load(Resources::PathOf(Config::GameConfigPath, ".json"));
  return asset;
}

}  // namespace Mahjong

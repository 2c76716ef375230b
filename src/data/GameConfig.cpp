#include "data/GameConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "board/Config.h"
#include "engine/core/Resources.h"

namespace Mahjong {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
  throw std::runtime_error("GameConfig " + source + ": " + what);
}

const json& Field(const json& root, const char* key, const std::string& source) {
  const auto it = root.find(key);
  if (it == root.end()) Fail(source, std::string("missing field \"") + key + "\"");
  return *it;
}

int Int(const json& root, const char* key, const std::string& source, int min) {
  const json& v = Field(root, key, source);
  if (!v.is_number_integer()) Fail(source, std::string("field \"") + key + "\" is not a whole number");
  const long long value = v.get<long long>();
  if (value < min || value > 1'000'000) Fail(source, std::string("field \"") + key + "\" is out of range");
  return int(value);
}

std::string String(const json& root, const char* key, const std::string& source) {
  const json& v = Field(root, key, source);
  if (!v.is_string()) Fail(source, std::string("field \"") + key + "\" is not a string");
  return v.get<std::string>();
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
  // Hint and lightning consumers stop at the first empty suggestion: both counts must be at least 1.
  c.powerUpHintNb = Int(root, "powerUpHintNb", source, 1);
  c.powerUpMatchNb = Int(root, "powerUpMatchNb", source, 1);
  const json& score = Field(root, "matchedTilesScore", source);
  if (!score.is_number()) Fail(source, "field \"matchedTilesScore\" is not a number");
  c.matchedTilesScore = score.get<float>();
  c.undoCost = Int(root, "undoCost", source, 0);
  c.shuffleCost = Int(root, "shuffleCost", source, 0);
  c.hintCost = Int(root, "hintCost", source, 0);
  c.totalTileset = Int(root, "totalTileset", source, 1);
  const json& names = Field(root, "bgmNames", source);
  if (!names.is_array()) Fail(source, "field \"bgmNames\" is not an array");
  for (const json& n : names) {
    if (!n.is_string()) Fail(source, "field \"bgmNames\" holds a value that is not a string");
    c.bgmNames.push_back(n.get<std::string>());
  }
  c.androidStoreId = String(root, "androidStoreId", source);
  c.androidBannerId = String(root, "androidBannerId", source);
  c.androidInterstitialId = String(root, "androidInterstitialId", source);
  c.themereward = Int(root, "themereward", source, 0);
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

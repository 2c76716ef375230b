#include "app/UISounds.h"

namespace Mahjong {

void UISounds::Play(std::string_view name) {
  auto counted = requests.find(name);
  if (counted == requests.end()) counted = requests.emplace(std::string(name), 0).first;
  ++counted->second;
  if (!enabled) return;
  auto found = clips.find(name);
  if (found == clips.end())
    found = clips.emplace(std::string(name), audio.LoadSound("Sounds/" + std::string(name))).first;
  if (found->second) source.PlayOneShot(*found->second);
}

int UISounds::RequestCount(std::string_view name) const {
  auto found = requests.find(name);
  return found == requests.end() ? 0 : found->second;
}

}  // namespace Mahjong

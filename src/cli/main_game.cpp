// The game. Until the screens exist this start-up only checks that the configuration loads.
#include <cstdio>
#include <exception>

#include "board/Config.h"

int main() {
  try {
    std::printf(
        "Mahjong: %d packs configured. The playable game is not built yet; run `make test` for the rules.\n",
        Mahjong::Config::GetTotalPack());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mahjong: %s\n", e.what());
    return 1;
  }
  return 0;
}

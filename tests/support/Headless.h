#pragma once
// Runs the real application loop without a display: offscreen video with the software renderer, the
// dummy audio driver and a temporary data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "engine/Application.h"

namespace Mahjong::testing {

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder = MakeTempFolder("mahjong-engine");
    setenv("MAHJONG_DATA_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(folder);
  }
  Application& Open(RunOptions options = {}) {
    if (options.fixedDt == 0) options.fixedDt = 1.f / 60;
    app = std::make_unique<Application>(options);
    return *app;
  }
  Application& OpenSized(int width, int height) {
    RunOptions options;
    options.width = width;
    options.height = height;
    return Open(options);
  }
  std::filesystem::path folder;
  std::unique_ptr<Application> app;
};

}  // namespace Mahjong::testing

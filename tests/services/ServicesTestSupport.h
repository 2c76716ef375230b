#pragma once
// Shared pieces of the services' tests: a fresh data folder per test with every service back at its
// start, and loopback servers on 127.0.0.1 that behave well or badly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Preferences.h"
#include "services/RemoteConfigManager.h"
#include "services/ServiceOptions.h"
#include "services/TrackingManager.h"

namespace Mahjong::testing {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Polls `done` every few milliseconds until it holds or `seconds` have passed (a bound on a broken
// test, not a measurement).
inline bool Eventually(const std::function<bool()>& done, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The program's service flags parsed from a command line, as main() does, for what the platform makes.
inline ServiceOptions ApplyFlags(std::vector<const char*> arguments) {
  CLI::App app;
  ServiceOptions options;
  ServiceOptions::AddFlags(app, options);
  arguments.insert(arguments.begin(), "mahjong");
  app.parse(static_cast<int>(arguments.size()), arguments.data());
  return options;
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder("mahjong-services");
    setenv("MAHJONG_DATA_DIR", folder.c_str(), 1);
    unsetenv("MAHJONG_REMOTE_CONFIG_URL");
    unsetenv("MAHJONG_ANALYTICS_URL");
    Restart();
  }
  void TearDown() override {
    Restart();
    fs::remove_all(folder);
  }
  // What a new run of the program starts from: the stored files, nothing in memory.
  static void Restart() { Preferences::Reload(); }
  // The stored preferences must always be one valid JSON object.
  nlohmann::json StoredPreferences() const {
    const fs::path path = folder / "prefs.json";
    if (!fs::exists(path)) return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(ReadText(path));
    EXPECT_TRUE(parsed.is_object());
    return parsed;
  }
  fs::path folder;
};

// A cpp-httplib server on 127.0.0.1 and a free port, running on its own thread.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server);
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path = "/config.json") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  httplib::Server server;
  int port = 0;

 private:
  std::thread thread;
};

// A raw listening socket: it never answers (connections wait in the backlog), or, with `drop`, accepts
// each connection, reads a little and closes it without a word.
class SilentServer {
 public:
  explicit SilentServer(bool drop = false) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot open a loopback socket");
    port = ntohs(address.sin_port);
    if (drop) {
      dropper = std::thread([this] {
        while (!stopping) {
          timeval wait{0, 50000};
          fd_set set;
          FD_ZERO(&set);
          FD_SET(fd, &set);
          if (select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
          const int client = accept(fd, nullptr, nullptr);
          if (client < 0) continue;
          char buffer[256];
          [[maybe_unused]] auto n = read(client, buffer, sizeof buffer);
          close(client);
        }
      });
    }
  }
  ~SilentServer() {
    stopping = true;
    if (dropper.joinable()) dropper.join();
    close(fd);
  }
  std::string Url(const std::string& path = "/config.json") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  int port = 0;

 private:
  int fd = -1;
  std::atomic<bool> stopping{false};
  std::thread dropper;
};

// A port where nothing listens: connections are refused at once.
inline int ClosedPort() {
  SilentServer probe;
  return probe.port;  // closed when the probe goes
}

}  // namespace Mahjong::testing

// Remote configuration: the defaults, the merge of stored and fetched values, checked values, the
// address, and servers that misbehave in every way we could think of.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/core/Routine.h"

namespace Mahjong {
namespace {

using namespace testing;
using RC = RemoteConfigManager;
using nlohmann::json;

// Holds the eight settings as one value, so a single EXPECT_EQ compares them together and a
// failure prints both sides in full. Initialisers are positional and the members are plain ints,
// so a swapped pair would still compile: keep this order wherever one is written.
struct Values {
  int music, tileSet, interval, adStart, rating, ratingStart, banner, hint;
  friend bool operator==(const Values&, const Values&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "{" << v.music << "," << v.tileSet << "," << v.interval << "," << v.adStart << ","
               << v.rating << "," << v.ratingStart << "," << v.banner << "," << v.hint << "}";
  }
};

Values CurrentOf(const RC& rc) {
  return {rc.MusicRawValue, rc.TileSetValue,      rc.InterAdInterval,      rc.config_inter_ad_start,
          rc.ratingnumber,  rc.startRatingNumber, rc.show_banner_duration, rc.auto_hint_time};
}

// What the game is handed, in the same order.
Values HandedOf(const RC& rc) {
  // Reads the settings through the manager's Values() instead of its fields. Comparing this with
  // CurrentOf shows up a setting copied into the wrong member, provided the two numbers differ.
  const RemoteValues v = rc.Values();
  return {v.music,          v.tileSet,     v.interAdInterval,    v.interAdStart,
          v.ratingInterval, v.ratingStart, v.showBannerDuration, v.autoHintTime};
}

// What a manager holds before Init. It differs from the registered defaults in the music (0, not
// 1) and the ad interval (1, not 2), and by these two the tests can tell whether the defaults have
// been applied.
constexpr Values StartValues{0, 0, 1, 3, 5, 2, 10, 15};
constexpr Values RegisteredDefaults{1, 0, 2, 3, 5, 2, 10, 15};

class RemoteConfigTest : public ServicesTest {
 protected:
  // A new run of the program: the stored files, and a new manager.
  void Restart() {
    ServicesTest::Restart();
    remote = std::make_unique<RC>();
  }
  // Init, then the frame loop's polls until the fetch has ended.
  void FetchFrom(const std::string& url) {
    // The address has to be in place first, because Init is what starts the fetch.
    remote->SetCommandLineAddress(url);
    remote->Init();
    // The result is taken up in Poll, so waiting without polling would not end the fetch. A failed
    // ASSERT leaves this helper but not the test that called it, whose later lines still run.
    ASSERT_TRUE(Eventually([this] {
      remote->Poll();
      return !remote->Fetching();
    }));
  }
  // Sub-second time limits and a 64 KiB body cap, so that servers which stall or send too much are
  // given up on quickly.
  void ShortLimits() { remote->SetLimits({0.3, 0.3, 0.5, 64 * 1024}); }
  Values Current() const { return CurrentOf(*remote); }
  Values Handed() const { return HandedOf(*remote); }
  std::unique_ptr<RC> remote = std::make_unique<RC>();
};

LoopbackServer ServeJson(const std::string& body, int status = 200) {
  // Body and status are captured by value at both levels: requests are answered after this
  // function has returned, when references to its parameters would dangle.
  return LoopbackServer([body, status](httplib::Server& s) {
    s.Get("/config.json", [body, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
  });
}

TEST_F(RemoteConfigTest, OfflineFirstRunSettlesAtOnceOnTheDefaults) {
  EXPECT_EQ(StartValues, Current());
  // No address is configured, so there is nothing to wait for and Init settles within the call,
  // without a Poll.
  remote->Init();
  EXPECT_TRUE(remote->isInit);
  EXPECT_TRUE(remote->DoneInit);
  EXPECT_FALSE(remote->InitOk);
  EXPECT_EQ(RegisteredDefaults, Current());
  EXPECT_TRUE(remote->MusicValue());

  // The cap later on neither claims success nor stores values that were never fetched.
  remote->SafeLock();
  EXPECT_FALSE(remote->InitOk);
  EXPECT_EQ(RegisteredDefaults, Current());
  EXPECT_EQ(json::object(), StoredPreferences());
}

TEST_F(RemoteConfigTest, ServedValuesAreUsedStoredAndKeptAfterARestart) {
  auto server = ServeJson(R"({"auto_hint_time": 22, "config_inter_ad_interval": 0, "config_music": 2,
                              "show_banner_duration": 7, "unknown_key": "ignored"})");
  FetchFrom(server.Url());
  EXPECT_TRUE(remote->DoneInit);
  EXPECT_TRUE(remote->InitOk);
  // Starting from the registered defaults {1,0,2,3,5,2,10,15}, the four served keys replace the
  // music, interval, banner and hint. The served interval is 0, which must count as a value and
  // not as a missing one.
  EXPECT_EQ((Values{2, 0, 0, 3, 5, 2, 7, 22}), Current());
  // What the game is handed: the same values, each under its own name.
  EXPECT_EQ(Current(), Handed());
  EXPECT_TRUE(remote->Values().fetched);
  // Only what was fetched is stored, and the music never.
  EXPECT_EQ((json{{"auto_hint_time", 22}, {"config_inter_ad_interval", 0}, {"show_banner_duration", 7}}),
            StoredPreferences());

  // Next run, server gone: the stored copies come back; the cap keeps them.
  Restart();
  remote->ReloadOldData();
  EXPECT_TRUE(remote->DoneInit);
  EXPECT_FALSE(remote->InitOk);
  // The music is back at its start value 0 because it was not stored. The interval is 0 from the
  // stored copy, since its start value would be 1.
  EXPECT_EQ((Values{0, 0, 0, 3, 5, 2, 7, 22}), Current());
  EXPECT_EQ(Current(), Handed());
  EXPECT_FALSE(remote->Values().fetched);
  remote->SafeLock();
  EXPECT_FALSE(remote->InitOk);
  EXPECT_EQ((Values{0, 0, 0, 3, 5, 2, 7, 22}), Current());
}

TEST_F(RemoteConfigTest, LaterRunWithoutStoredCopiesKeepsTheStartValues) {
  remote->ReloadOldData();
  // The registered default would be 2, so 1 shows that ReloadOldData leaves the start values in
  // place when nothing is stored.
  EXPECT_EQ(1, remote->InterAdInterval);
  remote->SafeLock();  // a service with nothing fetched gives no zeros
  EXPECT_EQ(StartValues, Current());
  EXPECT_TRUE(remote->DoneInit);
  EXPECT_FALSE(remote->InitOk);
}

TEST_F(RemoteConfigTest, DamagedStoredCopiesAreRefused) {
  Preferences::SetInt("auto_hint_time", -5);
  Preferences::SetString("show_banner_duration", "soon");
  Preferences::SetInt("config_rating_interval", 1000000);
  // A valid copy among the bad ones: refusing those must not keep this one from being loaded. It
  // is the sole difference from the start values below.
  Preferences::SetInt("config_tile_set", 3);
  remote->ReloadOldData();
  EXPECT_EQ((Values{0, 3, 1, 3, 5, 2, 10, 15}), Current());
}

TEST_F(RemoteConfigTest, AnUnwritableDiskStillSettlesWithTheFetchedValues) {
  auto server = ServeJson(R"({"auto_hint_time": 25})");
  // With a plain file as its parent, the data folder cannot be created. Unlike removed write
  // permission, this also holds when the tests run as root.
  std::ofstream(folder / "file") << "not a folder";
  setenv("MAHJONG_DATA_DIR", (folder / "file" / "data").c_str(), 1);
  Preferences::Reload();
  FetchFrom(server.Url());
  EXPECT_TRUE(remote->DoneInit);
  EXPECT_TRUE(remote->InitOk);
  EXPECT_EQ(25, remote->auto_hint_time);
  remote->SafeLock();
  EXPECT_EQ(25, remote->auto_hint_time);
}

TEST_F(RemoteConfigTest, FetchedValuesAreCheckedForKindAndRange) {
  struct Case {
    const char* key;
    json value;
    std::optional<int> accepted;
  };
  // Both kind and range count. A whole number written as 2.0 passes but 2.5 does not, and "5" and
  // true are refused although they could be converted. Zero is fine for the ad interval but not
  // for the hint time.
  const Case cases[] = {
      {"auto_hint_time", 30, 30},
      {"auto_hint_time", -1, std::nullopt},
      {"auto_hint_time", 0, std::nullopt},
      {"auto_hint_time", 86400, std::nullopt},
      {"show_banner_duration", 1e12, std::nullopt},
      {"config_inter_ad_interval", 0, 0},
      {"config_inter_ad_interval", -3, std::nullopt},
      {"config_inter_ad_interval", 4294967298LL, std::nullopt},  // would truncate to 2
      {"config_inter_ad_start", 2.0, 2},
      {"config_inter_ad_start", 2.5, std::nullopt},
      {"config_rating_interval", "5", std::nullopt},
      {"config_rating_start", true, std::nullopt},
      {"config_tile_set", nullptr, std::nullopt},
      {"config_music", json::array({1}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    std::string why;
    EXPECT_EQ(c.accepted, RC::CheckValue(c.key, c.value, why));
    // A reason must be given exactly when the value is refused. `why` is new for each case, so a
    // reason from an earlier one cannot satisfy this.
    EXPECT_EQ(c.accepted.has_value(), why.empty()) << why;
  }
  std::string why;
  // An unknown key is also turned down but leaves no reason, which sets it apart from a known key
  // with a bad value.
  EXPECT_EQ(std::nullopt, RC::CheckValue("not_ours", 5, why));
  EXPECT_TRUE(why.empty());
}

TEST_F(RemoteConfigTest, ARefusedValueKeepsThePreviousOneAndTheRestApplies) {
  auto server =
      ServeJson(R"({"auto_hint_time": -4, "show_banner_duration": "10", "config_inter_ad_start": 5})");
  FetchFrom(server.Url());
  EXPECT_TRUE(remote->InitOk);
  EXPECT_EQ(15, remote->auto_hint_time);
  // The refused text and the default are both 10, so this line cannot tell them apart. The stored
  // preferences below can: they hold no banner duration.
  EXPECT_EQ(10, remote->show_banner_duration);
  EXPECT_EQ(5, remote->config_inter_ad_start);
  EXPECT_EQ((json{{"config_inter_ad_start", 5}}), StoredPreferences());
}

TEST_F(RemoteConfigTest, MisbehavingServersLeaveTheDefaultsAndValidPreferences) {
  ShortLimits();
  Preferences::SetInt("config_tile_set", 4);  // a copy from an earlier run stays untouched
  // Declared before the server, whose handler refers to it, so that it is destroyed after the
  // server.
  const std::string big(50 * 1024 * 1024, ' ');
  auto servers = LoopbackServer([&big](httplib::Server& s) {
    // The body is valid on purpose: nothing but the status gives a reason to refuse it.
    s.Get("/500", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"auto_hint_time": 30})", "application/json");
    });
    s.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("\x89PNG\r\n\x1a\n{{{{", "application/json");
    });
    s.Get("/array", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"([{"auto_hint_time": 30}])", "application/json");
    });
    s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"auto_hint_time": 3)", "application/json");
    });
    s.Get("/huge", [&big](const httplib::Request&, httplib::Response& res) {
      // Each call hands over at most 1 MiB, which is already sixteen times the 64 KiB cap, so a
      // client that keeps to the cap stops long before the 50 MB are through.
      res.set_content_provider(big.size(), "application/json",
                               [&big](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(big.data() + offset,
                                                   std::min<std::size_t>(length, 1 << 20));
                               });
    });
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // One space every 100 ms, without end. No single read waits long, and 64 KiB would take
      // almost two hours to arrive, so it takes a limit on the whole exchange to stop this.
      res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return sink.write(" ", 1);
      });
    });
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      // The target lies in a range reserved for documentation, so a client that did follow the
      // redirect would not reach a real service.
      res.set_redirect("http://203.0.113.9/config.json");
    });
  });
  SilentServer silent;
  SilentServer dropping(/*drop=*/true);
  const std::pair<const char*, std::string> cases[] = {
      {"500", servers.Url("/500")},
      {"garbage", servers.Url("/garbage")},
      {"array", servers.Url("/array")},
      {"truncated", servers.Url("/truncated")},
      {"50 MB", servers.Url("/huge")},
      {"slow", servers.Url("/slow")},
      {"redirect elsewhere", servers.Url("/redirect")},
      {"never answers", silent.Url()},
      {"drops the connection", dropping.Url()},
      {"nothing listens", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/config.json"},
      {"not http", "ftp://127.0.0.1/config.json"},
      {"user name in the address", "http://me@127.0.0.1:1/config.json"},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    // Init works once per manager, so each case needs a new one. The limits belong to the manager
    // and have to be set again with it.
    Restart();
    ShortLimits();
    FetchFrom(url);
    EXPECT_TRUE(remote->DoneInit);
    EXPECT_FALSE(remote->InitOk);
    EXPECT_EQ(RegisteredDefaults, Current());
    remote->SafeLock();
    EXPECT_FALSE(remote->InitOk);
    EXPECT_EQ(RegisteredDefaults, Current());
    // The stored 4 is still there although the tile set in use is 0: Init and a failed fetch
    // neither load the stored copy nor overwrite it.
    EXPECT_EQ((json{{"config_tile_set", 4}}), StoredPreferences());
  }
}

// An https server whose certificate nobody vouches for is not believed.
TEST_F(RemoteConfigTest, AnUntrustedCertificateIsRefused) {
  const std::string key = (folder / "key.pem").string(), cert = (folder / "cert.pem").string();
  // The certificate is self-signed, so no authority backs it, and -nodes leaves the key
  // unencrypted so that the server can load it without a passphrase.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key + " -out " +
      cert + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no openssl program to make a certificate";
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"auto_hint_time": 30})", "application/json");
  });
  // The port is bound before the thread starts, so its number is known here and the system can
  // pick a free one.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ShortLimits();
  FetchFrom("https://127.0.0.1:" + std::to_string(port) + "/config.json");
  // stop makes listen_after_bind return, and the join has to follow before `thread` is destroyed,
  // since destroying a joinable std::thread ends the program.
  server.stop();
  thread.join();
  EXPECT_TRUE(remote->DoneInit);
  EXPECT_FALSE(remote->InitOk);
  // The server offered 30, a valid hint time, so 15 shows that its answer was not used.
  EXPECT_EQ(15, remote->auto_hint_time);
}

TEST_F(RemoteConfigTest, TheAddressComesFromTheCommandLineThenTheEnvironmentThenAPreference) {
  EXPECT_EQ("", remote->Address());
  // The sources are added from weakest to strongest and the earlier ones stay set, so each step
  // shows the new source winning over those below it.
  Preferences::SetString(RC::AddressPreferenceKey, "http://127.0.0.1:3/pref");
  EXPECT_EQ("http://127.0.0.1:3/pref", remote->Address());
  setenv("MAHJONG_REMOTE_CONFIG_URL", "http://127.0.0.1:2/env", 1);
  EXPECT_EQ("http://127.0.0.1:2/env", remote->Address());
  remote->SetCommandLineAddress("http://127.0.0.1:1/flag");
  EXPECT_EQ("http://127.0.0.1:1/flag", remote->Address());
  // The environment belongs to the whole process, so a value left behind could reach the tests
  // that follow.
  unsetenv("MAHJONG_REMOTE_CONFIG_URL");
}

TEST_F(RemoteConfigTest, InitRunsOncePerManager) {
  auto server = ServeJson(R"({"auto_hint_time": 40})");
  FetchFrom(server.Url());
  EXPECT_EQ(40, remote->auto_hint_time);
  // 41 is neither the default 15 nor the served 40, so a second Init that restored defaults or
  // fetched again would be noticed.
  remote->auto_hint_time = 41;
  remote->Init();  // a second call changes nothing and fetches nothing
  EXPECT_FALSE(remote->Fetching());
  EXPECT_EQ(41, remote->auto_hint_time);
}

// The start-up's real cap, on the real limits: whatever a server that never answers does, the
// configuration is settled on the defaults by the time SafeLock runs, 3 s of frame time after the start,
// and the frames go on meanwhile.
TEST_F(RemoteConfigTest, SafeLockCapsTheWaitForAServerThatNeverAnswers) {
  SilentServer silent;
  remote->SetCommandLineAddress(silent.Url());
  Scheduler frames;
  // -1 means not yet. Frame time does not go below zero, so it cannot be mistaken for a real
  // moment.
  double lockedAt = -1, doneAt = -1;
  // Registered before Init, so the cap counts from the start of the wait.
  frames.Delay(RC::SafeLockSeconds, [&] {
    remote->SafeLock();
    lockedAt = frames.Time();
  });
  remote->Init();
  EXPECT_FALSE(remote->DoneInit);
  int frameCount = 0;
  auto last = std::chrono::steady_clock::now();
  while (lockedAt < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const auto now = std::chrono::steady_clock::now();
    remote->Poll();  // never blocks the frame
    // Frame time advances by the real time that has passed, because the network limits run on real
    // time and the two must keep pace for the cap to mean anything.
    frames.Step(std::chrono::duration<float>(now - last).count());
    last = now;
    ++frameCount;
    // Noted after the step, so a configuration settled by SafeLock itself is recorded in that same
    // frame, before the loop ends.
    if (remote->DoneInit && doneAt < 0) doneAt = frames.Time();
  }
  // At 16 ms a frame, 3 s allow for about 187 frames. Asking for more than 30 leaves room for a
  // slow machine but still fails if polling holds up the loop for long.
  EXPECT_GT(frameCount, 30);
  EXPECT_GE(lockedAt, RC::SafeLockSeconds);
  EXPECT_GE(doneAt, 0);
  EXPECT_LE(doneAt, lockedAt);
  EXPECT_FALSE(remote->InitOk);
  EXPECT_EQ(RegisteredDefaults, Current());
  EXPECT_EQ(json::object(), StoredPreferences());
}

}  // namespace
}  // namespace Mahjong

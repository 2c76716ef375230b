// The frame loop, rendering and screenshots, headless.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>

#include "Headless.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Scene.h"
#include "engine/core/Tween.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/Widgets.h"

namespace Mahjong {
namespace {

using testing::Headless;

// With int members a failed check prints numbers instead of characters, and differences cannot
// wrap around.
struct Pixel {
  int r, g, b, a;
};

// A saved image, as RGBA bytes.
SDL_Surface* LoadRgba(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return nullptr;
  // RGBA32 names the order of the bytes in memory, whatever the machine's endianness, so ReadPixel
  // can take p[0] as red and p[3] as alpha.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  // The caller owns the surface and frees it. It is null when the file cannot be read or
  // converted, so tests check it before reading pixels.
  return rgba;
}

Pixel ReadPixel(SDL_Surface* rgba, int x, int y) {
  // The pitch is the length of a row in bytes and may include padding, so width * 4 would not do
  // in its place. Coordinates are not checked; y = 0 is the top row.
  const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// A solid square texture of `size` pixels.
std::shared_ptr<Sprite> SolidSprite(Graphics& graphics, int size, Uint8 r, Uint8 g, Uint8 b,
                                    float pixelsPerUnit) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, b, 255));
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = graphics.CreateTexture(surface);
  sprite->rect = {0, 0, size, size};
  sprite->pixelsPerUnit = pixelsPerUnit;
  // The surface stays the caller's after CreateTexture, so it is freed here; the sprite holds only
  // the texture. The sprite measures size / pixelsPerUnit units, so 20 pixels at 20 per unit make
  // a unit square.
  SDL_FreeSurface(surface);
  return sprite;
}

TEST_F(Headless, FixedFrameTimeDrivesUpdatesAndStopsAfterTheFrameCount) {
  RunOptions options;
  options.fixedDt = 0.25f;
  options.frames = 4;
  Application& a = Open(options);
  std::vector<float> steps;
  int quits = 0;
  a.AddUpdate([&](float dt) { steps.push_back(dt); });
  a.onQuit.Add([&] { ++quits; });
  EXPECT_EQ(0, a.Run());
  EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}), steps);
  // 0.25 is exact in binary, so four steps add up to exactly 1.0 with no rounding error.
  EXPECT_DOUBLE_EQ(1.0, a.Time());
  EXPECT_EQ(4u, a.FrameCount());
  EXPECT_EQ(1, quits);
  a.Quit();
  EXPECT_EQ(1, quits) << "the quit notification is raised once";
}

// The coroutine keeps references to both arguments across its suspensions, so the log and the
// application must outlive it. The test steps often enough for it to finish before they go.
Routine Blink(std::vector<std::string>& log, Application& a) {
  log.push_back("start at " + std::to_string(a.FrameCount()));
  co_await WaitSeconds(0.5f);
  log.push_back("after 0.5 s at " + std::to_string(a.FrameCount()));
  co_await NextFrame();
  log.push_back("next frame " + std::to_string(a.FrameCount()));
}

TEST_F(Headless, FrameRoutinesAndDelayedCallsRunOnTheLoopsClock) {
  RunOptions options;
  options.fixedDt = 0.25f;
  Application& a = Open(options);
  std::vector<std::string> log;
  a.Routines().Start(Blink(log, a));
  a.Routines().Delay(0.75f, [&] { log.push_back("delayed at " + std::to_string(a.FrameCount())); });
  for (int i = 0; i < 5; ++i) a.Step();
  // Start runs the routine up to its first wait at once, hence frame 0. The count rises after a
  // step's routines have run: 0.5 s is reached in the second step, which still reads 1, and 0.75 s
  // in the third, which reads 2. In that step the delayed call comes before the routine waiting
  // for the next frame.
  EXPECT_EQ((std::vector<std::string>{"start at 0", "after 0.5 s at 1", "delayed at 2", "next frame 2"}),
            log);
}

TEST_F(Headless, RealTimeFramesFollowTheClockAndAStallIsCapped) {
  RunOptions options;
  options.fixedDt = 0;
  app = std::make_unique<Application>(options);
  double now = 100;
  app->SetClock([&] { return now; });
  // The first step only gives the clock a starting point at 100; the next one measures 0.02 s from
  // there.
  app->Step();
  now += 0.02;
  app->Step();
  EXPECT_FLOAT_EQ(0.02f, app->DeltaTime());
  now += 5;  // a debugger stop
  app->Step();
  // 5 s passed on the clock, but a frame is given at most 0.1 s, so animations and timers do not
  // leap after a stall.
  EXPECT_FLOAT_EQ(0.1f, app->DeltaTime());
}

// Real-time frames with nothing moving sleep until the next deadline; a fixed frame time or a frame count
// runs frame by frame as before.
TEST_F(Headless, AnIdleLoopSleepsUntilItsDeadlinesAndFixedRunsNeverDo) {
  const auto script = folder / "idle.input";
  std::ofstream(script) << "wait 1.2\nquit\n";
  RunOptions options;
  options.inputFile = script.string();
  app = std::make_unique<Application>(options);
  int updates = 0, ticks = 0;
  app->AddUpdate([&](float) { ++updates; });
  // A clock that wants a frame every 0.4 s, as the game's does once a second.
  std::function<void()> tick = [&] {
    // Each call arms the next one, so a deadline is always pending while the loop runs. The lambda
    // refers to itself and to local variables, which therefore have to outlive the loop.
    ++ticks;
    app->Routines().Delay(0.4f, tick);
  };
  app->Routines().Delay(0.4f, tick);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, app->Run());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(wall, 1.2);
  // Deadlines fall at about 0.4, 0.8 and 1.2 s. The last coincides with the script's quit, so only
  // two are certain.
  EXPECT_GE(ticks, 2);  // the deadlines woke it
  EXPECT_GE(app->SleepCount(), 3u);
  EXPECT_LT(updates, 40);  // at 60 frames a second it would have run some 72
  // A delayed call is still pending after the quit. Dropping the application here ends it while
  // the variables it refers to are alive.
  app.reset();

  for (const bool frames : {false, true}) {
    RunOptions fixed;
    fixed.inputFile = script.string();
    if (frames)
      fixed.frames = 30;
    else
      fixed.fixedDt = 0.05f;
    app = std::make_unique<Application>(fixed);
    EXPECT_EQ(0, app->Run());
    EXPECT_EQ(0u, app->SleepCount());
    // With a frame count the run ends at exactly 30, before the script has waited its 1.2 s. With
    // the fixed step, 1.2 / 0.05 gives 24 frames and the quit takes about one more, so 25 give or
    // take one for rounding.
    EXPECT_NEAR(frames ? 30 : 25, double(app->FrameCount()), frames ? 0 : 1);
    app.reset();
  }
}

TEST_F(Headless, PauseAndQuitNotificationsFollowTheWindow) {
  Application& a = Open();
  std::vector<bool> pauses;
  int quits = 0;
  a.onPause.Add([&](bool paused) { pauses.push_back(paused); });
  a.onQuit.Add([&] { ++quits; });
  const auto windowEvent = [&](Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    // The event carries this window's own ID, as a real one from SDL would. SDL_PushEvent copies
    // the event, so a local variable is enough.
    e.window.windowID = SDL_GetWindowID(a.Window());
    SDL_PushEvent(&e);
  };
  // Opening a window queues events of its own. Stepping once handles them first, so they do not
  // mix with those pushed below.
  a.Step();  // the window's own start-up events
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  a.Step();
  windowEvent(SDL_WINDOWEVENT_HIDDEN);  // already paused: no second report
  a.Step();
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  a.Step();
  // Minimized reports true, hidden adds nothing because the state is already paused, and restored
  // reports false. Listeners thus hear changes of state, not window events.
  EXPECT_EQ((std::vector<bool>{true, false}), pauses);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Step returns false once a quit has been handled, and the quit notification has been raised by
  // then, without Run being involved.
  EXPECT_FALSE(a.Step());
  EXPECT_EQ(1, quits);
}

TEST_F(Headless, RenderedSceneIsDrawnByOrderThenDepthAndSavedWithAlpha) {
  Application& a = OpenSized(100, 200);
  Camera& camera = a.MainCamera();
  camera.position = {0, 0, -10};
  // The orthographic size is half the visible height: 200 pixels show 10 units, which makes 20
  // pixels per unit and a view 5 units wide. The world's origin lies at pixel (50, 100).
  camera.orthographicSize = 5;  // 20 pixels per unit
  camera.backgroundColor = {0, 0, 0, 0};
  Graphics& g = a.GetGraphics();
  Scene& scene = a.GetScene();

  // Two unit squares overlap at the centre; the nearer one (smaller z) is drawn over the other.
  GameObject& far = scene.Create("far");
  far.AddSpriteRenderer().sprite = SolidSprite(g, 20, 255, 0, 0, 20);
  GameObject& near = scene.Create("near");
  // Its centre moves 10 pixels right, so it covers x 50 to 70 while the far square covers 40 to
  // 60. They share 50 to 60, where z = -1 is nearer to the camera at z = -10.
  near.localPosition = {0.5f, 0, -1};
  near.AddSpriteRenderer().sprite = SolidSprite(g, 20, 0, 255, 0, 20);
  // A higher drawing order wins over depth; its tint halves the blue.
  GameObject& top = scene.Create("top");
  top.localPosition = {0, 3, 5};
  top.AddSpriteRenderer().sprite = SolidSprite(g, 20, 0, 0, 255, 20);
  top.GetSpriteRenderer()->sortingOrder = 1;
  top.GetSpriteRenderer()->color = {1, 1, 1, 1};
  GameObject& tinted = scene.Create("tinted");
  tinted.localPosition = {-1.5f, -3, 0};
  tinted.localScale = {2, 2, 1};
  tinted.AddSpriteRenderer().sprite = SolidSprite(g, 20, 255, 255, 255, 20);
  tinted.GetSpriteRenderer()->color = {1, 0.5f, 0, 1};

  // World text, one unit high, centred on its object.
  GameObject& label = scene.Create("label");
  label.localPosition = {-1.5f, 1.5f, 0};
  TextRenderer& text = label.AddTextRenderer();
  text.text = "+5s";
  text.fontSize = 1;
  text.color = {1, 1, 0, 1};

  const auto shot = folder / "shots" / "scene.png";
  // A request is served by the next step, so it has to come first. The first image shows the first
  // frame and the second image the third, so drawing is checked both before and after the baked
  // copies exist.
  a.RequestScreenshot(shot);
  a.Step();
  a.Step();  // a second frame draws the baked copies
  a.RequestScreenshot(folder / "second.png");
  a.Step();
  for (const auto& file : {shot, folder / "second.png"}) {
    SCOPED_TRACE(file.string());
    SDL_Surface* image = LoadRgba(file);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(100, image->w);
    EXPECT_EQ(200, image->h);
    // x = 45 lies in the far square alone and x = 55 in the overlap, so the pair shows that both
    // are drawn and which one is on top.
    const Pixel red = ReadPixel(image, 45, 100), green = ReadPixel(image, 55, 100);
    EXPECT_EQ(255, red.r);
    EXPECT_EQ(0, red.g);
    EXPECT_EQ(255, green.g) << "the nearer sprite covers the farther";
    // The square at y = 3 is centred at 100 - 3 * 20 = 40. Without the flip it would appear at row
    // 160.
    EXPECT_EQ(255, ReadPixel(image, 50, 40).b) << "world y up is screen y down";
    // The tinted square's centre is at pixel (50 - 30, 100 + 60) = (20, 160), and its scale of 2
    // makes it 40 pixels wide, so x = 30 is well inside.
    const Pixel orange = ReadPixel(image, 30, 160);
    EXPECT_EQ(255, orange.r);
    // Half of 255 is 127.5, which may round either way.
    EXPECT_NEAR(128, orange.g, 1);
    EXPECT_EQ(0, orange.b);
    EXPECT_EQ(0, ReadPixel(image, 5, 5).a) << "a transparent background stays transparent";
    int yellow = 0;
    for (int y = 50; y < 80; ++y)
      for (int x = 5; x < 45; ++x) {
        const Pixel p = ReadPixel(image, x, y);
        // The label is centred at pixel (20, 70), and none of the squares reaches into the scanned
        // area. The limits drop the blended edges of the letters, so a modest count of full yellow
        // pixels is enough and the exact glyph shapes do not matter.
        if (p.r > 200 && p.g > 200 && p.b < 60 && p.a > 200) ++yellow;
      }
    EXPECT_GT(yellow, 20) << "the world text is drawn around its object";
    SDL_FreeSurface(image);
  }
}

TEST_F(Headless, ScriptedInputTapsButtonsAndPressesKeys) {
  const auto script = folder / "input.txt";
  std::ofstream(script) << "# tap the button, then the back key\n"
                           "wait 0.1\n"
                           "tap 50 20\n"
                           "frames 2\n"
                           "key Escape\n"
                           "wait 0.1\n"
                           "quit\n";
  RunOptions options;
  options.width = 100;
  options.height = 200;
  options.inputFile = script.string();
  Application& a = Open(options);
  // At 100 x 200 the canvas (matching height) is 960 x 1920 units: 0.104 pixels per unit.
  UIButton& button = a.Canvas().Root().Add<UIButton>("button");
  // Anchor and pivot both sit at the middle of the top edge, so the button hangs from there. 300
  // units are about 31 pixels, covering x 34 to 66 and y 0 to 31, and the tap at (50, 20) lands
  // inside.
  button.anchorMin = button.anchorMax = {0.5f, 1};
  button.pivot = {0.5f, 1};
  button.sizeDelta = {300, 300};
  int clicks = 0, backs = 0;
  bool pointerOverUI = false;
  button.onClick.Add([&] { ++clicks; });
  a.AddUpdate([&](float) {
    if (Input::BackKeyDown()) ++backs;
    // The pointer is tested in the frame that reports the press, at the position of that moment;
    // asking after the run would say nothing about the tap.
    if (Input::GetMouseButtonDown()) pointerOverUI = Input::IsPointerOverUI(Input::MousePosition());
  });
  EXPECT_EQ(0, a.Run());
  EXPECT_EQ(1, clicks);
  EXPECT_EQ(1, backs);
  EXPECT_TRUE(pointerOverUI);
  // The two waits make 0.2 s, and the rest is for the frames that the tap, the key and the pauses
  // between them take. The tolerance leaves room for a different count of frames.
  EXPECT_NEAR(0.27, a.Time(), 0.1) << "the script quits after its waits";
}

TEST_F(Headless, ScriptedScreenshotJustBeforeQuitIsSaved) {
  const auto script = folder / "input.txt";
  const auto shot = folder / "last.png";
  std::ofstream(script) << "frames 2\nscreenshot " << shot.string() << "\nquit\n";
  RunOptions options;
  options.width = 64;
  options.height = 64;
  options.inputFile = script.string();
  // The quit follows the screenshot command directly, so the request still has to be served by a
  // drawn frame before Run returns.
  EXPECT_EQ(0, Open(options).Run());
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(InputScript, BadLinesNameTheLineAndTheProblem) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Lines and columns count from 1, and a column points at the offending word: in "tap 1 2 3" the
  // surplus 3 is the ninth character. Two limits give two messages: 1e10 fits a float but not a
  // 32-bit integer and is "too large", while 1e39 is beyond a float and is "not a number".
  const Case cases[] = {
      {"wait 1\njump 3 4\n", "line 2, column 1: unknown command \"jump\""},
      {"tap 10\n", "line 1, column 1: \"tap\" needs 2 number(s)"},
      {"tap 1 2 3\n", "column 9: unexpected \"3\""},
      {"key NoSuchKey\n", "unknown key \"NoSuchKey\""},
      {"wait -1\n", "cannot be negative"},
      {"screenshot\n", "\"screenshot\" needs an argument"},
      {"size 8 8\n", "a window size is 16 to 8192 pixels"},
      {"size 640 9000\n", "\"9000\" is too large for \"size\""},
      {"size 640\n", "\"size\" needs 2 number(s)"},
      // Numbers that no position, frame count or wheel turn can hold, and numbers that are none.
      {"tap 99999999999 5\n", "line 1, column 5: \"99999999999\" is too large for \"tap\""},
      {"wait 1\n  frames 1e11\n", "line 2, column 10: \"1e11\" is too large for \"frames\""},
      {"move 5 -3e9\n", "column 8: \"-3e9\" is too large"},
      {"drag 0 0 1e10 0 1\n", "column 10: \"1e10\" is too large"},
      {"wheel 1e12\n", "\"1e12\" is too large"},
      {"wait 1e39\n", "\"1e39\" is not a number"},
      {"wait nan\n", "\"nan\" is not a number"},
      {"tap inf 3\n", "\"inf\" is not a number"},
      {"tap 3x 3\n", "column 5: \"3x\" is not a number"},
      {"drag 0 0 1 1 -2\n", "column 14: a drag cannot take negative time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      InputScript::Parse(c.text, "test.txt");
      // Reached only if Parse accepts the text. ADD_FAILURE records the failure without throwing,
      // so the handler below does not run for it.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
      // The name passed to Parse must appear in the message, as it tells a user with several
      // scripts which one to open.
      EXPECT_NE(std::string::npos, std::string(e.what()).find("test.txt")) << e.what();
    }
  }
}

TEST(RunOptions, FixedStepMustBeSecondsFromZeroToOne) {
  for (const char* bad : {"nan", "NaN", "inf", "-inf", "-0.5", "2", "0.1s", ""}) {
    SCOPED_TRACE(bad);
    // A new parser and new options for each value keep a result from one case out of the next.
    CLI::App app;
    RunOptions options;
    RunOptions::AddFlags(app, options);
    const char* argv[] = {"mahjong", "--fixed-dt", bad};
    // ValidationError is narrower than CLI's general parse error, so a flag that is not known at
    // all would not pass for a rejected value.
    EXPECT_THROW(app.parse(3, argv), CLI::ValidationError);
  }
  CLI::App app;
  RunOptions options;
  RunOptions::AddFlags(app, options);
  const char* argv[] = {"mahjong", "--fixed-dt", "0.0166667"};
  app.parse(3, argv);
  EXPECT_FLOAT_EQ(options.fixedDt, 0.0166667f);
}

TEST(InputScript, ByteOrderMarkCommentsAndTextAreRead) {
  // An editor's UTF-8 byte-order mark before the first command; no newline after the last.
  const InputScript script =
      InputScript::Parse("\xEF\xBB\xBFwait 0.5\r\ntext caf\xc3\xa9 au lait  # typed\n\nquit", "bom.txt");
  // Parsing only stores the commands; none has run yet, so a script with commands in it is not
  // finished.
  EXPECT_FALSE(script.Finished());
  EXPECT_THROW(InputScript::Parse("wait 0.5\n\xEF\xBB\xBFwait 1\n", "mid.txt"), std::runtime_error)
      << "a mark anywhere else is no command";
}

// Text goes out in events of at most 31 bytes, cut between characters; bytes that are no UTF-8 (a lead byte
// and a long run of continuation bytes) go out too, instead of stopping the script's step for good.
TEST(InputScript, TextIsTypedWhole) {
  // No Application is opened here, so the test starts SDL's event queue itself and releases it at
  // the end.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  for (const std::string& typed : {std::string("caf\xc3\xa9 ") + std::string(40, 'x') + "\xc3\xa9",
                                   "co\x94" + std::string(80, '\xb1') + "it"}) {
    SCOPED_TRACE(typed.size());
    // Events left in the queue would otherwise be counted as typed text in this round.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    InputScript script = InputScript::Parse("text " + typed + "\n", "typed.txt");
    // One step with no time passing must send the whole text. The first text has 48 bytes and
    // needs at least two events, the second has 85 and needs at least three.
    script.Step(0, {});
    EXPECT_TRUE(script.Finished());
    std::string received;
    SDL_Event e;
    // Takes text events out of the queue one at a time and leaves other kinds alone. They come in
    // the order they were sent, so joining them must give back the exact bytes.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
      EXPECT_LE(std::strlen(e.text.text), 31u);
      received += e.text.text;
    }
    EXPECT_EQ(received, typed);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SpriteAtlas, DescriptionsAreCheckedAgainstTheImage) {
  // The description is checked against the texture's stated 64 x 32 size alone, so no renderer or
  // real image is needed.
  auto texture = std::make_shared<Texture>(nullptr, 64, 32);
  SpriteAtlas atlas;
  ParseAtlasDescription(nlohmann::json::parse(R"({"pixelsPerUnit": 50, "sprites": [
      {"name": "1_01", "x": 32, "y": 0, "w": 32, "h": 32},
      {"name": "0_shadow", "x": 0, "y": 0, "w": 16, "h": 32, "pivotX": 0, "pivotY": 1},
      {"name": "0_select", "x": 16, "y": 0, "w": 16, "h": 32}]})"),
                        texture, "Tiles.atlas.json", atlas);
  ASSERT_EQ(3, atlas.SpriteCount());
  const auto sorted = atlas.SortedByName();
  // Names sort by character: both begin with "0_s", and "e" comes before "h". The order in the
  // description, where 1_01 stands first, plays no part.
  EXPECT_EQ("0_select", sorted[0]->name);
  EXPECT_EQ("0_shadow", sorted[1]->name);
  EXPECT_EQ("1_01", sorted[2]->name);
  // 16 pixels at 50 per unit make 0.32 units.
  EXPECT_FLOAT_EQ(0.32f, atlas.GetSprite("0_shadow")->WorldSize().x);
  EXPECT_FLOAT_EQ(1.f, atlas.GetSprite("0_shadow")->pivot.y);
  EXPECT_EQ(nullptr, atlas.GetSprite("missing"));

  // The first sprite ends at 60 + 8 = 68, past the width of 64. The others lack a height, lack the
  // sprite list, or give 0 pixels per unit, by which a size cannot be divided.
  const char* bad[] = {R"({"sprites": [{"name": "a", "x": 60, "y": 0, "w": 8, "h": 8}]})",
                       R"({"sprites": [{"name": "a", "x": 0, "y": 0, "w": 8}]})", R"({"frames": []})",
                       R"({"pixelsPerUnit": 0, "sprites": []})"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    SpriteAtlas broken;
    try {
      ParseAtlasDescription(nlohmann::json::parse(text), texture, "Tiles.atlas.json", broken);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("Tiles.atlas.json")) << e.what();
    }
  }
}

TEST_F(Headless, RenderTargetsHoldAnOffscreenDrawingForThumbnails) {
  Application& a = Open();
  Graphics& g = a.GetGraphics();
  RenderTarget target(g, 64, 32);
  Camera camera;
  // This camera does not belong to the application, so it must be given the target's size. 32
  // pixels over 2 units of height give the 16 per unit.
  camera.SetScreenSize(64, 32);
  camera.orthographicSize = 1;  // 16 pixels per unit
  camera.position = {0, 0, -10};
  Scene scene;
  GameObject& tile = scene.Create("tile");
  tile.AddSpriteRenderer().sprite = SolidSprite(g, 16, 10, 200, 30, 16);
  // Between Begin and End all drawing goes to the target instead of the window. The image is saved
  // after End, once the drawing is complete.
  target.Begin();
  g.Clear({0, 0, 0, 0});
  scene.Draw(g, camera);
  target.End();
  const auto file = folder / "thumb.png";
  target.SavePng(file);
  SDL_Surface* image = LoadRgba(file);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(64, image->w);
  // The unit tile covers pixels 24 to 40 across and 8 to 24 down, so the centre is inside it and
  // (2, 2) shows the cleared background.
  const Pixel centre = ReadPixel(image, 32, 16), corner = ReadPixel(image, 2, 2);
  EXPECT_EQ(200, centre.g);
  EXPECT_EQ(255, centre.a);
  EXPECT_EQ(0, corner.a);
  SDL_FreeSurface(image);

  // A target wider than the window still gets what lies beyond the window's width.
  RenderTarget wide(g, 1200, 32);
  // The camera must follow the new target. The height is still 32, so the scale stays at 16 pixels
  // per unit and only the centre moves, to x = 600.
  camera.SetScreenSize(1200, 32);
  tile.localPosition = {35, 0, 0};  // 560 pixels right of the centre
  wide.Begin();
  g.Clear({0, 0, 0, 0});
  scene.Draw(g, camera);
  wide.End();
  wide.SavePng(folder / "wide.png");
  image = LoadRgba(folder / "wide.png");
  ASSERT_NE(nullptr, image);
  // 600 + 35 * 16 = 1160 is the middle of the tile. A clip or viewport left at the window's size
  // would lose it.
  EXPECT_EQ(200, ReadPixel(image, 1160, 16).g);
  SDL_FreeSurface(image);
}

// A lost graphics device (a browser's WebGL context): after the reset the loaded textures are read again
// from their files and the render targets made again, on the new renderer, and they draw.
TEST_F(Headless, AResetRendererMakesTheTexturesAndTargetsAgain) {
  Application& a = Open();
  Graphics& g = a.GetGraphics();
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 230, 20, 10, 255));
  const auto png = folder / "red.png";
  // The texture has to come from a file, since that is what it is read from again after the reset;
  // one made from a surface by CreateTexture has no such source.
  ASSERT_EQ(0, IMG_SavePNG(red, png.c_str()));
  SDL_FreeSurface(red);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = g.LoadTexture(png);
  sprite->rect = {0, 0, 16, 16};
  sprite->pixelsPerUnit = 16;
  RenderTarget target(g, 32, 32);

  a.ResetRenderer();
  // The sprite is not touched by the test, yet its texture holds a usable handle: the handle is
  // renewed inside the shared Texture. A raw handle copied before the reset must not be used after
  // it.
  ASSERT_NE(nullptr, sprite->texture->handle);
  ASSERT_NE(nullptr, target.Handle());
  int w = 0;
  // w starts at 0, so the 16 below can only come from a successful query of the new texture.
  EXPECT_EQ(0, SDL_QueryTexture(sprite->texture->handle, nullptr, nullptr, &w, nullptr)) << SDL_GetError();
  EXPECT_EQ(16, w);

  Camera camera;
  camera.SetScreenSize(32, 32);
  camera.orthographicSize = 1;
  camera.position = {0, 0, -10};
  Scene scene;
  scene.Create("tile").AddSpriteRenderer().sprite = sprite;
  target.Begin();
  g.Clear({0, 0, 0, 0});
  scene.Draw(g, camera);
  target.End();
  target.SavePng(folder / "after-reset.png");
  SDL_Surface* image = LoadRgba(folder / "after-reset.png");
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(230, ReadPixel(image, 16, 16).r);
  // At 16 pixels per unit the tile covers 8 to 24 both ways, so (1, 1) shows that the target was
  // cleared and not left with old content.
  EXPECT_EQ(0, ReadPixel(image, 1, 1).a);
  SDL_FreeSurface(image);
  a.Step();  // a whole frame on the new renderer
}

TEST_F(Headless, PostProcessingDrawsTheWorldAndTheInterfaceComesOnTop) {
  Application& a = OpenSized(80, 80);
  a.MainCamera().backgroundColor = {0, 0, 1, 1};
  UIImage& badge = a.Canvas().Root().Add<UIImage>("badge");
  badge.anchorMin = badge.anchorMax = badge.pivot = {0, 0};
  // The canvas is 1920 units high, so one pixel is 24 units at this size. Anchored at the bottom
  // left, the badge covers x 0 to 10 and y 70 to 80, where (3, 76) is read below.
  badge.sizeDelta = {240, 240};  // 10 pixels at this size
  badge.color = {1, 0, 0, 1};
  int calls = 0;
  // A blur pass as the game's would do it: halve into a target, then scale back to the window.
  a.SetPostProcess([&](SDL_Texture* world) {
    ++calls;
    // The target lives for one call. End has to come before the last copy, which otherwise would
    // go into the half-size target and not to the output that was active before.
    RenderTarget half(a.GetGraphics(), 40, 40);
    half.Begin();
    SDL_RenderCopy(a.GetGraphics().Renderer(), world, nullptr, nullptr);
    half.End();
    SDL_RenderCopy(a.GetGraphics().Renderer(), half.Handle(), nullptr, nullptr);
  });
  const auto file = folder / "post.png";
  a.RequestScreenshot(file);
  a.Step();
  EXPECT_EQ(1, calls);
  SDL_Surface* image = LoadRgba(file);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(255, ReadPixel(image, 40, 40).b) << "the world came through the pass";
  EXPECT_EQ(255, ReadPixel(image, 3, 76).r) << "the interface is drawn after it";
  SDL_FreeSurface(image);
}

TEST_F(Headless, AudioGoesOnSilentlyWithoutClipsOrDevice) {
  Application& a = Open();
  Audio& audio = a.GetAudio();
  // A missing clip gives null instead of an exception, unlike sprites and atlases, so a game
  // without its sounds still runs.
  EXPECT_EQ(nullptr, audio.LoadSound("Sounds/no_such_clip"));
  EXPECT_EQ(nullptr, audio.LoadMusic("BGM/no_such_track"));
  SoundClip silent;
  EffectSource effects;
  effects.PlayOneShot(silent);
  effects.PlayOneShot(silent);
  // The clip holds no sound, so the count shows that starts are recorded even when nothing can be
  // heard. A disabled source records none.
  EXPECT_EQ(2, effects.PlayedCount()) << "overlapping one-shots are all started";
  effects.enabled = false;
  effects.PlayOneShot(silent);
  EXPECT_EQ(2, effects.PlayedCount());
  MusicSource music;
  music.Play();
  EXPECT_FALSE(music.IsPlaying()) << "no clip, no music";
}

// The browser's way: nothing opens or decodes before the first gesture; the music asked for until
// then starts with the device, and music stopped before it stays stopped.
TEST(Audio, GestureFirstOpensTheDeviceAtTheFirstGesture) {
  // The dummy driver accepts sound without hardware. The variable is read when the device opens,
  // so it must be set before Audio is made.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    Audio audio(true);
    EXPECT_FALSE(audio.HasDevice());
    EXPECT_TRUE(audio.WaitsForGesture());
    const auto music = audio.LoadMusic("BGM/BGM_01_Classic");
    const auto sound = audio.LoadSound("Sounds/clickBtn");
    ASSERT_NE(nullptr, music);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(nullptr, sound->Chunk()) << "nothing is decoded before the device opens";
    EXPECT_EQ(nullptr, audio.LoadMusic("BGM/no_such_track")) << "a missing file is still said at once";
    MusicSource source;
    source.clip = music;
    source.Play();
    // The source reports what was asked for, while the mixer call shows what really plays. The two
    // differ until the gesture opens the device.
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(0, Mix_PlayingMusic());
    audio.OnGesture();
    ASSERT_TRUE(audio.HasDevice());
    EXPECT_FALSE(audio.WaitsForGesture());
    EXPECT_EQ(1, Mix_PlayingMusic()) << "the music asked for starts with the device";
    // The same clip object that was empty before now has its sound, so clips loaded early need not
    // be loaded again.
    EXPECT_NE(nullptr, sound->Chunk());
    audio.OnGesture();
    EXPECT_EQ(1, Mix_PlayingMusic()) << "a later gesture changes nothing";
    source.Stop();
    EXPECT_EQ(0, Mix_PlayingMusic());
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);  // each device opened its own reference
  {
    Audio audio(true);
    MusicSource source;
    source.clip = audio.LoadMusic("BGM/BGM_01_Classic");
    source.Play();
    source.Stop();
    // Play and Stop both came before the device existed, so the gesture must act on the last wish
    // and not on the earlier request to play.
    audio.OnGesture();
    ASSERT_TRUE(audio.HasDevice());
    EXPECT_EQ(0, Mix_PlayingMusic()) << "music stopped before the gesture stays stopped";
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(Audio, NoDeviceMeansSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    Audio audio;
    EXPECT_FALSE(audio.HasDevice());
  }
  // The environment belongs to the whole process, so the working driver is put back for tests that
  // run after this one.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

struct ConfigRecord {
  int totalTileset = 0;
  std::vector<std::string> bgmNames;
};
// Keys missing from the file keep the values of a new record, and keys the record does not name
// are ignored, so it may cover only part of the file. The macro must stand in the type's own
// namespace for the conversion to be found.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ConfigRecord, totalTileset, bgmNames)

TEST_F(Headless, AssetsLoadDataObjectsAndNameWhatIsMissing) {
  Assets& assets = Open().GetAssets();
  const auto config = assets.LoadData<ConfigRecord>("Config/GameConfig");
  EXPECT_EQ(6, config.totalTileset);
  EXPECT_EQ("BGM_01_Classic", config.bgmNames.at(0));
  EXPECT_TRUE(assets.LoadJson("Config/GameConfig").contains("mapInPack"));

  const auto expectError = [](const std::function<void()>& load, const std::string& part) {
    try {
      load();
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(part)) << e.what();
    }
  };
  expectError([&] { assets.LoadSprite("Backgrounds/NoSuchBackground"); }, "Backgrounds/NoSuchBackground");
  expectError([&] { assets.LoadAtlas("Tilesets/Atlas_Tile_Nothing"); }, "Atlas_Tile_Nothing.atlas.json");
  expectError([&] { assets.LoadJson("Config/Missing"); }, "Config/Missing");
  // A name that climbs out of the resource folder is refused as a name, a different message from
  // the one for a missing file.
  expectError([&] { assets.LoadText("../secrets"); }, "invalid resource name");
  // The failed loads leave nothing behind, and the data and JSON read successfully above are not
  // counted either.
  EXPECT_EQ(0u, assets.LoadedCount());
}

// Cells of a scroll list are cut at its edges, also on frames that bake new copies of their sprites
// and frames saved as screenshots.
TEST_F(Headless, ScrollListsClipTheirCellsInScreenshots) {
  Application& a = OpenSized(108, 192);  // a tenth of the canvas
  a.MainCamera().backgroundColor = {0, 0, 0, 1};
  auto sprite = SolidSprite(a.GetGraphics(), 8, 255, 255, 255, 100);
  UIScrollList& list = a.Canvas().Root().Add<UIScrollList>("list");
  // At a tenth of the canvas the centred list is 60 pixels high, from y 66 to 126, and its cells
  // are 25 each. The third runs from 116 to 141, so y = 130 would be white if it were not cut.
  list.sizeDelta = {1080, 600};
  list.cellSize = {1080, 250};
  list.SetCellFactory([&] {
    auto cell = std::make_unique<UIImage>("cell");
    cell->sprite = sprite;  // stretched: drawn from baked copies after the first frames
    return cell;
  });
  list.SetItemCount(10);
  for (int frame = 0; frame < 4; ++frame) {
    // Baking switches drawing to other targets in the middle of a frame, and a screenshot does so
    // too. Asking for one in this frame checks that the clip survives both.
    if (frame == 1) a.RequestScreenshot(folder / "list.png");  // the frame that bakes
    a.Step();
  }
  SDL_Surface* image = LoadRgba(folder / "list.png");
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(255, ReadPixel(image, 54, 70).r) << "a cell inside the list";
  EXPECT_EQ(0, ReadPixel(image, 54, 130).r) << "the third cell is cut at the list's bottom edge";
  SDL_FreeSurface(image);
}

// An enveloping image fills its rectangle with the middle of a wider sprite.
TEST_F(Headless, EnvelopingImagesCutTheSpritesEdges) {
  Application& a = OpenSized(90, 160);
  SDL_Surface* bands = SDL_CreateRGBSurfaceWithFormat(0, 30, 10, 32, SDL_PIXELFORMAT_RGBA32);
  const Uint32 colours[] = {SDL_MapRGBA(bands->format, 255, 0, 0, 255),
                            SDL_MapRGBA(bands->format, 0, 255, 0, 255),
                            SDL_MapRGBA(bands->format, 0, 0, 255, 255)};
  for (int i = 0; i < 3; ++i) {
    const SDL_Rect band{i * 10, 0, 10, 10};
    SDL_FillRect(bands, &band, colours[i]);
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = a.GetGraphics().CreateTexture(bands);
  // At 30 x 10 the sprite is three times as wide as high. Filling the 50 pixel square by height
  // makes it 150 wide, and the middle 50 are exactly the green band.
  sprite->rect = {0, 0, 30, 10};
  SDL_FreeSurface(bands);
  UIImage& image = a.Canvas().Root().Add<UIImage>("image");
  image.sizeDelta = {600, 600};  // a square of 50 pixels
  image.sprite = sprite;
  image.envelope = true;
  a.RequestScreenshot(folder / "envelope.png");
  a.Step();
  SDL_Surface* shot = LoadRgba(folder / "envelope.png");
  ASSERT_NE(nullptr, shot);
  // The square covers x 20 to 70, so these are near its left edge, its middle and near its right
  // edge. A sprite squeezed to fit would show red at 22 and blue at 68.
  for (int x : {22, 45, 68}) {
    SCOPED_TRACE(x);
    const Pixel p = ReadPixel(shot, x, 80);
    EXPECT_EQ(0, p.r);
    EXPECT_EQ(255, p.g);
  }
  SDL_FreeSurface(shot);
}

// A switch built from a layout with the art's two sprites shows the sprite of its state.
TEST_F(Headless, SwitchesShowTheSpriteOfTheirState) {
  Application& a = OpenSized(90, 160);
  auto layout = UILayout::Build(nlohmann::json::parse(R"({"name": "Settings", "stretch": true, "children": [
      {"type": "Toggle", "name": "highlightToggle", "size": [960, 480],
       "onSprite": "UI/Common/Switch_On", "offSprite": "UI/Common/Switch_Off"}]})"),
                                "test", &a.GetAssets());
  // The canvas takes over the built tree, and AddChild returns a reference to it there. The toggle
  // is then looked up by name and stays owned by the canvas.
  UIToggle& toggle =
      UILayout::Require<UIToggle>(a.Canvas().Root().AddChild(std::move(layout)), "highlightToggle");
  ASSERT_NE(nullptr, toggle.onSprite);
  const auto shot = [&](bool on) {
    toggle.Setup(on);
    const auto file = folder / (on ? "on.png" : "off.png");
    a.RequestScreenshot(file);
    a.Step();
    SDL_Surface* image = LoadRgba(file);
    std::vector<Pixel> row;
    // The switch is 80 x 40 pixels, from x 5 to 85 around the middle row. Fourteen samples across
    // it catch a knob on either side.
    for (int x = 10; x < 80; x += 5) row.push_back(ReadPixel(image, x, 80));
    SDL_FreeSurface(image);
    return row;
  };
  const auto off = shot(false), on = shot(true);
  // One differing sample is enough: the test asks that the two states look different and does not
  // fix the art's colours.
  bool differ = false;
  for (std::size_t i = 0; i < on.size(); ++i)
    differ |= on[i].r != off[i].r || on[i].g != off[i].g || on[i].b != off[i].b;
  EXPECT_TRUE(differ);
}

// Every shipped tile set's atlas reads, and draws: its marker and shadow sort before the faces.
TEST_F(Headless, ShippedTileAtlasesLoadAndDraw) {
  Application& a = OpenSized(200, 200);
  for (int set = 0; set < 6; ++set) {
    SCOPED_TRACE(set);
    const std::string name = a.GetAssets().LoadJson("Tilesets/" + std::to_string(set)).at("name");
    const auto atlas = a.GetAssets().LoadAtlas("Tilesets/Atlas_Tile_" + name);
    const auto sorted = atlas->SortedByName();
    // The marker and the shadow take the first two places, so at least three sprites means there
    // is a face at index 2, which the drawing below uses. ASSERT stops before a short list is
    // indexed.
    ASSERT_GE(sorted.size(), 3u);
    EXPECT_EQ("0_select", sorted[0]->name);
    EXPECT_EQ("0_shadow", sorted[1]->name);
    EXPECT_NE(nullptr, a.GetAssets().LoadSprite("Tilesets/Atlas_Tile_" + name, "0_select"));
  }
  // A face drawn at the centre at tile scale covers the centre pixel.
  Camera& camera = a.MainCamera();
  // 200 pixels over 4 units give 50 per unit. The face's centre lands on pixel (100, 100), and the
  // transparent background must remain in the corner.
  camera.orthographicSize = 2;
  camera.backgroundColor = {0, 0, 0, 0};
  GameObject& tile = a.GetScene().Create("tile");
  tile.localScale = {2, 2, 1};
  const auto faces = a.GetAssets().LoadAtlas("Tilesets/Atlas_Tile_Classic")->SortedByName();
  tile.AddSpriteRenderer().sprite = faces[2];
  a.RequestScreenshot(folder / "face.png");
  a.Step();
  SDL_Surface* image = LoadRgba(folder / "face.png");
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(255, ReadPixel(image, 100, 100).a);
  EXPECT_EQ(0, ReadPixel(image, 2, 2).a);
  SDL_FreeSurface(image);
}

}  // namespace
}  // namespace Mahjong

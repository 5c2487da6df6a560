// The game in its window on a virtual display: a small picture drawn by the real program, read back
// from its screenshot. Regions and colours, never whole images.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/xvfb_display.h"
#include "run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

class TugdollDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new desktoptest::XvfbDisplay(1280, 720); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!display_->ok()) GTEST_SKIP() << "no Xvfb";
  }

  // Runs the game in a 960 x 720 window (the 16:9 view: scale 0.5, bars of 90 pixels) and reads its
  // screenshot after 10 frames.
  apptest::RunResult play(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--content",
                                     std::string(TUGDOLL_FIXTURES_DIR) + "/desktop",
                                     "--data-dir",
                                     (dir_ / "data").string(),
                                     "--window",
                                     "960x720",
                                     "--frames",
                                     "10",
                                     "--dt",
                                     "0.016",
                                     "--mute",
                                     "--screenshot",
                                     (dir_ / "shot.png").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return apptest::runProgram(TUGDOLL_APP, args, environment());
  }
  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"DISPLAY=" + display_->name(), "SDL_VIDEODRIVER=x11"};
#ifdef __SANITIZE_ADDRESS__
    // The GL drivers of a virtual display leak at exit, which would hide our own leaks: draw in software.
    env.push_back("SDL_RENDER_DRIVER=software");
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
#endif
    return env;
  }
  bool load() {
    SDL_Surface* s = IMG_Load((dir_ / "shot.png").c_str());
    if (!s) return false;
    shot_.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0));
    SDL_FreeSurface(s);
    return shot_ != nullptr;
  }
  Rgb at(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(shot_->pixels) + y * shot_->pitch + x * 3;
    return {p[0], p[1], p[2]};
  }
  Rgb ref(float x, float y) const {
    return at(static_cast<int>(x / 2), static_cast<int>(90 + y / 2));
  }
  static bool near(Rgb a, Rgb b, int tol = 20) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
  void expectThePicture() {
    ASSERT_TRUE(load());
    ASSERT_EQ(shot_->w, 960);
    ASSERT_EQ(shot_->h, 720);
    const Rgb sky{143, 212, 255}, box{226, 59, 59}, ground{92, 201, 75};
    EXPECT_TRUE(near(at(480, 45), {0, 0, 0}, 2));   // bar above the view
    EXPECT_TRUE(near(at(480, 700), {0, 0, 0}, 2));  // and below
    EXPECT_TRUE(near(ref(960, 540), sky));
    EXPECT_TRUE(near(ref(1500, 300), sky));
    EXPECT_TRUE(near(ref(528, 432), box));  // the box, centre and near its corners
    EXPECT_TRUE(near(ref(480, 384), box));
    EXPECT_TRUE(near(ref(576, 480), box));
    EXPECT_TRUE(near(ref(600, 432), sky));
    for (float x : {10.0f, 700.0f, 1910.0f}) EXPECT_TRUE(near(ref(x, 972), ground)) << x;
    EXPECT_TRUE(near(ref(960, 1050), sky));  // under the ground
    int dark = 0;                            // the label's letters
    for (float y = 40; y < 140; y += 2)
      for (float x = 40; x < 640; x += 2) dark += ref(x, y).r < 90;
    EXPECT_GT(dark, 200);
  }

  static inline desktoptest::XvfbDisplay* display_ = nullptr;
  testsupport::TempDir dir_{"desktop"};
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot_{nullptr, SDL_FreeSurface};
};

TEST_F(TugdollDesktop, ShowsThePictureAndQuitsAfterTheLastFrame) {
  const apptest::RunResult r = play();
  ASSERT_EQ(r.code, 0) << r.err;
  expectThePicture();
  // Quitting ran the quit handlers: the persistent object saved.
  EXPECT_TRUE(fs::exists(dir_ / "data" / "GameData" / "cardata"));
}

TEST_F(TugdollDesktop, TheOverlayKeepsToTheBottomLeftCorner) {
  ASSERT_EQ(play().code, 0);
  ASSERT_TRUE(load());
  const auto plain = std::move(shot_);
  const apptest::RunResult r = play({"--overlay"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(load());
  // The whole view, the label in its top left included, is as it was; the strip sits in the bar below.
  int changed = 0;
  for (int y = 0; y < 630; ++y)
    for (int x = 0; x < 960; ++x) {
      const auto* a = static_cast<const Uint8*>(plain->pixels) + y * plain->pitch + x * 3;
      changed += !near({a[0], a[1], a[2]}, at(x, y), 2);
    }
  EXPECT_EQ(changed, 0);
  int lit = 0;  // the strip's letters
  for (int y = 660; y < 720; ++y)
    for (int x = 0; x < 300; ++x) lit += at(x, y).r > 120;
  EXPECT_GT(lit, 100);
}

TEST_F(TugdollDesktop, TerminatingTheWindowQuitsWithTheQuitSave) {
  const fs::path save = dir_ / "data" / "GameData" / "cardata";
  // A nanosecond a frame: after the save at the start, only the quit writes the file.
  apptest::Running game(TUGDOLL_APP,
                        {"--content", std::string(TUGDOLL_FIXTURES_DIR) + "/desktop", "--data-dir",
                         (dir_ / "data").string(), "--window", "480x270", "--dt", "1e-9", "--mute"},
                        environment());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(save) && !game.ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(save)) << game.wait(0).err;
  fs::remove(save);
  game.signal(SIGTERM);
  const apptest::RunResult r = game.wait(20);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(save)) << "the quit did not save";
}

// The virtual display's whole screen, read through ImageMagick's import; the centre pixel.
std::optional<Rgb> screenCentre(const std::string& display, const fs::path& file) {
  const apptest::RunResult r =
      apptest::runProgram("/usr/bin/import", {"-display", display, "-window", "root", file.string()}, {}, 20);
  if (r.code != 0) return std::nullopt;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(IMG_Load(file.c_str()), SDL_FreeSurface);
  if (!s) return std::nullopt;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
      SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
  const auto* p = static_cast<const Uint8*>(rgb->pixels) + (rgb->h / 2) * rgb->pitch + (rgb->w / 2) * 3;
  return Rgb{p[0], p[1], p[2]};
}

TEST_F(TugdollDesktop, TheClickThatFocusesTheWindowPressesWhatIsUnderIt) {
  if (!fs::exists("/usr/bin/xdotool") || !fs::exists("/usr/bin/import"))
    GTEST_SKIP() << "no xdotool or import";
  // A white panel over the whole view, which a press turns red.
  apptest::Running game(TUGDOLL_APP,
                        {"--content", std::string(TUGDOLL_FIXTURES_DIR) + "/desktop", "--data-dir",
                         (dir_ / "data").string(), "--window", "960x540", "--mute", "--scene", "Click"},
                        environment());
  const std::vector<std::string> env = {"DISPLAY=" + display_->name()};
  auto xdotool = [&](std::vector<std::string> args) {
    return apptest::runProgram("/usr/bin/xdotool", args, env, 20);
  };
  auto waitFor = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && !game.ended() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  auto centreIs = [&](Rgb want) {
    const std::optional<Rgb> c = screenCentre(display_->name(), dir_ / "screen.png");
    return c && near(*c, want);
  };
  std::string window;
  ASSERT_TRUE(waitFor([&] {
    std::istringstream out(xdotool({"search", "--name", "Tugdoll"}).out);
    return static_cast<bool>(out >> window);
  })) << game.wait(0).err;
  ASSERT_TRUE(waitFor([&] { return centreIs({255, 255, 255}); })) << "the panel never showed";

  // The focus goes to the screen behind, then one click both focuses the window and presses the panel.
  const std::string root = xdotool({"search", "--maxdepth", "0", ""}).out;
  xdotool({"windowfocus", root.substr(0, root.find('\n'))});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool({"windowfocus", window, "mousemove", "--window", window, "480", "270", "click", "1"});
  EXPECT_TRUE(waitFor([&] { return centreIs({230, 26, 26}); })) << "the first click was taken as focus only";

  game.signal(SIGTERM);
  EXPECT_EQ(game.wait(20).code, 0);
}

// A run played by hand in the window, from the main menu into Level 1 with a pull, replays headless to
// the very same trace: the recording starts with the level's fresh run and keeps every input exactly.
TEST_F(TugdollDesktop, ARecordedRunReplaysHeadlessToTheSameTrace) {
  if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
  const fs::path script = dir_ / "run.input";
  // 960 x 540 shows the 1920 x 1080 screen at half size, without bars.
  apptest::Running game(TUGDOLL_APP,
                        {"--data-dir", (dir_ / "data").string(), "--window", "960x540", "--mute",
                         "--software-renderer", "--record", script.string(), "--trace", "Torso"},
                        environment());
  const std::vector<std::string> env = {"DISPLAY=" + display_->name()};
  auto xdotool = [&](std::vector<std::string> args) {
    return apptest::runProgram("/usr/bin/xdotool", args, env, 20);
  };
  auto waitFor = [&](auto done, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && !game.ended() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  std::string window;
  ASSERT_TRUE(waitFor([&] {
    std::istringstream out(xdotool({"search", "--name", "Tugdoll"}).out);
    return static_cast<bool>(out >> window);
  })) << game.wait(0).err;
  // Play (the saved level, Level 1 on a fresh save) until the level has loaded and recording begins.
  ASSERT_TRUE(waitFor([&] {
    if (apptest::readAll(script).find("--scene 3") != std::string::npos) return true;
    xdotool({"mousemove", "--window", window, "480", "280", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return false;
  })) << "the level never loaded: "
      << game.wait(0).err;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool({"mousemove", "--window", window, "600", "200", "mousedown", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  xdotool({"mousemove", "--window", window, "700", "150"});
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  xdotool({"mouseup", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  game.signal(SIGTERM);
  const apptest::RunResult played = game.wait(20);
  ASSERT_EQ(played.code, 0) << played.err;

  const std::string recorded = apptest::readAll(script);
  EXPECT_NE(recorded.find(" pointer down "), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(" pointer up"), std::string::npos) << recorded;
  const auto framesAt = recorded.rfind("\n# ");
  ASSERT_NE(framesAt, std::string::npos) << recorded;
  const std::string frames = std::to_string(std::stoll(recorded.substr(framesAt + 3)));
  ASSERT_NE(played.out, "");
  EXPECT_NE(played.err.find(frames + " frames of build index 3 recorded"), std::string::npos) << played.err;

  const apptest::RunResult replay = apptest::runProgram(
      TUGDOLL_APP, {"--headless", "--scene", "3", "--dt", "1/60", "--input", script.string(), "--trace",
                    "Torso", "--frames", frames, "--data-dir", (dir_ / "fresh").string()});
  ASSERT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(replay.out, played.out);
  // The pull moved the torso away from where the level puts it.
  const std::string last = played.out.substr(played.out.rfind("{\"frame\""));
  EXPECT_EQ(last.find("\"pos\":[-35,"), std::string::npos) << last;
}

TEST_F(TugdollDesktop, TheSoftwareRendererShowsTheSamePicture) {
  const apptest::RunResult r = play({"--software-renderer"});
  ASSERT_EQ(r.code, 0) << r.err;
  expectThePicture();
}

TEST_F(TugdollDesktop, AMissingFontIsOneLine) {
  const apptest::RunResult r = play({"--font", "no/such/font.ttf"});
  EXPECT_EQ(r.code, 1);
  // The game's own line; a sanitizer build may print its summary after it.
  const auto lines = r.errLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.rfind("tugdoll: font no/such/font.ttf: cannot open it", 0) == 0;
                          }),
            1)
      << r.err;
}

}  // namespace

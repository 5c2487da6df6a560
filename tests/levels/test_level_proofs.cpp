// Each level of the build list is finishable: its recorded run, replayed headless from a fresh data
// folder, reaches the goal tent. When a change to a level or to the physics breaks a run, the failure
// says which level and how far the torso got. From level 13 on, a pointer held at one spot of the
// screen must not finish a level.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tugdoll/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kApp = TUGDOLL_APP;
constexpr int kFirstHardLevel = 13;

struct Level {
  int number = 0;
  int buildIndex = 0;
};

void PrintTo(const Level& l, std::ostream* os) {
  *os << "Level " << l.number;
}

// "Level N" scenes of the build list.
std::vector<Level> levelsInBuildList() {
  std::ifstream in(std::string(TUGDOLL_CONTENT_DIR) + "/build.json");
  const nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
  std::vector<Level> out;
  if (!build.is_object() || !build.contains("scenes")) return out;
  for (const auto& s : build["scenes"]) {
    const std::string name = s.value("name", "");
    if (name.rfind("Level ", 0) == 0) out.push_back({std::stoi(name.substr(6)), s.value("index", -1)});
  }
  return out;
}

struct Replay {
  bool finished = false;
  bool died = false;
  int diedAt = 0;
  float furthestX = -1e9f, furthestY = 0, lastX = 0, lastY = 0, goalX = 0;
  int furthestFrame = 0, frames = 0;
  std::string error;
};

// Replays `script` for `frames` frames and reads the torso, the goal and the finish panel off the trace.
Replay replay(const Level& l, const std::string& script, long long frames) {
  testsupport::TempDir data;
  const std::string input = (data.path() / "run.input").string();
  std::ofstream(input) << script;
  const apptest::RunResult r = apptest::runProgram(
      kApp,
      {"--headless", "--scene", std::to_string(l.buildIndex), "--dt", "1/60", "--data-dir",
       (data.path() / "save").string(), "--input", input, "--frames", std::to_string(frames), "--trace",
       "Torso,GoalTent,LevelControls/FinishCanvas/*,LevelControls/PanelCanvas/*"},
      {}, 600);
  Replay run;
  if (r.code != 0) {
    run.error = "the runner failed (" + std::to_string(r.code) + "): " + r.err;
    return run;
  }
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    const int frame = j.value("frame", 0);
    run.frames = frame;
    for (const auto& o : j["objects"]) {
      const std::string path = o.value("path", "");
      if (path == "LevelControls/FinishCanvas/Panel") run.finished = true;
      if (path == "LevelControls/PanelCanvas/PlayerDeadPanel" && !run.died) {
        run.died = true;
        run.diedAt = frame;
      }
      if (path == "GoalTent") run.goalX = o["pos"][0].get<float>();
      if (o.value("name", "") != "Torso") continue;
      run.lastX = o["pos"][0].get<float>();
      run.lastY = o["pos"][1].get<float>();
      if (run.lastX > run.furthestX) {
        run.furthestX = run.lastX;
        run.furthestY = run.lastY;
        run.furthestFrame = frame;
      }
    }
    if (run.finished) break;
  }
  return run;
}

// The frame of the script's last event.
long long lastFrame(const std::string& script) {
  std::istringstream in(script);
  long long last = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string at;
    long long frame = 0;
    if (words >> at >> frame && at == "at" && frame > last) last = frame;
  }
  return last;
}

class LevelProof : public ::testing::TestWithParam<Level> {};

TEST_P(LevelProof, ItsRecordedRunReachesTheGoalTent) {
  const Level l = GetParam();
  const std::string file = std::string(TUGDOLL_PROOFS_DIR) + "/level_" + std::to_string(l.number) + ".input";
  std::ifstream in(file);
  ASSERT_TRUE(in) << "Level " << l.number << " has no recorded run: " << file;
  std::stringstream script;
  script << in.rdbuf();

  const Replay run = replay(l, script.str(), lastFrame(script.str()) + 300);
  ASSERT_TRUE(run.error.empty()) << "Level " << l.number << ": " << run.error;
  EXPECT_TRUE(run.finished) << "Level " << l.number << ": the run did not reach the goal tent (x "
                            << run.goalX << "); the torso got furthest to x " << run.furthestX << ", y "
                            << run.furthestY << " at frame " << run.furthestFrame << " and ended at "
                            << run.lastX << ", " << run.lastY << " after " << run.frames << " frames"
                            << (run.died ? "; it died at frame " + std::to_string(run.diedAt) : "");
}

class SecondHalfLevel : public ::testing::TestWithParam<Level> {};

TEST_P(SecondHalfLevel, HoldingAtOneSpotDoesNotFinishIt) {
  const Level l = GetParam();
  // Ahead, ahead and up, ahead and down: each held for 40 seconds from the character's landing.
  for (const char* spot : {"1500 540", "1500 300", "1500 800"}) {
    const Replay run = replay(l, std::string("at 33 pointer down ") + spot + "\n", 60 * 40);
    ASSERT_TRUE(run.error.empty()) << "Level " << l.number << ": " << run.error;
    EXPECT_FALSE(run.finished) << "Level " << l.number << ": holding at " << spot << " finishes it";
  }
}

std::string levelName(const ::testing::TestParamInfo<Level>& p) {
  return "Level" + std::to_string(p.param.number);
}

std::vector<Level> secondHalf() {
  std::vector<Level> out;
  for (const Level& l : levelsInBuildList())
    if (l.number >= kFirstHardLevel) out.push_back(l);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Course, LevelProof, ::testing::ValuesIn(levelsInBuildList()), levelName);
INSTANTIATE_TEST_SUITE_P(Course, SecondHalfLevel, ::testing::ValuesIn(secondHalf()), levelName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SecondHalfLevel);

TEST(LevelProofs, TheBuildListHasLevels) {
  EXPECT_FALSE(levelsInBuildList().empty()) << "no \"Level N\" scene in " TUGDOLL_CONTENT_DIR "/build.json";
}

}  // namespace

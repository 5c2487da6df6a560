// `tugdoll --record FILE`: the window game whose input is written as an input script that replays the
// same run headless. The player picks a level as usual; when the first level loads, the game starts
// again in a fresh world exactly as `tugdoll --headless --scene N` starts (default seed, a fresh save
// folder, the main menu's frame 1, the level from frame 2) and records from there, so the script's frames
// count as the replay's do.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/tugdoll/game_setup.h"
#include "platform/backend/headless/input_recorder.h"
#include "platform/backend/headless/trace_writer.h"

class RecordSession {
 public:
  /// Opens the script file and makes the world the player starts in. Throws SetupError.
  RecordSession(const std::string& file, GameSetup setup, std::vector<std::string> trace);
  ~RecordSession();
  RecordSession(const RecordSession&) = delete;
  RecordSession& operator=(const RecordSession&) = delete;

  td::World& firstWorld() { return *played_; }
  /// After each frame: the world to go on with (the recorded one once a level has loaded); nullptr when
  /// the recorded world cannot be made (error() says why).
  td::World* next(td::World& ran);
  void appMoved(bool toBackground) { recorder_.appMoved(toBackground); }
  /// Ends the script with the number of frames recorded; returns the world that ran last.
  td::World& finish();
  const std::string& error() const { return error_; }

 private:
  std::string file_;
  GameSetup setup_;
  std::ofstream out_;
  td::InputRecorder recorder_{out_};
  td::TraceWriter trace_;
  bool tracing_;
  std::unique_ptr<td::World> played_;    // the player's own save, until a level loads
  std::unique_ptr<td::World> recorded_;  // from then on
  std::string saveFolder_;               // the recorded world's fresh one, removed at the end
  int recordedScene_ = -1;
  std::string error_;
};

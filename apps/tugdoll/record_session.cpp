/*
 * Lets the player run a normal world until a level becomes active, then replaces it with a second
 * world made under the replay's conditions and records that one's input. The frame loop calls next
 * after each frame and goes on with the world it returns; finish writes the closing line, and the
 * destructor removes the temporary save folder. The first world is destroyed before the second is
 * made, because both use the save store's one path and log sink.
 */
#include "apps/tugdoll/record_session.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "game/level_flow/level_progress.h"

namespace {

std::string freshFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  for (int i = 0; i < 1000; ++i) {
    const fs::path p =
        base / ("tugdoll-record-" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(i));
    // create_directory returns false for a folder that already exists, so a leftover from an
    // earlier process with the same id moves the search on from -0 to -1.
    if (fs::create_directory(p, ec)) return p.string();
  }
  throw SetupError("--record: cannot make a fresh save folder in " + base.string());
}

}  // namespace

RecordSession::RecordSession(const std::string& file, GameSetup setup, std::vector<std::string> trace)
    : file_(file), setup_(std::move(setup)), trace_(trace), tracing_(!trace.empty()) {
  out_.open(file_, std::ios::out | std::ios::trunc);
  if (!out_) throw SetupError("--record " + file_ + ": cannot write the file");
  out_ << "# Recorded with tugdoll --record. Frames count as in the replay's: frame 1 is the main menu's,\n"
          "# the level's first frame is frame 2.\n";
  out_.flush();
  played_ = setUpGame(setup_);
}

RecordSession::~RecordSession() {
  // The recorder is attached to the recorded world, so it lets go before that world is destroyed.
  recorder_.detach();
  recorded_.reset();
  played_.reset();
  tearDownGame();
  if (!saveFolder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(saveFolder_, ec);
  }
}

td::World* RecordSession::next(td::World& ran) {
  if (recorded_) {
    if (tracing_) std::cout << trace_.line(ran) << '\n';
    return &ran;
  }
  const int level = ran.activeSceneIndex();
  if (!LevelProgress::of(ran).isLevel(level)) return &ran;
  recordedScene_ = level;

  // The player's world ends as on quitting (its quit save included); the run to record starts afresh.
  ran.quit();
  tearDownGame();
  // ran refers to this world, so nothing below may use it; the level index was copied out above.
  played_.reset();
  GameSetup fresh = setup_;
  // The seed a headless run takes when none is given, since the replay command names no seed.
  fresh.seed = 1;
  fresh.scene = std::to_string(level);
  try {
    saveFolder_ = freshFolder();
    fresh.dataDir = saveFolder_;
    recorded_ = setUpGame(fresh);
  } catch (const SetupError& e) {
    error_ = e.what();
    return nullptr;
  }
  std::string replay = "tugdoll --headless --scene " + std::to_string(level) + " --dt 1/60";
  // Only a size other than 1920x1080 is named: 1280x720 adds --screen 1280x720.
  if (setup_.screen.x != 1920 || setup_.screen.y != 1080)
    replay += " --screen " + std::to_string(static_cast<int>(setup_.screen.x)) + "x" +
              std::to_string(static_cast<int>(setup_.screen.y));
  recorder_.comment("Replay from a fresh data folder: " + replay + " --input " +
                    std::filesystem::path(file_).filename().string());
  recorder_.attach(*recorded_);
  return recorded_.get();
}

td::World& RecordSession::finish() {
  recorder_.detach();
  if (recorded_) {
    const long long frames = recorded_->time().frameCount;
    out_ << "# " << frames << " frames recorded\n";
    std::fprintf(stderr, "tugdoll: --record %s: %lld frames of build index %d recorded\n", file_.c_str(),
                 frames, recordedScene_);
  } else {
    out_ << "# no level was entered: nothing recorded\n";
    std::fprintf(stderr, "tugdoll: --record %s: no level was entered, so nothing was recorded\n",
                 file_.c_str());
  }
  out_.flush();
  std::cout.flush();
  return recorded_ ? *recorded_ : *played_;
}

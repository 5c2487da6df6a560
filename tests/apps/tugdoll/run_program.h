// Runs a program with arguments and collects its exit code, standard output and standard error. A run
// that takes longer than its limit is killed and reported as such. Running starts one to signal while
// it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace apptest {

struct RunResult {
  int code = -1;  // exit code; -1 killed or crashed
  bool timedOut = false;
  std::string out, err;
  /// The lines of standard error.
  std::vector<std::string> errLines() const {
    std::vector<std::string> v;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// A program started with its standard output and error going to files; wait() collects them. One still
/// running when the object goes is killed.
class Running {
 public:
  Running(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& extraEnv = {}) {
    outFile_ = (output_ / "out").string();
    errFile_ = (output_ / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
      startError_ = "cannot start " + program;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Running() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  /// Whether it has ended (then wait() returns at once).
  bool ended() {
    if (pid_ <= 0) return true;
    const pid_t w = waitpid(pid_, &status_, WNOHANG);
    if (w == 0) return false;
    done_ = w == pid_;
    pid_ = -1;
    return true;
  }
  void signal(int sig) const {
    if (pid_ > 0) kill(pid_, sig);
  }
  /// Waits up to `limitSeconds` for the end, then kills it.
  RunResult wait(double limitSeconds = 120) {
    RunResult r;
    if (!startError_.empty()) {
      r.err = startError_;
      return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!ended()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        done_ = false;
        r.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!r.timedOut && done_ && WIFEXITED(status_)) r.code = WEXITSTATUS(status_);
    r.out = readAll(outFile_);
    r.err = readAll(errFile_);
    return r;
  }

 private:
  testsupport::TempDir output_{"run"};
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false;
  std::string outFile_, errFile_, startError_;
};

inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnv = {}, double limitSeconds = 120) {
  return Running(program, args, extraEnv).wait(limitSeconds);
}

}  // namespace apptest

#include "apps/tugdoll/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSeen = 0;

extern "C" void onStopSignal(int) {
  stopSeen = 1;
}

}  // namespace

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls start again: a save being written when the signal lands is not cut short.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool stopSignalled() {
  return stopSeen != 0;
}

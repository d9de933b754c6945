/*
 * Stores the latest quit signal in a flag for polling, as a handler may do little beyond writing a
 * `volatile sig_atomic_t`.
 */
#include "platform/frontend/sdl/quit_signals.h"

#include <signal.h>

namespace engine {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t caught = 0;

void remember(int signal) {
  caught = signal;
}

void handleWith(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : kQuitSignals)
    sigaction(signal, &action, nullptr);
}

}  // namespace

void catchQuitSignals() {
  handleWith(remember);
}

void releaseQuitSignals() {
  // The default action must be back first, or the raise would only store the signal again.
  handleWith(SIG_DFL);
  if (caught != 0) raise(caught);
}

bool quitSignalled() {
  return caught != 0;
}

}  // namespace engine

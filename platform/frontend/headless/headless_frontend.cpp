/*
 * Hands the stored options to `play` with the base `PlayDevices`, unchanged.
 */
#include "platform/frontend/headless/headless_frontend.h"

namespace engine {

int HeadlessFrontEnd::run(Engine& engine) {
  PlayDevices none;
  return play(engine, options_, none);
}

}  // namespace engine

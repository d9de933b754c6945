/*
 * Registers the list as a field and invokes its calls in list order with the engine's log.
 */
#include "platform/engine/startup_calls.h"

#include "platform/engine/engine.h"

namespace engine {

RC_REGISTER_COMPONENT(StartupCalls, [](auto& k) { k.field("calls", &StartupCalls::calls); });

void StartupCalls::onStart() {
  Log& log = engine().log();
  for (const Call& call : calls)
    call.invoke(log);
}

}  // namespace engine

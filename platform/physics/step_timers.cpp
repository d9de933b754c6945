// Box2D times every step, every island and each phase of them for its `b2Profile`, reading
// the wall clock several times per island. Nothing here reads that profile, and with a few
// hundred moving bodies those clock reads were about a third of a step. These definitions take
// the place of the library's own timer (its calls to it go through the dynamic linker, and
// a definition in the program comes first), so the clock is never read and the profile's
// figures stay 0. The simulation does not depend on them.

#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
  return 0;
}

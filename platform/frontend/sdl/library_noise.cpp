#include "platform/frontend/sdl/library_noise.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace engine {

namespace {

// The libraries' handler types, as their headers declare them: they are found at run time so
// that the game needs neither header nor a link of its own to them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);
using WaylandLogHandler = void (*)(const char* format, va_list args);
using WaylandSetHandler = void (*)(WaylandLogHandler);

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void dropWaylandMessage(const char*, va_list) {}
void dropSdlMessage(void*, int, SDL_LogPriority, const char*) {}

template <typename Function>
Function loaded(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void keepLibraryNoiseOffTheTerminal() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_LogSetOutputFunction(dropSdlMessage, nullptr);
    if (auto set = loaded<AlsaSetHandler>("snd_lib_error_set_handler")) set(dropAlsaMessage);
    if (auto set = loaded<WaylandSetHandler>("wl_log_set_handler_client")) set(dropWaylandMessage);
  });
}

}  // namespace engine

#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, resizable, high-DPI aware, with
// fullscreen on F11 and vsync on by default.

#include <memory>
#include <string>

#include "platform/ui/layout.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  /// Size in window points (pixels on most screens; the drawable may be larger on high-DPI).
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Ranch Courier";
};

class SdlWindow {
 public:
  /// Opens the window; nullptr with `error` set (one line) when there is no display or no
  /// OpenGL 3.3.
  static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* handle() const { return window_; }
  void* glContext() const { return context_; }
  /// The drawing surface in pixels (larger than the window's points on high-DPI screens).
  ScreenSize drawableSize() const;
  /// Drawable pixels per window point, horizontally and vertically.
  float pixelsPerPointX() const;
  float pixelsPerPointY() const;

  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  bool vsync() const { return vsync_; }
  void setVsync(bool on);
  void swap();

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool sdlStarted_ = false;
};

}  // namespace engine

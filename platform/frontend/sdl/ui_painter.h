#pragma once
// Paints the engine's interface list (ui/ui_frame.h) with Dear ImGui: rectangles, fills,
// sliders, the joystick's pad and text runs in their sizes and colours, in a font from the
// system's DejaVu package. Layout and state come from the engine; this only draws them.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/ui_frame.h"

struct ImFont;
struct SDL_Window;
union SDL_Event;

namespace engine {

class UiPainter {
 public:
  /// Starts Dear ImGui on the window's GL context. `regularFont` and `boldFont` are TrueType
  /// files; one that cannot be read falls back to ImGui's own font, with a line to `problem`.
  UiPainter(SDL_Window* window, void* glContext, const std::filesystem::path& regularFont,
            const std::filesystem::path& boldFont, std::string& problem);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  /// Lets ImGui's platform layer see an event (cursor and clipboard state).
  void see(const SDL_Event& event);
  /// Draws `items` over what is on screen, which is `screen` pixels large.
  void paint(const std::vector<UiItem>& items, ScreenSize screen);

 private:
  struct Face {
    float bakedSize;
    ImFont* font;
  };
  ImFont* fontFor(float size, bool bold) const;
  void paintText(const UiItem& item);
  std::vector<Face> regular_;
  std::vector<Face> bold_;
};

}  // namespace engine

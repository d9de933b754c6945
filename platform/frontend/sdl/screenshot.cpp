/*
 * Copies the back buffer into memory, turns its rows over and saves them as a PNG. It must run
 * before the buffers are swapped, since the back buffer's content is undefined afterwards.
 */
#include "platform/frontend/sdl/screenshot.h"

#include <stb_image_write.h>

#include <cstring>
#include <vector>

#include "platform/frontend/sdl/gl.h"

namespace engine {

bool writeScreenshot(const std::filesystem::path& file, ScreenSize screen, std::string& error) {
  const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
  if (w <= 0 || h <= 0) {
    error = file.string() + ": nothing to capture, the window has no size";
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
  // Rows are packed tightly: by default a 5-pixel row of 15 bytes would be padded to 16 and
  // overrun `pixels`.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's rows run bottom to top; a PNG's top to bottom.
  const size_t row = static_cast<size_t>(w) * 3;
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * row],
                &pixels[static_cast<size_t>(h - 1 - y) * row], row);
  if (!stbi_write_png(file.string().c_str(), w, h, 3, flipped.data(), static_cast<int>(row))) {
    error = file.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace engine

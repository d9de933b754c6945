/*
 * Turns a list of UiItems into one complete ImGui frame per paint call, using only the background
 * draw list and no ImGui windows. The constructor fills two lists of faces, regular and bold,
 * which fontFor searches by size for paintText. Items are drawn in list order, so a later one
 * covers an earlier one where they overlap. The paint call needs the GL context given to the
 * constructor to be current.
 */
#include "platform/frontend/sdl/ui_painter.h"

#include <imgui.h>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {

namespace {

// Sizes the font is rasterised at; text is drawn from the nearest one at or above its size,
// so it is scaled down (sharp) rather than up (blurred), up to the largest.
constexpr float kBakedSizes[] = {20, 40, 80};

// Clamping comes before packing, since a value outside 0 to 255 would spill into the neighbouring
// channel's bits. For example, 0.5 becomes 127.5 and rounds to 128.
ImU32 rgba(Vec3 c, float alpha = 1) {
  auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return IM_COL32(byte(c.x), byte(c.y), byte(c.z), byte(alpha));
}

Vec3 shade(Vec3 c, float factor) {
  return {c.x * factor, c.y * factor, c.z * factor};
}

// Moves each channel by a share of its distance to white, so it cannot pass 1: 0.6 lightened by
// 0.15 gives 0.66.
Vec3 lighten(Vec3 c, float amount) {
  return {c.x + (1 - c.x) * amount, c.y + (1 - c.y) * amount, c.z + (1 - c.z) * amount};
}

Vec3 grey(Vec3 c) {
  float g = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
  return {g, g, g};
}

bool readable(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return static_cast<bool>(in);
}

// The run pointer refers into the item being painted, so a Word must not outlive that paintText
// call.
struct Word {
  std::string text;
  const TextRun* run;
  ImFont* font;
  float width;
  bool newline;  // a line break comes before this word
};

}  // namespace

UiPainter::UiPainter(SDL_Window* window, void* glContext, const std::filesystem::path& regularFont,
                     const std::filesystem::path& boldFont, std::string& problem) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's own is kept between runs
  io.LogFilename = nullptr;
  ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  auto load = [&](const std::filesystem::path& file, std::vector<Face>& faces) {
    // Checked first because ImGui asserts on a font file it cannot open, instead of just returning
    // null.
    if (!readable(file)) {
      problem = file.string() + ": cannot be read; using the built-in font";
      return;
    }
    for (float size : kBakedSizes) {
      ImFontConfig config;
      config.OversampleH = 2;
      config.OversampleV = 1;
      if (ImFont* font = io.Fonts->AddFontFromFileTTF(file.string().c_str(), size, &config))
        faces.push_back({size, font});
    }
  };
  load(regularFont, regular_);
  load(boldFont, bold_);
  // Also covers a file that opens but yields no face. Neither list may stay empty, because fontFor
  // falls back on the last element. Without bold faces, bold text uses the regular ones.
  if (regular_.empty()) regular_.push_back({13, io.Fonts->AddFontDefault()});
  if (bold_.empty()) bold_ = regular_;
}

UiPainter::~UiPainter() {
  // The backends keep their state in the ImGui context, so they shut down before it is destroyed.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void UiPainter::see(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
}

// Relies on the faces being in ascending size. The 0.9 allows a slight enlargement: size 22 asks
// for 19.8 and takes the 20 face, while 23 asks for 20.7 and takes the 40 one.
ImFont* UiPainter::fontFor(float size, bool bold) const {
  const std::vector<Face>& faces = bold ? bold_ : regular_;
  for (const Face& f : faces)
    if (f.bakedSize >= size * 0.9f) return f.font;
  return faces.back().font;
}

void UiPainter::paint(const std::vector<UiItem>& items, ScreenSize screen) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The engine lays out in drawable pixels: draw in them, whatever the window's points are.
  ImGuiIO& io = ImGui::GetIO();
  // Must stand between the SDL backend's NewFrame, which writes the window's own size and scale
  // here, and ImGui::NewFrame, which reads them.
  io.DisplaySize = ImVec2(screen.width, screen.height);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  ImGui::NewFrame();
  ImDrawList* draw = ImGui::GetBackgroundDrawList();

  for (const UiItem& item : items) {
    const Rect& r = item.rect;
    ImVec2 lo(r.x, r.y), hi(r.x + r.width, r.y + r.height);
    float rounding = std::min(r.width, r.height) * 0.12f;
    switch (item.kind) {
      case UiItemKind::Image:
        if (item.fill > 0)
          draw->AddRectFilled(lo, ImVec2(r.x + r.width * item.fill, hi.y),
                              rgba(item.color, item.alpha));
        break;
      case UiItemKind::Button: {
        Vec3 c = item.color;
        // Disabled wins over pressed, and pressed over hovered.
        if (!item.interactable)
          c = lighten(grey(c), 0.3f);
        else if (item.pressed)
          c = shade(c, 0.8f);
        else if (item.hovered)
          c = lighten(c, 0.15f);
        float alpha = item.alpha * (item.interactable ? 1 : 0.6f);
        draw->AddRectFilled(lo, ImVec2(r.x + r.width * item.fill, hi.y), rgba(c, alpha), rounding);
        draw->AddRect(lo, hi, rgba(shade(c, 0.6f), alpha), rounding, 0,
                      std::max(1.0f, r.height * 0.03f));
        break;
      }
      case UiItemKind::Slider: {
        float h = r.height * 0.35f;
        // The track is centred vertically: a 40 pixel high slider gets a 14 pixel track starting
        // 13 pixels down.
        ImVec2 trackLo(r.x, r.y + (r.height - h) / 2), trackHi(hi.x, trackLo.y + h);
        draw->AddRectFilled(trackLo, trackHi, IM_COL32(0, 0, 0, 110), h / 2);
        draw->AddRectFilled(trackLo, ImVec2(r.x + r.width * item.fill, trackHi.y),
                            IM_COL32(250, 190, 40, 255), h / 2);
        draw->AddCircleFilled(ImVec2(r.x + r.width * item.fill, r.y + r.height / 2),
                              r.height * 0.45f, IM_COL32(255, 255, 255, 255));
        break;
      }
      case UiItemKind::Joystick: {
        float radius = std::min(r.width, r.height) / 2;
        ImVec2 centre(r.x + r.width / 2, r.y + r.height / 2);
        draw->AddCircleFilled(centre, radius, IM_COL32(255, 255, 255, 60), 48);
        draw->AddCircle(centre, radius, IM_COL32(255, 255, 255, 150), 48, radius * 0.04f);
        // handleY points up while screen y grows downwards, hence the minus. At full deflection
        // the centre moves 0.6 of the radius, and the handle's own 0.4 brings its edge exactly to
        // the rim.
        ImVec2 handle(centre.x + item.handleX * radius * 0.6f,
                      centre.y - item.handleY * radius * 0.6f);
        draw->AddCircleFilled(handle, radius * 0.4f, IM_COL32(255, 255, 255, 190), 32);
        break;
      }
      case UiItemKind::Text:
        paintText(item);
        break;
    }
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::paintText(const UiItem& item) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const Rect& r = item.rect;
  // Words of every run, measured, then laid into lines no wider than the rectangle.
  std::vector<Word> words;
  for (const TextRun& run : item.runs) {
    ImFont* font = fontFor(run.size, run.bold);
    size_t start = 0;
    bool newline = false;
    // The <= admits an empty piece after a final separator, so "a\n" yields "a" and an empty word
    // that opens a new line, where the next run continues.
    while (start <= run.text.size()) {
      size_t end = run.text.find_first_of(" \n", start);
      std::string piece =
          run.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      bool space = end != std::string::npos && run.text[end] == ' ';
      if (space) piece += ' ';
      if (!piece.empty() || newline) {
        float width = font->CalcTextSizeA(run.size, 1e9f, 0, piece.c_str()).x;
        words.push_back({piece, &run, font, width, newline});
      }
      newline = end != std::string::npos && run.text[end] == '\n';
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  struct Line {
    size_t first, last;
    float width = 0, height = 0;
  };
  std::vector<Line> lines;
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    // The width > 0 test keeps a word wider than the rectangle from leaving an empty line above
    // it. Such a word is not split and sticks out on both sides.
    bool wrap = !lines.empty() && lines.back().width + w.width > r.width && lines.back().width > 0;
    if (lines.empty() || w.newline || wrap) lines.push_back({i, i, 0, 0});
    Line& line = lines.back();
    line.last = i;
    line.width += w.width;
    line.height = std::max(line.height, w.run->size * 1.15f);
  }
  float total = 0;
  for (const Line& line : lines)
    total += line.height;
  float y = r.y + (r.height - total) / 2;
  for (const Line& line : lines) {
    float x = r.x + (r.width - line.width) / 2;
    for (size_t i = line.first; i <= line.last; ++i) {
      const Word& w = words[i];
      // Despite the name this is the word's top edge. Smaller words sink to the line's bottom:
      // beside size 40 (line height 46), a size 20 word starts 23 pixels lower.
      float baseline = y + (line.height - w.run->size * 1.15f);
      ImVec2 at(x, baseline);
      // A soft shadow keeps light text readable over a bright sky or a white truck.
      float offset = std::max(1.0f, w.run->size * 0.05f);
      float brightness = 0.3f * w.run->color.x + 0.59f * w.run->color.y + 0.11f * w.run->color.z;
      if (brightness > 0.5f)
        draw->AddText(w.font, w.run->size, ImVec2(at.x + offset, at.y + offset),
                      IM_COL32(0, 0, 0, static_cast<int>(110 * w.run->alpha)), w.text.c_str());
      draw->AddText(w.font, w.run->size, at, rgba(w.run->color, w.run->alpha), w.text.c_str());
      x += w.width;
    }
    y += line.height;
  }
}

}  // namespace engine

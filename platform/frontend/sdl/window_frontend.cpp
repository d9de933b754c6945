#include "platform/frontend/sdl/window_frontend.h"

#include <SDL.h>

#include <iostream>

#include "platform/engine/engine.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/frontend/sdl/gl.h"
#include "platform/frontend/sdl/scene_renderer.h"
#include "platform/frontend/sdl/screenshot.h"
#include "platform/frontend/sdl/ui_painter.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_frame.h"

namespace engine {

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(WindowFrontEndOptions options,
                                                     std::string& error) {
  // A run on the fixed clock is for looking and testing: draw as fast as it goes.
  if (options.scenario || options.screenshot) options.window.vsync = false;
  std::unique_ptr<WindowFrontEnd> front(new WindowFrontEnd(std::move(options)));
  front->window_ = SdlWindow::open(front->options_.window, error);
  if (!front->window_) return nullptr;
  auto report = front->options_.report ? front->options_.report : [](const std::string&) {};
  front->renderer_ = std::make_unique<SceneRenderer>(report);
  if (!front->renderer_->ready(error)) return nullptr;
  std::string problem;
  front->painter_ =
      std::make_unique<UiPainter>(front->window_->handle(), front->window_->glContext(),
                                  front->options_.regularFont, front->options_.boldFont, problem);
  if (!problem.empty()) report(problem);
  return front;
}

WindowFrontEnd::WindowFrontEnd(WindowFrontEndOptions options) : options_(std::move(options)) {}

WindowFrontEnd::~WindowFrontEnd() {
  // Drawing state goes before the GL context it lives in.
  input_.reset();
  painter_.reset();
  renderer_.reset();
  window_.reset();
}

void WindowFrontEnd::draw(Engine& engine) {
  ScreenSize screen = window_->drawableSize();
  renderer_->draw(engine, screen);
  painter_->paint(buildUiFrame(engine.scene(), screen, &engine.system<UiPointers>()), screen);
}

void WindowFrontEnd::present() {
  window_->swap();
}

void WindowFrontEnd::finishDrawing() {
  glFinish();
}

bool WindowFrontEnd::pumpEvents(Engine& engine, bool playerInput) {
  if (playerInput && !input_)
    input_ = std::make_unique<SdlInput>(engine, *window_, options_.pauseButtons);
  engine.system<UiPointers>().setScreen(window_->drawableSize());
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    painter_->see(e);
    // A scripted run must play as it does headless: the player's devices stay out of it,
    // but the window still resizes and goes fullscreen.
    if (playerInput)
      input_->handle(e);
    else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11)
      window_->setFullscreen(!window_->fullscreen());
  }
  return open;
}

HeadlessOptions WindowFrontEnd::playOptions() const {
  return {.frameSeconds = options_.frameSeconds,
          .frames =
              options_.screenshot ? std::optional<int>(options_.frames.value_or(1)) : std::nullopt,
          .startScene = options_.startScene,
          .scenario = options_.scenario,
          .launcher = options_.launcher,
          .out = options_.out,
          .reportFailure = options_.report};
}

int WindowFrontEnd::run(Engine& engine) {
  HeadlessOptions play = playOptions();
  Engine* shown = &engine;  // a scenario's `restart` makes another game
  int code = 0;
  if (options_.scenario) {
    // Played on the fixed clock, drawn as each frame ends; the player's devices stay out of
    // it so that it plays exactly as headless.
    code = playScenario(engine, play, [this, &shown](Engine& game) {
      shown = &game;
      pumpEvents(game, false);
      draw(game);
      present();
    });
  } else if (options_.screenshot) {
    bool open = true;
    auto frame = [&] {
      engine.step(options_.frameSeconds);
      draw(engine);
      present();
    };
    code =
        playFrames(engine, play, frame, [&] { return open = open && pumpEvents(engine, false); });
  } else {
    // Free play on the real clock: each frame as long as the last one really took.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    auto frame = [&] {
      Uint64 now = SDL_GetPerformanceCounter();
      engine.step(static_cast<double>(now - last) / static_cast<double>(frequency));
      last = now;
      draw(engine);
      present();
    };
    pumpEvents(engine, true);
    code = playFrames(engine, play, frame, [&] {
      // A minimised window is shown nowhere and its swaps do not wait for the display:
      // without a pause between frames the game would spin a core for nothing.
      if (SDL_GetWindowFlags(window_->handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
        SDL_WaitEventTimeout(nullptr, 50);
      return pumpEvents(engine, true);
    });
  }
  // A failed scenario still leaves its last frame, which shows what went wrong.
  if (options_.screenshot && code != 2) {
    // The last frame is on screen already; draw it once more into the hidden buffer to read.
    draw(*shown);
    std::string error;
    if (!writeScreenshot(*options_.screenshot, window_->drawableSize(), error)) {
      if (options_.report) options_.report(error);
      code = 1;
    }
    present();
  }
  return code;
}

}  // namespace engine

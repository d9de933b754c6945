#include "platform/frontend/sdl/window_frontend.h"

#include <SDL.h>

#include <iostream>

#include "platform/core/engine.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/scenario.h"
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
  front->renderer_ = std::make_unique<SceneRenderer>(front->options_.root / "assets", report);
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

int WindowFrontEnd::fail(const std::string& message) const {
  if (options_.report) options_.report(message);
  return 1;
}

void WindowFrontEnd::draw(Engine& engine) {
  ScreenSize screen = window_->drawableSize();
  renderer_->draw(engine.scene(), screen);
  painter_->paint(buildUiFrame(engine.scene(), screen, &engine.system<UiPointers>()), screen);
}

void WindowFrontEnd::present() {
  window_->swap();
}

bool WindowFrontEnd::pumpEvents(Engine& engine, bool playerInput) {
  if (!input_) input_ = std::make_unique<SdlInput>(engine, *window_, options_.pauseButtons);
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

int WindowFrontEnd::run(Engine& engine) {
  if (options_.scenario || options_.screenshot) return runFixed(engine);
  return runFree(engine);
}

int WindowFrontEnd::runFree(Engine& engine) {
  if (!options_.startScene) return fail("no scene to start with");
  std::ostream& out = options_.out ? *options_.out : std::cout;
  int listener =
      engine.onSceneLoaded([&out](Scene& scene) { out << "scene " << scene.name() << '\n'; });
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  auto realFrame = [&] {
    Uint64 now = SDL_GetPerformanceCounter();
    double seconds = static_cast<double>(now - last) / static_cast<double>(frequency);
    last = now;
    engine.step(seconds);
    draw(engine);
    present();
  };
  int code = 0;
  pumpEvents(engine, true);
  if (!startScene(engine, *options_.startScene, realFrame)) {
    code = fail("cannot start scene " + *options_.startScene);
  } else {
    while (!engine.quitRequested() && pumpEvents(engine, true))
      realFrame();
  }
  engine.removeSceneListener(listener);
  return code;
}

int WindowFrontEnd::runFixed(Engine& engine) {
  std::ostream& out = options_.out ? *options_.out : std::cout;
  bool closed = false;
  // Each frame of the fixed clock is drawn and shown as it ends.
  int drawer = engine.onFrameEnd([&] {
    if (!pumpEvents(engine, false)) closed = true;
    draw(engine);
    present();
  });
  int code = 0;
  if (options_.scenario) {
    scenario::Runner runner(engine, out, options_.frameSeconds);
    if (options_.startScene &&
        !startScene(engine, *options_.startScene, [&runner] { runner.frames(1); }))
      code = fail("cannot start scene " + *options_.startScene);
    else
      code = runner.runFile(*options_.scenario);
  } else {
    if (!options_.startScene) {
      code = fail("no scene to start with");
    } else {
      int listener =
          engine.onSceneLoaded([&out](Scene& scene) { out << "scene " << scene.name() << '\n'; });
      auto step = [&] { engine.step(options_.frameSeconds); };
      if (!startScene(engine, *options_.startScene, step)) {
        code = fail("cannot start scene " + *options_.startScene);
      } else {
        for (int frame = 1;
             frame < options_.frames.value_or(1) && !closed && !engine.quitRequested(); ++frame)
          step();
      }
      engine.removeSceneListener(listener);
    }
  }
  engine.removeFrameListener(drawer);
  // A failed scenario still leaves its last frame, which shows what went wrong.
  if (options_.screenshot && code != 2) {
    // The last frame is on screen already; draw it once more into the hidden buffer to read.
    draw(engine);
    std::string error;
    if (!writeScreenshot(*options_.screenshot, window_->drawableSize(), error)) {
      fail(error);
      code = 1;
    }
    present();
  }
  return code;
}

}  // namespace engine

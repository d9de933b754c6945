#include "platform/frontend/sdl/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/audio/audio_mix.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/frontend/sdl/audio_out.h"
#include "platform/frontend/sdl/gl.h"
#include "platform/frontend/sdl/scene_renderer.h"
#include "platform/frontend/sdl/screenshot.h"
#include "platform/frontend/sdl/ui_painter.h"
#include "platform/preferences/player_preferences.h"
#include "platform/replay/input_recorder.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_frame.h"

namespace engine {

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(WindowFrontEndOptions options,
                                                     std::string& error) {
  // A run on the fixed clock is for looking and testing: draw as fast as it goes.
  if (options.scenario || options.screenshot) {
    options.window.vsync = false;
  } else if (!options.preferencesFile.empty()) {
    // Free play opens the window as the player set it; the settings file's problems are
    // reported once the game runs (PlayerPreferences).
    std::ifstream in(options.preferencesFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string problem;
    Preferences p = in ? parsePreferences(text.str(), problem) : Preferences{};
    options.window.vsync = p.vsync;
    options.window.fullscreen = options.fullscreenAsked.value_or(p.fullscreen);
  }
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
  audio_.reset();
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

void WindowFrontEnd::applyPreferences(Engine& engine) {
  PlayerPreferences& prefs = engine.system<PlayerPreferences>();
  if (appliedPreferences_ == prefs.revision()) return;
  bool first = appliedPreferences_ == -1;
  appliedPreferences_ = prefs.revision();
  const Preferences& p = prefs.get();
  // At the start the window is as open() made it (the command line wins for this run).
  if (!first && window_->fullscreen() != p.fullscreen) window_->setFullscreen(p.fullscreen);
  if (!first && window_->vsync() != p.vsync) window_->setVsync(p.vsync);
}

int WindowFrontEnd::playFreely(Engine& engine, const HeadlessOptions& play) {
  engine.system<PlayerPreferences>().load(options_.preferencesFile);
  applyPreferences(engine);
  std::string problem;
  audio_ = AudioOut::open(options_.assets, options_.report, problem);
  if (!audio_) std::cerr << "ranch-courier: " << problem << "; playing without sound\n";

  InputRecorder& recorder = engine.system<InputRecorder>();
  recorder.folder = options_.replayFolder;
  if (play.startScene) recorder.start(*play.startScene);

  // The game steps on the fixed frame clock, as many steps as real time asks for, so that
  // what the player does replays headless frame for frame (InputRecorder). After a stall
  // (a dragged window, a slow disk) it doesn't race to catch up: at most 0.25 s are owed.
  const double step = options_.frameSeconds;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  double owed = 0;
  bool first = true;
  auto frame = [&] {
    Uint64 now = SDL_GetPerformanceCounter();
    owed = std::min(owed + static_cast<double>(now - last) / static_cast<double>(frequency), 0.25);
    last = now;
    // The first step is the one that loads the start scene: exactly one.
    int steps = first ? 1 : static_cast<int>(owed / step);
    first = false;
    for (int i = 0; i < steps && !engine.quitRequested(); ++i) {
      recorder.beforeFrame();
      engine.step(step);
      owed = std::max(0.0, owed - step);
    }
    draw(engine);
    present();
    applyPreferences(engine);
    if (audio_)
      audio_->play(
          audibleVoices(engine.scene(), engine.system<PlayerPreferences>().get().volumes()));
    // Without vsync nothing waits for the display: sleep until the next step is due.
    if (!window_->vsync() && owed < step) SDL_Delay(static_cast<Uint32>((step - owed) * 1000));
  };
  pumpEvents(engine, true);
  if (input_) input_->setReport(options_.report);
  int code = playFrames(engine, play, frame, [&] {
    // A minimised window is shown nowhere and its swaps do not wait for the display:
    // without a pause between frames the game would spin a core for nothing.
    if (SDL_GetWindowFlags(window_->handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
      SDL_WaitEventTimeout(nullptr, 50);
    return pumpEvents(engine, true);
  });
  if (audio_) audio_->silence();
  recorder.stop();
  if (options_.record) {
    if (std::string failed = recorder.save(*options_.record); !failed.empty()) {
      if (options_.report) options_.report("--record: " + failed);
      if (code == 0) code = 1;
    }
  }
  return code;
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
    code = playFreely(engine, play);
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

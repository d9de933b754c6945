#include "platform/frontend/sdl/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "platform/audio/audio_mix.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/play_loop.h"
#include "platform/frontend/sdl/audio_out.h"
#include "platform/frontend/sdl/gl.h"
#include "platform/frontend/sdl/quit_signals.h"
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
    std::string problem;
    std::optional<std::string> text = readPreferencesFile(options.preferencesFile, problem);
    Preferences p = text ? parsePreferences(*text, problem) : Preferences{};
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
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closed_ = true;
    painter_->see(e);
    // A scripted run must play as it does headless: the player's devices stay out of it,
    // but the window still resizes and goes fullscreen.
    if (playerInput)
      input_->handle(e);
    else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11)
      window_->setFullscreen(!window_->fullscreen());
  }
  if (quitSignalled()) closed_ = true;
  return !closed_;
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

// Plays on the fixed clock, drawn as each frame ends; the player's devices stay out of it so
// that it plays exactly as headless.
class WindowFrontEnd::Scripted : public PlayDevices {
 public:
  explicit Scripted(WindowFrontEnd& front) : front_(front) {}
  bool poll(Engine& game) override { return front_.pumpEvents(game, false); }
  void show(Engine& game) override {
    shown = &game;
    front_.draw(game);
    front_.present();
  }
  /// The game last drawn: a scenario's `restart` makes another.
  Engine* shown = nullptr;

 private:
  WindowFrontEnd& front_;
};

// The game steps on the fixed frame clock, as many steps as real time asks for, so that what
// the player does replays headless frame for frame (InputRecorder). After a stall (a dragged
// window, a slow disk) it doesn't race to catch up: at most 0.25 s are owed.
class WindowFrontEnd::FreePlay : public PlayDevices {
 public:
  FreePlay(WindowFrontEnd& front, InputRecorder& recorder)
      : front_(front),
        recorder_(recorder),
        frequency_(SDL_GetPerformanceFrequency()),
        last_(SDL_GetPerformanceCounter()) {}

  bool poll(Engine& game) override {
    // A minimised window is shown nowhere and its swaps do not wait for the display:
    // without a pause between frames the game would spin a core for nothing.
    if (SDL_GetWindowFlags(front_.window_->handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
      SDL_WaitEventTimeout(nullptr, 50);
    return front_.pumpEvents(game, true);
  }

  void runFrame(Engine& game, double step) override {
    step_ = step;
    Uint64 now = SDL_GetPerformanceCounter();
    owed_ =
        std::min(owed_ + static_cast<double>(now - last_) / static_cast<double>(frequency_), 0.25);
    last_ = now;
    // The first step is the one that loads the start scene: exactly one.
    int steps = first_ ? 1 : static_cast<int>(owed_ / step);
    first_ = false;
    for (int i = 0; i < steps && !game.quitRequested(); ++i) {
      recorder_.beforeFrame();
      game.step(step);
      owed_ = std::max(0.0, owed_ - step);
    }
  }

  void show(Engine& game) override {
    front_.draw(game);
    front_.present();
    front_.applyPreferences(game);
    if (front_.audio_)
      front_.audio_->play(
          audibleVoices(game.scene(), game.system<PlayerPreferences>().get().volumes()));
    // Without vsync nothing waits for the display: sleep until the next step is due.
    if (!front_.window_->vsync() && owed_ < step_)
      SDL_Delay(static_cast<Uint32>((step_ - owed_) * 1000));
  }

 private:
  WindowFrontEnd& front_;
  InputRecorder& recorder_;
  const Uint64 frequency_;
  Uint64 last_;
  double owed_ = 0;
  double step_ = 0;
  bool first_ = true;
};

int WindowFrontEnd::playFreely(Engine& engine, const PlayOptions& play) {
  engine.system<PlayerPreferences>().load(options_.preferencesFile);
  applyPreferences(engine);
  std::string problem;
  audio_ = AudioOut::open(options_.assets, options_.report, problem);
  if (!audio_) std::cerr << "ranch-courier: " << problem << "; playing without sound\n";

  InputRecorder& recorder = engine.system<InputRecorder>();
  recorder.folder = options_.replayFolder;
  if (play.startScene) recorder.start(*play.startScene);
  if (options_.record) recorder.writeTo(options_.record);

  FreePlay devices(*this, recorder);
  pumpEvents(engine, true);
  if (input_) input_->setReport(options_.report);
  int code = engine::play(engine, play, devices);
  if (audio_) audio_->silence();
  if (std::string failed = recorder.finish(); !failed.empty()) {
    if (options_.report) options_.report("--record: " + failed);
    if (code == 0) code = 1;
  }
  return code;
}

PlayOptions WindowFrontEnd::playOptions() const {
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
  PlayOptions play = playOptions();
  Engine* shown = &engine;
  int code = 0;
  if (options_.scenario || options_.screenshot) {
    Scripted devices(*this);
    code = engine::play(engine, play, devices);
    if (devices.shown) shown = devices.shown;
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

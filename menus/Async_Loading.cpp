#include "menus/Async_Loading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"

RC_REGISTER_COMPONENT(Async_Loading, [](auto& k) {
  k.field("m_Text", &Async_Loading::m_Text);
  k.field("loadingSlider", &Async_Loading::loadingSlider);
  k.field("loadingText", &Async_Loading::loadingText);
  k.operation("loadButton", &Async_Loading::loadButton);
});

namespace {

constexpr const char* kTarget = "VXC AIO Demo";
// Where a held-back load stops: ready, waiting to be let in.
constexpr float kReady = 0.9f;

// The shortest text that reads back as the same number: "0", "0.9", "1".
std::string numberText(float value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Clears the loading flag when the routine's frame goes, however the routine ends.
struct LoadingFlag {
  std::shared_ptr<bool> flag;
  ~LoadingFlag() { *flag = false; }
};

}  // namespace

std::string Async_Loading::labelText(float value) {
  // Rounded half away from zero, to a whole number.
  long percent = std::lround(value * 100.0f);
  return "<size=35>" + std::to_string(percent) + "%</size>";
}

void Async_Loading::loadButton() {
  if (*loading_) return;
  *loading_ = true;
  startRoutine(LoadScene());
}

engine::Routine Async_Loading::LoadScene() {
  LoadingFlag clearsWhenDone{loading_};
  co_await engine::nextFrame();
  engine::Engine& game = engine();
  if (!load_ || load_->isDone()) load_ = game.loadSceneAsync(kTarget);
  std::shared_ptr<engine::SceneLoadOperation> load = load_;
  load->allowSceneActivation = false;
  game.log().info("Pro :" + numberText(load->progress()));

  // Without a wired bar the fill is still counted, so the scene still comes in.
  float filled = 0;
  if (engine::Slider* bar = loadingSlider.get()) filled = bar->value();
  while (!load->isDone()) {
    // 0.2 of the bar a second of game time: full after five seconds.
    filled = std::min(filled + 2 * (0.1f * game.time().deltaTime()), 1.0f);
    if (engine::Slider* bar = wired(loadingSlider)) {
      bar->setValue(filled);
      filled = bar->value();
    }
    if (engine::Text* label = wired(loadingText)) label->text = labelText(filled);
    engine::Text* status = wired(m_Text);
    game.log().info("Pro :" + (status ? status->text : std::string()));
    if (load->progress() >= kReady && filled == 1.0f) load->allowSceneActivation = true;
    co_await engine::nextFrame();
  }
  // A load that failed has been reported by the engine; the button may be pressed again.
  load_.reset();
}

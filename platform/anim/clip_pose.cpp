#include "platform/anim/clip_pose.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr Vec3 kPitchAxis{1, 0, 0};
enum Leg { FL, FR, BL, BR };

// The clips that have a pose; weights of every other clip are left out.
constexpr std::string_view kPosedClips[] = {"Idle", "Walk", "Up", "Kick"};

float smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Idle: one breath in and out, seconds; how far the body rises and falls, units.
constexpr float kBreathSeconds = 3.2f;
constexpr float kBreathLift = 0.012f;
// Up: seconds to rise, and of one stroke of the forelegs pawing the air.
constexpr float kRiseSeconds = 0.6f;
constexpr float kPawSeconds = 0.7f;
// The forelegs tuck towards the belly, so they hang forward and down from the raised chest.
constexpr float kForelegTuck = 15;
constexpr float kPaw = 12;
// Kick: the hind legs go back, stay out, and come down again, by these clip times.
constexpr float kKickOut = 0.18f;
constexpr float kKickHold = 0.35f;
constexpr float kKickDone = 0.75f;
constexpr float kKickTip = 8;

}  // namespace

Vec3 ClipPose::pitchAbout(Vec3 pivot, float degrees) {
  return pivot - Quat::angleAxis(degrees, kPitchAxis).rotate(pivot);
}

ClipPose::Pose ClipPose::poseOf(std::string_view clip, float t) const {
  Pose p;
  if (clip == "Idle") {
    p.offset.y = kBreathLift * std::sin(kTwoPi * t / kBreathSeconds);
  } else if (clip == "Walk") {
    float s = stride > 0 ? swing * std::sin(kTwoPi * t / stride) : 0;
    p.legs = {s, -s, -s, s};
    // Legs reaching out at an angle are shorter upright: the body dips by as much.
    p.offset.y = -hipHeight_ * (1 - std::cos(s * kDegToRad));
  } else if (clip == "Up") {
    float up = smooth(t / kRiseSeconds);
    p.pitch = -rear * up;
    p.offset = pitchAbout({0, hipHeight_, backHipZ_}, p.pitch);
    // The hind legs stay upright under the raised body; the forelegs paw the air.
    float fore = (kForelegTuck + kPaw * std::sin(kTwoPi * t / kPawSeconds)) * up;
    p.legs = {fore, fore, rear * up, rear * up};
  } else if (clip == "Kick") {
    float out = t < kKickHold ? smooth(t / kKickOut)
                              : 1 - smooth((t - kKickHold) / (kKickDone - kKickHold));
    p.pitch = kKickTip * out;
    p.offset = pitchAbout({0, hipHeight_, frontHipZ_}, p.pitch);
    p.legs = {-p.pitch, -p.pitch, kick * out, kick * out};
  }
  return p;
}

void ClipPose::onStart() {
  clips_.reset(gameObject().getComponent<Animation>());
  if (!clips_) {
    engine().log().error("ClipPose on " + gameObject().path() +
                         ": no Animation on the same object; the model is not posed");
    return;
  }
  GameObject* model = wired(body);
  if (!model) return;
  bodyRest_ = {model->localPosition(), model->localRotation()};
  auto refs = legRefs();
  for (size_t i = 0; i < refs.size(); ++i) {
    GameObject* leg = wired(*refs[i]);
    if (!leg) return;
    legRest_[i] = {leg->localPosition(), leg->localRotation()};
  }
  frontHipZ_ = (legRest_[FL].position.z + legRest_[FR].position.z) / 2;
  backHipZ_ = (legRest_[BL].position.z + legRest_[BR].position.z) / 2;
  hipHeight_ = 0;
  for (const Placement& hip : legRest_)
    hipHeight_ += hip.position.y / 4;
  ready_ = true;
}

void ClipPose::apply(const Pose& pose) {
  GameObject* model = body.get();
  if (!model) return;
  model->setLocalPosition(bodyRest_.position + bodyRest_.rotation.rotate(pose.offset));
  model->setLocalRotation(bodyRest_.rotation * Quat::angleAxis(pose.pitch, kPitchAxis));
  auto refs = legRefs();
  for (size_t i = 0; i < refs.size(); ++i)
    if (GameObject* leg = refs[i]->get())
      leg->setLocalRotation(legRest_[i].rotation * Quat::angleAxis(pose.legs[i], kPitchAxis));
}

void ClipPose::onLateFrame() {
  if (!ready_) return;
  Animation* clips = clips_.get();
  if (!clips) return;
  Pose blended;
  for (std::string_view clip : kPosedClips) {
    float w = clips->weight(clip);
    if (w <= 0) continue;
    Pose p = poseOf(clip, clips->clipTime(clip));
    blended.offset += p.offset * w;
    blended.pitch += p.pitch * w;
    for (size_t i = 0; i < blended.legs.size(); ++i)
      blended.legs[i] += p.legs[i] * w;
  }
  apply(blended);
}

void ClipPose::onDisable() {
  if (ready_) apply({});
}

RC_REGISTER_COMPONENT(ClipPose, [](auto& k) {
  k.field("body", &ClipPose::body);
  k.field("legFL", &ClipPose::legFL);
  k.field("legFR", &ClipPose::legFR);
  k.field("legBL", &ClipPose::legBL);
  k.field("legBR", &ClipPose::legBR);
  k.field("stride", &ClipPose::stride);
  k.field("swing", &ClipPose::swing);
  k.field("rear", &ClipPose::rear);
  k.field("kick", &ClipPose::kick);
});

}  // namespace engine

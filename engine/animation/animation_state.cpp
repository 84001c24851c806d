/*
 * Ties a clip's curves to scene objects and writes their values for a given clip time. Bind turns
 * each curve whose object it finds into a channel that refers to a target, one target per object.
 * Sample then reads the driven transforms, evaluates the channels, and writes the transforms back;
 * material values go out during the middle pass. Bind must run before Sample, and again after the
 * clip's curves change, because the channels point into the clip's own curve list.
 */
#include "engine/animation/animation_state.h"

#include <cmath>

#include "engine/base/scene_object.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Depends on the enum's order: position is 0 to 2, rotation 3 to 5 and scale 6 to 8, with the
// material channels after them.
constexpr int kTransformChannels = static_cast<int>(AnimatedChannel::ScaleZ) + 1;

bool Finite(float v) {
  return std::isfinite(v);
}

float& Slot(Vector3& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float& PartOf(Color& c, int i) {
  return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a));
}
float& PartOf(Vector4& v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w));
}

// Writes one channel of a material value.
void ApplyMaterial(Material& m, const AnimatedProperty& p, float value) {
  const std::string& name = p.materialProperty;
  const int channel = static_cast<int>(p.channel);
  if (p.channel == AnimatedChannel::MaterialFloat) {
    m.SetFloat(name, value);
  } else if (p.channel <= AnimatedChannel::MaterialColorA) {
    // The whole colour is read first, so a curve on one part keeps the other three.
    Color c = m.GetColor(name);
    PartOf(c, channel - static_cast<int>(AnimatedChannel::MaterialColorR)) = value;
    m.SetColor(name, c);
  } else {
    Vector4 v = m.GetVector(name);
    PartOf(v, channel - static_cast<int>(AnimatedChannel::MaterialVectorX)) = value;
    m.SetVector(name, v);
  }
}

}  // namespace

AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, float speed)
    : m_Name(std::move(name)), m_Clip(std::move(clip)), m_Speed(Finite(speed) ? speed : 1.0f) {}

void AnimationState::setSpeed(float speed) {
  // A NaN or infinite value is ignored and the old speed stays; it would otherwise spoil the time
  // at the next step.
  if (Finite(speed)) {
    m_Speed = speed;
  }
}

void AnimationState::setTime(float seconds) {
  if (Finite(seconds)) {
    m_Time = seconds;
  }
}

float AnimationState::normalizedTime() const {
  const float len = length();
  return len > 0.0f ? static_cast<float>(m_Time / len) : 0.0f;
}

void AnimationState::setNormalizedTime(float fraction) {
  setTime(fraction * length());
}

void AnimationState::Bind(Transform& root) {
  m_Channels.clear();
  m_Targets.clear();
  m_Bound = true;
  if (!m_Clip) {
    return;
  }
  m_BoundVersion = m_Clip->curvesVersion();
  for (const AnimationCurveBinding& b : m_Clip->curves()) {
    Transform* target = b.path.empty() ? &root : root.Find(b.path);
    if (target == nullptr) {
      continue;  // a curve for an object this animator does not have drives nothing
    }
    std::size_t index = 0;
    // Curves on the same object share one target, so curves for x and y of a position end in a
    // single write.
    while (index < m_Targets.size() && m_Targets[index].transform.get() != target) {
      ++index;
    }
    if (index == m_Targets.size()) {
      Target t;
      t.transform = target;
      t.renderer = target->sceneObject().GetComponent<Renderer>();
      m_Targets.push_back(t);
    }
    Target& t = m_Targets[index];
    if (b.property.isMaterial()) {
      if (!t.renderer) {
        continue;
      }
    } else {
      // ScaleZ, channel 8, sets bit 256. Material curves leave the mask alone, so a target with
      // only those is skipped by the transform passes.
      t.mask = static_cast<std::uint16_t>(t.mask | (1u << static_cast<int>(b.property.channel)));
    }
    m_Channels.push_back({&b.curve, &b.property, static_cast<std::uint16_t>(index)});
  }
}

void AnimationState::Sample(float t) {
  for (Target& target : m_Targets) {
    if (target.mask == 0) {
      continue;
    }
    if (Transform* tr = target.transform.get()) {
      target.position = tr->localPosition();
      target.scale = tr->localScale();
      // Axes of the rotation that no curve drives keep the object's own.
      target.euler = (target.mask & 0b111000) == 0b111000 ? Vector3() : tr->localEulerAngles();
    }
  }
  for (Channel& c : m_Channels) {
    Target& target = m_Targets[c.target];
    const float value = c.curve->EvaluateFrom(t, c.segment);
    const int channel = static_cast<int>(c.property->channel);
    if (channel < kTransformChannels) {
      // Channel 4 falls in the rotation group, and 4 % 3 = 1 picks its y.
      Vector3& v = channel < 3 ? target.position : (channel < 6 ? target.euler : target.scale);
      Slot(v, channel % 3) = value;
    } else if (Renderer* r = target.renderer.get(); r != nullptr && !r->isDestroyed()) {
      if (const std::shared_ptr<Material>& m = r->material()) {
        ApplyMaterial(*m, *c.property, value);
      }
    }
  }
  for (Target& target : m_Targets) {
    Transform* tr = target.mask != 0 ? target.transform.get() : nullptr;
    if (tr == nullptr || tr->isDestroyed()) {
      continue;
    }
    // Only groups with a driven axis are written, so a clip that only rotates leaves position and
    // scale to other code.
    if (target.mask & 0b000111) {
      tr->setLocalPosition(target.position);
    }
    if (target.mask & 0b111000) {
      tr->setLocalEulerAngles(target.euler);
    }
    if (target.mask & 0b111000000) {
      tr->setLocalScale(target.scale);
    }
  }
}

}  // namespace engine

// PhysicsTest: a fresh engine context whose frames are one fixed step each (0.125 s, a binary
// fraction, so positions add up exactly), with helpers that build colliders and movers, and
// TriggerLog, a component that writes down the trigger events its object hears as
// "enter NAME", "stay NAME", "exit NAME".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_receiver.h"
#include "tests/support/log_capture.h"

namespace morna_test {

class TriggerLog : public engine::Component, public engine::TriggerReceiver {
 public:
  void OnTriggerEnter(engine::Collider& other) override { Note("enter ", other); }
  void OnTriggerStay(engine::Collider& other) override { Note("stay ", other); }
  void OnTriggerExit(engine::Collider& other) override { Note("exit ", other); }
  std::vector<std::string> events;
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events) {
      n += e == event ? 1 : 0;
    }
    return n;
  }

 private:
  void Note(const char* kind, engine::Collider& other) { events.push_back(kind + other.name()); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.125;

  PhysicsTest() { engine::Time::setFixedDeltaTime(kStep); }

  static void Steps(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine::Runtime::Step(kStep);
    }
  }

  static engine::SceneObject& Box(const std::string& name, engine::Vector3 position,
                                  engine::Vector3 size, bool trigger) {
    engine::SceneObject& o = engine::SceneObject::Create(name);
    o.transform().setPosition(position);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.setSize(size);
    box.setIsTrigger(trigger);
    return o;
  }

  static engine::SceneObject& Sphere(const std::string& name, engine::Vector3 position,
                                     float radius, bool trigger) {
    engine::SceneObject& o = engine::SceneObject::Create(name);
    o.transform().setPosition(position);
    auto& sphere = o.AddComponent<engine::SphereCollider>();
    sphere.setRadius(radius);
    sphere.setIsTrigger(trigger);
    return o;
  }

  // A solid sphere that moves by `velocity` (units per second) at every fixed step.
  static engine::SceneObject& Mover(const std::string& name, engine::Vector3 position,
                                    engine::Vector3 velocity, float radius = 0.25f) {
    engine::SceneObject& o = Sphere(name, position, radius, false);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity(velocity);
    return o;
  }

  LogCapture m_Log;  // first: it also hears the teardown
  engine::Context m_Context;
};

}  // namespace morna_test

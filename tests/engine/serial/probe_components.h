// Components used by the scene-file tests: one with a field of every kind, a small text holder
// that references point at, one with a field called "type", and a derived transform.
#pragma once

#include <string>
#include <vector>

#include "engine/base/base.h"

namespace serial_test {

enum class Mode { Idle, Run, Jump = 5 };

}  // namespace serial_test

MORNA_ENUM_NAMES(serial_test::Mode, {serial_test::Mode::Idle, "Idle"},
                 {serial_test::Mode::Run, "Run"}, {serial_test::Mode::Jump, "Jump"});

namespace serial_test {

struct Spawn {
  int count = 0;
  std::string tag;
  void Reflect(engine::Reflector& r) {
    r.Field("count", count);
    r.Field("tag", tag);
  }
};

class Label : public engine::Component {
 public:
  std::string text;
  void Reflect(engine::Reflector& r) override { r.Field("text", text); }
};

class FieldProbe : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  engine::Vector2 offset;
  engine::Vector3 position;
  engine::Vector4 plane;
  engine::Quaternion turn;
  engine::Color tint;
  engine::Color hexTint;
  engine::Rect area;
  Mode mode = Mode::Idle;
  Mode modeByNumber = Mode::Idle;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::Transform> anchor;
  engine::Ref<Label> title;
  engine::AssetRef icon;
  std::vector<int> numbers;
  std::vector<engine::Ref<engine::SceneObject>> targets;
  Spawn spawn;
  engine::Ref<engine::SceneObject> nothing;

  // Whether the reference fields were in place when OnCreate ran.
  bool targetSetAtCreate = false;
  bool titleSetAtCreate = false;

  void OnCreate() override {
    targetSetAtCreate = target.get() != nullptr;
    titleSetAtCreate = title.get() != nullptr;
  }

  void Reflect(engine::Reflector& r) override {
    r.Field("flag", flag);
    r.Field("count", count);
    r.Field("speed", speed);
    r.Field("label", label);
    r.Field("offset", offset);
    r.Field("position", position);
    r.Field("plane", plane);
    r.Field("turn", turn);
    r.Field("tint", tint);
    r.Field("hexTint", hexTint);
    r.Field("area", area);
    r.Field("mode", mode);
    r.Field("modeByNumber", modeByNumber);
    r.Field("target", target);
    r.Field("anchor", anchor);
    r.Field("title", title);
    r.Field("icon", icon);
    r.Field("numbers", numbers);
    r.Field("targets", targets);
    r.Field("spawn", spawn);
    r.Field("nothing", nothing);
  }
};

// A field whose name is one of the keys of a component entry.
class Shape : public engine::Component {
 public:
  int type = 0;
  void Reflect(engine::Reflector& r) override { r.Field("type", type); }
};

// A transform with a field of its own, as UI rectangles are.
class Box : public engine::Transform {
 public:
  engine::Vector2 size;
  void Reflect(engine::Reflector& r) override {
    Transform::Reflect(r);
    r.Field("size", size);
  }
};

inline void RegisterProbeTypes() {
  engine::RegisterBaseComponents();
  MORNA_REGISTER_COMPONENT(Label);
  MORNA_REGISTER_COMPONENT(FieldProbe);
  MORNA_REGISTER_COMPONENT(Shape);
  engine::ComponentRegistry::Register<Box, engine::Transform>("Box");
}

}  // namespace serial_test

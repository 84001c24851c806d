// CMgrBase: the home of the host's manager components. Each manager is a component on a
// scene object of its own name under one root, "MgrRoot", that survives scene changes; each is
// created on the first access of its static Instance.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"

namespace host {

class CMgrBase : public engine::Component {
 public:
  // The manager root, or nullptr before the first manager exists.
  static engine::SceneObject* root() { return m_Root.get(); }

 protected:
  // Creates the root if there is none, then a scene object `name` under it with a T on it.
  template <class T>
  static T& CreateNode(std::string name) {
    if (!m_Root.alive()) {
      engine::SceneObject& root = engine::SceneObject::Create("MgrRoot");
      engine::KeepAcrossScenes(root);
      m_Root = root;
    }
    engine::SceneObject& node = engine::SceneObject::Create(std::move(name), &m_Root->transform());
    return node.AddComponent<T>();
  }

  // The rule every manager's Instance follows: a new manager when there is none or when its
  // scene object has been destroyed. The manager's own Init is not called here.
  template <class T>
  static T* InstanceOf(engine::Ref<T>& instance, std::string_view name) {
    T* existing = instance.get();
    if (existing == nullptr || existing->sceneObject().isDestroyed()) {
      instance = &CreateNode<T>(std::string(name));
    }
    return instance.get();
  }

 private:
  static inline engine::Ref<engine::SceneObject> m_Root;
};

}  // namespace host

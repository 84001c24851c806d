/*
 * Keeps the scenes of the current context and carries them from loading to release. A loaded scene
 * sits in one list; unloading marks it, schedules its roots for destruction and moves it to a
 * second list, where it stays until its last root is gone. The raw pointer to the active scene has
 * to follow these moves, because objects created without a parent become roots of that scene.
 * Reset runs the teardown at once, then rebuilds the starting state.
 */
#include "engine/base/scene.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/log/log.h"

namespace engine {

namespace {

struct SceneState {
  std::vector<std::unique_ptr<Scene>> loaded;    // in load order
  std::vector<std::unique_ptr<Scene>> unloaded;  // kept until their objects are gone
  std::unique_ptr<Scene> persistent =
      std::make_unique<Scene>("persistent", Scene::Kind::Persistent);
  std::unique_ptr<Scene> storage = std::make_unique<Scene>("storage", Scene::Kind::Storage);
  Scene* active = nullptr;
  SceneManager::SceneSource source;

  SceneState() {
    CurrentState<WorldState>();  // made first, so it is still there when this one tears down
    AddUntitled();
  }
  // The context ends: every object destroyed, with its callbacks.
  void Shutdown() { SceneManager::Reset(); }
  void AddUntitled() {
    loaded.push_back(std::make_unique<Scene>("untitled", Scene::Kind::Loaded));
    active = loaded.back().get();
  }
};

SceneState& State() {
  return CurrentState<SceneState>();
}

}  // namespace

Scene::Scene(std::string name, Kind kind) : m_Name(std::move(name)), m_Kind(kind) {}

Scene::~Scene() = default;

// The caller passes a scene that is in `loaded`, since the search result is used untested, and
// picks a new active scene if this was the active one.
void SceneManager::Unload(Scene& scene) {
  SceneState& s = State();
  // Cleared first: from here on CreateIn schedules a new root of this scene for destruction as
  // soon as it is made.
  scene.m_Loaded = false;
  for (const auto& root : scene.roots()) {
    root->ScheduleDestroy();
  }
  auto it = std::find_if(s.loaded.begin(), s.loaded.end(),
                         [&](const auto& p) { return p.get() == &scene; });
  // Only the owning pointer moves, so the Scene keeps its address and the objects still waiting in
  // it keep a valid m_Scene.
  s.unloaded.push_back(std::move(*it));
  s.loaded.erase(it);
}

Scene& SceneManager::activeScene() {
  return *State().active;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  SceneState& s = State();
  for (const auto& p : s.loaded) {
    if (p.get() == &scene) {
      s.active = &scene;
      return true;
    }
  }
  return false;
}

std::size_t SceneManager::sceneCount() {
  return State().loaded.size();
}

Scene* SceneManager::GetSceneAt(std::size_t index) {
  SceneState& s = State();
  return index < s.loaded.size() ? s.loaded[index].get() : nullptr;
}

Scene* SceneManager::GetScene(std::string_view name) {
  for (const auto& p : State().loaded) {
    // Names may repeat; the scene loaded first wins.
    if (p->name() == name) {
      return p.get();
    }
  }
  return nullptr;
}

Scene& SceneManager::persistentScene() {
  return *State().persistent;
}

Scene& SceneManager::storageScene() {
  return *State().storage;
}

Scene& SceneManager::LoadScene(std::string name, const SceneBuilder& build, LoadSceneMode mode) {
  SceneState& s = State();
  if (mode == LoadSceneMode::Single) {
    while (!s.loaded.empty()) {
      // Unload takes the scene out of the list, which ends the loop. `active` may then name a
      // scene held in `unloaded` until the new one replaces it below.
      Unload(*s.loaded.front());
    }
  }
  s.loaded.push_back(std::make_unique<Scene>(std::move(name), Scene::Kind::Loaded));
  Scene& scene = *s.loaded.back();
  s.active = &scene;
  if (build) {
    // Declared outside the try, so the batch closes after a builder's exception is logged; the
    // objects built up to then stay in the scene.
    CreationBatch batch;
    try {
      build(scene);
    } catch (...) {
      log::CurrentException(fmt::format("loading scene '{}'", scene.name()));
    }
  }
  return scene;
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  SceneState& s = State();
  // The source is asked before anything is unloaded, so a failed lookup leaves the current scenes
  // as they are.
  SceneBuilder builder = s.source ? s.source(name) : SceneBuilder{};
  if (!builder) {
    log::Error(fmt::format("cannot load scene '{}': no such scene", name));
    return nullptr;
  }
  return &LoadScene(name, builder, mode);
}

void SceneManager::SetSceneSource(SceneSource source) {
  State().source = std::move(source);
}

bool SceneManager::UnloadScene(Scene& scene) {
  SceneState& s = State();
  auto it = std::find_if(s.loaded.begin(), s.loaded.end(),
                         [&](const auto& p) { return p.get() == &scene; });
  if (it == s.loaded.end()) {
    log::Error(fmt::format("cannot unload scene '{}': it is not loaded", scene.name()));
    return false;
  }
  if (s.loaded.size() == 1) {
    log::Error(fmt::format("cannot unload scene '{}': it is the last loaded scene", scene.name()));
    return false;
  }
  Unload(scene);
  if (s.active == &scene) {
    // Two or more scenes were loaded, so one is left: with A, B and C loaded and B active,
    // unloading B makes A active.
    s.active = s.loaded.front().get();
  }
  return true;
}

bool SceneManager::UnloadScene(std::string_view name) {
  Scene* scene = GetScene(name);
  if (scene == nullptr) {
    log::Error(fmt::format("cannot unload scene '{}': it is not loaded", name));
    return false;
  }
  return UnloadScene(*scene);
}

void SceneManager::ReleaseEmptyUnloadedScenes() {
  std::erase_if(State().unloaded, [](const auto& p) { return p->rootCount() == 0; });
}

void SceneManager::Reset() {
  SceneState& s = State();
  // Destroying may create objects (an OnDestroy that spawns something); a few rounds catch
  // those, and whatever is still left after them goes without callbacks.
  auto allScenes = [&] {
    std::vector<Scene*> scenes;
    for (const auto& p : s.loaded) {
      scenes.push_back(p.get());
    }
    for (const auto& p : s.unloaded) {
      scenes.push_back(p.get());
    }
    scenes.push_back(s.persistent.get());
    scenes.push_back(s.storage.get());
    return scenes;
  };
  for (int round = 0; round < 8; ++round) {
    bool any = false;
    for (Scene* scene : allScenes()) {
      std::vector<Handle> roots;
      for (const auto& root : scene->roots()) {
        roots.push_back(root->handle());
      }
      for (Handle h : roots) {
        if (Object* o = ResolveHandle(h)) {
          // Force the queue even for objects already marked: they may be escapees.
          World::QueueDestroy(*o);
          // Marks the whole subtree. For a root already marked it returns at once, so only the
          // call above queues that one.
          static_cast<SceneObject*>(o)->ScheduleDestroy();
          any = true;
        }
      }
    }
    if (!any) {
      break;
    }
    World::FlushDestroyQueue();
  }
  // `active` may name a freed scene from here until AddUntitled sets it, so nothing in between may
  // ask for it.
  s.loaded.clear();
  s.unloaded.clear();
  s.persistent = std::make_unique<Scene>("persistent", Scene::Kind::Persistent);
  s.storage = std::make_unique<Scene>("storage", Scene::Kind::Storage);
  s.source = nullptr;
  s.AddUntitled();
  World::State().startQueue.clear();
  World::State().destroyQueue.clear();
  World::State().batchPending.clear();
  World::Compact();
}

void KeepAcrossScenes(SceneObject& object) {
  SceneObject& root = object.transform().root().sceneObject();
  if (&root != &object) {
    log::Warning(fmt::format("'{}' is not a root object; keeping its root '{}' across scenes",
                             object.name(), root.name()));
  }
  Scene& from = root.scene();
  Scene& to = SceneManager::persistentScene();
  if (&from == &to) {
    return;
  }
  auto it = std::find_if(from.m_Roots.begin(), from.m_Roots.end(),
                         [&](const auto& p) { return p.get() == &root; });
  // Ownership is taken out first, so erase drops an empty pointer and the object lives on.
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.m_Roots.erase(it);
  to.m_Roots.push_back(std::move(owned));
  root.SetSceneRecursive(to);
  // RefreshActivation reads the scene's isLive, so the scene is changed before it. Between two
  // live scenes no flag changes and the walk ends at the root; out of storage it is forced through
  // the whole subtree.
  root.RefreshActivation(!from.isLive());
}

}  // namespace engine

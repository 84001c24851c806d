// Scenes: named sets of root scene objects, and the SceneManager that loads and unloads them.
//
// Three kinds of scene exist at once:
//   - loaded scenes (one of them active: new objects go there), replaced by LoadScene;
//   - the persistent scene, holding the objects kept across scene changes (KeepAcrossScenes);
//   - the storage scene, for templates: its objects take no part in the frame (no lifecycle
//     calls, never found by SceneObject::Find) and only serve as originals for Instantiate.
// Loading a scene in Single mode destroys (deferred, at the end of the frame) every object of
// every loaded scene; the persistent and storage scenes are untouched.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/enum_names.h"

namespace engine {

class SceneObject;

class Scene {
 public:
  enum class Kind { Loaded, Persistent, Storage };

  Scene(std::string name, Kind kind);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return m_Name; }
  Kind kind() const { return m_Kind; }
  // Objects of a live scene run (lifecycle calls, updates); storage objects do not.
  bool isLive() const { return m_Kind != Kind::Storage; }
  // False once unloaded (its objects are then waiting for the end-of-frame destroy).
  bool isLoaded() const { return m_Loaded; }

  // Root objects in sibling order (objects waiting for their destroy included).
  std::span<const std::unique_ptr<SceneObject>> roots() const { return m_Roots; }
  std::size_t rootCount() const { return m_Roots.size(); }

 private:
  friend class SceneObject;
  friend class Transform;
  friend class SceneManager;
  friend class World;
  friend void KeepAcrossScenes(SceneObject& object);

  std::string m_Name;
  Kind m_Kind;
  bool m_Loaded = true;
  std::vector<std::unique_ptr<SceneObject>> m_Roots;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  // Fills a freshly made scene with objects (Create puts new roots into it, since it is the
  // active scene while building). Components made while building get their OnCreate and
  // OnEnable after the builder returns, so references between them can be set first.
  using SceneBuilder = std::function<void(Scene& scene)>;
  // Finds the content of a scene by name: a builder, or an empty function if there is no such
  // scene. engine/serial installs one that reads scene files.
  using SceneSource = std::function<SceneBuilder(const std::string& name)>;

  // The scene that new objects go to. There is always one (an empty "untitled" scene at start).
  static Scene& activeScene();
  // Makes a loaded scene the active one; false for a persistent, storage or unloaded scene.
  static bool SetActiveScene(Scene& scene);

  // Loaded scenes, in load order.
  static std::size_t sceneCount();
  static Scene* GetSceneAt(std::size_t index);
  static Scene* GetScene(std::string_view name);
  static Scene& persistentScene();
  static Scene& storageScene();

  // Loads a scene from `build`. Single mode first unloads every loaded scene (their objects
  // are destroyed at the end of the frame); the new scene becomes the active one.
  static Scene& LoadScene(std::string name, const SceneBuilder& build,
                          LoadSceneMode mode = LoadSceneMode::Single);
  // Loads a scene by name through the scene source. Unknown name (or no source): an error line,
  // nothing changes, nullptr.
  static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static void SetSceneSource(SceneSource source);

  // Unloads a loaded scene (its objects are destroyed at the end of the frame). The last loaded
  // scene cannot be unloaded (false, error line), nor can a scene that is not loaded.
  static bool UnloadScene(Scene& scene);
  static bool UnloadScene(std::string_view name);

  // Every object of every scene destroyed at once (with OnDisable/OnDestroy), the scene list
  // back to one empty "untitled" scene and the scene source cleared. For shutdown and tests;
  // never call it from inside a lifecycle call.
  static void Reset();

 private:
  friend class World;
  // Frees unloaded scenes whose objects are all gone (after each destroy flush).
  static void ReleaseEmptyUnloadedScenes();
  // Marks a loaded scene unloaded, queues its objects for destruction and moves it aside.
  static void Unload(Scene& scene);
};

// Moves `object`'s root to the persistent scene, so it survives scene changes (children go
// with their root). For an object that is not a root, its root is kept and a warning says so.
void KeepAcrossScenes(SceneObject& object);

}  // namespace engine

MORNA_ENUM_NAMES(engine::LoadSceneMode, {engine::LoadSceneMode::Single, "Single"},
                 {engine::LoadSceneMode::Additive, "Additive"});

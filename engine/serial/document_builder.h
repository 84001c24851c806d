// Builds the objects of one parsed scene or template document: objects, transforms and
// components first, then every component's fields, so that references by path can name objects
// anywhere in the file. Used by BuildDocument inside a CreationBatch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/serial/json_fields.h"
#include "engine/serial/scene_file.h"
#include "engine/serial/scene_reader.h"

namespace engine::detail {

// A component whose fields are written once every object of the file exists, so that
// references by path can name objects further down the file.
struct PendingComponent {
  Ref<Component> component;
  const Json* entry = nullptr;
  std::string objectPath;
  std::string typeName;
};

class DocumentBuilder {
 public:
  DocumentBuilder(std::string_view source, DocumentKind kind, const SceneFileOptions& options,
                  Scene& scene, LoadResult& result)
      : m_Source(source), m_Kind(kind), m_Options(options), m_Scene(scene), m_Result(result) {}

  // Builds every object of the "objects" array and appends the roots to the result.
  void Build(const Json& objects);
  // The roots built so far (also after a failure part way, so they can be removed).
  const std::vector<SceneObject*>& roots() const { return m_Roots; }

 private:
  void Error(std::string_view path, std::string message);
  SceneObject& BuildObject(const Json& entry, SceneObject* parent, std::string_view parentPath);
  void KeepFlag(SceneObject& object, std::string_view path);
  void ApplyLayer(SceneObject& object, const Json& value, std::string_view path);
  void ApplyTransform(SceneObject& object, const Json& value, std::string_view path);
  void AddComponents(SceneObject& object, const Json& list, std::string_view path);
  Component* AddComponent(SceneObject& object, const std::string& typeName, std::string_view path);
  void WriteComponentFields(const PendingComponent& pending);
  bool ResolveReference(const Json& ref, ObjectRef& out, std::string& error);

  std::string_view m_Source;
  DocumentKind m_Kind;
  const SceneFileOptions& m_Options;
  Scene& m_Scene;
  LoadResult& m_Result;
  std::vector<SceneObject*> m_Roots;
  std::vector<PendingComponent> m_Pending;
  std::vector<SceneObject*> m_KeepRoots;
};

}  // namespace engine::detail

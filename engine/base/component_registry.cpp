/*
 * Keeps one process-wide table of component type records, found by C++ type or by registered name.
 * Types enter through Add, either remembered without a name or registered with one, and a
 * remembered record is completed in place when its name arrives. Base pointers link the records
 * into chains that IsA and Depth walk. Records are not freed, even by Clear, so pointers handed
 * out by Find stay valid.
 */
#include "engine/base/component_registry.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// `infos` owns the records and both maps point into it. Each record has its own allocation, so
// growth of the vector does not move it.
struct RegistryState {
  std::vector<std::unique_ptr<ComponentRegistry::TypeInfo>> infos;
  std::unordered_map<std::type_index, ComponentRegistry::TypeInfo*> byType;
  std::map<std::string, ComponentRegistry::TypeInfo*, std::less<>> byName;
};

RegistryState& State() {
  // Created on first use and not deleted, so it can still be used while other statics are being
  // destroyed at exit.
  static RegistryState* state = new RegistryState();
  return *state;
}

std::size_t Depth(const ComponentRegistry::TypeInfo& info) {
  std::size_t depth = 0;
  for (const auto* t = info.base; t != nullptr; t = t->base) {
    ++depth;
  }
  return depth;
}

}  // namespace

bool ComponentRegistry::TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t != nullptr; t = t->base) {
    if (t == &other) {
      return true;
    }
  }
  return false;
}

void ComponentRegistry::Add(TypeInfo info, const std::type_info& base) {
  RegistryState& s = State();
  TypeInfo* baseInfo = nullptr;
  // Component itself has no record; a null base stands for it and ends the chain walks.
  if (base != typeid(Component)) {
    auto b = s.byType.find(std::type_index(base));
    baseInfo = b != s.byType.end() ? b->second : nullptr;
  }
  auto existing = s.byType.find(std::type_index(*info.type));
  if (info.name.empty()) {
    // Remembering leaves an existing record alone, so it cannot wipe a name or base that a
    // registration has set.
    if (existing == s.byType.end()) {
      auto owned = std::make_unique<TypeInfo>(std::move(info));
      owned->base = baseInfo;
      s.byType.emplace(std::type_index(*owned->type), owned.get());
      s.infos.push_back(std::move(owned));
    }
    return;
  }
  auto named = s.byName.find(info.name);
  if (named != s.byName.end()) {
    if (*named->second->type != *info.type) {
      log::Error(fmt::format("component type name '{}' is taken by {}; {} not registered",
                             info.name, detail::ReflectedTypeName(*named->second->type),
                             detail::ReflectedTypeName(*info.type)));
    }
    return;
  }
  TypeInfo* target;
  if (existing != s.byType.end()) {
    target = existing->second;
    if (!target->name.empty()) {
      log::Error(fmt::format("component type '{}' is registered already; '{}' not added",
                             target->name, info.name));
      return;
    }
    // Filled in place, so pointers already handed out and base links from other records see the
    // name too.
    target->name = info.name;
  } else {
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    target = owned.get();
    s.byType.emplace(std::type_index(*target->type), target);
    s.infos.push_back(std::move(owned));
  }
  target->base = baseInfo;
  s.byName.emplace(target->name, target);
}

const ComponentRegistry::TypeInfo* ComponentRegistry::Find(std::string_view name) {
  RegistryState& s = State();
  auto it = s.byName.find(name);
  return it != s.byName.end() ? it->second : nullptr;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::Find(const std::type_info& type) {
  RegistryState& s = State();
  auto it = s.byType.find(std::type_index(type));
  return it != s.byType.end() ? it->second : nullptr;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::Of(const Component& component) {
  return Find(typeid(component));
}

std::string ComponentRegistry::NameOf(const Component& component) {
  if (const TypeInfo* own = Of(component); own != nullptr && !own->name.empty()) {
    return own->name;
  }
  // The most derived registered type the component is an instance of.
  const TypeInfo* best = nullptr;
  // Example: an unregistered type derived from a registered B (depth 1), whose base is a
  // registered A (depth 0), matches both and gets B's name. At equal depth the first name in map
  // order wins.
  for (const auto& [name, info] : State().byName) {
    if (info->isInstance(component) && (best == nullptr || Depth(*info) > Depth(*best))) {
      best = info;
    }
  }
  return best != nullptr ? best->name : std::string();
}

std::vector<const ComponentRegistry::TypeInfo*> ComponentRegistry::Registered() {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : State().byName) {
    out.push_back(info);
  }
  return out;
}

void ComponentRegistry::Clear() {
  RegistryState& s = State();
  s.byName.clear();
  for (const auto& info : s.infos) {
    info->name.clear();  // remembered types stay known (their remember-once flags are set)
    info->base = nullptr;
  }
}

void RegisterBaseComponents() {
  MORNA_REGISTER_COMPONENT(Transform);
}

}  // namespace engine

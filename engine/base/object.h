// The root of every engine object that scripts and other objects can refer to: an instance id
// that is never reused, a name, a destroyed state, and a Handle into one process-wide object
// table so that weak references (Ref<T>) resolve with one array read.
//
// The table and everything built on it are main-thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle/handle.h"

namespace engine {

class Object;

namespace detail {
// One slot of the object table. A slot's generation changes when its object goes away, which
// is what makes every handle to that object stale.
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// The table itself; slot 0 is never used. Read through ResolveHandle.
extern std::vector<ObjectSlot> g_ObjectSlots;
}  // namespace detail

// The live object a handle refers to, or nullptr for an empty or stale handle.
inline Object* ResolveHandle(Handle h) {
  if (h.slot == 0 || h.slot >= detail::g_ObjectSlots.size()) {
    return nullptr;
  }
  const detail::ObjectSlot& s = detail::g_ObjectSlots[h.slot];
  return s.generation == h.generation ? s.object : nullptr;
}

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Unique over the whole run; ids are never handed out twice.
  int instanceId() const { return m_InstanceId; }
  Handle handle() const { return m_Handle; }

  // A component reports its scene object's name, so both are virtual.
  virtual const std::string& name() const { return m_Name; }
  virtual void setName(std::string name) { m_Name = std::move(name); }

  // True from the moment destruction was asked for (the object itself goes at the end of the
  // frame; until then Ref<T> still resolves, but lookups no longer find it).
  bool isDestroyed() const { return m_Destroyed; }

  // Asks for this object to be destroyed. Scene objects and components queue themselves for the
  // end of the frame; other kinds only record the request (their owner decides what it means).
  virtual void ScheduleDestroy() { m_Destroyed = true; }

  // Number of objects alive right now (diagnostics and tests).
  static std::size_t LiveCount();

 protected:
  explicit Object(std::string name = {});
  void MarkDestroyed() { m_Destroyed = true; }

 private:
  std::string m_Name;
  Handle m_Handle;
  int m_InstanceId = 0;
  bool m_Destroyed = false;
};

// Asks for `object` to be destroyed (see Object::ScheduleDestroy). A null pointer is ignored.
inline void Destroy(Object* object) {
  if (object != nullptr) {
    object->ScheduleDestroy();
  }
}
inline void Destroy(Object& object) {
  object.ScheduleDestroy();
}

}  // namespace engine

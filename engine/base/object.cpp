#include "engine/base/object.h"

#include <limits>

namespace engine {

namespace detail {
// Constant-initialised (empty), so objects made during static initialisation are safe too.
std::vector<ObjectSlot> g_ObjectSlots;
}  // namespace detail

namespace {

std::vector<std::uint32_t> s_FreeSlots;
int s_NextInstanceId = 1;
std::size_t s_LiveCount = 0;

}  // namespace

Object::Object(std::string name) : m_Name(std::move(name)), m_InstanceId(s_NextInstanceId++) {
  auto& slots = detail::g_ObjectSlots;
  if (slots.empty()) {
    slots.emplace_back();  // slot 0 stays unused: a default Handle is empty
  }
  std::uint32_t slot;
  if (!s_FreeSlots.empty()) {
    slot = s_FreeSlots.back();
    s_FreeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[slot].object = this;
  m_Handle = Handle{slot, slots[slot].generation};
  ++s_LiveCount;
}

Object::~Object() {
  detail::ObjectSlot& s = detail::g_ObjectSlots[m_Handle.slot];
  s.object = nullptr;
  // A slot whose generation would wrap is retired, so no old handle can ever match it again.
  if (s.generation == std::numeric_limits<std::uint32_t>::max()) {
    s.generation = 0;
  } else {
    ++s.generation;
    s_FreeSlots.push_back(m_Handle.slot);
  }
  --s_LiveCount;
}

std::size_t Object::LiveCount() {
  return s_LiveCount;
}

}  // namespace engine

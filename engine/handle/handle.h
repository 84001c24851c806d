// A weak reference to an engine object that can cross into scripts: a slot in the object
// table and the generation that slot had when the handle was made. A handle whose generation
// no longer matches its slot belongs to a destroyed object and resolves to nothing.
#pragma once

#include <cstdint>

namespace engine {

struct Handle {
  std::uint32_t slot = 0;  // 0 is never a live slot, so a default handle is empty
  std::uint32_t generation = 0;

  constexpr bool empty() const { return slot == 0; }
  friend constexpr bool operator==(Handle, Handle) = default;
};

}  // namespace engine

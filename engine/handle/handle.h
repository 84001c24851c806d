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

// How a weak reference type H maps to and from a Handle, for everything that carries handles
// (scripts among them). Specialise it beside H's own definition, so that every translation
// unit that can name an H sees the same mapping:
//   using Object = ...;                  // the type H refers to
//   static Handle ToHandle(const H&);
//   static H FromHandle(Handle);        // a stale handle gives an empty H
template <class H>
struct HandleTraits;

}  // namespace engine

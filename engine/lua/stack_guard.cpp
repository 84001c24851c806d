/*
 * Prints the place and both depths to stderr, then ends the process.
 */
#include "engine/lua/stack_guard.h"

#include <cstdio>
#include <cstdlib>

namespace engine::lua_detail {

void StackUnbalanced(const std::source_location& where, int expected, int actual) {
  std::fprintf(stderr, "%s:%u: %s: Lua stack left unbalanced (expected depth %d, found %d)\n",
               where.file_name(), static_cast<unsigned>(where.line()), where.function_name(),
               expected, actual);
  // The caller is a destructor, so throwing could not report this.
  std::abort();
}

}  // namespace engine::lua_detail

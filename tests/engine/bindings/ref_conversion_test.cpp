// A translation unit that sees only Ref and the conversions (no engine/base/lua_ref.h) still
// converts Ref<T> as a handle, never as a plain bound object: the mapping is declared with Ref.
#include <gtest/gtest.h>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/lua/traits.h"

namespace engine {
namespace {

static_assert(LuaHandleType<Ref<SceneObject>>);
static_assert(!LuaObject<Ref<SceneObject>>, "a Ref is not a bound object");
static_assert(LuaOptional<Ref<SceneObject>>, "nil reads as an empty Ref");

TEST(RefConversionTest, RefHandleMappingRoundTrips) {
  const Handle h{7, 3};
  EXPECT_EQ(HandleTraits<Ref<SceneObject>>::ToHandle(Ref<SceneObject>()), Handle{});
  // A handle that resolves to nothing reads as an empty Ref.
  EXPECT_FALSE(HandleTraits<Ref<SceneObject>>::FromHandle(h));
}

}  // namespace
}  // namespace engine

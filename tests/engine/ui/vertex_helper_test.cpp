// VertexHelper's quad appends: both name the new vertices in the triangle order of AddQuad
// after what the mesh already holds, and AddQuads still hands out default vertices when the
// list's memory held other ones before (the list does not fill new slots by itself).
#include "engine/ui/vertex_helper.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace engine {
namespace {

UIVertex Marked(float f) {
  return {{f, f, f}, Color(f, f, f, f), {f, f}};
}

TEST(VertexHelperTest, QuadAppendsFollowTheExistingVerticesInAddQuadOrder) {
  for (const bool unfilled : {false, true}) {
    SCOPED_TRACE(unfilled ? "AddQuadsUnfilled" : "AddQuads");
    VertexHelper vh;
    vh.AddQuad({Marked(1), Marked(2), Marked(3), Marked(4)});
    // Three: the indices are written two quads at a time, and one is left over.
    const std::span<UIVertex> quads = unfilled ? vh.AddQuadsUnfilled(3) : vh.AddQuads(3);
    ASSERT_EQ(quads.size(), 12u);
    EXPECT_EQ(quads.data(), vh.vertices().data() + 4);
    EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2,  2,  3,  0, 4,  5,  6,  6,  7,  4,
                                              8, 9, 10, 10, 11, 8, 12, 13, 14, 14, 15, 12}));
    // The quad already there is kept.
    EXPECT_EQ(vh.vertices()[3].position, (Vector3{4, 4, 4}));

    for (const int none : {0, -3}) {
      EXPECT_TRUE((unfilled ? vh.AddQuadsUnfilled(none) : vh.AddQuads(none)).empty());
    }
    EXPECT_EQ(vh.vertexCount(), 16);
    EXPECT_EQ(vh.indexCount(), 24);
  }
}

TEST(VertexHelperTest, AddQuadsGivesDefaultVerticesWhereOthersStoodBefore) {
  VertexHelper vh;
  for (UIVertex& v : vh.AddQuadsUnfilled(64)) {
    v = Marked(7);
  }
  vh.Clear();
  const std::span<UIVertex> quads = vh.AddQuads(64);
  ASSERT_EQ(quads.size(), 256u);
  for (const UIVertex& v : quads) {
    ASSERT_EQ(v.position, (Vector3{0, 0, 0}));
    ASSERT_EQ(v.color, Color::White());
    ASSERT_EQ(v.uv, (Vector2{0, 0}));
  }
}

}  // namespace
}  // namespace engine

/*
 * Paints one frame with an SDL renderer: background, sprites, canvases, then the GUI on top.
 * Positions pass through ToScreen or the camera into pixels counted from the top, except the
 * GUI's, which arrive that way. For each canvas graphic, ApplyMasks sets the clip, and then either
 * DrawText draws glyphs or DrawUiMesh draws the mesh, as a plain rectangle where DrawAsRectangle
 * can. The vertex list is scratch space shared by the drawing methods, and the remembered clip
 * must match the renderer's.
 */
#include "engine/window/painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/gui/gui.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_cast.h"
#include "engine/window/font_library.h"
#include "engine/window/glyph_colors.h"

namespace engine {
namespace {

// Clamping first keeps bright or negative colours from wrapping round in the byte; 0.5 becomes
// 128.
SDL_Color ToSdl(Color c) {
  auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Pixels of a sprite per world unit for sprite renderers.
constexpr float kSpritePixelsPerUnit = 100.0f;

}  // namespace

Painter::Painter(const SdlLibrary& sdl, SDL_Renderer* renderer, int width, int height,
                 FontLibrary* fonts)
    : m_Sdl(sdl),
      m_Renderer(renderer),
      m_Width(width),
      m_Height(height),
      m_Fonts(fonts),
      m_Textures(sdl, renderer) {}

// Needs a live renderer. The font library outlives the painter, but its glyph textures were made
// with this renderer, so they are dropped here.
Painter::~Painter() {
  if (m_GuiAtlas != nullptr) {
    m_Sdl.DestroyTexture(m_GuiAtlas);
  }
  if (m_Fonts != nullptr) {
    m_Fonts->ReleaseGlyphs();
  }
}

// Without a camera, world positions are taken as pixels already. Heights are turned over because
// SDL counts downwards: with a height of 1080, y = 1000 becomes 80.
Vector2 Painter::ToScreen(const Camera* camera, Vector3 world) const {
  Vector3 screen = world;
  if (camera != nullptr) {
    screen = camera->WorldToScreenPoint(world);
  }
  return {screen.x, static_cast<float>(m_Height) - screen.y};
}

void Painter::DrawFrame() {
  m_Textures.Sweep();
  const Camera* camera = Camera::main();
  const SDL_Color clear = ToSdl(camera != nullptr ? camera->backgroundColor() : Color::Black());
  m_Sdl.SetRenderDrawColor(m_Renderer, clear.r, clear.g, clear.b, 255);
  m_Sdl.RenderClear(m_Renderer);
  DrawSprites();
  for (const Canvas* canvas : Canvas::RootCanvasesInDrawingOrder()) {
    DrawCanvas(*canvas);
  }
  // The last graphic may have left its mask's clip behind, which would otherwise cut the sprites
  // of the next frame.
  SetClip(nullptr);
  if (ImDrawData* gui = gui::DrawData()) {
    DrawGui(*gui);
  }
}

void Painter::DrawUiMesh(const VertexHelper& mesh, const Matrix4x4& localToWorld,
                         const Canvas& canvas, const std::shared_ptr<Texture>& texture,
                         Color multiply) {
  if (mesh.indexCount() == 0) {
    return;
  }
  SDL_Texture* sdlTexture = m_Textures.Get(texture);
  const Camera* camera = canvas.rootCanvas()->eventCamera();
  m_Vertices.clear();
  for (const UIVertex& v : mesh.vertices()) {
    const Vector2 p = ToScreen(camera, localToWorld.MultiplyPoint3x4(v.position));
    // The mesh measures v from the bottom of the texture and SDL from the top, so 0.25 becomes
    // 0.75.
    m_Vertices.push_back({{p.x, p.y}, ToSdl(Multiply(v.color, multiply)), {v.uv.x, 1.0f - v.uv.y}});
  }
  // DrawAsRectangle reads the vertices just converted. When it answers false it has drawn nothing,
  // and the triangles are drawn instead.
  if (!DrawAsRectangle(sdlTexture)) {
    m_Sdl.RenderGeometry(m_Renderer, sdlTexture, m_Vertices.data(),
                         static_cast<int>(m_Vertices.size()), mesh.indices().data(),
                         mesh.indexCount());
  }
}

void Painter::DrawUiMeshes(std::span<const UiMeshDraw> meshes, const Canvas& canvas) {
  for (const UiMeshDraw& draw : meshes) {
    if (draw.mesh != nullptr) {
      DrawUiMesh(*draw.mesh, draw.localToWorld, canvas, draw.texture, draw.multiply);
    }
  }
}

// A quad that lies square on the screen in one colour (most images) is a plain blit or fill:
// the software renderer's blitters are many times faster than its triangle rasteriser.
bool Painter::DrawAsRectangle(SDL_Texture* texture) {
  if (m_Vertices.size() != 4) {
    return false;
  }
  const SDL_Vertex* v = m_Vertices.data();
  // Edges 0-1 and 2-3 must be exactly vertical, and 1-2 and 3-0 exactly horizontal, in position
  // and in texture coordinate. A quad turned by a few degrees or by 90 fails this and goes to the
  // triangles; mirrored ones pass and are handled by the flips below.
  const bool square = v[0].position.x == v[1].position.x && v[1].position.y == v[2].position.y &&
                      v[2].position.x == v[3].position.x && v[3].position.y == v[0].position.y &&
                      v[0].tex_coord.x == v[1].tex_coord.x &&
                      v[1].tex_coord.y == v[2].tex_coord.y &&
                      v[2].tex_coord.x == v[3].tex_coord.x && v[3].tex_coord.y == v[0].tex_coord.y;
  const auto same = [](SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  if (!square || !same(v[0].color, v[1].color) || !same(v[0].color, v[2].color) ||
      !same(v[0].color, v[3].color)) {
    return false;
  }
  // Whole pixels whose centres lie inside, as the rasteriser covers them.
  const int x0 = static_cast<int>(std::lround(std::min(v[0].position.x, v[2].position.x)));
  // Corners 0 and 2 are opposite, so they give the full extent. An edge from 10.4 to 20.6 rounds
  // to 10 and 21, which is the 11 pixels with centres 10.5 to 20.5.
  const int x1 = static_cast<int>(std::lround(std::max(v[0].position.x, v[2].position.x)));
  const int y0 = static_cast<int>(std::lround(std::min(v[0].position.y, v[2].position.y)));
  const int y1 = static_cast<int>(std::lround(std::max(v[0].position.y, v[2].position.y)));
  const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
  // No pixel centre is covered. True tells the caller that the quad is dealt with, so no triangles
  // follow.
  if (dst.w <= 0 || dst.h <= 0) {
    return true;
  }
  const SDL_Color c = v[0].color;
  if (texture == nullptr) {
    m_Sdl.SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, c.a);
    m_Sdl.RenderFillRect(m_Renderer, &dst);
    return true;
  }
  int tw = 0, th = 0;
  m_Sdl.QueryTexture(texture, nullptr, nullptr, &tw, &th);
  // The texture corner that lands at the rectangle's top-left corner decides the flips.
  const auto byCorner = [](const SDL_Vertex& a, const SDL_Vertex& b) {
    // In an upright rectangle with y pointing down, x + y is smallest at the top-left corner and
    // greatest at the bottom-right one.
    return a.position.x + a.position.y < b.position.x + b.position.y;
  };
  const SDL_FPoint from = std::min_element(v, v + 4, byCorner)->tex_coord;
  const SDL_FPoint to = std::max_element(v, v + 4, byCorner)->tex_coord;
  // A source rectangle has no direction, so mirroring is passed as flags: if u runs from 1 at the
  // left to 0 at the right, the copy is flipped horizontally.
  const int flip =
      (from.x > to.x ? SDL_FLIP_HORIZONTAL : 0) | (from.y > to.y ? SDL_FLIP_VERTICAL : 0);
  const auto texel = [](float t, int size) {
    return static_cast<int>(std::lround(t * static_cast<float>(size)));
  };
  const int u0 = texel(std::min(from.x, to.x), tw), u1 = texel(std::max(from.x, to.x), tw);
  const int t0 = texel(std::min(from.y, to.y), th), t1 = texel(std::max(from.y, to.y), th);
  const SDL_Rect src{u0, t0, u1 - u0, t1 - t0};
  // The texture part rounds to no texel at all, for example u from 0.5 to 0.501 on a width of 64,
  // where both ends become 32. A blit has nothing to copy, so the triangles take over.
  if (src.w <= 0 || src.h <= 0) {
    return false;
  }
  // The blit takes its tint from the texture, not from vertices, so the quad's colour is set on
  // the texture for this one copy.
  m_Sdl.SetTextureColorMod(texture, c.r, c.g, c.b);
  m_Sdl.SetTextureAlphaMod(texture, c.a);
  m_Sdl.RenderCopyEx(m_Renderer, texture, &src, &dst, 0.0, nullptr,
                     static_cast<SDL_RendererFlip>(flip));
  // Triangles drawn with the same texture take their colour from their vertices alone.
  m_Sdl.SetTextureColorMod(texture, 255, 255, 255);
  m_Sdl.SetTextureAlphaMod(texture, 255);
  return true;
}

// Changes the renderer's clip only when it differs (most graphics have no mask above them).
void Painter::SetClip(const SDL_Rect* clip) {
  // `m_Clipped` and `m_Clip` mirror what the renderer was last told. Code that sets the renderer's
  // clip directly must bring them back in line, as DrawGui does at its end.
  const bool same =
      clip == nullptr ? !m_Clipped : m_Clipped && SDL_RectEquals(clip, &m_Clip) == SDL_TRUE;
  if (same) {
    return;
  }
  m_Clipped = clip != nullptr;
  if (clip != nullptr) {
    m_Clip = *clip;
  }
  m_Sdl.RenderSetClipRect(m_Renderer, clip);
}

// Clips to the rectangles of the masks on the graphic's object and above (up to its root
// canvas); false when nothing of it can show (an empty clip, or a hidden mask graphic).
bool Painter::ApplyMasks(const Graphic& graphic, const Canvas& canvas) {
  bool clipped = false;
  // Starts as the whole screen and shrinks with each mask found, so nested masks show only their
  // common part.
  SDL_Rect clip{0, 0, m_Width, m_Height};
  const Camera* camera = nullptr;
  bool cameraKnown = false;
  for (const SceneObject* o = &graphic.sceneObject(); o != nullptr; o = o->parentObject()) {
    for (const auto& component : o->components()) {
      const auto* mask = detail::As<RectMask2D>(component.get());
      if (mask == nullptr || !mask->isActiveAndEnabled() || mask->rectTransform() == nullptr) {
        continue;
      }
      // A mask with its graphic switched off hides just the graphic on its own object; graphics
      // below it are still drawn, clipped to its rectangle.
      if (o == &graphic.sceneObject()) {
        if (const auto* shaped = detail::As<Mask>(component.get());
            shaped != nullptr && !shaped->showMaskGraphic()) {
          return false;
        }
      }
      // The camera is looked up at the first active mask and kept for those further up, so
      // graphics without masks skip the lookup.
      if (!cameraKnown) {
        camera = canvas.rootCanvas()->eventCamera();
        cameraKnown = true;
      }
      // Collects the upright box around the four projected corners, so a rotated mask clips to its
      // bounding box. The huge starting values give way to the first corner.
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (const Vector3& corner : mask->rectTransform()->worldCorners()) {
        const Vector2 p = ToScreen(camera, corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
      const SDL_Rect box{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                         static_cast<int>(std::lround(x1 - x0)),
                         static_cast<int>(std::lround(y1 - y0))};
      SDL_Rect both;
      // No overlap means nothing can show. The renderer's clip is left as it was, since the next
      // graphic that is drawn sets its own.
      if (m_Sdl.IntersectRect(&clip, &box, &both) == SDL_FALSE) {
        return false;
      }
      clip = both;
      clipped = true;
    }
    // Checked after the object's own components, so masks on the root canvas itself count and
    // those above it do not.
    if (const Canvas* c = detail::FirstComponent<Canvas>(*o); c != nullptr && c->isRootCanvas()) {
      break;
    }
  }
  SetClip(clipped ? &clip : nullptr);
  return true;
}

void Painter::DrawCanvas(const Canvas& root) {
  for (Graphic* graphic : root.GraphicsInDrawingOrder()) {
    if (!graphic->isActiveAndEnabled()) {
      continue;
    }
    Color multiply = graphic->tintColor();
    multiply.a *= graphic->inheritedAlpha();
    // Graphics that are fully transparent are dropped before the walk up the parents for masks.
    if (multiply.a <= 0.0f) {
      continue;
    }
    // The graphic's own canvas is preferred over the root being drawn; either way the camera is
    // later taken from its root canvas.
    const Canvas& canvas = graphic->canvas() != nullptr ? *graphic->canvas() : root;
    if (!ApplyMasks(*graphic, canvas)) {
      continue;
    }
    auto* text = dynamic_cast<Text*>(graphic);
    // Without a usable font, a text falls through to its mesh and shows as plain quads.
    if (text != nullptr && m_Fonts != nullptr && m_Fonts->available()) {
      DrawText(*text, canvas, multiply);
    } else {
      DrawUiMesh(graphic->mesh(), graphic->transform().localToWorldMatrix(), canvas,
                 graphic->mainTexture(), multiply);
    }
  }
}

// Each glyph goes where the text's mesh put its quad: the quad's top-left corner, at the
// pixel size the canvas scales the font to.
void Painter::DrawText(Text& text, const Canvas& canvas, Color multiply) {
  const VertexHelper& mesh = text.mesh();
  if (mesh.vertexCount() == 0) {
    return;
  }
  const Matrix4x4& toWorld = text.transform().localToWorldMatrix();
  const Camera* camera = canvas.rootCanvas()->eventCamera();
  const Vector2 origin = ToScreen(camera, toWorld.MultiplyPoint3x4({0, 0, 0}));
  const Vector2 up = ToScreen(camera, toWorld.MultiplyPoint3x4({0, 1, 0}));
  // The screen length of one local unit upwards, which takes in canvas scale and camera together.
  // At 2 pixels per unit, a drawn font size of 14 gives glyphs of 28 pixels.
  const float pixelsPerUnit = std::hypot(up.x - origin.x, up.y - origin.y);
  const int pixelSize =
      static_cast<int>(std::lround(static_cast<float>(text.drawnFontSize()) * pixelsPerUnit));
  // Text smaller than half a pixel rounds to 0 and is not drawn.
  if (pixelSize < 1) {
    return;
  }
  const std::vector<Color> colors = GlyphColors(text.text(), text.supportRichText(), text.color());
  const std::u32string visible = Text::DecodeUtf8(text.visibleText());
  // Counts the non-blank characters. The same number picks the colour and the quad, whose vertices
  // start at four times it: the third glyph, number 2, uses vertices 8 to 11.
  std::size_t glyph = 0;
  for (char32_t c : visible) {
    if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r') {
      continue;
    }
    const int first = static_cast<int>(glyph) * 4;
    // Stops as soon as the mesh or the colours run out, which keeps both lookups in range if they
    // disagree with the visible text.
    if (first + 3 >= mesh.vertexCount() || glyph >= colors.size()) {
      break;
    }
    const Color color = Multiply(colors[glyph], multiply);
    // Raised before the glyph is fetched, so a character the font cannot draw still uses up its
    // quad and later ones stay in place.
    ++glyph;
    SDL_Point size{0, 0};
    SDL_Texture* texture = m_Fonts->Glyph(m_Renderer, c, pixelSize, size);
    if (texture == nullptr) {
      continue;
    }
    // Vertex 1 of the quad is its top-left corner.
    const Vector2 topLeft =
        ToScreen(camera, toWorld.MultiplyPoint3x4(mesh.vertices()[first + 1].position));
    const SDL_Color tint = ToSdl(color);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    // The glyph keeps the size it was rendered at; the mesh quad gives only its position, so the
    // glyph is not stretched or rotated with it.
    const SDL_Vertex quad[4] = {{{topLeft.x, topLeft.y}, tint, {0, 0}},
                                {{topLeft.x + w, topLeft.y}, tint, {1, 0}},
                                {{topLeft.x + w, topLeft.y + h}, tint, {1, 1}},
                                {{topLeft.x, topLeft.y + h}, tint, {0, 1}}};
    static constexpr int kQuad[6] = {0, 1, 2, 2, 3, 0};
    m_Sdl.RenderGeometry(m_Renderer, texture, quad, 4, kQuad, 6);
  }
}

void Painter::DrawSprites() {
  const Camera* camera = Camera::main();
  if (camera == nullptr) {
    return;
  }
  std::vector<SpriteRenderer*> sprites;
  for (Component* component : World::components()) {
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(component);
        sprite != nullptr && sprite->isActiveAndEnabled() && sprite->sprite()) {
      sprites.push_back(sprite);
    }
  }
  // Stable, so sprites with equal sorting order keep the order of World::components() and do not
  // swap between frames for that reason.
  std::stable_sort(sprites.begin(), sprites.end(), [](const auto* a, const auto* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  for (SpriteRenderer* renderer : sprites) {
    const Sprite& sprite = *renderer->sprite();
    const Rect& r = sprite.rect();
    const float w = r.width / kSpritePixelsPerUnit, h = r.height / kSpritePixelsPerUnit;
    // The local origin lies at the pivot. A sprite 200 pixels wide is 2 units wide, and a pivot of
    // 0.5 puts its left edge at -1.
    const float x0 = -sprite.pivot().x * w, y0 = -sprite.pivot().y * h;
    const auto& tex = sprite.texture();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v from the top of the texture
    // The sprite's rectangle becomes fractions of the texture: y = 64 in a height of 256 gives v0
    // = 0.25. Without a texture of known size the whole range 0 to 1 stays, which also avoids
    // dividing by zero.
    if (tex && tex->width() > 0 && tex->height() > 0) {
      u0 = r.x / static_cast<float>(tex->width());
      u1 = (r.x + r.width) / static_cast<float>(tex->width());
      v0 = r.y / static_cast<float>(tex->height());
      v1 = (r.y + r.height) / static_cast<float>(tex->height());
    }
    // Flipping swaps texture coordinates and leaves the corners alone, so the picture turns over
    // within its rectangle, not around the pivot.
    if (renderer->flipX()) {
      std::swap(u0, u1);
    }
    if (renderer->flipY()) {
      std::swap(v0, v1);
    }
    const Matrix4x4& toWorld = renderer->transform().localToWorldMatrix();
    const SDL_Color tint = ToSdl(renderer->color());
    // Clockwise from the top-left corner, in the same order as `uvs`, so v0 meets the upper edge.
    const Vector3 corners[4] = {{x0, y0 + h, 0}, {x0 + w, y0 + h, 0}, {x0 + w, y0, 0}, {x0, y0, 0}};
    const SDL_FPoint uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
      const Vector3 s = camera->WorldToScreenPoint(toWorld.MultiplyPoint3x4(corners[i]));
      quad[i] = {{s.x, static_cast<float>(m_Height) - s.y}, tint, uvs[i]};
    }
    static constexpr int kQuad[6] = {0, 1, 2, 2, 3, 0};
    m_Sdl.RenderGeometry(m_Renderer, m_Textures.Get(tex), quad, 4, kQuad, 6);
  }
}

void Painter::DrawGui(ImDrawData& data) {
  // The atlas is uploaded with the first GUI drawn and kept for the painter's life. If the pixels
  // or the texture are not to be had, the pointer stays null and the next frame tries again.
  if (m_GuiAtlas == nullptr) {
    const gui::FontAtlas atlas = gui::Atlas();
    if (atlas.pixels == nullptr) {
      return;
    }
    m_GuiAtlas = m_Sdl.CreateTexture(m_Renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC,
                                     atlas.width, atlas.height);
    if (m_GuiAtlas == nullptr) {
      return;
    }
    UploadRgba(m_Sdl, m_GuiAtlas, atlas.pixels, atlas.width, atlas.height);
    m_Sdl.SetTextureBlendMode(m_GuiAtlas, SDL_BLENDMODE_BLEND);
  }
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    // Converted once per list and shared by all its commands. The positions are used as they come,
    // without ToScreen.
    m_Vertices.clear();
    for (const ImDrawVert& v : list.VtxBuffer) {
      const ImVec4 c = ImGui::ColorConvertU32ToFloat4(v.col);
      m_Vertices.push_back({{v.pos.x, v.pos.y}, ToSdl({c.x, c.y, c.z, c.w}), {v.uv.x, v.uv.y}});
    }
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) {
        continue;
      }
      // ClipRect holds two corners, not a size: (10, 20, 110, 70) becomes a rectangle at 10, 20
      // that is 100 wide and 50 high.
      const SDL_Rect clip{static_cast<int>(cmd.ClipRect.x), static_cast<int>(cmd.ClipRect.y),
                          static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                          static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
      if (clip.w <= 0 || clip.h <= 0) {
        continue;
      }
      m_Sdl.RenderSetClipRect(m_Renderer, &clip);
      m_Indices.assign(list.IdxBuffer.Data + cmd.IdxOffset,
                       list.IdxBuffer.Data + cmd.IdxOffset + cmd.ElemCount);
      // Indices count from the command's own first vertex, while the whole list is passed to SDL:
      // index 5 with an offset of 1000 must become 1005.
      for (int& index : m_Indices) {
        index += static_cast<int>(cmd.VtxOffset);
      }
      m_Sdl.RenderGeometry(m_Renderer, m_GuiAtlas, m_Vertices.data(),
                           static_cast<int>(m_Vertices.size()), m_Indices.data(),
                           static_cast<int>(m_Indices.size()));
    }
  }
  // The loop set clips past SetClip, so the clip is removed and the flag cleared here. Otherwise
  // SetClip would compare against a stale state and could skip a change that is needed.
  m_Sdl.RenderSetClipRect(m_Renderer, nullptr);
  m_Clipped = false;
}

}  // namespace engine

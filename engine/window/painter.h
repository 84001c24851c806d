// Painter: draws one frame of the game into an SDL renderer: the main camera's clear colour,
// sprite renderers (by sorting order), every root canvas's graphics in drawing order, and the
// GUI pass on top. Screen points are pixels from the bottom-left corner, as the UI and the
// cameras give them; the renderer's rows run from the top, so y is flipped here.
#pragma once

#include "engine/sdl/sdl_library.h"

#include <memory>
#include <span>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/ui/vertex_helper.h"
#include "engine/window/texture_cache.h"

struct ImDrawData;

namespace engine {

class Camera;
class Canvas;
class FontLibrary;
class Graphic;
class Text;

class Painter {
 public:
  // `fonts` may be nullptr (texts are drawn as plain quads then).
  Painter(const SdlLibrary& sdl, SDL_Renderer* renderer, int width, int height, FontLibrary* fonts);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void DrawFrame();

  // The drawer for "a list of UI meshes with a texture": vertices in the local units of
  // `localToWorld`, placed on the screen as `canvas` places its content, each vertex colour
  // multiplied by `multiply`. A missing texture draws the mesh in plain colour.
  void DrawUiMesh(const VertexHelper& mesh, const Matrix4x4& localToWorld, const Canvas& canvas,
                  const std::shared_ptr<Texture>& texture, Color multiply);

  // The same for a list of meshes of one canvas, drawn in order (the seam for mesh makers that
  // are not graphics, UI particles say).
  struct UiMeshDraw {
    const VertexHelper* mesh = nullptr;
    Matrix4x4 localToWorld = Matrix4x4::Identity();
    std::shared_ptr<Texture> texture;
    Color multiply = Color::White();
  };
  void DrawUiMeshes(std::span<const UiMeshDraw> meshes, const Canvas& canvas);

  TextureCache& textures() { return m_Textures; }

 private:
  // A world point of a canvas whose root draws through `camera` (nullptr: the overlay).
  Vector2 ToScreen(const Camera* camera, Vector3 world) const;
  // Draws m_Vertices as a blit or fill when they are one screen-aligned quad; false otherwise.
  bool DrawAsRectangle(SDL_Texture* texture);
  void DrawSprites();
  void DrawCanvas(const Canvas& root);
  bool ApplyMasks(const Graphic& graphic, const Canvas& canvas);
  void SetClip(const SDL_Rect* clip);
  void DrawText(Text& text, const Canvas& canvas, Color multiply);
  void DrawGui(ImDrawData& data);

  const SdlLibrary& m_Sdl;
  SDL_Renderer* m_Renderer;
  int m_Width;
  int m_Height;
  FontLibrary* m_Fonts;
  TextureCache m_Textures;
  SDL_Texture* m_GuiAtlas = nullptr;
  bool m_Clipped = false;
  SDL_Rect m_Clip{0, 0, 0, 0};
  std::vector<SDL_Vertex> m_Vertices;
  std::vector<int> m_Indices;
};

}  // namespace engine

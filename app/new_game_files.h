// The files `morna new` writes: the templates under app/new_game and, from the sample game,
// the first scene with the preparation panel and the built-in language asset. Their bytes are
// built into the program (app/embed_files.cmake).
#pragma once

#include <span>
#include <string_view>

namespace app {

struct EmbeddedFile {
  std::string_view name;  // the path inside the new game's folder, "/" between folders
  std::string_view bytes;
};

std::span<const EmbeddedFile> NewGameFiles();

}  // namespace app

// Registers the game button and the alpha raycast filter by name, so scene and template files
// can hold them.
#pragma once

namespace host {

void RegisterUiButtonComponents();

}  // namespace host

// The text form of scene documents: indented like any pretty-printed JSON, except that short
// arrays and objects of plain values stay on one line ("position": [1, 2, 3],
// "target": {"ref": "Canvas/Panel"}), so that files read well and diff well.
#pragma once

#include <string>

#include "engine/serial/json_fields.h"

namespace engine {

// The document as text, ending in a newline. Invalid UTF-8 in strings is replaced, not fatal.
std::string FormatSceneDocument(const Json& document);

}  // namespace engine

// The width-or-height match value that fits the UI canvas to the device's screen.
#pragma once

#include <string_view>

namespace host {

// 1 (match height) for any iPad, and for screens wider than 9:16; 0 (match width) otherwise.
float CanvasFitMatch(std::string_view deviceModel, int screenWidth, int screenHeight);

}  // namespace host

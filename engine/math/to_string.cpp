// Text forms of the math types, and the colour hex conversions.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/common/text.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {
namespace {

// Fixed-point text of one value; values that round to zero print without a minus sign.
std::string Fixed(float v, int decimals) {
  // The largest float has 39 integer digits; with sign, point and the three decimals used here at
  // most, that is 44 characters, so the text fits.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  std::string s(buf);
  // Only text made up solely of minus, zeros and point loses its sign: -0.001 at two decimals
  // prints as 0.00, while -0.01 keeps its minus.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) {
    s.erase(0, 1);
  }
  return s;
}

// Joins the values with commas inside parentheses; the vector, quaternion and colour texts all go
// through it.
std::string Tuple(std::initializer_list<float> values, int decimals) {
  std::string out = "(";
  bool first = true;
  for (float v : values) {
    if (!first) {
      out += ", ";
    }
    out += Fixed(v, decimals);
    first = false;
  }
  return out + ")";
}

}  // namespace

std::string Vector2::ToString() const {
  return Tuple({x, y}, 2);
}
std::string Vector3::ToString() const {
  return Tuple({x, y, z}, 2);
}
std::string Vector4::ToString() const {
  return Tuple({x, y, z, w}, 2);
}
std::string Quaternion::ToString() const {
  return Tuple({x, y, z, w}, 2);
}

std::string Rect::ToString() const {
  return "(x:" + Fixed(x, 2) + ", y:" + Fixed(y, 2) + ", width:" + Fixed(width, 2) +
         ", height:" + Fixed(height, 2) + ")";
}

std::string Color::ToString() const {
  return "RGBA" + Tuple({r, g, b, a}, 3);
}

std::string Color::ToHex() const {
  auto byte = [](float v) {
    // NaN is replaced by 0 before the conversion, since lround has no defined result for it.
    // Clamping then keeps every channel within two hex digits; 0.5 gives 127.5, which rounds to
    // 128 and prints as 80.
    return static_cast<unsigned>(std::lround(mathf::Clamp01(std::isnan(v) ? 0.0f : v) * 255.0f));
  };
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  return buf;
}

// Accepts RRGGBB or RRGGBBAA with one optional leading #. Any other length or a non-hex character
// gives nullopt, never a partly read colour.
std::optional<Color> Color::FromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') {
    hex.remove_prefix(1);
  }
  if (hex.size() != 6 && hex.size() != 8) {
    return std::nullopt;
  }
  // Alpha starts at 255, so six digits give an opaque colour.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // The length check left an even number of digits, so hex[i + 1] is always in range. FF8000
    // yields 255, 128, 0.
    int hi = text::HexDigitValue(hex[i]);
    int lo = text::HexDigitValue(hex[i + 1]);
    if (hi < 0 || lo < 0) {
      return std::nullopt;
    }
    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return FromRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Compares each channel, alpha included, against an absolute tolerance; a NaN channel never
// matches.
bool ApproxEqual(Color x, Color y, float eps) {
  return std::fabs(x.r - y.r) <= eps && std::fabs(x.g - y.g) <= eps &&
         std::fabs(x.b - y.b) <= eps && std::fabs(x.a - y.a) <= eps;
}

}  // namespace engine

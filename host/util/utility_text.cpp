// CUtility's conversions between UTF-8 strings, UTF-16LE bytes, binary digits and Base64.
#include <stdexcept>

#include "host/util/text_codec.h"
#include "host/util/utility.h"

namespace host {

namespace {

// Runs a codec step, turning its complaint into the operation's error.
template <class Fn>
auto Checked(std::string_view operation, Fn&& fn) {
  // Only std::invalid_argument is translated; anything else, such as std::bad_alloc, passes
  // through unchanged.
  try {
    return fn();
  } catch (const std::invalid_argument& e) {
    throw UtilityError(std::string(operation) + "() fail, error:" + e.what());
  }
}

}  // namespace

CUtility::Bytes CUtility::String2Bytes(std::string_view str) {
  return Checked("String2Bytes", [&] { return codec::Utf8ToUtf16Le(str); });
}

std::string CUtility::Bytes2String(std::span<const std::uint8_t> bytes) {
  return Checked("Bytes2String", [&] { return codec::Utf16LeToUtf8(bytes); });
}

// Digits follow byte order: the low byte of each UTF-16 unit comes first, and the high bit first
// within a byte. "A" is 41 00 in hex, which gives "0100000100000000".
std::string CUtility::String2Binary(std::string_view str) {
  const Bytes bytes = Checked("String2Binary", [&] { return codec::Utf8ToUtf16Le(str); });
  std::string out;
  out.reserve(bytes.size() * 8);
  for (std::uint8_t b : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      out += ((b >> bit) & 1) != 0 ? '1' : '0';
    }
  }
  return out;
}

std::string CUtility::String2Base64(std::string_view str) {
  return codec::Base64Encode(Checked("String2Base64", [&] { return codec::Utf8ToUtf16Le(str); }));
}

std::string CUtility::Base642String(std::string_view str) {
  // Both steps run inside Checked, so a std::invalid_argument from either the Base64 decoding or
  // the UTF-16 conversion is reported under this operation's name.
  return Checked("Base642String", [&] { return codec::Utf16LeToUtf8(codec::Base64Decode(str)); });
}

}  // namespace host

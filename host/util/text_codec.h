// Strict text and byte codecs behind CUtility's conversions: UTF-8 <-> UTF-16LE (with
// surrogate pairs for characters outside the Basic Multilingual Plane), Base64 (RFC 4648,
// standard alphabet, "=" padding, no line breaks) and hexadecimal. Malformed input is an
// error (a std::invalid_argument saying what is wrong and where), never a partial result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::codec {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 text to UTF-16LE bytes, no byte-order mark. Rejects invalid UTF-8 (bad or truncated
// sequences, overlong forms, encoded surrogates, code points above U+10FFFF).
Bytes Utf8ToUtf16Le(std::string_view utf8);
// UTF-16LE bytes to UTF-8 text. Rejects an odd byte count and unpaired surrogates.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Rejects a length that is not a multiple of 4, characters outside the alphabet (blanks and
// line breaks included), misplaced "=" and non-zero bits in the padding.
Bytes Base64Decode(std::string_view text);

// Two upper-case hexadecimal digits per byte, no separators.
std::string HexUpper(std::span<const std::uint8_t> bytes);
// Two lower-case hexadecimal digits per byte, no separators.
std::string HexLower(std::span<const std::uint8_t> bytes);
// Reads length / 2 hexadecimal pairs from the start (a final odd digit is ignored); upper- and
// lower-case digits are accepted. Rejects any other character.
Bytes HexPairs(std::string_view text);

}  // namespace host::codec

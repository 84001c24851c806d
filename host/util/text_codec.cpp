/*
 * Converts text and bytes in one forward pass per call. The two UTF directions go through a code
 * point: the reader assembles and checks it, then PutUnit or PutUtf8 writes it without further
 * checks. Every decoder leaves through Invalid at the first bad input, so the half-filled output
 * is dropped and the caller gets a whole result or an exception. The functions share only constant
 * tables, so calls do not affect each other.
 */
#include "host/util/text_codec.h"

#include <array>
#include <stdexcept>

#include "engine/common/text.h"

namespace host::codec {

namespace {

// A character's index is its 6-bit value. The decoding table is built from this string, so the two
// directions cannot drift apart.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void Invalid(const std::string& what) {
  throw std::invalid_argument(what);
}

// Low byte first: 0x20AC becomes AC 20. The unit must fit in 16 bits, since higher bits would be
// lost.
void PutUnit(Bytes& out, std::uint32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Expects a valid code point. The lead byte tells the length and each following byte carries 6
// bits: U+20AC becomes E2 82 AC.
void PutUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// -1 for a character outside the alphabet.
constexpr std::array<int, 256> MakeBase64Values() {
  std::array<int, 256> values{};
  // Zero cannot mark a gap, because it is the value of 'A'.
  for (int& v : values) {
    v = -1;
  }
  // Stops before the string's terminating NUL, which therefore stays invalid.
  for (int i = 0; i < 64; ++i) {
    values[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
  }
  return values;
}
constexpr std::array<int, 256> kBase64Values = MakeBase64Values();

// `digits` must hold 16 characters. The high half of a byte comes first, so 0x4F gives "4F" in
// upper case.
std::string Hex(std::span<const std::uint8_t> bytes, const char* digits) {
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace

Bytes Utf8ToUtf16Le(std::string_view utf8) {
  Bytes out;
  // ASCII needs the most room, two bytes for one; longer sequences at most keep their size, so the
  // buffer never has to grow.
  out.reserve(utf8.size() * 2);
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    const unsigned char b = s[i++];
    std::uint32_t cp = 0;
    int extra = 0;
    // The smallest code point that needs this length. A smaller result is an overlong form: C0 80
    // decodes to 0, below 0x80.
    std::uint32_t min = 0;
    if (b < 0x80) {
      PutUnit(out, b);
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
      min = 0x10000;
    } else {
      // Reached by a continuation byte without a lead (80 to BF) and by F8 to FF.
      Invalid("invalid UTF-8 byte at offset " + std::to_string(start));
    }
    for (int k = 0; k < extra; ++k) {
      // The bounds test must come first, or a sequence cut off by the end of the text would be
      // read past it.
      if (i >= n || (s[i] & 0xC0) != 0x80) {
        Invalid("truncated UTF-8 sequence at offset " + std::to_string(start));
      }
      cp = (cp << 6) | (s[i++] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      Invalid("invalid UTF-8 sequence at offset " + std::to_string(start));
    }
    if (cp >= 0x10000) {
      // 20 bits remain, split into two halves of 10. U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      cp -= 0x10000;
      PutUnit(out, 0xD800 | (cp >> 10));
      PutUnit(out, 0xDC00 | (cp & 0x3FF));
    } else {
      PutUnit(out, cp);
    }
  }
  return out;
}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) {
    Invalid("odd number of bytes (" + std::to_string(bytes.size()) + ") for UTF-16LE text");
  }
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t u) -> std::uint32_t {
    // Built from single bytes, so neither the alignment of the data nor the host's byte order
    // matters.
    return bytes[2 * u] | (static_cast<std::uint32_t>(bytes[2 * u + 1]) << 8);
  };
  for (std::size_t u = 0; u < units; ++u) {
    std::uint32_t cp = unitAt(u);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (u + 1 >= units || unitAt(u + 1) < 0xDC00 || unitAt(u + 1) > 0xDFFF) {
        Invalid("unpaired UTF-16 surrogate at byte " + std::to_string(2 * u));
      }
      // The reverse of the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unitAt(u + 1) - 0xDC00);
      // The low half is already used; read again, it would be rejected as unpaired.
      ++u;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      Invalid("unpaired UTF-16 surrogate at byte " + std::to_string(2 * u));
    }
    PutUtf8(out, cp);
  }
  return out;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One leftover byte fills two characters (4D gives "TQ=="), two fill three (4D 61 gives "TWE=").
  // The unused low bits are zero, as Base64Decode demands.
  if (rest == 1) {
    const std::uint32_t v = bytes[i] << 16;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Bytes Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    Invalid("Base64 text length " + std::to_string(text.size()) + " is not a multiple of 4");
  }
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t q = 0; q < text.size(); q += 4) {
    const bool last = q + 4 == text.size();
    int pad = 0;
    // Only the final group may be padded. Any other "=" goes through the table and is rejected,
    // such as the one in "A=BC".
    if (last) {
      pad = text[q + 3] == '=' ? (text[q + 2] == '=' ? 2 : 1) : 0;
    }
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[q + k];
      if (k >= 4 - pad) {
        continue;  // the "=" checked above
      }
      const int value = kBase64Values[static_cast<unsigned char>(c)];
      if (value < 0) {
        const std::string shown = (c >= 0x21 && c <= 0x7E)
                                      ? std::string("'") + c + "'"
                                      : "byte " + std::to_string(static_cast<unsigned char>(c));
        Invalid("invalid Base64 character " + shown + " at position " + std::to_string(q + k));
      }
      v |= static_cast<std::uint32_t>(value) << (18 - 6 * k);
    }
    // Bits that belong to no output byte must be zero, so each byte string has one accepted
    // spelling: "TQ==" passes, while "TR==" leaves 0x1000 in the low 16 bits and fails.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) {
      Invalid("non-zero padding bits in Base64 text at position " + std::to_string(q));
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) {
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    if (pad < 1) {
      out.push_back(static_cast<std::uint8_t>(v));
    }
  }
  return out;
}

std::string HexUpper(std::span<const std::uint8_t> bytes) {
  return Hex(bytes, "0123456789ABCDEF");
}

std::string HexLower(std::span<const std::uint8_t> bytes) {
  return Hex(bytes, "0123456789abcdef");
}

Bytes HexPairs(std::string_view text) {
  // Halving the length drops a final odd digit unread: "4Fa" gives the single byte 4F.
  Bytes out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = engine::text::HexDigitValue(text[2 * i]);
    const int lo = engine::text::HexDigitValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      Invalid("invalid hexadecimal digit at position " +
              std::to_string(hi < 0 ? 2 * i : 2 * i + 1));
    }
    out[i] = static_cast<std::uint8_t>((hi << 4) | lo);
  }
  return out;
}

}  // namespace host::codec

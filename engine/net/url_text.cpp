#include "engine/net/url_text.h"

#include "engine/common/text.h"

namespace engine::net {
UrlScheme SchemeOf(std::string_view url) {
  if (text::StartsWithIgnoreCase(url, "http://")) {
    return UrlScheme::Http;
  }
  if (text::StartsWithIgnoreCase(url, "https://")) {
    return UrlScheme::Https;
  }
  if (text::StartsWithIgnoreCase(url, "file://")) {
    return UrlScheme::File;
  }
  if (text::StartsWithIgnoreCase(url, "jar:file://")) {
    return UrlScheme::JarFile;
  }
  return UrlScheme::Unsupported;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The second digit sits at i + 2, so a "%" with fewer than two bytes after it is copied as it
    // is: "100%" stays "100%".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = text::HexDigitValue(text[i + 1]);
      const int lo = text::HexDigitValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

Result<LocalTarget> ParseLocalUrl(std::string_view url) {
  const UrlScheme scheme = SchemeOf(url);
  if (scheme == UrlScheme::JarFile) {
    std::string_view rest = url.substr(std::string_view("jar:file://").size());
    const std::size_t bang = rest.find("!/");
    if (bang == std::string_view::npos) {
      return Fail("a jar:file:// address needs \"!/\" between the archive and the entry");
    }
    LocalTarget target{std::string(rest.substr(0, bang)), std::string(rest.substr(bang + 2))};
    if (target.path.empty() || target.entry.empty()) {
      return Fail("a jar:file:// address needs an archive and an entry");
    }
    return target;
  }
  if (scheme != UrlScheme::File) {
    return Fail("not a local address");
  }
  std::string_view rest = url.substr(std::string_view("file://").size());
  // Cut before decoding, so that a "%3F" in a file name becomes "?" without starting a query.
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  // The length test keeps out hosts that merely begin with "localhost".
  const bool localHost =
      host.empty() || (host.size() == 9 && text::StartsWithIgnoreCase(host, "localhost"));
  if (!localHost) {
    return Fail("a file:// address on another host (" + std::string(host) + ") cannot be read");
  }
  if (slash == std::string_view::npos) {
    return Fail("a file:// address needs an absolute path");
  }
  return LocalTarget{PercentDecode(rest.substr(slash)), {}};
}

namespace {

// `text` with every byte for which `escape` holds written as %XX.
template <class Pred>
std::string EscapeBytes(std::string_view text, Pred escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // A plain char may be negative, which would make c >> 4 an index outside kHex. The byte 0xC3
    // becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (escape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::string EncodePathSegments(std::string_view path) {
  // "%" is escaped too, so the input must be a raw name: "a%20b" becomes "a%2520b".
  return EscapeBytes(path, [](unsigned char c) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    return !unreserved && c != '/';
  });
}

std::string EscapeUrlForTransfer(std::string_view url) {
  // "%" is not in this list, so "a b%20c" becomes "a%20b%20c".
  return EscapeBytes(url, [](unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
           c == '`' || c == '{' || c == '|' || c == '}';
  });
}

}  // namespace engine::net

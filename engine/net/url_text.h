// Small helpers for the addresses web requests take: which scheme an address uses, the file or
// archive entry a local address names, and the escaping that makes a hand-built address (with
// spaces or non-ASCII names in it) acceptable to the HTTP client.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/common/result.h"

namespace engine::net {

enum class UrlScheme { Http, Https, File, JarFile, Unsupported };

// By prefix, ignoring letter case: "http://", "https://", "file://", "jar:file://".
UrlScheme SchemeOf(std::string_view url);

// What a file:// or jar:file:// address names.
struct LocalTarget {
  std::string path;   // the file (file://) or the archive (jar:file://)
  std::string entry;  // jar:file:// only: the entry inside the archive ("assets/a/b.txt")
};

// file://HOST/PATH or file:///PATH: the path, %XX escapes decoded, without "?query" or
// "#fragment" (so the time stamp a control-file address carries does not reach the file
// system). Only an empty host or "localhost" is accepted.
// jar:file://ARCHIVE!/ENTRY: the archive path and the entry, both taken literally (the host
// builds these from raw paths). Fails for other addresses or a malformed one.
Result<LocalTarget> ParseLocalUrl(std::string_view url);

// Percent-escapes the bytes an address may not carry as they are (controls, space, non-ASCII,
// and " < > \ ^ ` { | }). Existing %XX escapes and every reserved character are left alone.
std::string EscapeUrlForTransfer(std::string_view url);

// A relative path made fit to follow a base address: every byte of every "/"-separated segment
// other than the unreserved ones (letters, digits, "-", ".", "_", "~") becomes %XX, so "#", "?",
// "%", "+" and spaces in a file name reach the server as part of the name.
std::string EncodePathSegments(std::string_view path);

// Decodes %XX escapes; a "%" not followed by two hexadecimal digits stays as it is.
std::string PercentDecode(std::string_view text);

}  // namespace engine::net

/*
 * Checks the text handling of URLs: recognising the scheme, splitting local addresses into a file
 * path and an archive entry, and percent-encoding. Two encoders are covered. EscapeUrlForTransfer
 * takes a whole URL and leaves its structure and existing escapes alone, while EncodePathSegments
 * takes a raw path and escapes everything in it except unreserved characters and the slashes.
 */
#include "engine/net/url_text.h"

#include <gtest/gtest.h>

namespace engine::net {
namespace {

TEST(UrlTextTest, SchemeByPrefixInAnyCase) {
  const struct {
    const char* url;
    UrlScheme scheme;
  } cases[] = {
      {"http://a/b", UrlScheme::Http},       {"HTTPS://a/b", UrlScheme::Https},
      {"file:///tmp/x", UrlScheme::File},    {"jar:file:///a.apk!/assets/x", UrlScheme::JarFile},
      {"ftp://a/b", UrlScheme::Unsupported}, {"/tmp/x", UrlScheme::Unsupported},
      {"", UrlScheme::Unsupported},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SchemeOf(c.url), c.scheme) << c.url;
  }
}

TEST(UrlTextTest, LocalAddresses) {
  const struct {
    const char* url;
    const char* path;  // nullptr: refused
    const char* entry;
  } cases[] = {
      {"file:///tmp/update_control.txt?1700000000000", "/tmp/update_control.txt", ""},
      {"file://localhost/tmp/a%20b.txt#top", "/tmp/a b.txt", ""},
      {"file://otherhost/tmp/x", nullptr, ""},
      {"file://tmp", nullptr, ""},
      // The host builds these from raw paths: taken literally, up to the first "!/".
      {"jar:file:///data/app/base.apk!/assets/lua/a%20b.lua", "/data/app/base.apk",
       "assets/lua/a%20b.lua"},
      {"jar:file:///data/app/base.apk", nullptr, ""},
      {"jar:file://!/assets/x", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto target = ParseLocalUrl(c.url);
    if (c.path == nullptr) {
      // A refusal must also carry a reason.
      EXPECT_FALSE(target) << c.url;
      EXPECT_FALSE(target.error().empty()) << c.url;
      continue;
    }
    ASSERT_TRUE(target) << c.url << ": " << target.error();
    EXPECT_EQ(target->path, c.path);
    EXPECT_EQ(target->entry, c.entry);
  }
}

TEST(UrlTextTest, EscapingKeepsReservedCharactersAndExistingEscapes) {
  EXPECT_EQ(EscapeUrlForTransfer("http://h:1/a b/%41?x=1&y=[2]#f"),
            "http://h:1/a%20b/%41?x=1&y=[2]#f");
  // The three bytes are one UTF-8 character, and each byte gets its own escape.
  EXPECT_EQ(EscapeUrlForTransfer("http://h/\xE4\xB8\xAD|{}\\"), "http://h/%E4%B8%AD%7C%7B%7D%5C");
  // Incomplete or non-hex escapes such as %zz and a trailing %4 pass through unchanged.
  EXPECT_EQ(PercentDecode("a%2Fb%zz%4"), "a/b%zz%4");
}

// Here % itself is escaped, so pct%41.bin becomes pct%2541.bin. Left alone, it would be decoded as
// pctA.bin, and a raw # or ? would end the path early.
TEST(UrlTextTest, PathSegmentsAreEncodedWhole) {
  const struct {
    const char* path;
    const char* encoded;
  } cases[] = {
      {"a/b-c_d.e~f.bin", "a/b-c_d.e~f.bin"},
      {"a#b.bin", "a%23b.bin"},
      {"q?x=1.bin", "q%3Fx%3D1.bin"},
      {"pct%41.bin", "pct%2541.bin"},
      {"plus+ space&.bin", "plus%2B%20space%26.bin"},
      {"lua/\xE4\xB8\xAD.lua", "lua/%E4%B8%AD.lua"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodePathSegments(c.path), c.encoded) << c.path;
    // What the server decodes is the name again, and the transfer escaping leaves it alone.
    EXPECT_EQ(PercentDecode(EncodePathSegments(c.path)), c.path) << c.path;
    EXPECT_EQ(EscapeUrlForTransfer(EncodePathSegments(c.path)), EncodePathSegments(c.path));
  }
}

}  // namespace
}  // namespace engine::net

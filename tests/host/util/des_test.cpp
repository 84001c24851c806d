/*
 * Checks the utility's DES encryption from three sides: round trips through its own decryption,
 * rejected keys and cipher texts, and agreement with the openssl command line. Encrypted data
 * travels as upper-case hex, so tests compare strings on one side and raw bytes on the other. The
 * last test runs in a child process, because the cipher lookup it breaks happens once per process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/util/text_codec.h"
#include "host/util/utility.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using ::testing::StartsWith;
using Bytes = CUtility::Bytes;

Bytes B(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// Padding is added even to empty data: one block of 8 bytes, written as 16 hex digits.
TEST(UtilityDes, EmptyInputIsOneBlockOfPaddingAndComesBack) {
  const std::string hex = CUtility::DesEncrypt({}, "plumTide");
  EXPECT_EQ(hex.size(), 16u);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
  EXPECT_TRUE(CUtility::DesDecrypt(hex, "plumTide").empty());
}

// Data that fills its last block gets a whole block of padding more: 7 bytes give 16 * (0 + 1) =
// 16 digits, 8 bytes give 32 and 100 bytes give 208.
TEST(UtilityDes, LengthRoundTripAndHexForms) {
  for (std::size_t n : {1u, 7u, 8u, 9u, 15u, 16u, 100u}) {
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i) {
      // The cast wraps at 256, so index 7 gives 260, stored as 4; neighbouring bytes differ, which
      // exposes swapped or repeated blocks.
      data[i] = static_cast<std::uint8_t>(i * 37 + 1);
    }
    const std::string hex = CUtility::DesEncrypt(data, "12345678");
    EXPECT_EQ(hex.size(), 16 * (n / 8 + 1)) << n;
    EXPECT_EQ(CUtility::DesDecrypt(hex, "12345678"), data) << n;

    std::string lower = hex;
    for (char& c : lower) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(CUtility::DesDecrypt(lower, "12345678"), data) << "lower case, " << n;
    EXPECT_EQ(CUtility::DesDecrypt(hex + "F", "12345678"), data) << "odd digit ignored, " << n;
  }
}

TEST(UtilityDes, KeysOtherThanEightBytesFailBothWays) {
  const std::string good = CUtility::DesEncrypt(B("hello"), "12345678");
  // The length counts UTF-8 bytes, not characters: "密钥ab" is 3 + 3 + 1 + 1 bytes.
  EXPECT_NO_THROW(CUtility::DesEncrypt(B("x"), "密钥ab"));
  // These keys are 7, 9, 0 and 9 bytes long; the last has only five characters.
  for (std::string_view key : {"1234567", "123456789", "", "密钥abc"}) {
    EXPECT_THROW(CUtility::DesEncrypt(B("hello"), key), UtilityError) << key;
    EXPECT_THROW(CUtility::DesDecrypt(good, key), UtilityError) << key;
  }
  // The loop above already requires this key to throw; here only the start of the message matters.
  try {
    CUtility::DesEncrypt(B("hello"), "1234567");
  } catch (const UtilityError& e) {
    EXPECT_THAT(e.what(), StartsWith("DesEncrypt() fail, error:"));
  }
}

TEST(UtilityDes, BadCipherTextFails) {
  const std::string good = CUtility::DesEncrypt(B("some text"), "12345678");
  struct Case {
    const char* what;
    std::string text;
  };
  // The 9 bytes of text encrypt to 32 digits. Cutting two leaves 15 bytes, not a whole number of
  // blocks, while "ZZ" keeps the length so that only the digits are at fault.
  const Case cases[] = {
      {"not whole blocks", good.substr(0, good.size() - 2)},
      {"empty", ""},
      {"non-hex digit", "ZZ" + good.substr(2)},
      {"wrong key gives wrong padding", good},
  };
  for (const Case& c : cases) {
    const char* key = std::string_view(c.what).starts_with("wrong key") ? "87654321" : "12345678";
    EXPECT_THROW(CUtility::DesDecrypt(c.text, key), UtilityError) << c.what;
  }
}

// The same encryption by the openssl command line, as upper-case hex; "" if it cannot run.
std::string OpenSslDesCbc(const Bytes& data, const std::string& key) {
  morna_test::ScratchDir dir;
  const std::string in = dir.Write("in.bin", std::string(data.begin(), data.end()));
  const std::string out = dir.str() + "/out.bin";
  // The key's bytes serve as the initialisation vector too, so a match proves that the utility
  // does the same.
  const std::string hexKey = codec::HexUpper(B(key));
  // OpenSSL 3 keeps DES in the legacy provider, and naming one provider stops the default one from
  // loading by itself, hence both.
  const std::string cmd = "openssl enc -des-cbc -provider legacy -provider default -K " + hexKey +
                          " -iv " + hexKey + " -in '" + in + "' -out '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    // An empty result can't be mistaken for a cipher text, since even empty data yields one block.
    return {};
  }
  std::ifstream f(out, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string cipher = s.str();
  return codec::HexUpper(B(cipher));
}

TEST(UtilityDes, MatchesTheOpenSslCommandLine) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no openssl command";
  }
  struct Case {
    std::string key;
    Bytes data;
  };
  const Case cases[] = {
      {"plumTide", {}},
      {"plumTide", B("A")},
      {"plumTide", B("1234567")},
      {"plumTide", B("12345678")},
      {"12345678", B("{\"uid\":42,\"name\":\"玩家\"}")},
      {"abcdefgh", Bytes(64, 0xFF)},
      {"\x01\x02\x03\x04\x05\x06\x07\x08", B("binary key")},
  };
  for (const Case& c : cases) {
    const std::string expected = OpenSslDesCbc(c.data, c.key);
    ASSERT_FALSE(expected.empty()) << "openssl enc -des-cbc failed";
    EXPECT_EQ(CUtility::DesEncrypt(c.data, c.key), expected) << c.data.size() << " bytes";
    EXPECT_EQ(CUtility::DesDecrypt(expected, c.key), c.data);
  }
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// Run in a fresh process (the cipher is looked up once per process): with OpenSSL's module
// folder pointing nowhere the legacy provider cannot load, and DES must say so.
TEST(UtilityDesDeathTest, MissingLegacyProviderIsAClearError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 if the error names the legacy provider, 2 for another message and 1 if
  // nothing was thrown. Its stderr must match the pattern as well, which is why the message is
  // printed.
  EXPECT_EXIT(
      {
        ::setenv("OPENSSL_MODULES", "/nonexistent-openssl-modules", 1);
        try {
          CUtility::DesEncrypt(B("x"), "12345678");
        } catch (const UtilityError& e) {
          std::fprintf(stderr, "%s\n", e.what());
          std::exit(
              std::string_view(e.what()).find("\"legacy\" provider") != std::string::npos ? 0 : 2);
        }
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "DesEncrypt\\(\\) fail, error:DES-CBC is not available");
}

}  // namespace
}  // namespace host

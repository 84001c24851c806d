/*
 * Checks how text becomes a platform or language value: names in both directions, locale strings,
 * and the process environment. The name and locale tests call plain functions and need no setup.
 * The environment test goes through a fixture that first clears the four locale variables, so the
 * machine's own settings cannot sway the result, and puts them back at the end.
 */
#include "engine/app/system_language.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/app/platform.h"

namespace engine {
namespace {

TEST(PlatformTest, ParsesNamesInAnyCase) {
  EXPECT_EQ(ParsePlatform("android"), Platform::Android);
  EXPECT_EQ(ParsePlatform("iOS"), Platform::IOS);
  EXPECT_EQ(ParsePlatform("EDITOR"), Platform::Editor);
  EXPECT_EQ(ParsePlatform("Desktop"), Platform::Desktop);
  // The whole name has to match: "androidx" shows that a known prefix is not enough, and " ios"
  // that spaces are not trimmed.
  for (const char* bad : {"", "win", "androidx", " ios"}) {
    EXPECT_EQ(ParsePlatform(bad), std::nullopt) << bad;
  }
  for (Platform p : {Platform::Android, Platform::IOS, Platform::Editor, Platform::Desktop}) {
    EXPECT_EQ(ParsePlatform(PlatformName(p)), p);
  }
}

TEST(SystemLanguageTest, NamesRoundTrip) {
  // The loop relies on the enum running without gaps from 0 to Unknown as its last value. A
  // language placed after Unknown would go untested.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    auto language = static_cast<SystemLanguage>(i);
    std::string name(SystemLanguageName(language));
    EXPECT_EQ(ParseSystemLanguage(name), language) << name;
    for (char& c : name) {
      // tolower is undefined for negative values other than EOF, and a plain char may be negative,
      // hence the cast to unsigned char first.
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(ParseSystemLanguage(name), language) << name;
  }
  EXPECT_EQ(SystemLanguageName(SystemLanguage::German), "German");
  EXPECT_EQ(SystemLanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
  // A number outside the enum still gets a name, whereas parsing an unfamiliar name yields no
  // value rather than Unknown.
  EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(99)), "Unknown");
  EXPECT_EQ(ParseSystemLanguage("Klingon"), std::nullopt);
  EXPECT_EQ(ParseSystemLanguage(""), std::nullopt);
  // The fixed values other code stores as numbers.
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Spanish), 34);
  EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseSimplified), 40);
}

TEST(SystemLanguageTest, FromLocale) {
  struct Case {
    const char* locale;
    SystemLanguage expected;
  };
  // Either separator works, and an encoding after the dot or a modifier after the @ does not
  // matter. The region counts for Chinese: TW, HK or the script Hant mean traditional, and the
  // rest of the Chinese rows simplified. "C", "POSIX" and an empty string mean English, while a
  // code with no matching language gives Unknown.
  const Case cases[] = {
      {"de_DE.UTF-8", SystemLanguage::German},
      {"fr_CA", SystemLanguage::French},
      {"pt-BR", SystemLanguage::Portuguese},
      {"es", SystemLanguage::Spanish},
      {"en_US.UTF-8", SystemLanguage::English},
      {"nb_NO.UTF-8", SystemLanguage::Norwegian},
      {"sr_RS@latin", SystemLanguage::SerboCroatian},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant-SG", SystemLanguage::ChineseTraditional},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"C", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"", SystemLanguage::English},
      {"xx_YY", SystemLanguage::Unknown},
      {"tlh", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.expected) << c.locale;
  }
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvTest : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  void SetUp() override {
    for (const char* v : kVars) {
      // Only variables that exist are saved, so one set to an empty string is told apart from one
      // that is missing. The value is copied because later changes to the environment may
      // invalidate getenv's pointer.
      if (const char* value = std::getenv(v)) {
        m_saved[v] = value;
      }
      ::unsetenv(v);
    }
  }
  void TearDown() override {
    for (const char* v : kVars) {
      auto it = m_saved.find(v);
      // A variable missing from the map did not exist before the test, so it is removed again. The
      // environment belongs to the whole process, and leftovers would reach later tests.
      if (it != m_saved.end()) {
        ::setenv(v, it->second.c_str(), 1);
      } else {
        ::unsetenv(v);
      }
    }
  }
  std::map<std::string, std::string> m_saved;
};

// Variables are added from the weakest to the strongest, LANG, LC_MESSAGES, LC_ALL, LANGUAGE, and
// the earlier ones stay set. Each changed answer therefore proves that the new variable outranks
// those before it.
TEST_F(LocaleEnvTest, DetectsFromTheFirstSetVariable) {
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::English);  // nothing set
  ::setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::German);
  ::setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::French);
  ::setenv("LC_ALL", "", 1);  // empty counts as unset
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::French);
  ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::ChineseTraditional);
  ::setenv("LANGUAGE", "ja:en", 1);
  // LANGUAGE holds a list separated by colons, and its first entry, ja, decides.
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::Japanese);
  ::setenv("LANGUAGE", ":", 1);  // no usable entry: fall through
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::ChineseTraditional);
  ::setenv("LC_ALL", "POSIX", 1);
  // LANGUAGE still has no usable entry, so LC_ALL decides. "POSIX" is a real answer meaning
  // English and does not fall through to the French in LC_MESSAGES.
  EXPECT_EQ(DetectSystemLanguage(), SystemLanguage::English);
}

}  // namespace
}  // namespace engine

/*
 * Maps device languages to English names, and locale strings or the environment to languages.
 * DetectSystemLanguage picks one environment variable and hands it to SystemLanguageFromLocale,
 * which cuts the locale into a language code and the rest, decides Chinese by region or script and
 * looks other codes up in a table. The two name functions share the enumeration's name table,
 * whose layout is checked at compile time.
 */
#include "engine/app/system_language.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/text.h"

namespace engine {
namespace {

using L = SystemLanguage;

// Names in enumeration order, indexed by the enumerator's value.
// Indexed by value: the enumeration runs from 0 without gaps.
constexpr auto& kNames = EnumNames<SystemLanguage>::values;
// Unknown is 42 and comes last, so there must be exactly 43 names; any other count stops the
// build.
static_assert(std::size(kNames) == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);
// The table must also be in value order, because SystemLanguageName indexes it without a search.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (static_cast<std::size_t>(kNames[i].first) != i) {
      return false;
    }
  }
  return true;
}());

// One row of the code table; several codes may share a language. "zh" has no row because
// SystemLanguageFromLocale settles it before the lookup.
struct Code {
  std::string_view iso;
  SystemLanguage language;
};

// ISO 639 codes as they appear in locale names (including the old "iw", "in", "no" forms).
constexpr Code kCodes[] = {
    {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},
    {"be", L::Belarusian},    {"bg", L::Bulgarian},     {"ca", L::Catalan},
    {"cs", L::Czech},         {"da", L::Danish},        {"nl", L::Dutch},
    {"en", L::English},       {"et", L::Estonian},      {"fo", L::Faroese},
    {"fi", L::Finnish},       {"fr", L::French},        {"de", L::German},
    {"el", L::Greek},         {"he", L::Hebrew},        {"iw", L::Hebrew},
    {"hu", L::Hungarian},     {"is", L::Icelandic},     {"id", L::Indonesian},
    {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
    {"ko", L::Korean},        {"lv", L::Latvian},       {"lt", L::Lithuanian},
    {"no", L::Norwegian},     {"nb", L::Norwegian},     {"nn", L::Norwegian},
    {"pl", L::Polish},        {"pt", L::Portuguese},    {"ro", L::Romanian},
    {"ru", L::Russian},       {"sh", L::SerboCroatian}, {"sr", L::SerboCroatian},
    {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sk", L::Slovak},
    {"sl", L::Slovenian},     {"es", L::Spanish},       {"sv", L::Swedish},
    {"th", L::Thai},          {"tr", L::Turkish},       {"uk", L::Ukrainian},
    {"vi", L::Vietnamese},
};

// Whether "Hant_TW" / "TW" (the parts of "zh_Hant_TW" / "zh-TW" after the language code)
// holds `part`.
bool HasPart(std::string_view rest, std::string_view part) {
  // Whole pieces are compared, so "TWX" does not count as "TW".
  const std::vector<std::string_view> pieces =
      text::Split(rest, {.separators = "_-", .keepEmpty = false});
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](std::string_view piece) { return text::EqualsIgnoreCase(piece, part); });
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  int index = static_cast<int>(language);
  if (index < 0 || index >= static_cast<int>(std::size(kNames))) {
    return "Unknown";
  }
  return kNames[static_cast<std::size_t>(index)].second;
}

// "Unknown" is itself in the table, so that name gives SystemLanguage::Unknown and not nullopt.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view englishName) {
  for (const auto& [language, name] : kNames) {
    if (text::EqualsIgnoreCase(englishName, name)) {
      return language;
    }
  }
  return std::nullopt;
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // Drop the encoding and modifier: "de_DE.UTF-8@euro" -> "de_DE".
  locale = locale.substr(0, locale.find_first_of(".@"));
  // Tested after the cut above, so "C.UTF-8" arrives as "C" and gives English.
  if (locale.empty() || locale == "C" || locale == "POSIX") {
    return L::English;
  }
  std::size_t sep = locale.find_first_of("_-");
  std::string_view code = locale.substr(0, sep);
  // Without a separator, sep + 1 would wrap round to 0 and make the whole locale the rest.
  std::string_view rest = sep == std::string_view::npos ? "" : locale.substr(sep + 1);
  if (text::EqualsIgnoreCase(code, "zh")) {
    for (std::string_view traditional : {"TW", "HK", "MO", "Hant"}) {
      if (HasPart(rest, traditional)) {
        return L::ChineseTraditional;
      }
    }
    return L::ChineseSimplified;
  }
  // Only the language code counts from here on: "pt_BR" gives Portuguese.
  for (const Code& c : kCodes) {
    if (text::EqualsIgnoreCase(code, c.iso)) {
      return c.language;
    }
  }
  return L::Unknown;
}

SystemLanguage DetectSystemLanguage() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
      continue;
    }
    std::string_view text(value);
    if (std::string_view(name) == "LANGUAGE") {
      // A colon-separated list of preferences: the first one counts.
      text = text.substr(0, text.find(':'));
      // ":de" has an empty first entry and must move on to LC_ALL; SystemLanguageFromLocale would
      // turn it into English.
      if (text.empty()) {
        continue;
      }
    }
    // The first usable variable decides, even when its code gives Unknown; later ones are not
    // tried.
    return SystemLanguageFromLocale(text);
  }
  return L::English;
}

}  // namespace engine

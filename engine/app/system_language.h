// The device languages the application can report, with their English names and detection
// from the POSIX locale environment.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class SystemLanguage : int {
  Afrikaans = 0,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese = 6,
  Czech,
  Danish,
  Dutch,
  English = 10,
  Estonian,
  Faroese,
  Finnish,
  French = 14,
  German = 15,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian = 20,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese = 28,
  Romanian,
  Russian = 30,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish = 34,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42
};

// Reads an English name as spelled by the enumerator ("German", "ChineseTraditional"), in any
// letter case; nothing for an unknown name.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view englishName);
// The enumerator's name ("SerboCroatian"); "Unknown" for values outside the enumeration.
std::string_view SystemLanguageName(SystemLanguage language);

// Language of a POSIX locale name such as "de_DE.UTF-8", "pt-BR", "zh_TW" or "zh_Hant_HK".
// Chinese for Taiwan, Hong Kong, Macau or the Hant script is ChineseTraditional, any other
// Chinese is ChineseSimplified; "C", "POSIX" and "" are English; other codes are Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

// The language of this process's environment: the first set, non-empty one of LANGUAGE (its
// first entry), LC_ALL, LC_MESSAGES and LANG. English when none is set.
SystemLanguage DetectSystemLanguage();

}  // namespace engine

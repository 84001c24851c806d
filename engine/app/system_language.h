// The device languages the application can report, with their English names and detection
// from the POSIX locale environment.
#pragma once

#include <optional>
#include <string_view>

#include "engine/common/enum_names.h"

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

// The enumerators' own spellings, which SystemLanguageName gives and scripts see.
MORNA_ENUM_NAMES(
    engine::SystemLanguage, {engine::SystemLanguage::Afrikaans, "Afrikaans"},
    {engine::SystemLanguage::Arabic, "Arabic"}, {engine::SystemLanguage::Basque, "Basque"},
    {engine::SystemLanguage::Belarusian, "Belarusian"},
    {engine::SystemLanguage::Bulgarian, "Bulgarian"}, {engine::SystemLanguage::Catalan, "Catalan"},
    {engine::SystemLanguage::Chinese, "Chinese"}, {engine::SystemLanguage::Czech, "Czech"},
    {engine::SystemLanguage::Danish, "Danish"}, {engine::SystemLanguage::Dutch, "Dutch"},
    {engine::SystemLanguage::English, "English"}, {engine::SystemLanguage::Estonian, "Estonian"},
    {engine::SystemLanguage::Faroese, "Faroese"}, {engine::SystemLanguage::Finnish, "Finnish"},
    {engine::SystemLanguage::French, "French"}, {engine::SystemLanguage::German, "German"},
    {engine::SystemLanguage::Greek, "Greek"}, {engine::SystemLanguage::Hebrew, "Hebrew"},
    {engine::SystemLanguage::Hungarian, "Hungarian"},
    {engine::SystemLanguage::Icelandic, "Icelandic"},
    {engine::SystemLanguage::Indonesian, "Indonesian"},
    {engine::SystemLanguage::Italian, "Italian"}, {engine::SystemLanguage::Japanese, "Japanese"},
    {engine::SystemLanguage::Korean, "Korean"}, {engine::SystemLanguage::Latvian, "Latvian"},
    {engine::SystemLanguage::Lithuanian, "Lithuanian"},
    {engine::SystemLanguage::Norwegian, "Norwegian"}, {engine::SystemLanguage::Polish, "Polish"},
    {engine::SystemLanguage::Portuguese, "Portuguese"},
    {engine::SystemLanguage::Romanian, "Romanian"}, {engine::SystemLanguage::Russian, "Russian"},
    {engine::SystemLanguage::SerboCroatian, "SerboCroatian"},
    {engine::SystemLanguage::Slovak, "Slovak"}, {engine::SystemLanguage::Slovenian, "Slovenian"},
    {engine::SystemLanguage::Spanish, "Spanish"}, {engine::SystemLanguage::Swedish, "Swedish"},
    {engine::SystemLanguage::Thai, "Thai"}, {engine::SystemLanguage::Turkish, "Turkish"},
    {engine::SystemLanguage::Ukrainian, "Ukrainian"},
    {engine::SystemLanguage::Vietnamese, "Vietnamese"},
    {engine::SystemLanguage::ChineseSimplified, "ChineseSimplified"},
    {engine::SystemLanguage::ChineseTraditional, "ChineseTraditional"},
    {engine::SystemLanguage::Unknown, "Unknown"});

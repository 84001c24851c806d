/*
 * Builds the program's folder paths and addresses and keeps its settings in static members.
 * ResetSettings fills in the defaults and overwrites earlier changes, so it belongs before
 * ApplySettingsFile and single ApplySetting calls. Entries of the file are turned into text and
 * passed to ApplySetting, so they obey the same checks as a value given directly.
 * DYNAMIC_PARAM_URL is both a setting and a value derived from the two ad-link parts, which makes
 * the order of changes matter.
 */
#include "host/core/app_const.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/common/json_text.h"
#include "engine/common/text.h"
#include "engine/log/log.h"

namespace host {
namespace {

// Compiled-in defaults. A team overrides them in D/settings.json or with --set.
constexpr std::string_view kDefaultAdLinkService =
    "https://adlink.morna.example/ServerLink/server/getUrl4codeAndType";
constexpr std::string_view kDefaultAdLinkCode = "3f6c2a9e-8b41-4d7a-9c05-1e2b7d4f6a80";
constexpr std::string_view kDefaultUpdateUrl =
    "https://hotupdate.morna.example/kvrn/kvrn_online_hotupdate/update_control.txt";
constexpr std::string_view kDefaultGameServerUrl = "https://game.morna.example";
constexpr std::string_view kDefaultEncodeKey = "plumTide";

// Five groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by "-".
bool IsUuidForm(std::string_view text) {
  // `pos` runs through the text once across all groups, and each step checks the length before
  // reading, so a short or empty text ends in false.
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  std::size_t pos = 0;
  for (int g = 0; g < 5; ++g) {
    if (g > 0) {
      if (pos >= text.size() || text[pos] != '-') {
        return false;
      }
      ++pos;
    }
    for (int i = 0; i < kGroups[g]; ++i, ++pos) {
      if (pos >= text.size() || !engine::text::IsHexDigit(text[pos])) {
        return false;
      }
    }
  }
  // Refuses trailing characters: the only accepted length is 32 digits plus 4 dashes, 36 in all.
  return pos == text.size();
}

bool IsAddress(std::string_view text) {
  return text.starts_with("https://") || text.starts_with("http://") || text.starts_with("file://");
}

std::string LowerAppName() {
  return engine::text::ToLowerAscii(CAppConst::APP_NAME);
}

// The settings in the order settings.json applies them: the ad-link parts come before
// DYNAMIC_PARAM_URL, so an explicit DYNAMIC_PARAM_URL wins over the address built from them.
const std::vector<std::string_view> kSettingNames = {"AD_LINK_SERVICE",
                                                     "AD_LINK_CODE",
                                                     "DYNAMIC_PARAM_URL",
                                                     "UPDATE_URL",
                                                     "GAME_SERVER_URL",
                                                     "REVIEW_STATE",
                                                     "ENCODE_KEY",
                                                     "HOTUPDATE_VERIFY_MD5",
                                                     "HOTUPDATE_LOW_SPEED_BYTES",
                                                     "HOTUPDATE_LOW_SPEED_SECONDS",
                                                     "HOTUPDATE_MAX_LIST_BYTES",
                                                     "BUNDLE_MAX_ENTRY_BYTES"};

}  // namespace

// Ends with a slash, which LuaFilePath relies on when it appends its own folder.
// DataFileFolderPath returns its path without one.
std::string CAppConst::AssetBundleRootPath() {
  return engine::Application::persistentDataPath() + "/" + LowerAppName() + "/";
}

std::string CAppConst::LuaFilePath() {
  return AssetBundleRootPath() + "lua/";
}

std::string CAppConst::DataFileFolderPath() {
  return engine::Application::persistentDataPath() + "/data";
}

std::string CAppConst::AppContentPath() {
  const std::string& data = engine::Application::dataPath();
  switch (engine::Application::platform()) {
    case engine::Platform::Android:
      // On Android the packaged assets lie inside the application archive, so this is a jar
      // address and not a path that ordinary file functions can open.
      return "jar:file://" + data + "!/assets/";
    case engine::Platform::IOS:
      return data + "/Raw/";
    default:
      return data + "/StreamingAssets/";
  }
}

// Appends the current time in milliseconds as the query, so 1.5 seconds after the epoch would give
// "?1500". The address thus differs between requests, which keeps a cache from answering with an
// older copy.
std::string CAppConst::RealHotUpdateUrl() {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  const double ms = duration<double, std::milli>(since_epoch).count();
  return UPDATE_URL + "?" + std::to_string(std::llround(ms));
}

const std::vector<std::string_view>& CAppConst::SettingNames() {
  return kSettingNames;
}

void CAppConst::ResetSettings() {
  s_AdLinkService = std::string(kDefaultAdLinkService);
  s_AdLinkCode = std::string(kDefaultAdLinkCode);
  // Has to follow the two assignments above, as it reads both parts.
  RebuildDynamicParamUrl();
  UPDATE_URL = std::string(kDefaultUpdateUrl);
  GAME_SERVER_URL = std::string(kDefaultGameServerUrl);
  REVIEW_STATE = false;
  HOTUPDATE_VERIFY_MD5 = false;
  HOTUPDATE_LOW_SPEED_BYTES = 1024;
  HOTUPDATE_LOW_SPEED_SECONDS = 15;
  // 64 << 20 is 67108864 bytes (64 MiB); the limit on the next line is 1073741824 bytes (1 GiB).
  HOTUPDATE_MAX_LIST_BYTES = 64 << 20;
  BUNDLE_MAX_ENTRY_BYTES = std::int64_t{1} << 30;
  s_EncodeKey = std::string(kDefaultEncodeKey);
}

// Replaces whatever DYNAMIC_PARAM_URL held, including an address that was set explicitly. Setting
// an ad-link part after DYNAMIC_PARAM_URL therefore discards that address.
void CAppConst::RebuildDynamicParamUrl() {
  DYNAMIC_PARAM_URL = s_AdLinkService + "?code=" + s_AdLinkCode + "&type=all";
}

// Returns an empty string on success and otherwise a message for the user. Each value is checked
// before it is stored, so a refused one leaves the setting as it was. Names are matched exactly,
// including case.
std::string CAppConst::ApplySetting(std::string_view name, std::string_view value) {
  const std::string text(value);
  if (name == "AD_LINK_SERVICE" || name == "DYNAMIC_PARAM_URL" || name == "UPDATE_URL" ||
      name == "GAME_SERVER_URL") {
    if (!IsAddress(text)) {
      return std::string(name) + " must be an http://, https:// or file:// address: " + text;
    }
    if (name == "AD_LINK_SERVICE") {
      s_AdLinkService = text;
      RebuildDynamicParamUrl();
    } else if (name == "DYNAMIC_PARAM_URL") {
      DYNAMIC_PARAM_URL = text;
    } else if (name == "UPDATE_URL") {
      UPDATE_URL = text;
    } else {
      GAME_SERVER_URL = text;
    }
    return "";
  }
  if (name == "AD_LINK_CODE") {
    if (!IsUuidForm(text)) {
      return "AD_LINK_CODE must have the form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (hex digits)";
    }
    s_AdLinkCode = text;
    RebuildDynamicParamUrl();
    return "";
  }
  if (name == "ENCODE_KEY") {
    // Counts bytes, not characters: a non-ASCII letter in UTF-8 takes more than one.
    if (text.size() != 8) {
      return "ENCODE_KEY must be exactly 8 bytes long";
    }
    s_EncodeKey = text;
    return "";
  }
  if (name == "REVIEW_STATE" || name == "HOTUPDATE_VERIFY_MD5") {
    // A reference, so the assignments below change the chosen static member itself.
    bool& flag = name == "REVIEW_STATE" ? REVIEW_STATE : HOTUPDATE_VERIFY_MD5;
    if (text == "true" || text == "1") {
      flag = true;
    } else if (text == "false" || text == "0") {
      flag = false;
    } else {
      return std::string(name) + " must be true or false";
    }
    return "";
  }
  if (name == "HOTUPDATE_LOW_SPEED_BYTES" || name == "HOTUPDATE_LOW_SPEED_SECONDS" ||
      name == "HOTUPDATE_MAX_LIST_BYTES" || name == "BUNDLE_MAX_ENTRY_BYTES") {
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be the number. "10k" stops at the k and fails the end check, a value too
    // large for 64 bits sets `ec`, and "0" or "-5" parse but are below 1. Leading spaces and a
    // plus sign are refused too.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 1) {
      return std::string(name) + " must be a whole number of at least 1";
    }
    std::int64_t& setting = name == "HOTUPDATE_LOW_SPEED_BYTES"     ? HOTUPDATE_LOW_SPEED_BYTES
                            : name == "HOTUPDATE_LOW_SPEED_SECONDS" ? HOTUPDATE_LOW_SPEED_SECONDS
                            : name == "HOTUPDATE_MAX_LIST_BYTES"    ? HOTUPDATE_MAX_LIST_BYTES
                                                                    : BUNDLE_MAX_ENTRY_BYTES;
    setting = number;
    return "";
  }
  return "unknown setting " + std::string(name);
}

// Returns true only if every entry was applied. Entries are independent: a bad one is logged and
// skipped, while good ones before and after it stay in force.
bool CAppConst::ApplySettingsFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The file is optional, so its absence counts as success. With `ec`, a failing lookup does not
  // throw and is treated as absence.
  if (!std::filesystem::exists(file, ec)) {
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const engine::Result<nlohmann::json> parsed = engine::json_text::Parse(text);
  if (!parsed || !parsed->is_object()) {
    engine::log::Error("settings: " + file.string() + " is not a JSON object" +
                       (parsed ? std::string() : " (" + parsed.error() + ")") +
                       "; settings unchanged");
    return false;
  }
  const nlohmann::json& doc = *parsed;
  bool all_applied = true;
  // Walks the fixed list and not the document, so the order of entries in the file has no effect
  // on the result.
  for (std::string_view name : kSettingNames) {
    auto it = doc.find(std::string(name));
    if (it == doc.end()) {
      continue;
    }
    // ApplySetting takes text, so JSON values are written back as text: true becomes "true" and 15
    // becomes "15". A flag may thus also be given as the number 1 or 0. Fractions, null, arrays
    // and objects are refused.
    std::string value;
    if (it->is_string()) {
      value = it->get<std::string>();
    } else if (it->is_boolean()) {
      value = it->get<bool>() ? "true" : "false";
    } else if (it->is_number_integer()) {
      value = std::to_string(it->get<std::int64_t>());
    } else {
      engine::log::Error("settings: " + std::string(name) + " in " + file.string() +
                         " must be a string");
      all_applied = false;
      continue;
    }
    if (std::string error = ApplySetting(name, value); !error.empty()) {
      engine::log::Error("settings: " + file.string() + ": " + error);
      all_applied = false;
    }
  }
  // The loop above looks up known names only and would pass over a misspelled one in silence. This
  // second pass reports such keys and makes the result false, without undoing the settings already
  // applied.
  for (const auto& [key, value] : doc.items()) {
    if (std::find(kSettingNames.begin(), kSettingNames.end(), key) == kSettingNames.end()) {
      engine::log::Error("settings: unknown setting " + key + " in " + file.string());
      all_applied = false;
    }
  }
  return all_applied;
}

}  // namespace host

/*
 * Converts platforms to and from their command-line names; ParsePlatform compares against
 * PlatformName, so both directions share one spelling.
 */
#include "engine/app/platform.h"

#include "engine/common/text.h"

namespace engine {

std::string_view PlatformName(Platform platform) {
  switch (platform) {
    case Platform::Android:
      return "android";
    case Platform::IOS:
      return "ios";
    case Platform::Editor:
      return "editor";
    case Platform::Desktop:
      return "desktop";
  }
  return "desktop";
}

std::optional<Platform> ParsePlatform(std::string_view name) {
  // A platform missing from this list cannot be parsed, even if PlatformName knows it.
  for (Platform p : {Platform::Android, Platform::IOS, Platform::Editor, Platform::Desktop}) {
    if (text::EqualsIgnoreCase(name, PlatformName(p))) {
      return p;
    }
  }
  return std::nullopt;
}

}  // namespace engine

// The platforms the application can run as, and their names on the command line.
#pragma once

#include <optional>
#include <string_view>

#include "engine/common/enum_names.h"

namespace engine {

enum class Platform { Android, IOS, Editor, Desktop };

// "android", "ios", "editor" or "desktop", in any letter case; nothing for anything else.
std::optional<Platform> ParsePlatform(std::string_view name);
// The lower-case name that ParsePlatform reads.
std::string_view PlatformName(Platform platform);

enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalArea };

}  // namespace engine

MORNA_ENUM_NAMES(engine::Platform, {engine::Platform::Android, "Android"},
                 {engine::Platform::IOS, "IOS"}, {engine::Platform::Editor, "Editor"},
                 {engine::Platform::Desktop, "Desktop"});
MORNA_ENUM_NAMES(engine::NetworkReachability,
                 {engine::NetworkReachability::NotReachable, "NotReachable"},
                 {engine::NetworkReachability::ViaCarrierData, "ViaCarrierData"},
                 {engine::NetworkReachability::ViaLocalArea, "ViaLocalArea"});

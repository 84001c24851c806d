// Version codes A.B.C.R (the text of version.txt and of a control file's version field) and the
// rule that decides whether a remote code is newer than the local one: A.B.C is the
// application part, worth A * 1000000 + B * 10000 + C * 100, and R the resource number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/common/result.h"

namespace host {

struct VersionCode {
  std::int32_t a = 0, b = 0, c = 0, r = 0;
  // A * 1000000 + B * 10000 + C * 100.
  std::int64_t applicationValue() const {
    return std::int64_t{a} * 1000000 + std::int64_t{b} * 10000 + std::int64_t{c} * 100;
  }
};

// Four "."-separated decimal integers (white space around each is allowed, so a version.txt
// that ends in a line break still reads); fails otherwise.
engine::Result<VersionCode> ParseVersionCode(std::string_view text);

enum class VersionOrder {
  Same,                 // the two texts are equal
  RemoteAppNewer,       // the remote application part is greater: a store update
  RemoteResourceNewer,  // equal application parts, greater remote resource number: a hot update
  NotNewer,             // local application part greater, or resource number not greater
};

// The version rule for a local code and a remote code. Fails when the texts differ and one is
// not a version code (saying which; the caller treats it as no update).
engine::Result<VersionOrder> CompareVersionCodes(std::string_view local, std::string_view remote);

}  // namespace host

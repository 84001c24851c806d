#include "host/prepare/version_code.h"

#include <charconv>
#include <vector>

#include "engine/common/text.h"

namespace host {
namespace {

// One part, white space already trimmed.
bool ParsePart(std::string_view text, std::int32_t& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

engine::Result<VersionCode> ParseVersionCode(std::string_view text) {
  // Four parts between dots, white space around each allowed.
  const std::vector<std::string_view> fields =
      engine::text::Split(text, {.separators = ".", .trim = engine::text::kWhitespace});
  std::int32_t parts[4] = {};
  bool good = fields.size() == 4;
  for (std::size_t i = 0; good && i < 4; ++i) {
    good = ParsePart(fields[i], parts[i]);
  }
  if (!good) {
    return engine::Fail("the version code \"" + std::string(text) +
                        "\" is not four numbers A.B.C.R");
  }
  return VersionCode{parts[0], parts[1], parts[2], parts[3]};
}

engine::Result<VersionOrder> CompareVersionCodes(std::string_view local, std::string_view remote) {
  if (local == remote) {
    return VersionOrder::Same;
  }
  const engine::Result<VersionCode> l = ParseVersionCode(local);
  if (!l) {
    return l.failure();
  }
  const engine::Result<VersionCode> r = ParseVersionCode(remote);
  if (!r) {
    return r.failure();
  }
  // The application values are 32-bit integers; computed wide here so that large parts
  // compare by their value rather than overflow.
  if (r->applicationValue() > l->applicationValue()) {
    return VersionOrder::RemoteAppNewer;
  }
  if (r->applicationValue() < l->applicationValue()) {
    return VersionOrder::NotNewer;
  }
  return r->r > l->r ? VersionOrder::RemoteResourceNewer : VersionOrder::NotNewer;
}

}  // namespace host

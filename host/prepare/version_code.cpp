#include "host/prepare/version_code.h"

#include <charconv>

namespace host {
namespace {

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool ParsePart(std::string_view text, std::int32_t& value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

engine::Result<VersionCode> ParseVersionCode(std::string_view text) {
  std::int32_t parts[4] = {};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = text.find('.', start);
    const bool last = i == 3;
    if ((dot == std::string_view::npos) != last) {
      return engine::Fail("the version code \"" + std::string(text) +
                          "\" is not four numbers A.B.C.R");
    }
    const std::size_t end = last ? text.size() : dot;
    if (!ParsePart(text.substr(start, end - start), parts[i])) {
      return engine::Fail("the version code \"" + std::string(text) +
                          "\" is not four numbers A.B.C.R");
    }
    start = end + 1;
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

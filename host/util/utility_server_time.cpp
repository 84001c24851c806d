// CUtility.GetServerTime: a forwarder to the game-server client. The client lives in the
// platform layer, above this folder, so it installs itself here per host context.
#include <utility>

#include "host/core/host_context.h"
#include "host/util/utility.h"

namespace host {

namespace {
struct ServerTimeForwarding {
  CUtility::ServerTimeForwarder forwarder;
};
}  // namespace

void CUtility::GetServerTime(const std::string& url, const std::string& jsonData,
                             const std::optional<engine::OrderedStringMap>& headers,
                             ServerTimeReply luaFunc) {
  const ServerTimeForwarder& forwarder = CurrentHostState<ServerTimeForwarding>().forwarder;
  if (!forwarder) {
    throw UtilityError("GetServerTime() fail, error: the game-server client is not installed");
  }
  forwarder(url, jsonData, headers, std::move(luaFunc));
}

void CUtility::SetServerTimeForwarder(ServerTimeForwarder forwarder) {
  CurrentHostState<ServerTimeForwarding>().forwarder = std::move(forwarder);
}

}  // namespace host

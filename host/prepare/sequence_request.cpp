/*
 * Builds GET requests that carry the connect and low-speed limits, a required status of 200 and a
 * body cap.
 */
#include "host/prepare/sequence_request.h"

#include "host/prepare/prepare_settings.h"

namespace host {

void ApplyStallLimits(engine::WebRequest& request) {
  // Read anew on each call, so a later change of the settings leaves this request as it is.
  const LowSpeedLimit slow = HotUpdateLowSpeedLimit();
  request.setConnectTimeout(kHotUpdateConnectSeconds);
  request.setLowSpeedLimit(slow.bytesPerSecond, slow.seconds);
}

std::shared_ptr<engine::WebRequest> NewHotUpdateRequest(std::string url,
                                                        std::uint64_t maxBodyBytes) {
  auto request = engine::WebRequest::Get(std::move(url));
  ApplyStallLimits(*request);
  request->setRequiredStatus(200);
  request->setMaxBodyBytes(maxBodyBytes);
  return request;
}

}  // namespace host

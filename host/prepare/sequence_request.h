// The web requests of the start-up sequence. Each one has a connect limit and a low-speed limit,
// so a server that never answers or stops mid-body fails the request (and the sequence takes
// its failure path) instead of holding the start for good.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/web_request.h"

namespace host {

// Puts the connect limit and the low-speed limit of the settings on `request`.
void ApplyStallLimits(engine::WebRequest& request);

// A GET with the stall limits that succeeds only with a 200 answer of at most `maxBodyBytes`
// bytes (0 for no cap): a 204, a 304 or an empty answer never counts as the file.
std::shared_ptr<engine::WebRequest> NewHotUpdateRequest(std::string url,
                                                        std::uint64_t maxBodyBytes = 0);

}  // namespace host

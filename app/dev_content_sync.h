// `morna run --dev`: before the first frame, every file of the packed content folder that the
// bundle root lacks or holds with other bytes is copied there, so an edited script or a newly
// packed bundle is seen on the next run while the stored preferences stay. A shipped game
// copies its packed content once per application version instead (the first-start copy).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/common/result.h"

namespace app {

// Copies what changed from `packed` to `bundleRoot` (both folders); gives the relative names
// copied. Links that lead out of `packed` are skipped. Does nothing (and copies nothing) when
// the bundle root does not exist yet: the first-start copy fills it then.
engine::Result<std::vector<std::string>> SyncPackedContent(const std::filesystem::path& packed,
                                                           const std::filesystem::path& bundleRoot);

// Everything --dev does before the first frame: syncs GAME/StreamingAssets (GAME/Raw on iOS)
// into the bundle root, logs one info line per file copied, and names scripts after the packed
// sources. False, with one error line, when the copy fails.
bool PrepareDevelopmentRun(const std::filesystem::path& contentDir);

}  // namespace app

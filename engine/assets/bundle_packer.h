// Packing: builds the resource bundles that SRC/bundles.json describes, and the manifest
// bundle "StreamingAssets", into an output folder (`morna pack` runs it). docs/bundles.md
// describes the source and bundle formats.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/pack_plan.h"
#include "engine/common/result.h"

namespace engine {

// Told how far the build is: phase ("checking" files, "writing" bundles), steps done and
// the total of that phase, and the file or bundle at hand.
using PackProgress = std::function<void(std::string_view phase, std::size_t done, std::size_t total,
                                        std::string_view item)>;

// Plans the whole build first (every file read and checked, dependencies and cycles worked
// out), then writes each bundle to a temporary file next to its final place and renames them
// all into place at the end. On any failure nothing new is left in `output`: temporary files
// and folders the build made are removed, bundles already there are untouched. Gives the names
// of the bundles written (the manifest not included), or a line for each problem found.
// `isComponentType`, when given, refuses templates with component types it does not know.
Result<std::vector<std::string>> PackBundles(const std::filesystem::path& source,
                                             const std::filesystem::path& output,
                                             const PackProgress& progress = {},
                                             const ComponentTypeCheck& isComponentType = {});

}  // namespace engine

// Whether a path, once links and ".." are resolved, still lies inside a folder: the check that
// keeps a link in a source or content folder from reaching a file elsewhere (a key, a
// password file).
#pragma once

#include <filesystem>

namespace engine {

// True when `path` resolves to `folder` itself or to something below it; false when either
// cannot be resolved.
bool ResolvesInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace engine

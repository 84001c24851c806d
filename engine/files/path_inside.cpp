/*
 * Resolves both paths and then compares them component by component, so "/data/app2" is not inside
 * "/data/app".
 */
#include "engine/files/path_inside.h"

#include <algorithm>

namespace engine {

bool ResolvesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  if (ec) {
    return false;
  }
  std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) {
    return false;
  }
  if (!root.has_filename()) {
    root = root.parent_path();  // "a/b/" compares as "a/b"
  }
  // Inside means every component of the root was matched; a target shorter than the root fails.
  const auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end();
}

}  // namespace engine

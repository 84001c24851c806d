// BundleManifest: for every bundle name of a build, its direct dependencies and all of its
// dependencies (direct and indirect, each dependency before the bundles that need it), as the
// packer recorded them. It lives as the text asset "manifest" in the manifest bundle
// "StreamingAssets" of the bundle root.
//
//   {"format": 1, "bundles": {"ui_main": {"direct": ["common"], "all": ["base", "common"]}}}
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.h"

namespace engine {

class Bundle;

class BundleManifest {
 public:
  struct Entry {
    std::vector<std::string> direct;
    std::vector<std::string> all;
  };

  BundleManifest() = default;
  explicit BundleManifest(std::map<std::string, Entry, std::less<>> bundles)
      : m_Bundles(std::move(bundles)) {}

  // Reads the manifest out of an opened manifest bundle.
  static Result<BundleManifest> FromBundle(Bundle& bundle);
  static Result<BundleManifest> Parse(std::string_view json);
  std::string ToJson() const;

  // All dependencies of a bundle (empty for a bundle the manifest does not know). The
  // reference stays valid as long as the manifest.
  const std::vector<std::string>& GetAllDependencies(std::string_view bundleName) const;
  const std::vector<std::string>& GetDirectDependencies(std::string_view bundleName) const;
  bool Contains(std::string_view bundleName) const { return m_Bundles.contains(bundleName); }
  // Every bundle name, sorted.
  std::vector<std::string> GetAllBundles() const;

 private:
  std::map<std::string, Entry, std::less<>> m_Bundles;
};

}  // namespace engine

#include "engine/assets/pack_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/pack_sources.h"
#include "engine/common/text.h"
#include "engine/files/read_file.h"

namespace engine {
namespace {

using PlainJson = nlohmann::json;

// The sources of one bundle as bundles.json gives them.
struct SourceBundle {
  std::string name;  // lower case
  std::string declaredAs;
  struct Item {
    std::string file;
    PlainJson metadata = PlainJson::object();
  };
  std::vector<Item> items;
  std::vector<std::string> declared;  // lower case
};

class Planner {
 public:
  Planner(std::filesystem::path source, const PackFileProgress& onFile)
      : m_Source(std::move(source)), m_OnFile(onFile) {}

  Result<PackPlan> Run() {
    if (!ReadSources() || !CheckFiles() || !CheckReferences() || !OrderDependencies()) {
      return engine::Fail(m_Error);
    }
    PackPlan plan;
    std::map<std::string, BundleManifest::Entry, std::less<>> manifest;
    for (PackedBundle& b : m_Bundles) {
      manifest[b.description.name] = {b.direct, b.all};
      plan.bundles.push_back(std::move(b));
    }
    plan.manifest = BundleManifest(std::move(manifest));
    return plan;
  }

 private:
  bool Fail(std::string message) {
    m_Error = std::move(message);
    return false;
  }

  bool ReadSources() {
    const std::filesystem::path file = m_Source / "bundles.json";
    const Result<std::string> text = ReadWholeFile(file);
    if (!text) {
      return Fail(fmt::format("{}: cannot be read", file.string()));
    }
    // Ordered, so that bundles keep the order bundles.json gives them.
    const nlohmann::ordered_json root = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("bundles") ||
        !root["bundles"].is_object()) {
      return Fail(
          fmt::format("{}: expected a JSON object with a \"bundles\" object", file.string()));
    }
    std::map<std::string, std::string> seen;  // lower-case name -> name as written
    for (const auto& [declaredName, spec] : root["bundles"].items()) {
      SourceBundle b;
      b.declaredAs = declaredName;
      b.name = text::ToLowerAscii(declaredName);
      if (!IsSafeRelativePath(b.name)) {
        return Fail(
            fmt::format("bundle name \"{}\" is refused: it must be a relative name "
                        "without \"..\" parts",
                        declaredName));
      }
      if (b.name == text::ToLowerAscii(kManifestBundleName)) {
        return Fail(fmt::format("bundle name \"{}\" is reserved for the manifest", declaredName));
      }
      if (auto [it, fresh] = seen.emplace(b.name, declaredName); !fresh) {
        return Fail(fmt::format("bundles \"{}\" and \"{}\" have the same lower-case name {}",
                                it->second, declaredName, b.name));
      }
      if (!spec.is_object() || !spec.contains("assets") || !spec["assets"].is_array()) {
        return Fail(fmt::format("bundle {}: expected an object with an \"assets\" list", b.name));
      }
      for (const auto& item : spec["assets"]) {
        SourceBundle::Item entry;
        if (item.is_string()) {
          entry.file = item.get<std::string>();
        } else if (item.is_object() && item.contains("file") && item["file"].is_string()) {
          entry.file = item["file"].get<std::string>();
          for (const auto& [key, value] : item.items()) {
            if (key != "file") {
              entry.metadata[key] = PlainJson::parse(value.dump());
            }
          }
        } else {
          return Fail(
              fmt::format("bundle {}: an asset must be a path or {{\"file\": path, ...}}, "
                          "not {}",
                          b.name, item.dump()));
        }
        if (!IsSafeRelativePath(entry.file)) {
          return Fail(
              fmt::format("bundle {}: asset path \"{}\" is refused: it must be relative "
                          "to the source folder, without \"..\" parts",
                          b.name, entry.file));
        }
        b.items.push_back(std::move(entry));
      }
      if (spec.contains("dependencies")) {
        if (!spec["dependencies"].is_array()) {
          return Fail(fmt::format("bundle {}: \"dependencies\" must be a list of names", b.name));
        }
        for (const auto& d : spec["dependencies"]) {
          if (!d.is_string()) {
            return Fail(fmt::format("bundle {}: \"dependencies\" must be a list of names", b.name));
          }
          b.declared.push_back(text::ToLowerAscii(d.get<std::string>()));
        }
      }
      m_Sources.push_back(std::move(b));
    }
    // A bundle file cannot also be the folder of another bundle ("ui" and "ui/main").
    for (const auto& [a, as] : seen) {
      for (const auto& [b, bs] : seen) {
        if (b.size() > a.size() && b.starts_with(a) && b[a.size()] == '/') {
          return Fail(
              fmt::format("bundles {} and {} clash: one would be a folder of the other", a, b));
        }
      }
    }
    for (const SourceBundle& b : m_Sources) {
      m_Total += b.items.size();
    }
    return true;
  }

  // Reads and checks every asset file; fills the bundles' asset lists and their references.
  bool CheckFiles() {
    std::size_t done = 0;
    for (const SourceBundle& source : m_Sources) {
      PackedBundle bundle;
      bundle.description.name = source.name;
      std::set<std::string> files;
      std::set<std::pair<std::string, AssetKind>> names;
      std::map<std::string, bool> readableFiles;  // texture file -> readable
      auto addFile = [&](const std::string& f) {
        if (files.insert(f).second) {
          bundle.files.push_back(f);
        }
      };
      auto addAsset = [&](BundleAssetEntry entry, const std::string& from) {
        if (!names.emplace(text::ToLowerAscii(entry.name), entry.kind).second) {
          return Fail(fmt::format("bundle {}: {} gives a second {} named {}", source.name, from,
                                  AssetKindName(entry.kind), entry.name));
        }
        bundle.description.assets.push_back(std::move(entry));
        return true;
      };
      for (const SourceBundle::Item& item : source.items) {
        if (m_OnFile) {
          m_OnFile(item.file, done, m_Total);
        }
        ++done;
        const auto kind = KindOfSourceFile(item.file);
        if (!kind) {
          return Fail(fmt::format("bundle {}: {} has a file type no asset kind takes", source.name,
                                  item.file));
        }
        Result<std::string> data = std::string();
        const std::filesystem::path path = m_Source / item.file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || !(data = ReadWholeFile(path))) {
          return Fail(fmt::format("bundle {}: asset file {} is missing", source.name, item.file));
        }
        if (kind->spriteSheet) {
          Result<pack_detail::SpriteSheet> sheet =
              pack_detail::ReadSpriteSheet(m_Source, item.file, *data);
          if (!sheet) {
            return Fail(fmt::format("bundle {}: {}: {}", source.name, item.file, sheet.error()));
          }
          if (sheet->readable) {
            readableFiles[sheet->texture] = true;
          }
          for (BundleAssetEntry& sprite : sheet->sprites) {
            if (!addAsset(std::move(sprite), item.file)) {
              return false;
            }
          }
          addFile(sheet->texture);
          continue;
        }
        if (const Status content = pack_detail::CheckAssetContent(kind->kind, *data); !content) {
          return Fail(fmt::format("bundle {}: {}: {}", source.name, item.file, content.error()));
        }
        if (kind->kind == AssetKind::Template || kind->kind == AssetKind::Material ||
            kind->kind == AssetKind::Controller) {
          const PlainJson doc = PlainJson::parse(*data, nullptr, false);
          std::vector<pack_detail::Reference> refs;
          pack_detail::CollectReferences(doc, refs);
          for (pack_detail::Reference& r : refs) {
            m_References.push_back({source.name, item.file, std::move(r)});
          }
        }
        if (kind->kind == AssetKind::Texture && item.metadata.value("readable", false)) {
          readableFiles[item.file] = true;
        }
        BundleAssetEntry entry{kind->name, kind->kind, item.file, item.metadata};
        if (!addAsset(std::move(entry), item.file)) {
          return false;
        }
        addFile(item.file);
      }
      // Every entry of a texture file carries the same readable flag.
      for (BundleAssetEntry& e : bundle.description.assets) {
        if (e.kind == AssetKind::Texture || e.kind == AssetKind::Sprite) {
          if (readableFiles[e.file]) {
            e.metadata["readable"] = true;
          }
        }
      }
      m_Bundles.push_back(std::move(bundle));
    }
    if (m_OnFile) {
      m_OnFile({}, done, m_Total);
    }
    return true;
  }

  struct FoundReference {
    std::string bundle;  // the referring bundle
    std::string file;
    pack_detail::Reference ref;
  };

  const PackedBundle* FindBundle(std::string_view name) const {
    for (const PackedBundle& b : m_Bundles) {
      if (b.description.name == name) {
        return &b;
      }
    }
    return nullptr;
  }

  // Every reference names a bundle of the build and an asset that bundle holds; references to
  // other bundles become dependencies.
  bool CheckReferences() {
    for (PackedBundle& b : m_Bundles) {
      const SourceBundle& source =
          *std::find_if(m_Sources.begin(), m_Sources.end(),
                        [&](const SourceBundle& s) { return s.name == b.description.name; });
      for (const std::string& d : source.declared) {
        if (!FindBundle(d)) {
          return Fail(fmt::format("bundle {} depends on {}, which bundles.json does not define",
                                  b.description.name, d));
        }
        AddUnique(b.direct, d);
      }
    }
    for (const FoundReference& found : m_References) {
      const std::string& target = found.ref.bundle.empty() ? found.bundle : found.ref.bundle;
      const PackedBundle* bundle = FindBundle(target);
      if (!bundle) {
        return Fail(
            fmt::format("bundle {}: {} refers to bundle {}, which bundles.json does not "
                        "define",
                        found.bundle, found.file, target));
      }
      const std::string wanted = text::ToLowerAscii(found.ref.asset);
      const auto kind = ParseAssetKind(found.ref.kind);
      const bool held = std::any_of(
          bundle->description.assets.begin(), bundle->description.assets.end(),
          [&](const BundleAssetEntry& e) {
            const bool kindMatches = !kind || e.kind == *kind ||
                                     (*kind == AssetKind::Sprite && e.kind == AssetKind::Texture);
            return kindMatches && text::ToLowerAscii(e.name) == wanted;
          });
      if (!held) {
        return Fail(fmt::format(
            "bundle {}: {} refers to {}{} of bundle {}, which that bundle "
            "does not hold",
            found.bundle, found.file, found.ref.kind.empty() ? "" : found.ref.kind + " ",
            found.ref.asset, target));
      }
      if (target != found.bundle) {
        for (PackedBundle& b : m_Bundles) {
          if (b.description.name == found.bundle) {
            AddUnique(b.direct, target);
          }
        }
      }
    }
    return true;
  }

  static void AddUnique(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) {
      list.push_back(name);
    }
  }

  // All dependencies of each bundle by a depth-first walk (dependencies before dependants);
  // a walk that comes back to a bundle on its own path is a cycle.
  bool OrderDependencies() {
    for (PackedBundle& b : m_Bundles) {
      std::vector<std::string> path;
      std::set<std::string> visited;
      std::vector<std::string> order;
      if (!Visit(b.description.name, path, visited, order)) {
        return false;
      }
      order.pop_back();  // the bundle itself comes last
      b.all = std::move(order);
    }
    return true;
  }

  bool Visit(const std::string& name, std::vector<std::string>& path,
             std::set<std::string>& visited, std::vector<std::string>& order) {
    if (auto on = std::find(path.begin(), path.end(), name); on != path.end()) {
      std::string cycle;
      for (auto it = on; it != path.end(); ++it) {
        cycle += *it + " -> ";
      }
      return Fail(fmt::format("dependency cycle: {}{}", cycle, name));
    }
    if (visited.contains(name)) {
      return true;
    }
    path.push_back(name);
    for (const std::string& d : FindBundle(name)->direct) {
      if (!Visit(d, path, visited, order)) {
        return false;
      }
    }
    path.pop_back();
    visited.insert(name);
    order.push_back(name);
    return true;
  }

  std::filesystem::path m_Source;
  const PackFileProgress& m_OnFile;
  std::vector<SourceBundle> m_Sources;
  std::vector<PackedBundle> m_Bundles;
  std::vector<FoundReference> m_References;
  std::size_t m_Total = 0;
  std::string m_Error;
};

}  // namespace

Result<PackPlan> PlanPack(const std::filesystem::path& source, const PackFileProgress& onFile) {
  return Planner(source, onFile).Run();
}

}  // namespace engine

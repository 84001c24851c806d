/*
 * Turns a source folder's bundles.json into a checked plan: which files each bundle takes, which
 * assets they give and which bundles must come first. PlanPack makes a Planner for a single Run,
 * which takes four steps in a fixed order: the description, the asset files, the references
 * between assets, the dependency order. The steps hand data on through members: ReadSources fills
 * m_Sources, CheckFiles turns these into m_Bundles and sets references aside in m_References, and
 * the last two fill in each bundle's direct and all lists. Problems gather in m_Errors, and a
 * single one fails the plan.
 */
#include "engine/assets/pack_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/pack_sources.h"
#include "engine/common/json_text.h"
#include "engine/common/text.h"
#include "engine/files/path_inside.h"
#include "engine/files/read_file.h"

namespace engine {
namespace {

using PlainJson = nlohmann::json;

// A name as an error line shows it: control characters (a NUL above all, which would end the
// line early) and backslashes written as escapes, so the whole name is seen.
std::string Shown(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // Where char is signed, the bytes of a UTF-8 letter such as "é" are negative and would pass
    // the < 0x20 test; as unsigned values they stay above 0x7F and are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\x{:02x}", byte);
    } else if (c == '\\') {
      // Doubling keeps the output unambiguous: a newline shows as \x0a, while a name that really
      // holds those four characters shows as \\x0a.
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

// The sources of one bundle as bundles.json gives them.
struct SourceBundle {
  std::string name;  // lower case
  std::string declaredAs;
  struct Item {
    std::string file;
    // Starts as an object, not null, because CheckFiles calls value() on it and nlohmann::json
    // throws when value() is called on anything but an object.
    PlainJson metadata = PlainJson::object();
  };
  std::vector<Item> items;
  std::vector<std::string> declared;  // lower case
};

class Planner {
 public:
  Planner(std::filesystem::path source, const PackFileProgress& onFile,
          const ComponentTypeCheck& isComponentType)
      : m_Source(std::move(source)), m_OnFile(onFile), m_IsComponentType(isComponentType) {}

  Result<PackPlan> Run() {
    // Each step reports every problem it finds; a step runs only on sources the steps before
    // it found sound, so one fault is not reported again as the faults it causes.
    ReadSources();
    if (m_Errors.empty()) {
      CheckFiles();
    }
    if (m_Errors.empty()) {
      CheckReferences();
    }
    if (m_Errors.empty()) {
      OrderDependencies();
    }
    if (!m_Errors.empty()) {
      std::string all;
      for (const std::string& e : m_Errors) {
        all += (all.empty() ? "" : "\n") + e;
      }
      // Qualified because the member Fail, which only records a message, hides the namespace
      // function that builds a failed Result.
      return engine::Fail(all);
    }
    PackPlan plan;
    std::map<std::string, BundleManifest::Entry, std::less<>> manifest;
    for (PackedBundle& b : m_Bundles) {
      // Copies both lists into the manifest before the next line moves the bundle away; the other
      // way round, the manifest would get emptied lists.
      manifest[b.description.name] = {b.direct, b.all};
      plan.bundles.push_back(std::move(b));
    }
    plan.manifest = BundleManifest(std::move(manifest));
    return plan;
  }

 private:
  // Records a problem and answers false, so a caller can write "return Fail(...)" to stop, or "ok
  // = Fail(...)" to note the fault and keep looking for more.
  bool Fail(std::string message) {
    m_Errors.push_back(std::move(message));
    return false;
  }

  bool ReadSources() {
    const std::filesystem::path file = m_Source / "bundles.json";
    const Result<std::string> text = ReadWholeFile(file);
    if (!text) {
      return Fail(fmt::format("{}: cannot be read", file.string()));
    }
    // Ordered, so that bundles keep the order bundles.json gives them.
    const Result<nlohmann::ordered_json> parsed = json_text::ParseOrdered(*text);
    if (!parsed) {
      return Fail(fmt::format("{}: malformed JSON: {}", file.string(), parsed.error()));
    }
    const nlohmann::ordered_json& root = *parsed;
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_object()) {
      return Fail(
          fmt::format("{}: expected a JSON object with a \"bundles\" object", file.string()));
    }
    // A parser keeps the last of two equal keys, so a second bundle of the same name would
    // silently replace the first.
    for (const json_text::DuplicateKey& d : json_text::FindDuplicateKeys(*text)) {
      Fail(fmt::format("{}: key \"{}\" is given twice, on lines {} and {}", file.string(),
                       Shown(d.key), d.firstLine, d.secondLine));
    }
    RefuseUnknownKeys(root, {"bundles"}, file.string());
    // Shared by all ReadBundle calls of this loop, since a name clash can only be seen across
    // bundles.
    std::map<std::string, std::string> seen;  // case-folded name -> name as written
    for (const auto& [declaredName, spec] : root["bundles"].items()) {
      ReadBundle(declaredName, spec, seen);
    }
    // A bundle file cannot also be the folder of another bundle ("ui" and "ui/main").
    for (const SourceBundle& a : m_Sources) {
      for (const SourceBundle& b : m_Sources) {
        // Both orders of each pair come up, so it does not matter which bundle is listed first.
        // The '/' test keeps plain prefixes apart: "ui" clashes with "ui/main", whose character 2
        // is '/', but not with "uikit".
        if (b.name.size() > a.name.size() && b.name.starts_with(a.name) &&
            b.name[a.name.size()] == '/') {
          Fail(fmt::format("bundles {} and {} clash: one would be a folder of the other", a.name,
                           b.name));
        }
      }
    }
    // Counts list entries, not distinct files, to match CheckFiles, which reports progress once
    // for each entry.
    for (const SourceBundle& b : m_Sources) {
      m_Total += b.items.size();
    }
    return m_Errors.empty();
  }

  // Keys other than `known` in an object of bundles.json are misspellings ("dependancies")
  // that would otherwise be ignored without a word.
  bool RefuseUnknownKeys(const nlohmann::ordered_json& object,
                         std::initializer_list<std::string_view> known, const std::string& where) {
    bool ok = true;
    for (const auto& [key, value] : object.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        std::string list;
        for (std::string_view k : known) {
          list += (list.empty() ? "" : ", ") + std::string(k);
        }
        ok = Fail(fmt::format("{}: unknown key \"{}\" (known: {})", where, Shown(key), list));
      }
    }
    return ok;
  }

  // Checks one bundle and adds it to m_Sources only if nothing in it was refused. A bad name or a
  // missing asset list ends the reading at once; a bad asset or dependency list only clears ok, so
  // the remaining entries are still checked and reported.
  void ReadBundle(const std::string& declaredName, const nlohmann::ordered_json& spec,
                  std::map<std::string, std::string>& seen) {
    SourceBundle b;
    b.declaredAs = declaredName;
    b.name = text::ToLowerAscii(declaredName);
    if (!IsSafeRelativePath(b.name)) {
      Fail(
          fmt::format("bundle name \"{}\" is refused: it must be a relative name without \"..\" "
                      "parts",
                      Shown(declaredName)));
      return;
    }
    if (b.name == text::ToLowerAscii(kManifestBundleName)) {
      Fail(fmt::format("bundle name \"{}\" is reserved for the manifest", Shown(declaredName)));
      return;
    }
    // Names are compared with their letters folded beyond ASCII too: "Ä" and "ä" would be one
    // file on a file system that ignores case.
    if (auto [it, fresh] = seen.emplace(text::FoldCase(b.name), declaredName); !fresh) {
      Fail(fmt::format("bundles \"{}\" and \"{}\" have the same lower-case name {}",
                       Shown(it->second), Shown(declaredName), Shown(b.name)));
      return;
    }
    const std::string where = "bundle " + Shown(b.name);
    if (!spec.is_object() || !spec.contains("assets") || !spec["assets"].is_array()) {
      Fail(fmt::format("{}: expected an object with an \"assets\" list", where));
      return;
    }
    bool ok = RefuseUnknownKeys(spec, {"assets", "dependencies"}, where);
    for (const auto& item : spec["assets"]) {
      SourceBundle::Item entry;
      if (item.is_string()) {
        entry.file = item.get<std::string>();
      } else if (item.is_object() && item.contains("file") && item["file"].is_string()) {
        entry.file = item["file"].get<std::string>();
        for (const auto& [key, value] : item.items()) {
          if (key != "file") {
            // The ordered and the plain JSON are different C++ types, so the value crosses over as
            // text. {"file": "a.png", "readable": true} gives the file "a.png" and the metadata
            // {"readable": true}.
            entry.metadata[key] = PlainJson::parse(value.dump());
          }
        }
      } else {
        // Written on one line, to keep one line per problem, and with invalid UTF-8 replaced,
        // because dump() would otherwise throw on it.
        ok = Fail(fmt::format("{}: an asset must be a path or {{\"file\": path, ...}}, not {}",
                              where,
                              item.dump(-1, ' ', false, PlainJson::error_handler_t::replace)));
        continue;
      }
      if (!IsSafeRelativePath(entry.file)) {
        ok =
            Fail(fmt::format("{}: asset path \"{}\" is refused: it must be relative to the source "
                             "folder, without \"..\" parts",
                             where, Shown(entry.file)));
        continue;
      }
      b.items.push_back(std::move(entry));
    }
    if (spec.contains("dependencies")) {
      const auto& dependencies = spec["dependencies"];
      if (!dependencies.is_array() || !std::all_of(dependencies.begin(), dependencies.end(),
                                                   [](const auto& d) { return d.is_string(); })) {
        ok = Fail(fmt::format("{}: \"dependencies\" must be a list of names", where));
      } else {
        for (const auto& d : dependencies) {
          // Lower case to match the stored bundle names. Whether the bundle exists is left to
          // CheckReferences, because it may be defined further down in bundles.json.
          b.declared.push_back(text::ToLowerAscii(d.get<std::string>()));
        }
      }
    }
    if (ok) {
      m_Sources.push_back(std::move(b));
    }
  }

  // Reads and checks every asset file; fills the bundles' asset lists and their references.
  bool CheckFiles() {
    std::size_t done = 0;
    for (const SourceBundle& source : m_Sources) {
      PackedBundle bundle;
      bundle.description.name = source.name;
      // These three live for one bundle only: the same file or asset name may appear in several
      // bundles, and a readable flag set in one does not reach another.
      std::set<std::string> files;
      std::set<std::pair<std::string, AssetKind>> names;
      std::map<std::string, bool> readableFiles;  // texture file -> readable
      auto addFile = [&](const std::string& f) {
        // A texture can arrive here several times, from its own entry and from each sheet cut from
        // it; only the first arrival adds it to the archive list.
        if (files.insert(f).second) {
          bundle.files.push_back(f);
        }
      };
      auto addAsset = [&](BundleAssetEntry entry, const std::string& from) {
        // Names must be unique within a bundle per kind, ignoring ASCII case. "a/Icon.png" and
        // "b/icon.png" clash, as folders are not part of the name, while "hero.png" and
        // "hero.template.json" are of different kinds and may stand together.
        if (!names.emplace(text::ToLowerAscii(entry.name), entry.kind).second) {
          return Fail(fmt::format("bundle {}: {} gives a second {} named {}", source.name,
                                  Shown(from), AssetKindName(entry.kind), Shown(entry.name)));
        }
        bundle.description.assets.push_back(std::move(entry));
        return true;
      };
      for (const SourceBundle::Item& item : source.items) {
        if (m_OnFile) {
          m_OnFile(item.file, done, m_Total);
        }
        // Counted before the checks, so entries that fail count too and the last progress call
        // reaches m_Total.
        ++done;
        const auto kind = KindOfSourceFile(item.file);
        if (!kind) {
          Fail(fmt::format("bundle {}: {} has a file type no asset kind takes", source.name,
                           Shown(item.file)));
          continue;
        }
        Result<std::string> data = std::string();
        const std::filesystem::path path = m_Source / item.file;
        std::error_code ec;
        // The error_code overload answers false for a missing file instead of throwing, and the
        // file is read only once it is known to be a regular file, not a folder.
        if (!std::filesystem::is_regular_file(path, ec) || !(data = ReadWholeFile(path))) {
          Fail(fmt::format("bundle {}: asset file {} is missing", source.name, Shown(item.file)));
          continue;
        }
        if (!LiesInsideSource(item.file)) {
          Fail(
              fmt::format("bundle {}: asset file {} is refused: it is a link to a file outside "
                          "the source folder",
                          source.name, Shown(item.file)));
          continue;
        }
        // A sheet is only a description: its sprites become assets that point at the texture, and
        // the texture is what goes into the archive, not the sheet file.
        if (kind->spriteSheet) {
          Result<pack_detail::SpriteSheet> sheet =
              pack_detail::ReadSpriteSheet(m_Source, item.file, *data);
          if (!sheet) {
            Fail(fmt::format("bundle {}: {}: {}", source.name, Shown(item.file), sheet.error()));
            continue;
          }
          if (!LiesInsideSource(sheet->texture)) {
            Fail(
                fmt::format("bundle {}: {}: texture {} is refused: it is a link to a file "
                            "outside the source folder",
                            source.name, Shown(item.file), Shown(sheet->texture)));
            continue;
          }
          if (sheet->readable) {
            readableFiles[sheet->texture] = true;
          }
          for (BundleAssetEntry& sprite : sheet->sprites) {
            addAsset(std::move(sprite), item.file);
          }
          addFile(sheet->texture);
          continue;
        }
        if (const Status content = pack_detail::CheckAssetContent(kind->kind, *data); !content) {
          Fail(fmt::format("bundle {}: {}: {}", source.name, Shown(item.file), content.error()));
          continue;
        }
        if (kind->kind == AssetKind::Template || kind->kind == AssetKind::Material ||
            kind->kind == AssetKind::Controller) {
          // Parsed without exceptions: a document that fails here becomes a discarded value, in
          // which CollectReferences finds neither object nor array and so nothing to collect.
          const PlainJson doc = PlainJson::parse(*data, nullptr, false);
          if (kind->kind == AssetKind::Template && m_IsComponentType) {
            std::vector<std::string> unknown;
            pack_detail::CollectUnknownComponentTypes(doc, m_IsComponentType, unknown);
            for (const std::string& type : unknown) {
              Fail(fmt::format("bundle {}: {}: unknown component type \"{}\"", source.name,
                               Shown(item.file), Shown(type)));
            }
          }
          std::vector<pack_detail::Reference> refs;
          pack_detail::CollectReferences(doc, refs);
          for (pack_detail::Reference& r : refs) {
            // Kept for later, since a reference may name a bundle that this loop has not built
            // yet.
            m_References.push_back({source.name, item.file, std::move(r)});
          }
        }
        if (kind->kind == AssetKind::Texture && item.metadata.value("readable", false)) {
          readableFiles[item.file] = true;
        }
        BundleAssetEntry entry{kind->name, kind->kind, item.file, item.metadata};
        addAsset(std::move(entry), item.file);
        addFile(item.file);
      }
      // Every entry of a texture file carries the same readable flag.
      for (BundleAssetEntry& e : bundle.description.assets) {
        if (e.kind == AssetKind::Texture || e.kind == AssetKind::Sprite) {
          // If "atlas.png" is listed plainly and one sheet over it says readable, the texture and
          // the sprites of all its sheets in this bundle get the flag. Done after the item loop
          // because the sheet may come after the texture. A file without a flag reads as false
          // from the map.
          if (readableFiles[e.file]) {
            e.metadata["readable"] = true;
          }
        }
      }
      m_Bundles.push_back(std::move(bundle));
    }
    if (m_OnFile) {
      // A last call with an empty file name and done equal to the total tells the listener that
      // checking has ended.
      m_OnFile({}, done, m_Total);
    }
    return m_Errors.empty();
  }

  struct FoundReference {
    std::string bundle;  // the referring bundle
    std::string file;
    pack_detail::Reference ref;
  };

  // Expects a lower-case name. The pointer leads into m_Bundles, which no longer grows once
  // CheckFiles is done.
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
      // The search cannot miss, so the result is used without a test: CheckFiles made each packed
      // bundle from the source of the same name, and ReadBundle lets no two sources share a name.
      const SourceBundle& source =
          *std::find_if(m_Sources.begin(), m_Sources.end(),
                        [&](const SourceBundle& s) { return s.name == b.description.name; });
      for (const std::string& d : source.declared) {
        if (!FindBundle(d)) {
          Fail(fmt::format("bundle {} depends on {}, which bundles.json does not define",
                           b.description.name, Shown(d)));
          continue;
        }
        AddUnique(b.direct, d);
      }
    }
    for (const FoundReference& found : m_References) {
      // A reference without a bundle means the bundle of the file that holds it.
      const std::string& target = found.ref.bundle.empty() ? found.bundle : found.ref.bundle;
      const PackedBundle* bundle = FindBundle(target);
      if (!bundle) {
        Fail(
            fmt::format("bundle {}: {} refers to bundle {}, which bundles.json does not "
                        "define",
                        found.bundle, found.file, Shown(target)));
        continue;
      }
      const std::string wanted = text::ToLowerAscii(found.ref.asset);
      const auto kind = ParseAssetKind(found.ref.kind);
      const bool held = std::any_of(
          bundle->description.assets.begin(), bundle->description.assets.end(),
          [&](const BundleAssetEntry& e) {
            // A reference whose kind does not parse accepts an asset of any kind with that name. A
            // sprite reference may also be met by a whole texture, but a texture reference is not
            // met by a sprite.
            const bool kindMatches = !kind || e.kind == *kind ||
                                     (*kind == AssetKind::Sprite && e.kind == AssetKind::Texture);
            return kindMatches && text::ToLowerAscii(e.name) == wanted;
          });
      if (!held) {
        Fail(fmt::format(
            "bundle {}: {} refers to {}{} of bundle {}, which that bundle "
            "does not hold",
            found.bundle, found.file, found.ref.kind.empty() ? "" : found.ref.kind + " ",
            Shown(found.ref.asset), target));
        continue;
      }
      // A reference within the bundle adds nothing; listing the bundle as its own dependency would
      // make OrderDependencies report a cycle.
      if (target != found.bundle) {
        for (PackedBundle& b : m_Bundles) {
          if (b.description.name == found.bundle) {
            AddUnique(b.direct, target);
          }
        }
      }
    }
    return m_Errors.empty();
  }

  static void AddUnique(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) {
      list.push_back(name);
    }
  }

  // All dependencies of each bundle by a depth-first walk (dependencies before dependants);
  // a walk that comes back to a bundle on its own path is a cycle.
  bool OrderDependencies() {
    // Each bundle gets a fresh walk, so its list holds just what it reaches itself. If a needs b
    // and c, and b needs c, the walk from a gives c, b, a and leaves [c, b] after the last is
    // dropped. The first cycle found ends the step, so one cycle is reported at a time.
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

  // Walks everything the named bundle needs and appends it to order. The path holds bundles still
  // being walked, visited those already finished. FindBundle is not tested for null because
  // CheckReferences puts only existing bundles into direct.
  bool Visit(const std::string& name, std::vector<std::string>& path,
             std::set<std::string>& visited, std::vector<std::string>& order) {
    if (auto on = std::find(path.begin(), path.end(), name); on != path.end()) {
      std::string cycle;
      // Starts at the repeated bundle, leaving out the way that led there: with the path a, b, c
      // and a step back to b, the text is "b -> c -> b". A bundle that lists itself gives "ui ->
      // ui".
      for (auto it = on; it != path.end(); ++it) {
        cycle += *it + " -> ";
      }
      return Fail(fmt::format("dependency cycle: {}{}", cycle, name));
    }
    // Reaching a finished bundle by a second route is a shared dependency, not a cycle, and it
    // must not be listed twice.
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
    // Added only after all its dependencies have been, which gives the order its meaning.
    order.push_back(name);
    return true;
  }

  // A link to a file elsewhere would pack that file into a bundle.
  bool LiesInsideSource(const std::string& file) const {
    return ResolvesInside(m_Source / file, m_Source);
  }

  std::filesystem::path m_Source;
  // Both callbacks are references to the caller's objects, so a Planner must not outlive the call
  // that made it.
  const PackFileProgress& m_OnFile;
  const ComponentTypeCheck& m_IsComponentType;
  // Not changed after ReadSources; m_Bundles later holds one bundle for each of these, in the same
  // order.
  std::vector<SourceBundle> m_Sources;
  std::vector<PackedBundle> m_Bundles;
  std::vector<FoundReference> m_References;
  std::size_t m_Total = 0;
  std::vector<std::string> m_Errors;
};

}  // namespace

Result<PackPlan> PlanPack(const std::filesystem::path& source, const PackFileProgress& onFile,
                          const ComponentTypeCheck& isComponentType) {
  return Planner(source, onFile, isComponentType).Run();
}

}  // namespace engine

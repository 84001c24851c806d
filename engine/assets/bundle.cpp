/*
 * Opens bundle files, lists the loaded ones per engine context, and turns their entries into
 * assets on first request. Opening reads and checks bundle.json before a Bundle exists, and
 * registration is a separate step after it, so a failed open leaves nothing in the registry. A
 * lookup goes from the name index to an entry index, which also picks the slot where the result or
 * the failure is remembered. Textures are kept by archive file as well, so that sprites cut from
 * one file share one texture. Unload drops slots, textures and archive for good, which is why
 * LoadAsset tests m_Loaded before it touches them.
 */
#include "engine/assets/bundle.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "engine/assets/asset_decoder.h"
#include "engine/assets/asset_field.h"
#include "engine/assets/bundle_open_request.h"
#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/assets/zip_archive.h"
#include "engine/common/text.h"
#include "engine/context/context.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// The loaded bundles of this engine context. Opens on the background thread register too,
// hence the lock. A bundle that outlives its context unregisters from the current one, where
// it is not found.
struct Registry {
  // Must not be held while a bundle is unloaded: Unload takes it again through Unregister, and
  // std::mutex is not recursive.
  std::mutex mutex;
  // Weak, so that being registered does not keep a bundle alive.
  std::vector<std::weak_ptr<Bundle>> bundles;
  // The context ends: every bundle still loaded is unloaded with its assets.
  void Shutdown() { Bundle::UnloadAll(true); }
};

Registry& TheRegistry() {
  return CurrentState<Registry>();
}

// False for a missing or malformed rect and for one without a positive size. In the last case
// `rect` has already been written, so the caller must go by the result.
bool ReadRect(const nlohmann::json& metadata, Rect& rect) {
  if (!metadata.contains("rect")) {
    return false;
  }
  const nlohmann::json& r = metadata["rect"];
  if (!r.is_array() || r.size() != 4) {
    return false;
  }
  for (const auto& v : r) {
    if (!v.is_number()) {
      return false;
    }
  }
  rect = Rect(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>());
  return rect.width > 0 && rect.height > 0;
}

// Unlike a bad rect, a missing or malformed pivot does not fail the sprite; it silently becomes
// {0.5, 0.5}.
Vector2 ReadPivot(const nlohmann::json& metadata) {
  if (metadata.contains("pivot")) {
    const nlohmann::json& p = metadata["pivot"];
    if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number()) {
      return {p[0].get<float>(), p[1].get<float>()};
    }
  }
  return {0.5f, 0.5f};
}

// Cuts at the first dot of the last path part, so "ui/panel.template.json" gives "panel". Without
// a slash, npos + 1 wraps to 0 and the whole string is the base. A leading dot is kept, so the
// result does not become empty for ".x".
std::string FileStem(const std::string& file) {
  std::string base = file.substr(file.find_last_of('/') + 1);
  const std::size_t dot = base.find('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

// Has to fold case exactly as NoCaseEqual does; otherwise two spellings that compare equal could
// hash differently and a lookup would miss.
std::size_t Bundle::NoCaseHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the lower-cased bytes.
  std::size_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(text::ToLowerAscii(c));
    h *= 1099511628211ull;
  }
  return h;
}

bool Bundle::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return text::EqualsIgnoreCase(a, b);
}

// The slot count is taken from m_Description because the parameter has been moved from by then;
// this needs m_Description to be declared before m_Slots. Indices are added in ascending order, so
// the front of each list is the first entry of that name in bundle.json.
Bundle::Bundle(Key, std::filesystem::path path, std::unique_ptr<ZipReader> archive,
               BundleDescription description)
    : m_Path(std::move(path)),
      m_Archive(std::move(archive)),
      m_Description(std::move(description)),
      m_Slots(m_Description.assets.size()) {
  for (std::size_t i = 0; i < m_Description.assets.size(); ++i) {
    m_ByName[m_Description.assets[i].name].push_back(static_cast<std::uint32_t>(i));
  }
}

// The weak pointer to this bundle has expired by now, so Unregister drops it through its null test
// and not by comparing addresses.
Bundle::~Bundle() {
  Unregister();
}

namespace {
struct EntryLimit {
  std::uint64_t bytes = kDefaultMaxZipEntryBytes;
};
}  // namespace

void Bundle::SetMaxEntryBytes(std::uint64_t bytes) {
  CurrentState<EntryLimit>().bytes = bytes;
}

std::uint64_t Bundle::MaxEntryBytes() {
  return CurrentState<EntryLimit>().bytes;
}

Result<std::shared_ptr<Bundle>> Bundle::OpenUnregistered(const std::filesystem::path& path,
                                                         std::uint64_t maxEntryBytes) {
  Result<std::unique_ptr<ZipReader>> archive = ZipReader::Open(path, maxEntryBytes);
  if (!archive) {
    return archive.failure();
  }
  const Result<std::string> text = (*archive)->Read(kBundleDescriptionEntry);
  if (!text) {
    // A readable archive without the entry is reported as not being a bundle; when the entry is
    // there, its own read error is passed on.
    return Fail((*archive)->Contains(kBundleDescriptionEntry) ? text.error()
                                                              : "not a bundle (no bundle.json)");
  }
  Result<BundleDescription> description = ParseBundleDescription(*text);
  if (!description) {
    return description.failure();
  }
  // Checked up front, so that an incomplete bundle fails to open instead of failing at some later
  // lookup.
  for (const BundleAssetEntry& entry : description->assets) {
    if (!(*archive)->Contains(entry.file)) {
      return Fail(fmt::format("bundle.json lists {}, which the archive does not hold", entry.file));
    }
  }
  return std::make_shared<Bundle>(Key{}, path, std::move(*archive), std::move(*description));
}

Result<std::shared_ptr<Bundle>> Bundle::Open(const std::filesystem::path& path) {
  Result<std::shared_ptr<Bundle>> bundle = OpenUnregistered(path, MaxEntryBytes());
  if (bundle) {
    Register(*bundle);
  }
  return bundle;
}

// Appends at the end, which FindLoaded relies on to prefer the newest bundle of a name.
void Bundle::Register(const std::shared_ptr<Bundle>& bundle) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.bundles, [](const std::weak_ptr<Bundle>& w) { return w.expired(); });
  r.bundles.push_back(bundle);
}

void Bundle::Unregister() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.bundles, [this](const std::weak_ptr<Bundle>& w) {
    auto b = w.lock();
    return b == nullptr || b.get() == this;
  });
}

// Walks backwards, so the newest wins when two loaded bundles share a name. The comparison is
// exact, unlike that of asset names, which ignores case.
std::shared_ptr<Bundle> Bundle::FindLoaded(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.bundles.rbegin(); it != r.bundles.rend(); ++it) {
    if (auto b = it->lock(); b && b->m_Loaded && b->name() == name) {
      return b;
    }
  }
  return nullptr;
}

// Hands out strong references, so the bundles can be used after the lock is released. UnloadAll
// depends on this, because each Unload locks the registry and edits the list.
std::vector<std::shared_ptr<Bundle>> Bundle::AllLoaded() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<std::shared_ptr<Bundle>> out;
  for (const auto& w : r.bundles) {
    if (auto b = w.lock(); b && b->m_Loaded) {
      out.push_back(std::move(b));
    }
  }
  return out;
}

void Bundle::UnloadAll(bool unloadAllLoadedObjects) {
  for (const auto& b : AllLoaded()) {
    b->Unload(unloadAllLoadedObjects);
  }
}

// One name may belong to several entries of different kinds. The parser refuses two of the same
// kind, so at most one index can match.
int Bundle::FindEntry(std::string_view name, AssetKind kind) const {
  auto it = m_ByName.find(name);
  if (it == m_ByName.end()) {
    return -1;
  }
  for (std::uint32_t i : it->second) {
    if (m_Description.assets[i].kind == kind) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Bundle::Contains(std::string_view name) const {
  return m_ByName.contains(name);
}

// Mirrors the sprite fallback of LoadAsset. Only the entry list is consulted, so the answer can be
// true for an asset that fails to decode, and stays true after Unload.
bool Bundle::Contains(std::string_view name, AssetKind kind) const {
  return FindEntry(name, kind) >= 0 ||
         (kind == AssetKind::Sprite && FindEntry(name, AssetKind::Texture) >= 0);
}

// Failed entries and whole-texture sprites are not counted; after Unload the slots are gone and
// the result is 0.
std::size_t Bundle::loadedAssetCount() const {
  return static_cast<std::size_t>(std::count_if(m_Slots.begin(), m_Slots.end(),
                                                [](const Slot& s) { return s.asset != nullptr; }));
}

std::shared_ptr<Asset> Bundle::LoadAsset(std::string_view name, AssetKind kind) {
  if (!m_Loaded) {
    return nullptr;
  }
  int index = FindEntry(name, kind);
  // An entry of the requested kind settles the lookup: a sprite entry that fails to decode gives
  // nullptr and does not fall back to a texture of the same name.
  if (index >= 0) {
    return LoadEntry(static_cast<std::size_t>(index));
  }
  if (kind != AssetKind::Sprite) {
    return nullptr;
  }
  // A sprite of a whole texture.
  index = FindEntry(name, AssetKind::Texture);
  if (index < 0) {
    return nullptr;
  }
  Slot& slot = m_Slots[static_cast<std::size_t>(index)];
  if (!slot.wholeSprite) {
    auto texture = std::static_pointer_cast<Texture>(LoadEntry(static_cast<std::size_t>(index)));
    // LoadEntry also returns null if the bundle was unloaded meanwhile; leaving here keeps `slot`
    // from being used after m_Slots was emptied.
    if (!texture) {
      return nullptr;
    }
    slot.wholeSprite = Sprite::WholeTexture(texture->name(), texture);
    AssetDecoder::SetBundleName(*slot.wholeSprite, this->name());
  }
  return slot.wholeSprite;
}

std::shared_ptr<Asset> Bundle::LoadAsset(std::string_view name) {
  if (!m_Loaded) {
    return nullptr;
  }
  auto it = m_ByName.find(name);
  if (it == m_ByName.end()) {
    return nullptr;
  }
  return LoadEntry(it->second.front());
}

std::shared_ptr<Asset> Bundle::LoadEntry(std::size_t index) {
  // A failed slot holds a null asset, so this one return serves both the cached result and the
  // remembered failure.
  if (const Slot& slot = m_Slots[index]; slot.asset || slot.failed) {
    return slot.asset;
  }
  const BundleAssetEntry& entry = m_Description.assets[index];
  const bool readable = entry.metadata.value("readable", false);
  std::string error;
  std::shared_ptr<Asset> asset;
  if (entry.kind == AssetKind::Texture) {
    Result<std::shared_ptr<Texture>> texture = TextureForFile(entry.file, readable, entry.name);
    asset = texture.value_or(nullptr);
    error = texture.error();
  } else if (entry.kind == AssetKind::Sprite && entry.metadata.contains("rect")) {
    Rect rect;
    if (!ReadRect(entry.metadata, rect)) {
      error = "its rect must be [x, y, width, height] with a positive size";
    } else {
      std::string textureName = FileStem(entry.file);
      // The first request for a file names the shared texture. Using the texture entry's name here
      // keeps that name right even when a sprite is asked for first; the file stem serves when no
      // texture entry lists the file.
      for (const BundleAssetEntry& e : m_Description.assets) {
        if (e.kind == AssetKind::Texture && e.file == entry.file) {
          textureName = e.name;
        }
      }
      if (Result<std::shared_ptr<Texture>> found =
              TextureForFile(entry.file, readable, textureName);
          !found) {
        // Touching the edge is allowed: in a 64x64 texture [32, 32, 32, 32] ends at 64 and passes,
        // while [40, 0, 32, 32] ends at 72 and is refused.
        error = found.error();
      } else if (const std::shared_ptr<Texture>& texture = *found;
                 rect.xMin() < 0 || rect.yMin() < 0 ||
                 rect.xMax() > static_cast<float>(texture->width()) ||
                 rect.yMax() > static_cast<float>(texture->height())) {
        error = fmt::format("its rect {} lies outside the {}x{} texture", rect.ToString(),
                            texture->width(), texture->height());
      } else {
        asset = std::make_shared<Sprite>(entry.name, texture, rect, ReadPivot(entry.metadata));
      }
    }
  } else if (Result<std::string> data = m_Archive->Read(entry.file); !data) {
    error = data.error();
  } else {
    AssetReferenceScope scope(this);
    Result<std::shared_ptr<Asset>> decoded = AssetDecoder::Decode(
        entry.kind, entry.name, std::move(*data), entry.metadata,
        fmt::format("{}:{}", name(), entry.file), AudioClipOrigin{m_Path, entry.file});
    asset = decoded.value_or(nullptr);
    error = decoded.error();
  }
  // Unload has emptied m_Slots in that case, so storing at `index` would be out of bounds. The new
  // asset was in no slot when Unload ran, so it is unloaded here.
  if (!m_Loaded) {  // unloaded by something the decoding did
    if (asset) {
      asset->Unload();
    }
    return nullptr;
  }
  if (!asset) {
    m_Slots[index].failed = true;
    ReportDecodeError(entry, error);
    return nullptr;
  }
  AssetDecoder::SetBundleName(*asset, name());
  m_Slots[index].asset = asset;
  return asset;
}

// The key is the file alone, so a texture entry and the sprites cut from it get the same object.
// Failures are not remembered here but in each entry's slot, so every entry using a broken file
// reads it once and logs its own error.
Result<std::shared_ptr<Texture>> Bundle::TextureForFile(const std::string& file, bool readable,
                                                        const std::string& textureName) {
  if (auto it = m_TexturesByFile.find(file); it != m_TexturesByFile.end()) {
    return it->second;
  }
  const Result<std::string> data = m_Archive->Read(file);
  if (!data) {
    return data.failure();
  }
  Result<std::shared_ptr<Texture>> texture = Texture::Decode(
      textureName, {reinterpret_cast<const std::uint8_t*>(data->data()), data->size()}, readable);
  if (!texture) {
    return texture;
  }
  AssetDecoder::SetBundleName(**texture, name());
  m_TexturesByFile.emplace(file, *texture);
  return texture;
}

void Bundle::ReportDecodeError(const BundleAssetEntry& entry, const std::string& error) const {
  log::Error(fmt::format("bundle {}: {} {} ({}): {}", name(), AssetKindName(entry.kind), entry.name,
                         entry.file, error));
}

// Only the first call counts: after Unload(false), a later Unload(true) does not reach the assets,
// because the bundle has already let go of them.
void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (!m_Loaded) {
    return;
  }
  // Set before anything else, so that a lookup or a nested Unload from a callback returns at once.
  m_Loaded = false;
  // Take everything out first: unloading a template destroys objects, whose callbacks may
  // look at this bundle again.
  std::vector<Slot> slots = std::move(m_Slots);
  auto textures = std::move(m_TexturesByFile);
  m_Slots.clear();
  m_TexturesByFile.clear();
  m_Archive.reset();
  Unregister();
  if (unloadAllLoadedObjects) {
    for (Slot& s : slots) {
      if (s.asset) {
        s.asset->Unload();
      }
      if (s.wholeSprite) {
        s.wholeSprite->Unload();
      }
    }
    // A texture decoded only for a sprite sits in no slot, so this map is the only way to reach
    // it.
    for (auto& [file, texture] : textures) {
      texture->Unload();
    }
  }
}

std::shared_ptr<BundleOpenRequest> Bundle::OpenAsync(const std::filesystem::path& path) {
  // The limit is read here, on the frame's thread, and travels with the request.
  return BundleOpenRequest::Start(path, MaxEntryBytes());
}

}  // namespace engine

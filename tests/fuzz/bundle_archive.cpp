// Bundle files: the bytes become a bundle file that is opened, every entry read through the zip
// reader and every listed asset decoded, then unloaded. The seeds are real bundles that this
// target writes into its corpus folder on start (so the repository holds no zip files).
#include <string>
#include <vector>

#include "engine/assets/bundle.h"
#include "engine/assets/zip_archive.h"
#include "engine/base/scene.h"
#include "tests/fuzz/engine_components.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// `compress` is handed to the zip writer for this entry; each seed below sets it alike for all its
// entries.
struct SeedEntry {
  std::string name;
  std::string data;
  bool compress;
};

// Leaves an existing file alone, so a changed seed reaches a corpus folder only once its old copy
// is deleted. Write errors are ignored, since fuzzing can go on without seeds.
void WriteSeed(const std::filesystem::path& file, const std::vector<SeedEntry>& entries) {
  if (std::filesystem::exists(file)) {
    return;
  }
  engine::Result<std::unique_ptr<engine::ZipWriter>> writer = engine::ZipWriter::Create(file);
  if (!writer) {
    return;
  }
  for (const SeedEntry& e : entries) {
    (void)(*writer)->Add(e.name, e.data, e.compress);
  }
  (void)(*writer)->Close();
}

void WriteSeeds(const std::filesystem::path& corpus) {
  // Lists the other three entries as assets, so one seed leads to both text and template loading.
  // Each `file` has to match an entry name given to WriteSeed below.
  const std::string description = R"({"format": 1, "name": "seed", "assets": [
    {"name": "notes", "kind": "text", "file": "notes.txt"},
    {"name": "panel", "kind": "template", "file": "panel.template.json"},
    {"name": "manifest", "kind": "text", "file": "manifest.json"}]})";
  const std::string panel =
      R"({"objects": [{"name": "panel", "components": [{"type": "Canvas"}]}]})";
  const std::string manifest = R"({"format": 1, "bundles": {"seed": {"direct": [], "all": []}}})";
  WriteSeed(corpus / "seed-stored.zip", {{"bundle.json", description, false},
                                         {"notes.txt", "hello", false},
                                         {"panel.template.json", panel, false},
                                         {"manifest.json", manifest, false}});
  // The run of 200 equal letters gives deflate something to shrink, unlike the five bytes of the
  // stored seed.
  WriteSeed(corpus / "seed-deflated.zip", {{"bundle.json", description, true},
                                           {"notes.txt", std::string(200, 'a'), true},
                                           {"panel.template.json", panel, true},
                                           {"manifest.json", manifest, true}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::SetUpEngineComponents();
  // libFuzzer calls this before it reads the corpus, so seeds written here count in the same run.
  // Arguments starting with a dash are options; each existing folder among the rest gets both
  // seeds.
  for (int i = 1; i < *argc; ++i) {
    const std::filesystem::path arg = (*argv)[i];
    if ((*argv)[i][0] != '-' && std::filesystem::is_directory(arg)) {
      WriteSeeds(arg);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file =
      fuzz::WriteScratchFile("input.bundle", fuzz::AsText(data, size));
  // The reader lives only within this `if`, so it is destroyed before Bundle::Open takes the same
  // file, which is tried even when the plain zip open fails.
  if (engine::Result<std::unique_ptr<engine::ZipReader>> zip = engine::ZipReader::Open(file)) {
    for (const std::string& entry : (*zip)->EntryNames()) {
      (void)(*zip)->Read(entry);
    }
  }
  if (engine::Result<std::shared_ptr<engine::Bundle>> bundle = engine::Bundle::Open(file)) {
    for (const engine::BundleAssetEntry& entry : (*bundle)->entries()) {
      (void)(*bundle)->LoadAsset(entry.name, entry.kind);
    }
    (*bundle)->Unload(true);
  }
  engine::SceneManager::Reset();
  return 0;
}

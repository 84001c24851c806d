/*
 * Builds audio bundles on disk and puts the audio system back to a known state for tests.
 * WriteAudioBundle makes both the description and the archive entries from the same list, so an
 * asset's file field matches its entry's name.
 */
#include "tests/support/audio_fixture.h"

#include <stdexcept>

#include "engine/assets/bundle_format.h"
#include "engine/assets/zip_archive.h"
#include "engine/audio/audio_system.h"

namespace morna_test {

void WriteAudioBundle(const std::filesystem::path& path, const std::string& name,
                      const std::vector<AudioEntry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  engine::BundleDescription description;
  description.name = name;
  for (const AudioEntry& e : entries) {
    description.assets.push_back({e.name, engine::AssetKind::Audio, e.file, {}});
  }
  auto zip = engine::ZipWriter::Create(path);
  if (!zip) {
    throw std::runtime_error(zip.error());
  }
  (void)(*zip)->Add("bundle.json", engine::BundleDescriptionToJson(description), true);
  for (const AudioEntry& e : entries) {
    (void)(*zip)->Add(e.file, e.bytes, e.compress);
  }
  if (const engine::Status closed = (*zip)->Close(); !closed) {
    throw std::runtime_error(closed.error());
  }
}

void ResetAudio() {
  engine::Audio().Reset();
  // Set before Open, so that the system opens on the null device.
  engine::Audio().Configure(engine::AudioBackend::Null);
  engine::Audio().Open();
}

}  // namespace morna_test

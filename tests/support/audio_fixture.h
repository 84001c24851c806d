// Test helpers for audio: bundles written straight to an archive (so that broken files get in,
// which the packer would refuse) and a fresh audio system on the null device. Encoded tones
// come from AudioBytes (tests/support/bundle_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/bundle.h"
#include "engine/audio/audio_system.h"
#include "engine/context/context.h"

namespace morna_test {

struct AudioEntry {
  std::string name;  // asset name
  std::string file;  // entry in the archive
  std::string bytes;
  bool compress = false;
};

// Writes a bundle named `name` holding the audio assets at `path`.
void WriteAudioBundle(const std::filesystem::path& path, const std::string& name,
                      const std::vector<AudioEntry>& entries);

// Ends everything the audio system plays and sets it to the null device.
void ResetAudio();

// A fresh engine context on the null device for each test; its end stops what plays and
// unloads the bundles.
class NullAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAudio(); }

  engine::Context m_Context;
};

}  // namespace morna_test

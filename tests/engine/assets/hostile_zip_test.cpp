// Archives whose headers lie about their entries' sizes, made by patching the size fields of a
// real small archive: the reader refuses them before allocating, says what is wrong, and the
// bundle open (synchronous or on the background thread) reports it as an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_open_request.h"
#include "engine/assets/zip_archive.h"
#include "engine/context/context.h"
#include "tests/support/bundle_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace morna_test;

constexpr std::string_view kDescription =
    R"({"format": 1, "name": "tiny", "assets": [{"name": "notes", "kind": "text", "file": "notes.txt"}]})";

void PutLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
}

std::uint16_t LittleEndian16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Sets the declared sizes of `entry` in its local header and its central directory record.
// nullopt leaves a field as it is.
void PatchSizes(std::string& zip, std::string_view entry, std::optional<std::uint32_t> compressed,
                std::optional<std::uint32_t> uncompressed) {
  struct Header {
    std::string_view signature;
    std::size_t sizes, nameLength, name;
  };
  for (const Header h : {Header{"PK\x03\x04", 18, 26, 30}, Header{"PK\x01\x02", 20, 28, 46}}) {
    for (std::size_t at = zip.find(h.signature); at != std::string::npos;
         at = zip.find(h.signature, at + 4)) {
      if (zip.compare(at + h.name, LittleEndian16(zip, at + h.nameLength), entry) != 0) {
        continue;
      }
      if (compressed) {
        PutLittleEndian32(zip, at + h.sizes, *compressed);
      }
      if (uncompressed) {
        PutLittleEndian32(zip, at + h.sizes + 4, *uncompressed);
      }
    }
  }
}

// Gives the central directory record of `entry` (which must be the archive's last entry, so no
// offset of another entry moves) a zip64 extra field declaring `uncompressed` bytes, with the
// 32-bit field set to 0xFFFFFFFF as zip64 writers do.
void DeclareZip64Size(std::string& zip, std::string_view entry, std::uint64_t uncompressed) {
  const std::size_t record = zip.rfind("PK\x01\x02");
  ASSERT_NE(record, std::string::npos);
  const std::uint16_t nameLength = LittleEndian16(zip, record + 28);
  ASSERT_EQ(zip.compare(record + 46, nameLength, entry), 0) << "not the last entry";
  std::string extra("\x01\x00\x08\x00", 4);
  for (int i = 0; i < 8; ++i) {
    extra += static_cast<char>((uncompressed >> (8 * i)) & 0xff);
  }
  PutLittleEndian32(zip, record + 24, 0xFFFFFFFFu);
  const std::uint16_t extraLength = LittleEndian16(zip, record + 30);
  zip[record + 30] = static_cast<char>((extraLength + extra.size()) & 0xff);
  zip[record + 31] = static_cast<char>((extraLength + extra.size()) >> 8);
  zip.insert(record + 46 + nameLength, extra);
  const std::size_t end = zip.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  const std::uint32_t directorySize = static_cast<std::uint32_t>(LittleEndian16(zip, end + 12)) |
                                      static_cast<std::uint32_t>(LittleEndian16(zip, end + 14))
                                          << 16;
  PutLittleEndian32(zip, end + 12, directorySize + static_cast<std::uint32_t>(extra.size()));
}

class HostileZipTest : public ::testing::Test {
 protected:
  // A stored (uncompressed) bundle with bundle.json and notes.txt, its sizes patched.
  std::filesystem::path Bundle(std::string_view entry, std::optional<std::uint32_t> compressed,
                               std::optional<std::uint32_t> uncompressed) {
    const std::filesystem::path clean = m_Dir.path() / "clean.bundle";
    {
      auto writer = engine::ZipWriter::Create(clean);
      EXPECT_TRUE(writer);
      EXPECT_TRUE((*writer)->Add("bundle.json", std::string(kDescription), false));
      EXPECT_TRUE((*writer)->Add("notes.txt", "hello", false));
      EXPECT_TRUE((*writer)->Close());
    }
    std::string bytes = ReadAll(clean);
    PatchSizes(bytes, entry, compressed, uncompressed);
    const std::filesystem::path path = m_Dir.path() / "hostile.bundle";
    WriteRaw(path, bytes);
    return path;
  }

  ScratchDir m_Dir;  // first: it outlives the context, which unloads the bundles
  engine::Context m_Context;
};

TEST_F(HostileZipTest, EntriesThatDeclareTooMuchAreRefusedBeforeReading) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> compressed, uncompressed;
    std::string error;
  };
  const Case cases[] = {
      {"a size beyond the limit", std::nullopt, 0xFFFFFFF0u,
       "entry notes.txt declares 4294967280 bytes, more than the limit of 1073741824 bytes"},
      {"a compressed size beyond the archive", 0xFFFFFFF0u, std::nullopt,
       "entry notes.txt is damaged: it declares 4294967280 compressed bytes in an archive of"},
      {"more bytes than the entry holds", std::nullopt, 1000,
       "entry notes.txt is damaged: it declares 1000 bytes, 5 could be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = Bundle("notes.txt", c.compressed, c.uncompressed);
    auto zip = engine::ZipReader::Open(path);
    ASSERT_TRUE(zip) << zip.error();
    const auto notes = (*zip)->Read("notes.txt");
    ASSERT_FALSE(notes);
    EXPECT_EQ(notes.error().substr(0, c.error.size()), c.error) << notes.error();
    EXPECT_TRUE((*zip)->Read("bundle.json")) << "the other entries still read";
  }
}

// A 2^45-byte entry in a file of a few hundred bytes: refused from its header, synchronously
// and on the background thread, with nothing allocated for it.
TEST_F(HostileZipTest, AZip64SizeIsRefusedBeforeAnythingIsAllocated) {
  std::string bytes = ReadAll(Bundle("notes.txt", std::nullopt, std::nullopt));
  DeclareZip64Size(bytes, "notes.txt", std::uint64_t{1} << 45);
  const std::filesystem::path path = m_Dir.path() / "zip64.bundle";
  WriteRaw(path, bytes);
  const std::string expected = "entry notes.txt declares 35184372088832 bytes, more than the limit";

  auto zip = engine::ZipReader::Open(path);
  ASSERT_TRUE(zip) << zip.error();
  const auto notes = (*zip)->Read("notes.txt");
  ASSERT_FALSE(notes);
  EXPECT_EQ(notes.error().substr(0, expected.size()), expected) << notes.error();

  const auto bundle = engine::Bundle::Open(path);
  ASSERT_TRUE(bundle) << bundle.error();
  const auto request = engine::Bundle::OpenAsync(path);
  request->Wait();
  EXPECT_NE(request->bundle(), nullptr) << "the description reads; only the entry is refused";
}

TEST_F(HostileZipTest, TheEntryLimitIsAParameterOfTheReaderAndASettingOfTheRun) {
  const auto path = Bundle("notes.txt", std::nullopt, std::nullopt);
  auto small = engine::ZipReader::Open(path, 4);
  ASSERT_TRUE(small);
  EXPECT_EQ((*small)->Read("notes.txt").error(),
            "entry notes.txt declares 5 bytes, more than the limit of 4 bytes");
  auto exact = engine::ZipReader::Open(path, 5);
  ASSERT_TRUE(exact);
  EXPECT_EQ((*exact)->Read("notes.txt").value_or(""), "hello");

  // The run's setting reaches bundles opened afterwards, on either path.
  engine::Bundle::SetMaxEntryBytes(4);
  const std::string expected = "entry bundle.json declares";
  const auto opened = engine::Bundle::Open(path);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().substr(0, expected.size()), expected) << opened.error();
  const auto request = engine::Bundle::OpenAsync(path);
  request->Wait();
  EXPECT_EQ(request->error().substr(0, expected.size()), expected) << request->error();
}

TEST_F(HostileZipTest, ABundleWithALyingDescriptionFailsToOpenSyncAndAsync) {
  const auto path = Bundle("bundle.json", std::nullopt, 0xFFFFFFF0u);
  const std::string expected = "entry bundle.json declares 4294967280 bytes, more than the limit";

  const auto opened = engine::Bundle::Open(path);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().substr(0, expected.size()), expected) << opened.error();

  const auto request = engine::Bundle::OpenAsync(path);
  request->Wait();
  EXPECT_EQ(request->bundle(), nullptr);
  EXPECT_EQ(request->error().substr(0, expected.size()), expected) << request->error();
}

}  // namespace

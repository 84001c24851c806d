/*
 * Reads and writes zip archives through libzip, reporting failures as results with a message.
 * ZipReader checks an entry's declared sizes against the archive's size and the caller's limit
 * before reading, then confirms that the data really arrived. ZipWriter only registers entries in
 * Add; Close does the writing, so added data has to stay alive until then. A writer destroyed
 * without Close discards its entries.
 */
#include "engine/assets/zip_archive.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>

namespace engine {
namespace {

// 2000-01-01 00:00:00 UTC: the time stamp of every packed entry.
constexpr time_t kFixedEntryTime = 946684800;

// For failed opens, where no archive handle exists to ask. The text is copied before
// zip_error_fini releases the error.
std::string ErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

}  // namespace

Result<std::unique_ptr<ZipReader>> ZipReader::Open(const std::filesystem::path& path,
                                                   std::uint64_t maxEntryBytes) {
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    return Fail(code == ZIP_ER_NOENT ? "no such file" : ErrorText(code));
  }
  std::error_code ec;
  // Kept as the upper bound for the compressed size an entry may declare.
  const std::uintmax_t archiveBytes = std::filesystem::file_size(path, ec);
  if (ec) {
    zip_discard(archive);
    return Fail(ec.message());
  }
  return std::unique_ptr<ZipReader>(new ZipReader(archive, archiveBytes, maxEntryBytes));
}

ZipReader::~ZipReader() {
  zip_discard(m_Archive);
}

bool ZipReader::Contains(std::string_view entry) const {
  return zip_name_locate(m_Archive, std::string(entry).c_str(), 0) >= 0;
}

Result<std::string> ZipReader::Read(std::string_view entry) const {
  const std::string name(entry);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(m_Archive, name.c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
    return Fail(fmt::format("no entry {}", name));
  }
  // An entry cannot take up more bytes than the archive that contains it.
  if ((st.valid & ZIP_STAT_COMP_SIZE) != 0 && st.comp_size > m_ArchiveBytes) {
    return Fail(
        fmt::format("entry {} is damaged: it declares {} compressed bytes in an archive of {}",
                    name, st.comp_size, m_ArchiveBytes));
  }
  if (st.size > m_MaxEntryBytes) {
    return Fail(fmt::format("entry {} declares {} bytes, more than the limit of {} bytes", name,
                            st.size, m_MaxEntryBytes));
  }
  zip_file_t* file = zip_fopen(m_Archive, name.c_str(), 0);
  if (file == nullptr) {
    return Fail(fmt::format("entry {} cannot be opened ({})", name, zip_strerror(m_Archive)));
  }
  // Grown as the data arrives, so that a header that lies about the size costs no more memory
  // than the data that is really there.
  constexpr std::size_t kPiece = 64 * 1024;
  const auto declared = static_cast<std::size_t>(st.size);
  std::string data;
  data.reserve(std::min(declared, kPiece));
  zip_int64_t n = 0;
  while (data.size() < declared) {
    const std::size_t done = data.size();
    // An entry of 150000 bytes is read as 65536, 65536 and 18928.
    const std::size_t want = std::min(kPiece, declared - done);
    data.resize(done + want);
    n = zip_fread(file, data.data() + done, want);
    // Cuts the buffer back to what arrived; an error's -1 counts as nothing.
    data.resize(done + static_cast<std::size_t>(std::max<zip_int64_t>(n, 0)));
    if (n <= 0) {
      break;
    }
  }
  const bool complete = data.size() == declared;
  // Copied before zip_fclose, because the error text belongs to the open entry.
  const std::string reason = n < 0 ? zip_file_strerror(file) : "the data ends early";
  zip_fclose(file);
  if (!complete) {
    return Fail(fmt::format("entry {} is damaged: it declares {} bytes, {} could be read ({})",
                            name, declared, data.size(), reason));
  }
  return data;
}

std::vector<std::string> ZipReader::EntryNames() const {
  std::vector<std::string> names;
  const zip_int64_t n = zip_get_num_entries(m_Archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    // Entries for which libzip gives no name are left out.
    if (const char* name = zip_get_name(m_Archive, static_cast<zip_uint64_t>(i), 0)) {
      names.emplace_back(name);
    }
  }
  return names;
}

Result<std::unique_ptr<ZipWriter>> ZipWriter::Create(const std::filesystem::path& path) {
  int code = 0;
  // ZIP_TRUNCATE ignores what an existing file at this path contains.
  zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    return Fail(fmt::format("{} cannot be created ({})", path.string(), ErrorText(code)));
  }
  return std::unique_ptr<ZipWriter>(new ZipWriter(archive));
}

ZipWriter::~ZipWriter() {
  if (m_Archive != nullptr) {
    zip_discard(m_Archive);
  }
}

Status ZipWriter::Add(std::string_view entry, std::string data, bool compress) {
  // libzip keeps the pointer without copying the bytes. Each string has its own allocation so that
  // its data stays put when the vector grows.
  m_Buffers.push_back(std::make_unique<std::string>(std::move(data)));
  const std::string& buffer = *m_Buffers.back();
  zip_source_t* source = zip_source_buffer(m_Archive, buffer.data(), buffer.size(), 0);
  if (source == nullptr) {
    return Fail(fmt::format("{}: {}", entry, zip_strerror(m_Archive)));
  }
  const zip_int64_t index =
      zip_file_add(m_Archive, std::string(entry).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive takes over the source only when adding succeeds; until then it must be freed
    // here.
    zip_source_free(source);
    return Fail(fmt::format("{}: {}", entry, zip_strerror(m_Archive)));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  // The fixed time keeps the clock out of the archive, so packing at another moment does not
  // change the time stamps.
  if (zip_set_file_compression(m_Archive, i, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_mtime(m_Archive, i, kFixedEntryTime, 0) != 0) {
    return Fail(fmt::format("{}: {}", entry, zip_strerror(m_Archive)));
  }
  return Ok();
}

Status ZipWriter::Close() {
  if (zip_close(m_Archive) != 0) {
    // The message is taken before the discard frees the archive. A failed zip_close leaves the
    // handle open, hence the discard; nulling it stops the destructor from discarding again.
    Failure failure = Fail(zip_strerror(m_Archive));
    zip_discard(m_Archive);
    m_Archive = nullptr;
    return failure;
  }
  m_Archive = nullptr;
  // The buffers can go only now that zip_close has read them.
  m_Buffers.clear();
  return Ok();
}

}  // namespace engine

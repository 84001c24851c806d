#include "engine/assets/zip_archive.h"

#include <fmt/format.h>
#include <zip.h>

namespace engine {
namespace {

// 2000-01-01 00:00:00 UTC: the time stamp of every packed entry.
constexpr time_t kFixedEntryTime = 946684800;

std::string ErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

}  // namespace

Result<std::unique_ptr<ZipReader>> ZipReader::Open(const std::filesystem::path& path) {
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    return Fail(code == ZIP_ER_NOENT ? "no such file" : ErrorText(code));
  }
  return std::unique_ptr<ZipReader>(new ZipReader(archive));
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
  zip_file_t* file = zip_fopen(m_Archive, name.c_str(), 0);
  if (file == nullptr) {
    return Fail(fmt::format("entry {} cannot be opened ({})", name, zip_strerror(m_Archive)));
  }
  std::string data(static_cast<std::size_t>(st.size), '\0');
  std::size_t done = 0;
  while (done < data.size()) {
    const zip_int64_t n = zip_fread(file, data.data() + done, data.size() - done);
    if (n <= 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool complete = done == data.size();
  std::string reason = complete ? "" : zip_file_strerror(file);
  zip_fclose(file);
  if (!complete) {
    return Fail(fmt::format("entry {} is damaged ({})", name, reason));
  }
  return data;
}

std::vector<std::string> ZipReader::EntryNames() const {
  std::vector<std::string> names;
  const zip_int64_t n = zip_get_num_entries(m_Archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    if (const char* name = zip_get_name(m_Archive, static_cast<zip_uint64_t>(i), 0)) {
      names.emplace_back(name);
    }
  }
  return names;
}

Result<std::unique_ptr<ZipWriter>> ZipWriter::Create(const std::filesystem::path& path) {
  int code = 0;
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
  m_Buffers.push_back(std::make_unique<std::string>(std::move(data)));
  const std::string& buffer = *m_Buffers.back();
  zip_source_t* source = zip_source_buffer(m_Archive, buffer.data(), buffer.size(), 0);
  if (source == nullptr) {
    return Fail(fmt::format("{}: {}", entry, zip_strerror(m_Archive)));
  }
  const zip_int64_t index =
      zip_file_add(m_Archive, std::string(entry).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return Fail(fmt::format("{}: {}", entry, zip_strerror(m_Archive)));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(m_Archive, i, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_mtime(m_Archive, i, kFixedEntryTime, 0) != 0) {
    return Fail(fmt::format("{}: {}", entry, zip_strerror(m_Archive)));
  }
  return Ok();
}

Status ZipWriter::Close() {
  if (zip_close(m_Archive) != 0) {
    Failure failure = Fail(zip_strerror(m_Archive));
    zip_discard(m_Archive);
    m_Archive = nullptr;
    return failure;
  }
  m_Archive = nullptr;
  m_Buffers.clear();
  return Ok();
}

}  // namespace engine

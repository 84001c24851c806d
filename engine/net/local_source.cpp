/*
 * Opens and reads the bytes of a local request from a plain file, a file in an unpacked archive
 * folder or a zip entry. LocalSource::Open picks the reader and hands it out only once it has
 * opened; otherwise the caller gets the error text. Zip archives are kept open in a map keyed by
 * path and shared through shared_ptr, whose use count tells the two cleanup functions whether a
 * reader remains. Nothing locks the map, so opening, releasing and trimming belong on one thread.
 */
#include "engine/net/local_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

namespace engine::net {
namespace {

using Clock = std::chrono::steady_clock;
// Counted from Archive::lastUse, which is set when an archive is opened, reused or released by a
// reader.
constexpr auto kArchiveIdleTime = std::chrono::seconds(2);

// Owns its descriptor and closes it on destruction, also when Open fails after the descriptor was
// obtained. Read needs a successful Open first.
class FileSource final : public LocalSource {
 public:
  ~FileSource() override {
    if (m_Fd >= 0) {
      ::close(m_Fd);
    }
  }
  bool Open(const std::string& path) {
    m_Path = path;
    m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (m_Fd < 0 || ::fstat(m_Fd, &info) != 0) {
      m_Error = "Cannot read file " + path + ": " + std::strerror(errno);
      return false;
    }
    // Opening a folder read-only succeeds, so it has to be refused here. The check asks the open
    // descriptor, not the path, so it describes the very file that will be read.
    if (!S_ISREG(info.st_mode)) {
      m_Error = "Cannot read file " + path + ": not a regular file";
      return false;
    }
    m_Size = static_cast<std::uint64_t>(info.st_size);
    return true;
  }
  // The size at opening; Read goes on to the actual end even if the file has grown since.
  std::optional<std::uint64_t> size() const override { return m_Size; }
  long long Read(char* out, std::size_t max) override {
    for (;;) {
      const ssize_t n = ::read(m_Fd, out, max);
      if (n >= 0) {
        return n;
      }
      // A signal came before any byte was read, so the read is simply tried again.
      if (errno == EINTR) {
        continue;
      }
      m_Error = "Cannot read file " + m_Path + ": " + std::strerror(errno);
      return -1;
    }
  }

 private:
  std::string m_Path;
  int m_Fd = -1;
  std::uint64_t m_Size = 0;
};

// One open zip archive; shared by the requests that read its entries.
struct Archive {
  zip_t* zip = nullptr;
  // Together with fileSize, identifies the file on disk as it was at opening; OpenArchive compares
  // both before reusing the archive.
  std::int64_t mtime = 0;
  std::int64_t fileSize = 0;
  Clock::time_point lastUse;
  ~Archive() {
    if (zip != nullptr) {
      // Closes the archive without writing anything back to the file.
      zip_discard(zip);
    }
  }
};

// Never destroyed: the poller (another static) clears it while the process shuts down.
std::map<std::string, std::shared_ptr<Archive>>& Archives() {
  static auto* archives = new std::map<std::string, std::shared_ptr<Archive>>();
  return *archives;
}

Result<std::shared_ptr<Archive>> OpenArchive(const std::string& path, const struct stat& info) {
  auto& archives = Archives();
  if (auto it = archives.find(path); it != archives.end()) {
    // A replaced file (a new application package) is opened afresh.
    if (it->second->mtime == info.st_mtime && it->second->fileSize == info.st_size) {
      it->second->lastUse = Clock::now();
      return it->second;
    }
    // Only the cache's reference goes. Readers of the old archive hold their own, and it closes
    // with the last of them.
    archives.erase(it);
  }
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    // The text belongs to the error object, so it is copied into the message before zip_error_fini
    // releases it.
    Failure failure = Fail("Cannot open archive " + path + ": " + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return failure;
  }
  auto archive = std::make_shared<Archive>();
  archive->zip = zip;
  archive->mtime = info.st_mtime;
  archive->fileSize = info.st_size;
  archive->lastUse = Clock::now();
  archives[path] = archive;
  return archive;
}

class ZipEntrySource final : public LocalSource {
 public:
  // The entry is closed in the destructor body, before the m_Archive member lets go of what may be
  // the last reference to the archive. Stamping lastUse here starts the idle time at the end of
  // the read, however long it took.
  ~ZipEntrySource() override {
    if (m_File != nullptr) {
      zip_fclose(m_File);
    }
    if (m_Archive) {
      m_Archive->lastUse = Clock::now();
    }
  }
  bool Open(std::shared_ptr<Archive> archive, const std::string& path, const std::string& entry) {
    m_Archive = std::move(archive);
    m_Name = path + "!/" + entry;
    const zip_int64_t index = zip_name_locate(m_Archive->zip, entry.c_str(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 ||
        zip_stat_index(m_Archive->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
      m_Error = "Cannot read " + m_Name + ": no such entry in the archive";
      return false;
    }
    m_File = zip_fopen_index(m_Archive->zip, static_cast<zip_uint64_t>(index), 0);
    if (m_File == nullptr) {
      m_Error = "Cannot read " + m_Name + ": " + zip_strerror(m_Archive->zip);
      return false;
    }
    // libzip marks which fields it could fill in; without the mark the size stays unknown.
    if ((st.valid & ZIP_STAT_SIZE) != 0) {
      m_Size = st.size;
    }
    return true;
  }
  std::optional<std::uint64_t> size() const override { return m_Size; }
  long long Read(char* out, std::size_t max) override {
    const zip_int64_t n = zip_fread(m_File, out, max);
    if (n < 0) {
      m_Error = "Cannot read " + m_Name + ": " + zip_file_strerror(m_File);
      return -1;
    }
    return n;
  }

 private:
  std::shared_ptr<Archive> m_Archive;
  zip_file_t* m_File = nullptr;
  std::string m_Name;
  std::optional<std::uint64_t> m_Size;
};

// Looks for ".." as a whole path part: "a/../b" is caught, while "a..b" is an ordinary name.
bool HasParentPart(const std::string& entry) {
  std::size_t start = 0;
  while (start <= entry.size()) {
    // For the last part find returns npos, and the minimum turns it into the entry's length. The
    // next start then lies past the end and the loop stops; npos + 1 would wrap round to 0 and
    // start over.
    const std::size_t end = std::min(entry.find('/', start), entry.size());
    if (entry.compare(start, end - start, "..") == 0 && end - start == 2) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

Result<std::unique_ptr<LocalSource>> LocalSource::Open(const LocalTarget& target, bool isArchive) {
  if (!isArchive) {
    auto source = std::make_unique<FileSource>();
    if (!source->Open(target.path)) {
      return Fail(source->error());
    }
    return std::unique_ptr<LocalSource>(std::move(source));
  }
  struct stat info {};
  if (::stat(target.path.c_str(), &info) != 0) {
    return Fail("Cannot open archive " + target.path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    // An absolute entry would replace the folder when the two paths are joined below, not extend
    // it.
    if (HasParentPart(target.entry) || target.entry.front() == '/') {
      return Fail("Cannot read " + target.path + "!/" + target.entry +
                  ": the entry leaves the folder");
    }
    auto source = std::make_unique<FileSource>();
    if (!source->Open((std::filesystem::path(target.path) / target.entry).string())) {
      return Fail(source->error());
    }
    return std::unique_ptr<LocalSource>(std::move(source));
  }
  Result<std::shared_ptr<Archive>> archive = OpenArchive(target.path, info);
  if (!archive) {
    return archive.failure();
  }
  auto source = std::make_unique<ZipEntrySource>();
  if (!source->Open(std::move(*archive), target.path, target.entry)) {
    return Fail(source->error());
  }
  return std::unique_ptr<LocalSource>(std::move(source));
}

void TrimArchiveCache() {
  auto& archives = Archives();
  if (archives.empty()) {
    return;  // the usual frame: no clock read
  }
  const auto now = Clock::now();
  std::erase_if(archives, [&](const auto& item) {
    // A count of 1 means that only the map holds the archive.
    return item.second.use_count() == 1 && now - item.second->lastUse > kArchiveIdleTime;
  });
}

void ClearArchiveCache() {
  std::erase_if(Archives(), [](const auto& item) { return item.second.use_count() == 1; });
}

}  // namespace engine::net

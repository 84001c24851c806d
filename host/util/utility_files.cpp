// CUtility's file operations: UTF-16LE text files, Lua file listing, file sizes and the local
// resource version.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "host/core/app_const.h"
#include "host/util/text_codec.h"
#include "host/util/utility.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Never returns, so a function such as ReadFile can end in a call to it without a return value.
[[noreturn]] void Fail(std::string_view operation, const std::string& reason) {
  throw UtilityError(std::string(operation) + "() fail, error:" + reason);
}

// Closes the descriptor on a normal return and when Fail throws.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

// The whole content of a file, or a failure naming the file and the system's reason.
std::string ReadAllBytes(std::string_view operation, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(operation, "could not open file '" + path + "': " + std::strerror(errno));
  }
  FdCloser closer{fd};
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    // Reads until the system reports the end instead of asking for the size first, so a file that
    // changes length meanwhile is still read to its end.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) {
      return out;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(operation, "could not read file '" + path + "': " + std::strerror(errno));
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Writes all of `data` to `fd`.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // The system may take fewer bytes than offered, so the loop goes on with the rest.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // errno still holds the reason for the failed write; SaveFile picks it up straight after the
      // call.
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void RequireWholePath(std::string_view operation, std::string_view path) {
  // Only an embedded NUL is refused; an empty path passes.
  if (path.find('\0') != std::string_view::npos) {
    Fail(operation, "the file name holds a NUL byte");
  }
}

void CUtility::SaveFile(std::string_view content, const std::string& folderPath,
                        const std::string& fileName) {
  constexpr std::string_view kOp = "SaveFile";
  RequireWholePath(kOp, folderPath);
  RequireWholePath(kOp, fileName);
  Bytes bytes;
  try {
    // Converted before the disk is touched, so invalid text creates neither a folder nor a
    // temporary file.
    bytes = codec::Utf8ToUtf16Le(content);
  } catch (const std::invalid_argument& e) {
    Fail(kOp, e.what());
  }
  std::error_code ec;
  if (!folderPath.empty() && !fs::is_directory(folderPath, ec)) {
    // Creates missing parents too. It resets ec, so an error left by the is_directory test does
    // not count as a failure here.
    fs::create_directories(folderPath, ec);
    if (ec) {
      Fail(kOp, "could not create folder '" + folderPath + "': " + ec.message());
    }
  }
  const std::string target = folderPath + "/" + fileName;
  // Written beside the target and renamed over it, so a failed write never leaves a
  // half-written file in place of the old one.
  const std::string temp = target + ".saving";
  // O_TRUNC lets a temporary file left by an interrupted save be reused.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail(kOp, "could not write file '" + target + "': " + std::strerror(errno));
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // Saved at once, because close may overwrite errno.
  int error = ok ? 0 : errno;
  // The file is closed in either case, but an error from close counts only if the writing
  // succeeded, so the first cause is the one reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // Runs only after a successful close, since some write errors surface only there.
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Fail(kOp, "could not write file '" + target + "': " + std::strerror(error));
  }
}

std::string CUtility::ReadFile(const std::string& filePath) {
  constexpr std::string_view kOp = "ReadFile";
  RequireWholePath(kOp, filePath);
  std::error_code ec;
  // A missing file gives empty text, while one that exists but cannot be opened fails in
  // ReadAllBytes.
  if (!fs::exists(filePath, ec)) {
    return {};
  }
  const std::string raw = ReadAllBytes(kOp, filePath);
  // A view into `raw`, not a copy, so `raw` must live until the conversion is done.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(raw.data()),
                                      raw.size());
  // Text files written by other tools often start with the UTF-16LE byte-order mark.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    // Byte positions in a later error message count from after the mark, two less than the offset
    // in the file.
    bytes = bytes.subspan(2);
  }
  try {
    return codec::Utf16LeToUtf8(bytes);
  } catch (const std::invalid_argument& e) {
    Fail(kOp, "file '" + filePath + "' is not UTF-16LE text: " + e.what());
  }
}

// Names are compared byte by byte, so "B.lua" comes before "a.lua", and the ending must be
// lower-case ".lua".
std::string CUtility::ReadFilesNameByPath(const std::string& filePath) {
  constexpr std::string_view kOp = "ReadFilesNameByPath";
  RequireWholePath(kOp, filePath);
  std::error_code ec;
  if (!fs::is_directory(filePath, ec)) {
    return {};
  }
  std::vector<std::string> names;
  fs::directory_iterator it(filePath, ec);
  // An error while advancing ends the loop just as the last entry does; the test of ec after the
  // loop tells the two apart.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // A separate error code, so an entry whose type cannot be read is left out without ending the
    // listing.
    if (name.ends_with(".lua") && it->is_regular_file(typeError)) {
      names.push_back(name);
    }
  }
  if (ec) {
    Fail(kOp, "could not list folder '" + filePath + "': " + ec.message());
  }
  // Directory order differs between file systems and runs; a fixed order keeps what scripts
  // load reproducible.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) {
    out += name;
    out += ',';
  }
  return out;
}

std::int64_t CUtility::LenOfFile(const std::string& file) {
  RequireWholePath("LenOfFile", file);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // Must come before the cast: on failure the size is the largest unsigned value, which would turn
  // into -1.
  if (ec) {
    Fail("LenOfFile", "could not open file '" + file + "': " + ec.message());
  }
  return static_cast<std::int64_t>(size);
}

std::string CUtility::GetLocalVersion() {
  // No separator is added, so the root path has to end in one. The bytes are returned undecoded
  // and untrimmed; a final line break stays in the result.
  return ReadAllBytes("GetLocalVersion", CAppConst::AssetBundleRootPath() + "version.txt");
}

}  // namespace host

#include "host/prepare/hot_update_transfer.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <memory>

#include "engine/app/application.h"
#include "engine/common/text.h"
#include "engine/files/atomic_file.h"
#include "engine/files/read_file.h"
#include "engine/log/log.h"
#include "engine/net/url_text.h"
#include "engine/net/web_request.h"
#include "engine/prefs/prefs.h"
#include "host/core/app_const.h"
#include "host/prepare/prepare_settings.h"
#include "host/prepare/sequence_request.h"
#include "host/util/utility.h"

namespace host {
namespace fs = std::filesystem;

namespace {

// The bundle root as a folder path (without the trailing "/").
fs::path RootDir(const std::string& bundleRoot) {
  fs::path root(bundleRoot);
  return root.has_filename() ? root : root.parent_path();
}

// The lines of a local files.txt. A list that cannot be read counts as empty, as a missing
// one does, but with an error line.
std::vector<std::string> ReadLocalFileList(const fs::path& file) {
  engine::Result<std::vector<std::string>> lines = ReadAllLines(file);
  if (!lines.ok()) {
    engine::log::Error("file list: " + lines.error());
    return {};
  }
  return std::move(*lines);
}

// Creates the folder that will hold `target`. "" or the reason.
std::string MakeParentFolder(const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) {
    return "cannot create the folder " + target.parent_path().string() + ": " + ec.message();
  }
  return {};
}

double MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

// The sum of the size fields of a packed list (fields that are no number count as 0).
std::uint64_t ListedBytes(const std::vector<std::string>& lines) {
  std::uint64_t total = 0;
  for (const auto& line : lines) {
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    if (bar2 == std::string::npos) {
      continue;
    }
    std::uint64_t size = 0;
    const std::string_view field =
        engine::text::TrimEnd(std::string_view(line).substr(bar2 + 1), "\r |");
    std::from_chars(field.data(), field.data() + field.size(), size);
    total += size;
  }
  return total;
}

}  // namespace

HotUpdatePaths HotUpdatePaths::FromApplication() {
  return HotUpdatePaths{CAppConst::AssetBundleRootPath(), CAppConst::AppContentPath(),
                        engine::Application::platform(), engine::Application::version()};
}

CHotUpdateTransfer::CHotUpdateTransfer(engine::Component& owner, IHotUpdateSteps& steps,
                                       HotUpdatePaths paths)
    : m_Owner(owner), m_Steps(steps), m_Paths(std::move(paths)) {}

// ---- extraction ----

bool CHotUpdateTransfer::IsExtracted() const {
  const fs::path root = RootDir(m_Paths.bundleRoot);
  std::error_code ec;
  return fs::is_directory(root, ec) && fs::is_directory(root / "lua", ec) &&
         fs::exists(root / "files.txt", ec) &&
         engine::Prefs::GetString(kCopiedVersionKey, "") == m_Paths.appVersion;
}

void CHotUpdateTransfer::CheckExtractResource() {
  if (IsExtracted()) {
    m_Steps.OnExtractionSkipped();
    return;
  }
  m_Owner.StartRoutine(ExtractRoutine());
}

engine::Routine CHotUpdateTransfer::ExtractRoutine() {
  const fs::path root = RootDir(m_Paths.bundleRoot);
  std::error_code ec;
  fs::remove_all(root, ec);
  if (ec) {
    engine::log::Error("cannot empty the bundle root " + root.string() + ": " + ec.message());
  }
  fs::create_directories(root, ec);
  if (ec) {
    engine::log::Error("cannot create the bundle root " + root.string() + ": " + ec.message());
  }
  m_FailedCopies = 0;
  m_CurCopyFileCount = 0;

  for (const char* list : {"files.txt", "version.txt"}) {
    if (m_Paths.platform == engine::Platform::Android) {
      co_await CopyPackedList(list);
    } else if (const engine::Status copied = engine::CopyFileAtomically(
                   m_Paths.contentPath + list, root / list, engine::Durability::Process);
               !copied) {
      engine::log::Error(fmt::format("copy file error ({}) : {}", list, copied.error()));
      ++m_FailedCopies;
    }
  }
  if (m_Paths.platform == engine::Platform::Android) {
    co_await engine::NextFrame{};
  }

  m_NeedCopyFiles = ReadLocalFileList(root / "files.txt");
  m_MaxCopyFileCount = static_cast<int>(m_NeedCopyFiles.size());
  m_Steps.OnExtractionStart(m_MaxCopyFileCount);
  if (m_MaxCopyFileCount == 0) {
    FinishExtraction();  // nothing to copy: the extraction ends at once
    co_return;
  }
  StartBatch();
}

engine::Routine CHotUpdateTransfer::CopyPackedList(std::string name) {
  auto request = engine::WebRequest::Get(m_Paths.contentPath + name);
  request->setDownloadFile(RootDir(m_Paths.bundleRoot) / name, {}, engine::Durability::Process);
  request->Send();
  co_await engine::WaitForRequest(request);
  if (!request->error().empty()) {
    engine::log::Error(fmt::format("copy file error ({}) : {}", name, request->error()));
    ++m_FailedCopies;
  }
  request->Release();
}

void CHotUpdateTransfer::StartBatch() {
  const int end = std::min(m_CurCopyFileCount + kCopyFileCountByStep, m_MaxCopyFileCount);
  for (int p = m_CurCopyFileCount; p < end; ++p) {
    m_Owner.StartRoutine(CopyOne(m_NeedCopyFiles[static_cast<std::size_t>(p)]));
  }
}

engine::Routine CHotUpdateTransfer::CopyOne(std::string line) {
  const std::string name(FileListName(line));
  std::string error = CheckFileListName(name).error();
  const fs::path target = RootDir(m_Paths.bundleRoot) / name;
  if (error.empty()) {
    error = MakeParentFolder(target);
  }
  if (!error.empty()) {
    engine::log::Error(fmt::format("copy file error ({}) : {}", name, error));
    co_await engine::EndOfFrame{};
    FileCopied(false);
    co_return;
  }
  const std::string source = m_Paths.contentPath + name;
  if (m_Paths.platform == engine::Platform::Android) {
    auto request = engine::WebRequest::Get(source);
    request->setDownloadFile(target, {}, engine::Durability::Process);
    request->Send();
    co_await engine::WaitForRequest(request);
    co_await engine::EndOfFrame{};
    error = request->error();
    co_await engine::EndOfFrame{};  // the end of the next frame
    request->Release();
  } else {
    error = engine::CopyFileAtomically(source, target, engine::Durability::Process).error();
    co_await engine::EndOfFrame{};
  }
  if (!error.empty()) {
    engine::log::Error(fmt::format("copy file error ({}) : {}", name, error));
  }
  FileCopied(error.empty());
}

void CHotUpdateTransfer::FileCopied(bool ok) {
  if (!ok) {
    ++m_FailedCopies;
  }
  ++m_CurCopyFileCount;
  if (m_CurCopyFileCount >= m_MaxCopyFileCount) {
    FinishExtraction();
  } else if (m_CurCopyFileCount % kCopyFileCountByStep == 0) {
    StartBatch();
  }
}

void CHotUpdateTransfer::FinishExtraction() {
  if (m_FailedCopies == 0) {
    // The copies were flushed to the system only; put them on the disk before the preference
    // says they are complete.
    const engine::Status synced = engine::SyncFileSystem(RootDir(m_Paths.bundleRoot));
    if (synced) {
      engine::Prefs::SetString(kCopiedVersionKey, m_Paths.appVersion);
    } else {
      engine::log::Error(synced.error());
    }
    m_Steps.OnExtractionEnd();
    return;
  }
  engine::log::Error(fmt::format(
      "{} packed file(s) could not be copied; the extraction runs again at the next start",
      m_FailedCopies));
  const std::uint64_t needed = ListedBytes(m_NeedCopyFiles) + kHotUpdateSpaceMargin;
  const auto free = engine::FreeSpace(RootDir(m_Paths.bundleRoot));
  engine::log::Error(fmt::format("the extraction needs {:.1f} MiB of free space; {} free",
                                 MiB(needed),
                                 free ? fmt::format("{:.1f} MiB are", MiB(*free))
                                      : std::string("it is not known how much is")));
  m_Steps.OnExtractionFailed();
}

// ---- comparison ----

void CHotUpdateTransfer::ClearPlan() {
  m_Plan = DownloadPlan{};
  m_ListFetched = false;
  m_ServerFileInfos.clear();
}

FileTable CHotUpdateTransfer::ReadJournal(const std::string& serverVersionCode) {
  // A new record: requests of an earlier list keep the old one.
  m_Journal = std::make_shared<Journal>();
  m_Journal->file = RootDir(m_Paths.bundleRoot) / kJournalName;
  m_Journal->version = serverVersionCode;
  if (serverVersionCode.empty()) {
    return {};
  }
  const fs::path& journal = m_Journal->file;
  const engine::Result<std::vector<std::string>> lines = ReadAllLines(journal);
  if (!lines.ok() || lines->empty() || lines->front() != serverVersionCode) {
    // Another version's journal (or none): its files do not count for this one.
    std::error_code ec;
    fs::remove(journal, ec);
    return {};
  }
  m_Journal->entries.assign(lines->begin() + 1, lines->end());
  return BuildFileTable(m_Journal->entries);
}

void CHotUpdateTransfer::Journal::Record(std::string entry) {
  if (version.empty()) {
    return;
  }
  entries.push_back(std::move(entry));
  std::string text = version + "\n";
  for (const auto& line : entries) {
    text += line + "\n";
  }
  // A failed write only costs a download again at the next start.
  if (const engine::Status written = engine::WriteFileAtomically(file, text); !written) {
    engine::log::Warning("hot update: cannot write the download journal: " + written.error());
  }
}

engine::Routine CHotUpdateTransfer::CompareFileLists(std::string filesUrl,
                                                     std::string serverVersionCode) {
  ClearPlan();
  FileTable local = BuildFileTable(ReadLocalFileList(RootDir(m_Paths.bundleRoot) / "files.txt"));
  for (auto& [name, md5] : ReadJournal(serverVersionCode)) {
    local[name] = std::move(md5);
  }
  auto request = NewHotUpdateRequest(filesUrl, HotUpdateMaxListBytes());
  request->Send();
  co_await engine::WaitForRequest(request);
  if (!request->error().empty()) {
    engine::log::Error(filesUrl + " : " + request->error());
  } else {
    m_ListFetched = true;
    m_ServerFileInfos = SplitAtLineFeeds(request->text());
    engine::log::Error(ClipForLog(request->text(), kMaxLoggedListBytes));
    m_Plan = host::CompareFileLists(local, m_ServerFileInfos);
  }
  request->Release();
}

// ---- download ----

bool CHotUpdateTransfer::downloading() const {
  return m_Download.running();
}

void CHotUpdateTransfer::StartDownload(int startIndex, const std::string& resUrl) {
  m_Download = m_Owner.StartRoutine(DownloadRoutine(startIndex, resUrl));
}

engine::Status CHotUpdateTransfer::CheckFreeSpace(int startIndex) const {
  std::uint64_t needed = kHotUpdateSpaceMargin;
  for (std::size_t i = static_cast<std::size_t>(std::max(startIndex, 0)); i < m_Plan.sizes.size();
       ++i) {
    needed += m_Plan.sizes[i];
  }
  const auto free = engine::FreeSpace(RootDir(m_Paths.bundleRoot));
  if (!free || *free >= needed) {
    return engine::Ok();
  }
  return engine::Fail(
      fmt::format("not enough free space for the hot update: {:.1f} MiB needed, {:.1f} MiB free",
                  MiB(needed), MiB(*free)));
}

void CHotUpdateTransfer::RemoveStaleTemporaryFiles() const {
  // Left by downloads or writes that a killed process never finished; nothing of this transfer
  // is running while the download step starts, so every such file is stale.
  const fs::path root = RootDir(m_Paths.bundleRoot);
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && IsHostTemporaryName(it->path().filename().string())) {
      stale.push_back(it->path());
    }
  }
  for (const auto& file : stale) {
    std::error_code removeError;
    if (fs::remove(file, removeError)) {
      engine::log::Info("hot update: removed the stale temporary file " + file.string());
    } else if (removeError) {
      engine::log::Warning("hot update: cannot remove " + file.string() + ": " +
                           removeError.message());
    }
  }
}

engine::WebRequest::FileCheck CHotUpdateTransfer::DownloadCheck(std::size_t index) const {
  const bool sizeKnown = index < m_Plan.sizeKnown.size() && m_Plan.sizeKnown[index];
  const std::uint64_t size = sizeKnown ? m_Plan.sizes[index] : 0;
  const bool md5 = HotUpdateVerifyMd5();
  if (!sizeKnown && !md5) {
    return {};
  }
  return [sizeKnown, size, md5,
          expected = m_Plan.md5s[index]](const fs::path& downloaded) -> engine::Status {
    if (sizeKnown) {
      std::error_code ec;
      const std::uintmax_t actual = fs::file_size(downloaded, ec);
      if (ec) {
        return engine::Fail("cannot read the size of the downloaded file: " + ec.message());
      }
      if (actual != size) {
        return engine::Fail(fmt::format(
            "size mismatch: the list says {} bytes, the server sent {} bytes", size, actual));
      }
    }
    if (md5) {
      const std::string actual = CUtility::Md5file(downloaded.string());
      if (!engine::text::EqualsIgnoreCase(actual, expected)) {
        return engine::Fail("MD5 mismatch: the list says " + expected + ", the file has " + actual);
      }
    }
    return engine::Ok();
  };
}

std::shared_ptr<engine::WebRequest> CHotUpdateTransfer::NewDownload(
    std::size_t index, const std::string& resUrl) const {
  const std::string& name = m_Plan.names[index];
  auto request = NewHotUpdateRequest(resUrl + "/" + engine::net::EncodePathSegments(name));
  // With a journal the file must be on the disk before the journal vouches for it; without,
  // it is flushed to the system only and the completion write syncs them all at once before
  // the new files.txt names them (until then the old list makes the next start fetch them
  // again).
  request->setDownloadFile(
      RootDir(m_Paths.bundleRoot) / name, DownloadCheck(index),
      m_Journal->version.empty() ? engine::Durability::Process : engine::Durability::Disk);
  if (!m_Journal->version.empty()) {
    // Recorded as the file lands, also when that happens between frames.
    request->setOnFilePlaced(
        [journal = m_Journal, entry = name + "|" + m_Plan.md5s[index]] { journal->Record(entry); });
  }
  return request;
}

engine::Routine CHotUpdateTransfer::DownloadRoutine(int startIndex, std::string resUrl) {
  RemoveStaleTemporaryFiles();
  if (const engine::Status room = CheckFreeSpace(startIndex); !room) {
    engine::log::Error(room.error());
    m_Steps.OnDownloadFailed();
    co_return;
  }
  const fs::path root = RootDir(m_Paths.bundleRoot);
  // The request of the file after the current one, queued behind it: the network layer sends
  // it the moment the current one has arrived and passed its checks, so the gap between two
  // files does not wait for a frame. Still one request on the wire at a time, in list order;
  // a failure leaves it unsent.
  std::shared_ptr<engine::WebRequest> queued;
  // A routine stopped while it waits (its object destroyed) leaves the queued one unsent.
  struct ReleaseQueued {
    std::shared_ptr<engine::WebRequest>& request;
    ~ReleaseQueued() {
      if (request != nullptr) {
        request->Release();
      }
    }
  } releaseQueued{queued};
  for (std::size_t i = static_cast<std::size_t>(std::max(startIndex, 0)); i < m_Plan.names.size();
       ++i) {
    const std::string name = m_Plan.names[i];  // a copy: the routine waits below
    engine::log::Info("start load" + name);
    std::string error;
    std::shared_ptr<engine::WebRequest> request = std::move(queued);
    if (request == nullptr) {
      error = MakeParentFolder(root / name);
      if (error.empty()) {
        request = NewDownload(i, resUrl);
        request->Send();
      }
    }
    if (request != nullptr) {
      // Queued only when its folder is there already: a file that is never reached makes none.
      std::error_code ec;
      if (i + 1 < m_Plan.names.size() &&
          fs::is_directory((root / m_Plan.names[i + 1]).parent_path(), ec)) {
        queued = NewDownload(i + 1, resUrl);
        queued->SendAfter(request);
      }
      co_await engine::WaitForRequest(request);
      error = request->error();
    }
    if (!error.empty()) {
      engine::log::Error(fmt::format("download file error ({}) : {}", name, error));
      if (request) {
        request->Release();
      }
      if (queued) {
        queued->Release();  // never sent: the list stops at the file that failed
      }
      m_Steps.OnDownloadFailed();
      co_return;
    }
    engine::log::Info("下载文件完成");
    ++m_CurHotUpdateCount;
    request->Release();
  }
  co_await engine::NextFrame{};
}

// ---- completion ----

engine::Status CHotUpdateTransfer::WriteCompletion(const std::string& serverVersionCode) {
  const fs::path root = RootDir(m_Paths.bundleRoot);
  // The downloaded files reach the disk before the list that vouches for them (until then the
  // old list makes the next start fetch them again). files.txt goes before version.txt: if the
  // process dies between the two, the old version.txt makes the next start compare again, and
  // the new list finds nothing left to fetch.
  // The marker goes first: a start that finds it with nothing left to fetch knows that
  // version.txt may still be the old one and finishes the write.
  engine::Status written = engine::SyncFileSystem(root);
  if (written) {
    written = engine::WriteFileAtomically(root / kCompletionMarkerName, serverVersionCode);
  }
  bool listWritten = false;
  if (written) {
    written = engine::WriteFileAtomically(root / "files.txt", FormatFileList(m_ServerFileInfos));
    listWritten = written.ok();
  }
  if (written) {
    written = engine::WriteFileAtomically(root / "version.txt", serverVersionCode);
  }
  std::error_code ec;
  if (!written) {
    engine::log::Error("hot update: cannot write the new file list: " + written.error());
    if (!listWritten) {
      fs::remove(root / kCompletionMarkerName, ec);  // nothing changed: nothing to finish
    }
    return written;
  }
  fs::remove(root / kJournalName, ec);  // files.txt now names every file it recorded
  m_Journal->entries.clear();
  fs::remove(root / kCompletionMarkerName, ec);
  return written;
}

void CHotUpdateTransfer::FinishInterruptedCompletion(const std::string& serverVersionCode) {
  const fs::path root = RootDir(m_Paths.bundleRoot);
  const fs::path marker = root / kCompletionMarkerName;
  std::error_code ec;
  // Only a fetched list that left nothing to download shows that files.txt was written; the
  // marker alone may come from a write cut off before it.
  if (!m_ListFetched || !fs::exists(marker, ec)) {
    return;
  }
  const engine::Result<std::string> recorded = engine::ReadWholeFile(marker);
  if (recorded && *recorded == serverVersionCode) {
    if (const engine::Status written =
            engine::WriteFileAtomically(root / "version.txt", serverVersionCode);
        !written) {
      engine::log::Error("hot update: cannot finish the interrupted write of version.txt: " +
                         written.error());
      return;  // the marker stays: the next start tries again
    }
    engine::log::Info("hot update: finished the interrupted write of version.txt (" +
                      serverVersionCode + ")");
  }
  fs::remove(marker, ec);
}

}  // namespace host

// CHotUpdateTransfer: the procedures that move the hot-update files, run as routines on the
// preparation component: the extraction check and the extraction of the packed files into the
// bundle root (in batches of 15), the comparison of the local and remote file lists, the
// one-at-a-time download of the changed files, and the completion write of files.txt and
// version.txt. It reports the moments the preparation sequence acts on through IHotUpdateSteps.
//
// Everything it writes goes to a temporary file that replaces its target only when complete,
// so a process killed at any moment leaves either the old file or the new one. Names in a file
// list that would leave the bundle root are refused. Failures are error lines; none stalls the
// sequence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/platform.h"
#include "engine/base/component.h"
#include "engine/common/result.h"
#include "engine/loop/routine.h"
#include "engine/net/web_request.h"
#include "host/prepare/file_list.h"

namespace host {

// What the preparation sequence does at the moments the transfer reports.
class IHotUpdateSteps {
 public:
  virtual ~IHotUpdateSteps() = default;
  // The extraction begins with `count` packed files.
  virtual void OnExtractionStart(int count) = 0;
  // Every packed file has been copied.
  virtual void OnExtractionEnd() = 0;
  // Every packed file has been handled, and some could not be copied (each with an error line,
  // then one line with the room the extraction needs). CheckExtractResource tries again.
  virtual void OnExtractionFailed() = 0;
  // The packed files were copied by an earlier start: nothing to extract.
  virtual void OnExtractionSkipped() = 0;
  // A download failed (its error line is written); the download routine has ended.
  virtual void OnDownloadFailed() = 0;
};

struct HotUpdatePaths {
  std::string bundleRoot;   // the bundle root, with a trailing "/"
  std::string contentPath;  // the packed content folder or address, with a trailing "/"
  engine::Platform platform = engine::Platform::Desktop;
  std::string appVersion;  // the application's version ("shouldCopyPersistent")

  // The paths of CAppConst and the application's platform and version.
  static HotUpdatePaths FromApplication();
};

class CHotUpdateTransfer {
 public:
  static constexpr int kCopyFileCountByStep = 15;  // m_CopyFileCountByStep
  static constexpr const char* kCopiedVersionKey = "shouldCopyPersistent";

  // `owner` runs the routines; `steps` hears the moments. Both must outlive the transfer.
  CHotUpdateTransfer(engine::Component& owner, IHotUpdateSteps& steps, HotUpdatePaths paths);

  const HotUpdatePaths& paths() const { return m_Paths; }

  // ---- extraction ----
  // The extraction check: skipped when the bundle root, its lua/ folder and its files.txt
  // exist and "shouldCopyPersistent" holds the application's version; otherwise the
  // extraction routine starts.
  void CheckExtractResource();
  // True when the packed files count as copied (the check above).
  bool IsExtracted() const;
  int curCopyFileCount() const { return m_CurCopyFileCount; }
  int maxCopyFileCount() const { return m_MaxCopyFileCount; }
  // Copies that failed in this extraction (each with an error line).
  int failedCopyCount() const { return m_FailedCopies; }
  const std::vector<std::string>& needCopyFiles() const { return m_NeedCopyFiles; }

  // ---- comparison ----
  // Reads the local files.txt, fetches the remote list from `filesUrl` and fills the download
  // list. A routine to await inline (co_await) or to start. With `serverVersionCode` given, the
  // files that the journal records for that version count as local (they arrived before the
  // last start ended), and every file downloaded from now on is added to the journal, so an
  // update cut off by a kill resumes where it stopped.
  engine::Routine CompareFileLists(std::string filesUrl, std::string serverVersionCode = {});
  const DownloadPlan& plan() const { return m_Plan; }
  const std::vector<std::string>& serverFileInfos() const { return m_ServerFileInfos; }
  // True when the remote list was fetched and the journal of the remote version named files
  // that an earlier start downloaded.
  bool resumedFromJournal() const { return m_ListFetched && !m_Journal->entries.empty(); }
  // Empties the download list (the version check does so before it starts).
  void ClearPlan();

  // ---- download ----
  // Starts the download routine from position `startIndex` of the download list, with the
  // files fetched from `resUrl` + "/" + the name with each path segment percent-encoded. Before
  // the first file the host's stale temporary files in the bundle root are removed and the
  // free space is checked. A file counts as downloaded only with a 200 answer whose length
  // matches the list's size field (when it is a number) and, with HOTUPDATE_VERIFY_MD5, its MD5.
  void StartDownload(int startIndex, const std::string& resUrl);
  int curHotUpdateCount() const { return m_CurHotUpdateCount; }
  void setCurHotUpdateCount(int count) { m_CurHotUpdateCount = count; }
  bool downloading() const;

  // ---- completion ----
  // Writes the remote lines as the new local files.txt and `serverVersionCode` as version.txt
  // (in that order, each replaced whole), between writing and removing the completion marker
  // that names the version. A failure is also logged.
  engine::Status WriteCompletion(const std::string& serverVersionCode);
  // With the remote list fetched and nothing to download: when the completion marker names
  // `serverVersionCode`, the last
  // completion write stopped after files.txt, so version.txt is written now; a marker for
  // another version is stale and removed. Without a marker nothing changes.
  void FinishInterruptedCompletion(const std::string& serverVersionCode);

 private:
  engine::Routine ExtractRoutine();
  engine::Routine CopyPackedList(std::string name);  // files.txt / version.txt
  void StartBatch();
  engine::Routine CopyOne(std::string line);
  void FileCopied(bool ok);
  void FinishExtraction();
  engine::Routine DownloadRoutine(int startIndex, std::string resUrl);
  // The request for file `index` of the download list, not sent yet.
  std::shared_ptr<engine::WebRequest> NewDownload(std::size_t index,
                                                  const std::string& resUrl) const;
  engine::Status CheckFreeSpace(int startIndex) const;
  void RemoveStaleTemporaryFiles() const;
  FileTable ReadJournal(const std::string& serverVersionCode);
  // The journal of the files downloaded for one version. Shared with the requests, which
  // record their file the moment it is in place (a request may outlive the transfer).
  struct Journal {
    std::filesystem::path file;
    std::string version;               // "" when no journal is kept
    std::vector<std::string> entries;  // "name|md5", in download order
    void Record(std::string entry);
  };
  engine::WebRequest::FileCheck DownloadCheck(std::size_t index) const;

  engine::Component& m_Owner;
  IHotUpdateSteps& m_Steps;
  HotUpdatePaths m_Paths;

  int m_CurCopyFileCount = 0;
  int m_MaxCopyFileCount = 0;
  int m_FailedCopies = 0;
  std::vector<std::string> m_NeedCopyFiles;

  int m_CurHotUpdateCount = 0;
  DownloadPlan m_Plan;
  std::vector<std::string> m_ServerFileInfos;
  bool m_ListFetched = false;  // the last comparison got the remote list
  std::shared_ptr<Journal> m_Journal = std::make_shared<Journal>();
  engine::RoutineHandle m_Download;
};

}  // namespace host

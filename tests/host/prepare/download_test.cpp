// The comparison of the file lists, the one-at-a-time download and the completion write,
// against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/net/web_request.h"
#include "host/prepare/prepare_settings.h"
#include "host/util/utility.h"
#include "tests/host/prepare/transfer_fixture.h"
#include "tests/support/local_http_server.h"

namespace host::testing {
namespace {

using engine::LogLevel;

// Serves the folder `remote` under /res/, with faults the test switches on per name.
class RemoteFolder {
 public:
  // The handler is registered before Start and runs on the server's own threads, not on the
  // test's. It settles each request in a fixed order: the one-time 404, then the injected faults,
  // then the dropped connection, then a missing file, and last the whole file. A name set up for
  // two of these therefore shows the earlier one.
  explicit RemoteFolder(std::filesystem::path folder) : m_Folder(std::move(folder)) {
    m_Http.server().Get("/res/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      {
        std::lock_guard lock(m_Mutex);
        // Recorded before any fault is applied, so a request that ends in an error still shows up
        // in Requests().
        m_Requests.push_back(name);
        // The erase both tests for the name and uses it up: the first request for c.bundle gets a
        // 404, and the one a resume sends later gets the file.
        if (m_FailOnce.erase(name) > 0) {
          res.status = 404;
          return;
        }
      }
      const std::string body = morna_test::ReadAll(m_Folder / name);
      const auto fault = m_Faults.find(name);
      // The announced length is that of the shortened body, so the answer is complete as far as
      // HTTP goes. Only the size in the list can show that half is missing: 4000 listed, 2000
      // sent.
      if (fault != m_Faults.end() && fault->second == Fault::Short) {
        res.set_content(body.substr(0, body.size() / 2), "application/octet-stream");
        return;
      }
      if (fault != m_Faults.end() && fault->second == Fault::NoContent) {
        res.status = 204;
        return;
      }
      if (fault != m_Faults.end() && fault->second == Fault::Stall) {
        // Half the file, then nothing on a connection kept open.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                   // The server calls the provider again with the number of bytes
                                   // already sent. The first call has offset 0 and sends half; the
                                   // second, at offset 2000 for a 4000-byte body, waits. The
                                   // offset moves only with bytes written, so the body needs at
                                   // least two bytes to get here.
                                   if (offset > 0) {
                                     // The wait must outlast the low-speed limit that the stall
                                     // test sets, or the client would see a closed connection and
                                     // not its own timeout.
                                     std::this_thread::sleep_for(std::chrono::seconds(4));
                                     return false;
                                   }
                                   sink.write(body.data(), body.size() / 2);
                                   return true;
                                 });
        return;
      }
      // Unlike Stall, this ends the connection without a pause, so the client meets a broken
      // transfer and needs no timeout setting.
      if (name == m_DieOn) {
        // Announces the whole file, sends half of it and drops the connection.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                   // Returning false makes the server give up the answer while the
                                   // announced length is still unmet, which the client can tell
                                   // from a normal end.
                                   if (offset > 0) {
                                     return false;
                                   }
                                   sink.write(body.data(), body.size() / 2);
                                   return true;
                                 });
        return;
      }
      if (!std::filesystem::exists(m_Folder / name)) {
        res.status = 404;
        return;
      }
      res.set_content(body, "application/octet-stream");
    });
    m_Http.Start();
  }
  // Has no slash at the end; callers append "/files.txt" or hand it to StartDownload as the base
  // address.
  std::string BaseUrl() const { return m_Http.Url("/res"); }
  // Takes the lock because a server thread erases from the same set. It may be called while the
  // server is running.
  void FailOnce(const std::string& name) {
    std::lock_guard lock(m_Mutex);
    m_FailOnce.insert(name);
  }
  // Holds one name, and a second call replaces it. The handler reads it without the lock, so set
  // it before the first request.
  void DieOn(const std::string& name) { m_DieOn = name; }
  enum class Fault { Short, NoContent, Stall };
  // Set before the server answers anything (the map is read without the lock).
  void Inject(const std::string& name, Fault fault) { m_Faults[name] = fault; }
  // Returns a copy made under the lock, so a test can compare it while a server thread may still
  // be appending.
  std::vector<std::string> Requests() {
    std::lock_guard lock(m_Mutex);
    return m_Requests;
  }
  // Lets a test look at one phase alone, for example only the requests of a resume without those
  // of the first attempt.
  void ClearRequests() {
    std::lock_guard lock(m_Mutex);
    m_Requests.clear();
  }

 private:
  std::filesystem::path m_Folder;
  morna_test::LocalHttpServer m_Http;
  std::mutex m_Mutex;
  // Each entry lasts for one request, while the entries of m_Faults stay in force for the life of
  // the server.
  std::set<std::string> m_FailOnce;
  // In order of arrival, with files.txt included and the failed requests too.
  std::vector<std::string> m_Requests;
  std::string m_DieOn;
  std::map<std::string, Fault> m_Faults;
};

// Tests follow one sequence: Publish writes the remote side, Compare turns the two lists into a
// plan, and Download works through that plan. Download takes no list of its own, so it needs a
// comparison first. What happened is then read from m_Steps, the log, the counter and the files
// below Root().
class DownloadTest : public TransferTest {
 protected:
  // The base class goes first because Root() belongs to what it prepares. The MD5 check is
  // switched off here and again in TearDown, so a test that turns it on leaves nothing behind for
  // the next one.
  void SetUp() override {
    TransferTest::SetUp();
    setHotUpdateVerifyMd5(false);
    std::filesystem::create_directories(Root());
  }
  void TearDown() override {
    setHotUpdateVerifyMd5(false);
    TransferTest::TearDown();
  }

  // Puts the files in the remote folder and writes its files.txt; returns the list's text.
  std::string Publish(const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& extraLines = "") {
    std::string list;
    for (const auto& [name, content] : files) {
      morna_test::WriteRaw(m_Dir / "remote" / name, content);
      // One line per file as name, digest and size: "A1" in a.bundle gives "a.bundle|", its MD5
      // and "|2".
      list += name + "|" + CUtility::Md5(content) + "|" + std::to_string(content.size()) + "\n";
    }
    // Extra lines go in as they are and no file is written for them. Tests use this to list wrong
    // digests, false sizes, forbidden names or files they wrote themselves.
    list += extraLines;
    morna_test::WriteRaw(m_Dir / "remote" / "files.txt", list);
    return list;
  }

  // Compares against the remote list and downloads from `start`; true once the routine ended.
  void Compare(RemoteFolder& remote, const std::string& serverVersion = {}) {
    m_Owner->StartRoutine(
        m_Transfer->CompareFileLists(remote.BaseUrl() + "/files.txt", serverVersion));
    // Waits for the server's list and not for the plan, because an empty plan is also a valid
    // result of a comparison.
    ASSERT_TRUE(StepUntil([&] { return !m_Transfer->serverFileInfos().empty(); }));
  }
  // The start is an index into the plan, so 2 begins with the third file. True means only that the
  // download ended, which includes a failure; tests tell the two apart by m_Steps.events and
  // curHotUpdateCount.
  bool Download(RemoteFolder& remote, int start) {
    m_Transfer->StartDownload(start, remote.BaseUrl());
    return StepUntil([&] { return !m_Transfer->downloading(); });
  }
};

// The order matters: c.bundle at index 2 is the file the tests make fail. Two of the names lie in
// folders that do not exist yet, so the download has to create them.
std::vector<std::pair<std::string, std::string>> FiveFiles() {
  return {{"a.bundle", "A1"},
          {"lua/b.lua", "B1"},
          {"c.bundle", "C1"},
          {"d/e/d.bundle", "D1"},
          {"e.bundle", "E1"}};
}

TEST_F(DownloadTest, FailureOnTheThirdOfFiveResumesFromTheThird) {
  Publish(FiveFiles());
  RemoteFolder remote(m_Dir / "remote");
  remote.FailOnce("c.bundle");
  morna_test::WriteRaw(Root() / "c.bundle", "C0");  // the old version stays until replaced
  Compare(remote);
  ASSERT_EQ(m_Transfer->plan().names.size(), 5u);

  ASSERT_TRUE(Download(remote, 0));
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"failed"}));
  // Two files are complete, and 2 is also the index of c.bundle. The same number can therefore be
  // passed back as the start of the resume.
  EXPECT_EQ(m_Transfer->curHotUpdateCount(), 2);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "download file error (c.bundle) : HTTP/1.1 404"));
  EXPECT_EQ(morna_test::ReadAll(Root() / "lua" / "b.lua"), "B1");
  // The failed file keeps its old content, since the new version replaces it only after a complete
  // download.
  EXPECT_EQ(morna_test::ReadAll(Root() / "c.bundle"), "C0");
  EXPECT_FALSE(std::filesystem::exists(Root() / "e.bundle"));

  // Drops files.txt and the first attempt from the record, so the next comparison shows the resume
  // alone.
  remote.ClearRequests();
  ASSERT_TRUE(Download(remote, m_Transfer->curHotUpdateCount()));
  EXPECT_EQ(remote.Requests(), (std::vector<std::string>{"c.bundle", "d/e/d.bundle", "e.bundle"}));
  EXPECT_EQ(m_Transfer->curHotUpdateCount(), 5);
  // This is still the "failed" of the first attempt; a download that succeeds adds no event.
  EXPECT_EQ(m_Steps.events.size(), 1u);
  for (const auto& [name, content] : FiveFiles()) {
    EXPECT_EQ(morna_test::ReadAll(Root() / name), content) << name;
  }

  // The completion write: every remote line with a line break, then the version.
  ASSERT_EQ(m_Transfer->WriteCompletion("1.2.0.5").error(), "");
  // The remote list ends with a line feed, so splitting it gives an empty last line. That line
  // gets a break of its own when written, hence one more "\n" than on the server.
  EXPECT_EQ(morna_test::ReadAll(Root() / "files.txt"),
            morna_test::ReadAll(m_Dir / "remote" / "files.txt") + "\n");
  EXPECT_EQ(morna_test::ReadAll(Root() / "version.txt"), "1.2.0.5");
  EXPECT_EQ(FilesBelow(Root()).size(), 7u);  // five files and the two lists, nothing else
}

// The next file's request waits on the wire behind the current one; a 404 on the third of five
// leaves the fourth and fifth unrequested (their folders exist, so they were queued), and the
// resume starts at the third.
TEST_F(DownloadTest, FailedFileLeavesTheRestUnrequestedAndResumesThere) {
  const std::vector<std::pair<std::string, std::string>> files = {{"a.bundle", "A1"},
                                                                  {"b.bundle", "B1"},
                                                                  {"c.bundle", "C1"},
                                                                  {"d.bundle", "D1"},
                                                                  {"e.bundle", "E1"}};
  Publish(files);
  RemoteFolder remote(m_Dir / "remote");
  remote.FailOnce("c.bundle");
  Compare(remote);
  // The comparison has already fetched files.txt; clearing it leaves only bundle requests for the
  // check below.
  remote.ClearRequests();

  ASSERT_TRUE(Download(remote, 0));
  EXPECT_EQ(m_Transfer->curHotUpdateCount(), 2);
  // Checking at once would prove little, as a request still on its way would not have arrived yet.
  // Serving the network for 200 ms and stepping three frames gives a wrongly sent d.bundle the
  // time to show up.
  engine::WebRequest::ServeUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
  for (int i = 0; i < 3; ++i) {
    engine::Runtime::Step(1.0 / 60.0);
  }
  EXPECT_EQ(remote.Requests(), (std::vector<std::string>{"a.bundle", "b.bundle", "c.bundle"}));
  EXPECT_FALSE(std::filesystem::exists(Root() / "d.bundle"));

  remote.ClearRequests();
  ASSERT_TRUE(Download(remote, m_Transfer->curHotUpdateCount()));
  EXPECT_EQ(remote.Requests(), (std::vector<std::string>{"c.bundle", "d.bundle", "e.bundle"}));
  EXPECT_EQ(m_Transfer->curHotUpdateCount(), 5);
  for (const auto& [name, content] : files) {
    EXPECT_EQ(morna_test::ReadAll(Root() / name), content) << name;
  }
}

TEST_F(DownloadTest, JournalCountsFilesOfAnUpdateCutOffForTheSameVersion) {
  Publish(FiveFiles());
  RemoteFolder remote(m_Dir / "remote");
  remote.FailOnce("c.bundle");
  // The version passed here becomes the first line of the journal, which decides later whether its
  // entries still count.
  Compare(remote, "1.2.0.5");
  ASSERT_TRUE(Download(remote, 0));
  // A file is entered once it is complete, so a and b are there with their digests and the failed
  // c.bundle is not.
  EXPECT_EQ(
      morna_test::ReadAll(Root() / ".hotupdate-journal"),
      "1.2.0.5\na.bundle|" + CUtility::Md5("A1") + "\nlua/b.lua|" + CUtility::Md5("B1") + "\n");

  // The rows build on each other and must stay in this order. Root() has no files.txt, so without
  // a journal all five files count as new; with it, 5 - 2 = 3 remain. The second row drops the
  // journal, and the third shows that going back to the first version does not revive it.
  const struct {
    const char* version;
    std::size_t toFetch;
  } starts[] = {
      {"1.2.0.5", 3},  // a and b came before the kill
      {"1.2.0.6", 5},  // another version: the journal is dropped
      {"1.2.0.5", 5},  // and stays dropped
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.version);
    // A fresh transfer remembers nothing of the download, so whatever it skips can come only from
    // the journal on disk.
    MakeTransfer();  // a new start
    Compare(remote, start.version);
    EXPECT_EQ(m_Transfer->plan().names.size(), start.toFetch);
  }
  EXPECT_FALSE(std::filesystem::exists(Root() / ".hotupdate-journal"));

  // The completion write leaves no journal behind.
  ASSERT_TRUE(Download(remote, 0));
  // The journal comes back with the first completed files and has to survive until the completion
  // write, since a stop in between would otherwise lose the progress.
  EXPECT_TRUE(std::filesystem::exists(Root() / ".hotupdate-journal"));
  ASSERT_TRUE(m_Transfer->WriteCompletion("1.2.0.5").ok());
  EXPECT_EQ(FilesBelow(Root()),
            (std::vector<std::string>{"a.bundle", "c.bundle", "d/e/d.bundle", "e.bundle",
                                      "files.txt", "lua/b.lua", "version.txt"}));
}

TEST_F(DownloadTest, UnchangedFilesAreNotFetched) {
  const std::string list = Publish(FiveFiles());
  std::string local = list;
  // An MD5 text has 32 digits, so the replacement changes the digest and leaves the rest of the
  // line intact. Only c.bundle now differs from the server's list.
  local.replace(local.find(CUtility::Md5("C1")), 32, std::string(32, '0'));
  // Only the list is written, not the bundles it names. The plan still leaves out the other four,
  // so the comparison goes by the local list and not by the files on disk.
  morna_test::WriteRaw(Root() / "files.txt", local);
  RemoteFolder remote(m_Dir / "remote");
  Compare(remote);
  EXPECT_EQ(m_Transfer->plan().names, (std::vector<std::string>{"c.bundle"}));
  ASSERT_TRUE(Download(remote, 0));
  EXPECT_EQ(remote.Requests(), (std::vector<std::string>{"files.txt", "c.bundle"}));
}

TEST_F(DownloadTest, ServerDyingMidFileLeavesNoHalfFile) {
  // The second body is large enough to be cut in the middle of the transfer: 150000 of 300000
  // bytes arrive. The small file before it must still count as done.
  Publish({{"a.bundle", "A1"}, {"big.bundle", std::string(300000, 'n')}});
  morna_test::WriteRaw(Root() / "big.bundle", "old big");
  RemoteFolder remote(m_Dir / "remote");
  remote.DieOn("big.bundle");
  Compare(remote);
  ASSERT_TRUE(Download(remote, 0));
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"failed"}));
  EXPECT_EQ(m_Transfer->curHotUpdateCount(), 1);
  EXPECT_EQ(morna_test::ReadAll(Root() / "big.bundle"), "old big");
  // Besides the old content, this shows that the partly filled temporary file was removed.
  EXPECT_EQ(FilesBelow(Root()), (std::vector<std::string>{"a.bundle", "big.bundle"}));
}

TEST_F(DownloadTest, NamesLeavingTheBundleRootAreNeverFetched) {
  morna_test::WriteRaw(m_Dir / "remote" / "x" / "y.txt", "bad");
  // The root is W/morna, so both relative names would end up as W/escape.txt, one directly and one
  // by a detour through the parent of W. The third is an absolute path.
  Publish({{"good.bundle", "G"}},
          "../escape.txt|abc|3\n../../W/escape.txt|abc|3\n/tmp/abs|abc|3\n");
  RemoteFolder remote(m_Dir / "remote");
  Compare(remote);
  EXPECT_EQ(m_Transfer->plan().names, (std::vector<std::string>{"good.bundle"}));
  ASSERT_TRUE(Download(remote, 0));
  // The refusals happen in the comparison, so not even a request goes out for those names.
  EXPECT_EQ(remote.Requests(), (std::vector<std::string>{"files.txt", "good.bundle"}));
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 1u + 3u);  // the logged list and three refusals
  EXPECT_FALSE(std::filesystem::exists(m_Dir / "W" / "escape.txt"));
  // Looks from one level above the bundle root, where a file that escaped by one step would be
  // listed.
  EXPECT_EQ(FilesBelow(m_Dir / "W"), (std::vector<std::string>{"morna/good.bundle"}));
}

TEST_F(DownloadTest, WriteFailuresAndShortSpaceAreFailedDownloads) {
  const struct {
    const char* name;
    std::string extraLine;
    const char* errorText;
  } cases[] = {
      // "blocked" is a file, so the folder for blocked/x.bundle cannot be made.
      {"no folder", "blocked/x.bundle|m|1\n", "download file error (blocked/x.bundle) : cannot"},
      // A folder stands where the file goes.
      {"folder in the way", "taken|m|1\n", "download file error (taken) : cannot"},
      {"no room", "huge.bundle|m|999999999999999\n", "MiB needed"},
  };
  // The server does have all three files, so each failure below comes from the local disk and not
  // from a 404.
  morna_test::WriteRaw(m_Dir / "remote" / "blocked" / "x.bundle", "x");
  morna_test::WriteRaw(m_Dir / "remote" / "taken", "t");
  morna_test::WriteRaw(m_Dir / "remote" / "huge.bundle", "h");
  morna_test::WriteRaw(Root() / "blocked", "a plain file");
  morna_test::WriteRaw(Root() / "taken" / "inside", "a folder");
  for (const auto& c : cases) {
    m_Log->Clear();
    m_Steps.events.clear();
    // All cases share one transfer, so the counter, the events and the log are reset by hand
    // before each.
    m_Transfer->setCurHotUpdateCount(0);
    // The listed digest "m" does no harm because the MD5 check is off. The size 999999999999999 is
    // about 909 TiB, more than the test disk has free.
    Publish({}, c.extraLine);
    RemoteFolder remote(m_Dir / "remote");
    Compare(remote);
    ASSERT_TRUE(Download(remote, 0)) << c.name;
    EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"failed"})) << c.name;
    EXPECT_TRUE(m_Log->Contains(LogLevel::Error, c.errorText)) << c.name;
    EXPECT_EQ(m_Transfer->curHotUpdateCount(), 0) << c.name;
  }
  // The obstacles themselves must survive: a failed download may not delete a file or folder that
  // stands in its way.
  EXPECT_EQ(morna_test::ReadAll(Root() / "blocked"), "a plain file");
  EXPECT_TRUE(std::filesystem::is_directory(Root() / "taken"));
}

TEST_F(DownloadTest, CompletionWriteThatCannotReplaceAListFails) {
  // A folder stands where a list goes, so the new list cannot be renamed over it (the tests run
  // as root, which a read-only folder would not stop). When files.txt cannot be replaced,
  // version.txt is not written either, so the next start compares the lists again.
  const struct {
    const char* blocked;
    std::vector<std::string> filesAfter;  // below the bundle root: no temporary file is left
  } cases[] = {
      {"files.txt", {"a.bundle", "files.txt/inside", "version.txt"}},
      // The completion marker stays, so the next start finishes the version.txt write.
      {"version.txt", {".hotupdate-completing", "a.bundle", "files.txt", "version.txt/inside"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    m_Log->Clear();
    // The case before left a folder in place of a list, which would break the setup of the next
    // one.
    std::filesystem::remove_all(Root());
    // The old digest differs from the published one, so a.bundle lands in the plan and there is a
    // download to complete.
    morna_test::WriteRaw(Root() / "files.txt", "a.bundle|old|2\n");
    morna_test::WriteRaw(Root() / "version.txt", "1.2.0.3");
    Publish({{"a.bundle", "A1"}});
    RemoteFolder remote(m_Dir / "remote");
    Compare(remote);
    ASSERT_TRUE(Download(remote, 0));
    // The obstacle is put up only now, because the comparison before it has to read files.txt as a
    // file. The plain file goes first, as a folder of the same name cannot be created beside it.
    std::filesystem::remove(Root() / c.blocked);
    morna_test::WriteRaw(Root() / c.blocked / "inside", "a folder");

    EXPECT_FALSE(m_Transfer->WriteCompletion("1.2.0.5").ok());
    EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "hot update: cannot write the new file list"));
    EXPECT_EQ(FilesBelow(Root()), c.filesAfter);
    if (std::string(c.blocked) == "files.txt") {
      EXPECT_EQ(morna_test::ReadAll(Root() / "version.txt"), "1.2.0.3");
    } else {
      EXPECT_EQ(morna_test::ReadAll(Root() / "files.txt"),
                morna_test::ReadAll(m_Dir / "remote" / "files.txt") + "\n");
    }
  }
}

TEST_F(DownloadTest, Md5IsCheckedOnlyWhenTheSettingIsOn) {
  // The content is 12 bytes long, as all the lines below say, so the size check passes and only
  // the digest can decide.
  morna_test::WriteRaw(m_Dir / "remote" / "a.bundle", "real content");
  morna_test::WriteRaw(Root() / "a.bundle", "old");
  const std::string wrong = "a.bundle|" + CUtility::Md5("other content") + "|12\n";
  const std::string right = "a.bundle|" + CUtility::Md5("real content") + "|12\n";
  // The digest's hexadecimal digits in upper case name the same content.
  std::string upperMd5 = CUtility::Md5("real content");
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold.
  std::transform(upperMd5.begin(), upperMd5.end(), upperMd5.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string upper = "a.bundle|" + upperMd5 + "|12\n";
  const struct {
    bool verify;
    std::string line;
    bool ok;
  } cases[] = {
      {true, wrong, false}, {true, right, true}, {true, upper, true}, {false, wrong, true}};
  for (const auto& c : cases) {
    setHotUpdateVerifyMd5(c.verify);
    m_Steps.events.clear();
    m_Transfer->setCurHotUpdateCount(0);
    // A case that succeeded has replaced the file, so the old content is put back; otherwise the
    // next failure could not be told from a success.
    morna_test::WriteRaw(Root() / "a.bundle", "old");
    Publish({}, c.line);
    RemoteFolder remote(m_Dir / "remote");
    Compare(remote);
    ASSERT_TRUE(Download(remote, 0));
    // "failed" is the only event a download reports here, so an empty list stands for success.
    EXPECT_EQ(m_Steps.events.empty(), c.ok);
    EXPECT_EQ(morna_test::ReadAll(Root() / "a.bundle"), c.ok ? "real content" : "old");
  }
  // The log is not cleared inside the loop, so the message of the first case is still there to be
  // found.
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "MD5 mismatch"));
}

TEST_F(DownloadTest, AnswersThatAreNotTheListedFileAreFailedDownloads) {
  // The limit is needed for the stalled case alone: it gets 2000 bytes and then nothing while the
  // connection stays open, so no other error would end it quickly.
  setHotUpdateLowSpeedLimit({64 * 1024, 1.0});  // well above what a stalled answer moves
  const std::string content(4000, 'z');
  const struct {
    const char* name;
    RemoteFolder::Fault fault;
    const char* errorText;
  } cases[] = {
      {"short", RemoteFolder::Fault::Short,
       "size mismatch: the list says 4000 bytes, the server sent 2000 bytes"},
      {"no content", RemoteFolder::Fault::NoContent, "unexpected answer HTTP/1.1 204"},
      {"stall mid-body", RemoteFolder::Fault::Stall, "Request timeout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_Log->Clear();
    m_Steps.events.clear();
    m_Transfer->setCurHotUpdateCount(0);
    morna_test::WriteRaw(Root() / "a.bundle", "old");
    Publish({{"a.bundle", content}});
    RemoteFolder remote(m_Dir / "remote");
    // Has to come before Compare, whose fetch of files.txt is the first request the server
    // handles.
    remote.Inject("a.bundle", c.fault);
    Compare(remote);
    ASSERT_TRUE(Download(remote, 0));
    EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"failed"}));
    EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "download file error (a.bundle) : "));
    // The line before checks the common prefix with the file name; this one checks that the reason
    // is the one that belongs to the fault.
    EXPECT_TRUE(m_Log->Contains(LogLevel::Error, c.errorText));
    EXPECT_EQ(morna_test::ReadAll(Root() / "a.bundle"), "old");
    EXPECT_EQ(FilesBelow(Root()), (std::vector<std::string>{"a.bundle"}));
  }
  // Puts the default limit back, so that slow answers in later tests are not cut off.
  setHotUpdateLowSpeedLimit({});
}

TEST_F(DownloadTest, NamesWithUrlCharactersAreFetchedAsTheyAre) {
  // Each name holds something an address treats specially: "#" starts a fragment, "?" a query,
  // "%41" decodes to "A", and "+" can be read as a space. Unless they are escaped, the server
  // would be asked for another name. The last one has bytes outside ASCII and lies in a folder.
  const std::vector<std::pair<std::string, std::string>> files = {{"a#b.bin", "hash"},
                                                                  {"q?x=1.bin", "query"},
                                                                  {"pct%41.bin", "percent"},
                                                                  {"sp ace+plus.bin", "space"},
                                                                  {"lua/\xE4\xB8\xAD.lua", "utf8"}};
  Publish(files);
  RemoteFolder remote(m_Dir / "remote");
  Compare(remote);
  ASSERT_TRUE(Download(remote, 0));
  EXPECT_TRUE(m_Steps.events.empty());
  for (const auto& [name, content] : files) {
    EXPECT_EQ(morna_test::ReadAll(Root() / name), content) << name;
  }
  // pctA.bin is what "pct%41.bin" would become if the name were decoded on its way to the disk.
  EXPECT_FALSE(std::filesystem::exists(Root() / "pctA.bin"));
}

TEST_F(DownloadTest, StaleTemporaryFilesGoBeforeTheDownload) {
  // A temporary file is named with a dot, the file name, ".part-" and six characters. One lies at
  // the top and one in a subfolder, so the cleanup has to search the whole tree, and b.lua is not
  // even in the new list.
  morna_test::WriteRaw(Root() / ".a.bundle.part-AbC123", "half of a killed download");
  morna_test::WriteRaw(Root() / "lua" / ".b.lua.part-XyZ789", "half");
  // Starts with a dot as well but lacks the ".part-" ending, so the cleanup must leave it alone.
  morna_test::WriteRaw(Root() / ".hidden.bundle", "not ours");
  Publish({{"a.bundle", "A1"}});
  RemoteFolder remote(m_Dir / "remote");
  Compare(remote);
  ASSERT_TRUE(Download(remote, 0));
  EXPECT_EQ(FilesBelow(Root()), (std::vector<std::string>{".hidden.bundle", "a.bundle"}));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "removed the stale temporary file"));
}

TEST_F(DownloadTest, ListOverTheCapIsAFailedFetchAndLongListsAreLoggedInPart) {
  std::string extra;
  for (int i = 0; i < 4000; ++i) {
    extra += "file" + std::to_string(i) + ".bundle|0123456789abcdef0123456789abcdef|1\n";
  }
  const std::string list = Publish({}, extra);
  // Guards the test itself: if the logging limit were raised above this list, the check for the
  // clipped text would have no meaning.
  ASSERT_GT(list.size(), kMaxLoggedListBytes);
  RemoteFolder remote(m_Dir / "remote");
  Compare(remote);
  // Clipping affects the log text only; the comparison still works on all 4000 lines.
  EXPECT_EQ(m_Transfer->plan().names.size(), 4000u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "more bytes left out)"));

  m_Log->Clear();
  // One byte below the size of the list that has just passed, so the cap is the only thing that
  // changed.
  setHotUpdateMaxListBytes(list.size() - 1);
  // Started directly, since Compare waits for a list to arrive and this fetch is meant to fail.
  // The log message marks the end instead.
  m_Owner->StartRoutine(m_Transfer->CompareFileLists(remote.BaseUrl() + "/files.txt"));
  ASSERT_TRUE(StepUntil([&] { return m_Log->Contains(LogLevel::Error, "files.txt : "); }));
  // The 4000 entries of the first comparison must be gone, or a download could follow an outdated
  // plan.
  EXPECT_TRUE(m_Transfer->plan().names.empty());
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "larger than the limit"));
  // Sets the cap to 64 MiB again (64 * 1048576 bytes) for the tests that follow.
  setHotUpdateMaxListBytes(64u << 20);
}

TEST_F(DownloadTest, FailedListFetchLeavesThePlanEmpty) {
  RemoteFolder remote(m_Dir / "remote");  // no files.txt there
  m_Owner->StartRoutine(m_Transfer->CompareFileLists(remote.BaseUrl() + "/files.txt"));
  // Both conditions are needed. No active request alone could also hold before the fetch begins,
  // and a recorded request alone could hold before the client has its answer.
  ASSERT_TRUE(StepUntil(
      [&] { return !remote.Requests().empty() && engine::WebRequest::activeCount() == 0; }));
  // One more frame lets the routine pick up the finished request and log the error.
  engine::Runtime::Step(1.0 / 60.0);
  EXPECT_TRUE(m_Transfer->plan().names.empty());
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, remote.BaseUrl() + "/files.txt : HTTP/1.1 404"));
}

}  // namespace
}  // namespace host::testing

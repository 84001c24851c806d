// The start-up sequence: states, decisions, popups, analytics events and the launch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/host/prepare/sequence_fixture.h"

namespace host::testing {
namespace {

using engine::LogLevel;

// These strings follow the "Class.method(arg)" form that RecordingJava builds, and the tests
// compare them exactly, so a change to an event's text or to that form has to be repeated here.
// The first two are the pair of calls that opens a start.
const std::string kStart1 =
    "UmengAnalytics.UmCustomEventParams(dot_init|initname,启动游戏|initid,1)";
const std::string kStart2 = "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":1})";
const std::string kCopy2 = "UmengAnalytics.UmCustomEvent(dot_2)";

// Gives the full call list of a start: the opening pair, then `extra` in order.
// Expected({kCopy2.c_str()}) yields three entries, which is what a start without extraction or hot
// update records.
std::vector<std::string> Expected(std::initializer_list<const char*> extra) {
  std::vector<std::string> out{kStart1, kStart2};
  for (const char* e : extra) {
    out.emplace_back(e);
  }
  return out;
}

TEST_F(SequenceTest, FirstStartWithoutNetworkExtractsAndLaunches) {
  // Both addresses replace the ones SetUp assigned, and must do so before the start reads them.
  // The connection to port 1 is refused, which stands for a device without a network.
  CAppConst::DYNAMIC_PARAM_URL = "http://127.0.0.1:1/adlink";
  CAppConst::UPDATE_URL = "http://127.0.0.1:1/update_control.txt";
  CGamePreparedMgr& mgr = StartGame();
  ASSERT_TRUE(RunToLaunch());
  // The fixture created this object as "UIGamePreparedPanel", so the sequence has renamed it.
  // ParametersDeliveredTwiceContinueOnce sends its message to the new name.
  EXPECT_EQ(mgr.name(), "~CGamePreparedMgr");
  EXPECT_EQ(mgr.preparedState(), State::Prepared);
  EXPECT_FALSE(mgr.sceneObject().activeSelf());  // the panel is gone
  EXPECT_EQ(m_FrameworkStarts, 1);
  // The whole list is compared, so an extra, missing or reordered event fails as well. Event 2
  // marks the beginning of the extraction and event 3 its success; kCopy2 closes the preparation.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{
                kStart1, kStart2,
                "UmengAnalytics.UmCustomEventParams(dot_init|initname,开始解压|initid,2)",
                "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":2})",
                "UmengAnalytics.UmCustomEventParams(dot_init|initname,解压成功|initid,3)",
                "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":3})", kCopy2}));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "request update_control.txt : Cannot connect"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "本地版本号: 1.2.0.3"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "服务器版本: 1.2.0.3"));
  EXPECT_EQ(LocalVersion(), "1.2.0.3");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "lua" / "luaMain.lua"), "luaMain = {}");
  // The preference holds the application's version, 1.2.0, and not the content version 1.2.0.3.
  // The second start below finds its own version there and leaves the packed files alone.
  EXPECT_EQ(engine::Prefs::GetString("shouldCopyPersistent"), "1.2.0");
  EXPECT_FALSE(CAppConst::REVIEW_STATE);

  // The second start of the same version skips the extraction.
  CGamePreparedMgr& again = StartGame();
  engine::Runtime::Step(1.0 / 60.0);
  EXPECT_EQ(again.preparedState(), State::None);
  ASSERT_TRUE(RunToLaunch());
  // Events 2 and 3 are absent, which shows that no extraction ran. StartGame emptied the recorded
  // calls, so the first start's events are not mixed in.
  EXPECT_EQ(Calls(), Expected({kCopy2.c_str()}));
}

TEST_F(SequenceTest, HotUpdateOfOneChangedFile) {
  // The control file's address comes from the ad-link answer only.
  CAppConst::UPDATE_URL = "http://127.0.0.1:1/wrong";
  const std::string control = m_Http.Url("/update_control.txt");
  // The "data" field is itself JSON stored as a string, hence the escaped quotes inside the raw
  // literal. The reviewVersion equals the application version 1.2.0, which is what turns
  // REVIEW_STATE on below.
  m_AdLink = R"({"code":0,"data":"{\"reviewVersion\":\"1.2.0\",\"updateUrl\":\")" + control +
             R"(\",\"gameServerUrl\":\"https://game.example\"}","message":"ok"})";
  // 1048576 bytes are 1024 * 1024, exactly one M, so the size comes out as 1.0 and the progress
  // text as "1.00M/1.00M" without rounding.
  const std::string big(1048576, 'b');
  // luaMain.lua has the same content as the packed one and so the same MD5 in both lists. Only
  // a.bundle, packed as "A0", differs and has to be fetched.
  Publish("1.2.0.5", 0, {{"lua/luaMain.lua", "luaMain = {}"}, {"a.bundle", big}});

  std::vector<std::string> observed;  // what a terminal line is told during the download
  // The observer is set through a static function and holds a reference to `observed`, so it is
  // replaced by an empty one further down, before the vector goes out of scope.
  CGamePreparedMgr::SetProgressObserver(
      [&](const std::string& step, float, const std::string& text, bool) {
        if (step == "en-4") {
          observed.push_back(text);
        }
      });
  CGamePreparedMgr& mgr = StartGame();
  std::vector<std::pair<float, int>> progress;  // fill and files downloaded, per frame
  std::string lastText;
  bool sawHotUpdate = false;
  // The condition runs after every frame, so it doubles as a sampler: it records the bar and the
  // file count while the state is HotUpdate, and ends the loop at the framework start.
  ASSERT_TRUE(StepUntil([&] {
    if (mgr.preparedState() == State::HotUpdate) {
      sawHotUpdate = true;
      progress.emplace_back(mgr.panel()->GetProgressBarValue(), mgr.curHotUpdateCount());
    }
    // The frame in which the bar fills up also completes the download and leaves HotUpdate.
    if (mgr.panel() && mgr.panel()->progressText()->text().find("M/") != std::string::npos) {
      lastText = mgr.panel()->progressText()->text();
    }
    return m_FrameworkStarts > 0;
  }));
  EXPECT_TRUE(sawHotUpdate);
  EXPECT_TRUE(CAppConst::REVIEW_STATE);
  EXPECT_EQ(CAppConst::UPDATE_URL, control);
  EXPECT_EQ(CAppConst::GAME_SERVER_URL, "https://game.example");
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "Veltrix 游戏服地址：https://game.example"));
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"files.txt", "a.bundle"}));
  // The size counts a.bundle alone; the unchanged Lua file adds nothing to it.
  EXPECT_EQ(mgr.hotUpdateResourceSize(), 1.0f);
  EXPECT_EQ(lastText, "1.00M/1.00M");
  CGamePreparedMgr::SetProgressObserver({});
  ASSERT_FALSE(observed.empty());
  EXPECT_EQ(observed.back(), "1.00M/1.00M");
  for (const auto& [fill, done] : progress) {
    EXPECT_TRUE(fill < 1.0f || done == 1);  // full only when done
  }
  EXPECT_EQ(LocalVersion(), "1.2.0.5");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "a.bundle"), big);
  // The local list is the remote text with one more line break. The remote list already ends in
  // one, so the file closes with an empty line.
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "files.txt"), m_Remote["files.txt"] + "\n");
  const std::vector<std::string>& calls = Calls();
  // Only the last five calls are compared, because this is also a first start and the extraction's
  // events come before them. Event 4 opens the hot update and event 5 reports its success.
  const std::vector<std::string> tail(calls.end() - 5, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "UmengAnalytics.UmCustomEventParams(dot_init|initname,开始热更|initid,4)",
                      "UmengAnalytics.UmCustomEvent(dot_4)",
                      "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":4})",
                      "UmengAnalytics.UmCustomEventParams(dot_init|initname,热更成功|initid,5)",
                      "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":5})"}));
}

TEST_F(SequenceTest, IdenticalListsLaunchWithoutDownloading) {
  Publish("1.2.0.5", 0, {{"lua/luaMain.lua", "luaMain = {}"}, {"a.bundle", "A0"}});
  StartGame();
  ASSERT_TRUE(RunToLaunch());
  // The newer version makes the sequence ask for the list, but equal MD5 values leave no file to
  // fetch. Without a download version.txt is not rewritten, so a later start compares the lists
  // again.
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"files.txt"}));
  EXPECT_EQ(LocalVersion(), "1.2.0.3");  // unchanged
}

TEST_F(SequenceTest, InterruptedCompletionWriteIsFinishedWhenNothingIsLeftToFetch) {
  // A marker is the trace of a completion write that was cut off. It counts only if it names the
  // version on offer and the list could be compared: then version.txt is brought up to date. A
  // marker for another version is dropped, and one that cannot be judged yet is kept for a later
  // start.
  const struct {
    const char* marker;  // what the completion marker names; "" for none
    bool listFails;
    const char* versionAfter;
    bool markerAfter;
  } cases[] = {
      {"", false, "1.2.0.3", false},         // identical lists alone leave version.txt as it is
      {"1.2.0.5", false, "1.2.0.5", false},  // killed between files.txt and version.txt
      {"1.2.0.4", false, "1.2.0.3", false},  // a stale marker of another version
      // Without the list nothing shows that files.txt was written: the marker waits.
      {"1.2.0.5", true, "1.2.0.3", true},
  };
  Publish("1.2.0.5", 0, {{"lua/luaMain.lua", "luaMain = {}"}, {"a.bundle", "A0"}});
  StartGame();
  ASSERT_TRUE(RunToLaunch());  // the extraction; the lists are identical
  const std::filesystem::path marker = m_Dir / "W" / "morna" / ".hotupdate-completing";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    morna_test::WriteRaw(m_Dir / "W" / "morna" / "version.txt", "1.2.0.3");
    if (*c.marker != '\0') {
      morna_test::WriteRaw(marker, c.marker);
    }
    if (c.listFails) {
      // The server thread reads the same set under this mutex. It erases the name when it refuses
      // the request, so the failure lasts for one request and does not reach the next case.
      std::lock_guard lock(m_Mutex);
      m_FailOnce.insert("files.txt");
    }
    StartGame();
    ASSERT_TRUE(RunToLaunch());
    EXPECT_EQ(LocalVersion(), c.versionAfter);
    EXPECT_EQ(std::filesystem::exists(marker), c.markerAfter);
    // The last case leaves its marker in place. Removing a file that is already gone is no error,
    // so the call suits the other cases too.
    std::filesystem::remove(marker);
  }
}

TEST_F(SequenceTest, FailedExtractionAsksToRetryAndDoesNotLaunch) {
  // The packed list names a file the package lacks: the copy fails as it does without room.
  const std::filesystem::path packed = m_Dir / "D" / "StreamingAssets";
  // The added line names late.bundle with "m" in the MD5 field and a size of 5. The file written
  // later, "later", has five bytes but not that MD5, and the extraction still succeeds, so the
  // copy does not depend on the hash.
  morna_test::WriteRaw(packed / "files.txt",
                       morna_test::ReadAll(packed / "files.txt") + "late.bundle|m|5\n");
  CGamePreparedMgr& mgr = StartGame();
  // The panel may not exist in the first frames, so the pointer is tested before the popup is
  // asked for.
  ASSERT_TRUE(StepUntil([&] { return mgr.panel() && mgr.panel()->popup()->activeSelf(); }));
  EXPECT_EQ(mgr.panel()->popupText()->text(), "en-8");
  EXPECT_FALSE(mgr.panel()->cancelButton()->sceneObject().activeSelf());
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "1 packed file(s) could not be copied"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "the extraction needs"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "popup 1 opened with text key \"8\""));
  for (int i = 0; i < 30; ++i) {
    engine::Runtime::Step(1.0 / 60.0);  // nothing goes on alone
  }
  EXPECT_EQ(m_FrameworkStarts, 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         kStart1, kStart2,
                         "UmengAnalytics.UmCustomEventParams(dot_init|initname,开始解压|initid,2)",
                         "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":2})"}));
  // The preference is still empty, so a restart at this point would extract again instead of
  // taking half a package for a full one.
  EXPECT_EQ(engine::Prefs::GetString("shouldCopyPersistent"), "");

  // With the file there, OK runs the extraction again, which now ends and launches.
  morna_test::WriteRaw(packed / "late.bundle", "later");
  mgr.panel()->okButton()->Press();
  // Pressing OK closes the popup at once, before another frame runs. That keeps the RunToLaunch
  // that follows from passing with the old question still on screen.
  EXPECT_FALSE(mgr.panel()->popup()->activeSelf());
  ASSERT_TRUE(RunToLaunch());
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "late.bundle"), "later");
  EXPECT_EQ(engine::Prefs::GetString("shouldCopyPersistent"), "1.2.0");
  EXPECT_EQ(Calls().back(), kCopy2);
}

TEST_F(SequenceTest, ControlFileOverItsCapLaunchesWithoutUpdate) {
  Publish("1.2.0.5", 0, {{"a.bundle", "A1"}});
  {
    std::lock_guard lock(m_Mutex);
    m_Control += std::string(64 * 1024, '#');
  }
  StartGame();
  ASSERT_TRUE(RunToLaunch());
  EXPECT_TRUE(m_Log->Contains(
      LogLevel::Error,
      "request update_control.txt : the answer is larger than the limit of 65536 bytes"));
  EXPECT_TRUE(Fetched().empty());
  EXPECT_EQ(LocalVersion(), "1.2.0.3");
}

TEST_F(SequenceTest, StoreUpdateDecisions) {
  // The local version is 1.2.0.3. A lower or equal remote version launches whatever the mode. For
  // a higher one in the first three numbers, mode 0 launches, mode 1 asks with popup 2, which can
  // be declined, and modes 2 and 7 give popup 3, which cannot. "1.2.0.x" does not read as a
  // version and counts as no update.
  const struct {
    const char* remote;
    int mode;
    int popup;  // 0: launch
  } cases[] = {{"1.1.9.9", 2, 0}, {"1.2.0.3", 2, 0}, {"1.3.0.0", 0, 0}, {"1.2.1.0", 1, 2},
               {"1.3.0.0", 2, 3}, {"1.3.0.0", 7, 3}, {"1.2.0.x", 2, 0}};
  for (const auto& c : cases) {
    Publish(c.remote, c.mode, {});
    // StartGame drops all objects, so a popup left open by the previous case cannot satisfy the
    // wait below.
    CGamePreparedMgr& mgr = StartGame();
    if (c.popup == 0) {
      ASSERT_TRUE(RunToLaunch()) << c.remote;
      continue;
    }
    ASSERT_TRUE(StepUntil([&] { return mgr.panel() && mgr.panel()->popup()->activeSelf(); }))
        << c.remote;
    EXPECT_EQ(mgr.panel()->cancelButton()->sceneObject().activeSelf(), c.popup == 2) << c.remote;
    EXPECT_EQ(mgr.panel()->popupText()->text(), c.popup == 2 ? "en-7" : "en-6") << c.remote;
    // OK opens the store and may be pressed again; the popup stays.
    mgr.panel()->okButton()->Press();
    mgr.panel()->okButton()->Press();
    // The control file carries two store addresses. The fixture runs as the Editor platform, which
    // reads the Android lines, so the first of the two is opened.
    EXPECT_EQ(engine::Application::openedUrls().back(), "https://store.example/app");
    for (int i = 0; i < 20; ++i) {
      engine::Runtime::Step(1.0 / 60.0);
    }
    // Opening the store does not count as an answer: after 20 more frames the sequence still waits
    // in CheckVersion and the framework has not started.
    EXPECT_EQ(mgr.preparedState(), State::CheckVersion) << c.remote;
    EXPECT_EQ(m_FrameworkStarts, 0) << c.remote;
    EXPECT_TRUE(mgr.panel()->popup()->activeSelf());
  }
  EXPECT_TRUE(Fetched().empty());  // no file list for a store update
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "counted as no update"));
}

TEST_F(SequenceTest, DeclinedOptionalUpdateIsNotAskedAgainForThatVersion) {
  const struct {
    const char* remote;
    bool popup;
  } starts[] = {{"1.3.0.0", true}, {"1.3.0.0", false}, {"1.3.0.1", true}};
  for (const auto& s : starts) {
    Publish(s.remote, 1, {});
    CGamePreparedMgr& mgr = StartGame();
    if (!s.popup) {
      ASSERT_TRUE(RunToLaunch()) << s.remote;
      EXPECT_FALSE(mgr.panel()->popup()->activeSelf());
      continue;
    }
    ASSERT_TRUE(StepUntil([&] { return mgr.panel() && mgr.panel()->popup()->activeSelf(); }))
        << s.remote;
    mgr.panel()->cancelButton()->Press();
    EXPECT_EQ(engine::Prefs::GetString("UpdateTipVersion"), s.remote);
    EXPECT_FALSE(mgr.panel()->popup()->activeSelf());
    // Declining does not end the game: the sequence goes on and launches with the content it has.
    ASSERT_TRUE(RunToLaunch()) << s.remote;
  }
}

TEST_F(SequenceTest, FailedDownloadResumesAfterOk) {
  // None of these five names is in the packed list, so all of them have to be downloaded, in list
  // order.
  std::vector<std::pair<std::string, std::string>> five;
  for (int i = 1; i <= 5; ++i) {
    five.emplace_back("f" + std::to_string(i) + ".bundle", "new " + std::to_string(i));
  }
  Publish("1.2.0.5", 0, five);
  {
    std::lock_guard lock(m_Mutex);
    m_FailOnce.insert("f3.bundle");
  }
  CGamePreparedMgr& mgr = StartGame();
  ASSERT_TRUE(StepUntil([&] { return mgr.panel() && mgr.panel()->popup()->activeSelf(); }));
  EXPECT_EQ(mgr.preparedState(), State::HotUpdate);
  // f1 and f2 are in place and f3 was refused, so the count stops at 2. Event 6 is sent where a
  // completed update would send event 5.
  EXPECT_EQ(mgr.curHotUpdateCount(), 2);
  EXPECT_EQ(mgr.panel()->popupText()->text(), "en-8");
  EXPECT_FALSE(mgr.panel()->cancelButton()->sceneObject().activeSelf());
  EXPECT_EQ(Calls().back(), "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":6})");
  for (int i = 0; i < 30; ++i) {
    engine::Runtime::Step(1.0 / 60.0);  // nothing goes on alone
  }
  EXPECT_EQ(m_FrameworkStarts, 0);
  // The version stays old until every file has arrived. Raising it earlier would let the next
  // start take an incomplete update for a finished one.
  EXPECT_EQ(LocalVersion(), "1.2.0.3");

  mgr.panel()->okButton()->Press();
  EXPECT_FALSE(mgr.panel()->popup()->activeSelf());
  ASSERT_TRUE(RunToLaunch());
  // The retry asks again for f3 only and then goes on to f4 and f5. Neither the list nor the two
  // finished files are fetched a second time.
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"files.txt", "f1.bundle", "f2.bundle", "f3.bundle",
                                                 "f3.bundle", "f4.bundle", "f5.bundle"}));
  EXPECT_EQ(LocalVersion(), "1.2.0.5");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "f5.bundle"), "new 5");
}

TEST_F(SequenceTest, UpdateCutOffByARestartResumesWithTheFileThatFailed) {
  std::vector<std::pair<std::string, std::string>> five;
  for (int i = 1; i <= 5; ++i) {
    five.emplace_back("f" + std::to_string(i) + ".bundle", "new " + std::to_string(i));
  }
  Publish("1.2.0.5", 0, five);
  {
    std::lock_guard lock(m_Mutex);
    m_FailOnce.insert("f3.bundle");
  }
  CGamePreparedMgr& mgr = StartGame();
  ASSERT_TRUE(StepUntil([&] { return mgr.panel() && mgr.panel()->popup()->activeSelf(); }));
  // The player gives up and starts the game again.
  StartGame();
  ASSERT_TRUE(RunToLaunch());
  // A restart loses what was held in memory, so files.txt is fetched again. f1 and f2 are not,
  // because the journal in the storage folder remembers them.
  EXPECT_EQ(Fetched(),
            (std::vector<std::string>{"files.txt", "f1.bundle", "f2.bundle", "f3.bundle",
                                      "files.txt", "f3.bundle", "f4.bundle", "f5.bundle"}));
  EXPECT_EQ(LocalVersion(), "1.2.0.5");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "files.txt"), m_Remote["files.txt"] + "\n");
  EXPECT_FALSE(std::filesystem::exists(m_Dir / "W" / "morna" / ".hotupdate-journal"));

  // Every file arrived but the start ended before the completion write: the next start writes
  // the lists without fetching a file.
  Publish("1.2.0.6", 0, {{"f1.bundle", "newer 1"}});
  std::string journal = "1.2.0.6\nf1.bundle|" + CUtility::Md5("newer 1") + "\n";
  morna_test::WriteRaw(m_Dir / "W" / "morna" / "f1.bundle", "newer 1");
  morna_test::WriteRaw(m_Dir / "W" / "morna" / ".hotupdate-journal", journal);
  {
    std::lock_guard lock(m_Mutex);
    // Emptying the record makes the comparison below cover just the two starts that follow.
    m_Fetched.clear();
  }
  // While the list cannot be fetched, the journal alone changes nothing.
  {
    std::lock_guard lock(m_Mutex);
    m_FailOnce.insert("files.txt");
  }
  StartGame();
  ASSERT_TRUE(RunToLaunch());
  EXPECT_EQ(LocalVersion(), "1.2.0.5");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / ".hotupdate-journal"), journal);
  StartGame();
  ASSERT_TRUE(RunToLaunch());
  // The server notes a name before it refuses it, so the failed request for the list is the first
  // entry and the successful one the second. f1.bundle never appears.
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"files.txt", "files.txt"}));
  EXPECT_EQ(LocalVersion(), "1.2.0.6");
  EXPECT_FALSE(std::filesystem::exists(m_Dir / "W" / "morna" / ".hotupdate-journal"));
}

TEST_F(SequenceTest, CompletionWriteFailureShowsTheRetryPopup) {
  Publish("1.2.0.5", 0, {{"lua/luaMain.lua", "luaMain = {}"}, {"a.bundle", "A1"}});
  const std::filesystem::path list = m_Dir / "W" / "morna" / "files.txt";
  CGamePreparedMgr& mgr = StartGame();
  // Once the lists are compared, a folder takes the place of files.txt: the completion write
  // cannot replace it.
  ASSERT_TRUE(StepUntil([&] { return mgr.preparedState() == State::HotUpdate; }));
  // The file has to go first, since a folder of the same name cannot be created beside it. The
  // switch waits for HotUpdate because the old list must still be readable while it is compared
  // with the remote one.
  std::filesystem::remove(list);
  morna_test::WriteRaw(list / "inside", "a folder");
  ASSERT_TRUE(StepUntil([&] { return mgr.panel()->popup()->activeSelf(); }));
  EXPECT_EQ(mgr.panel()->popupText()->text(), "en-8");
  EXPECT_EQ(Calls().back(), "VeltrixAnalyticsBridge.VeltrixCustomEvent(init;{\"init_id\":6})");
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "hot update: cannot write the new file list"));
  for (int i = 0; i < 30; ++i) {
    engine::Runtime::Step(1.0 / 60.0);
  }
  EXPECT_EQ(m_FrameworkStarts, 0);
  // The list could not be written, and version.txt has not moved either. If it had, the next start
  // would see no update and the list would stay out of date.
  EXPECT_EQ(LocalVersion(), "1.2.0.3");

  // With the way clear, OK writes the lists without fetching anything again.
  std::filesystem::remove_all(list);
  // The folder is out of the way before OK is pressed, as the press starts the new attempt.
  // a.bundle shows up once in the record, so only the completion write was repeated.
  mgr.panel()->okButton()->Press();
  ASSERT_TRUE(RunToLaunch());
  EXPECT_EQ(Fetched(), (std::vector<std::string>{"files.txt", "a.bundle"}));
  EXPECT_EQ(LocalVersion(), "1.2.0.5");
  EXPECT_EQ(morna_test::ReadAll(list), m_Remote["files.txt"] + "\n");
}

TEST_F(SequenceTest, LongFramesDoNotFillTheBarWhileTheLastFileIsOnItsWay) {
  // Three changed files; frames of 0.2 s; the server holds the last file until the test lets
  // it go. A bar that filled now would write the new list and version without that file.
  Publish("1.2.0.5", 0, {{"f1.bundle", "new 1"}, {"f2.bundle", "new 2"}, {"f3.bundle", "new 3"}});
  // Both flags are shared between the test's thread and the server's: `asked` tells the test that
  // the request for f3 has come in, and `release` lets the handler answer.
  std::atomic<bool> asked{false};
  std::atomic<bool> release{false};
  morna_test::LocalHttpServer holding;
  holding.server().Get("/res/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    if (name == "f3.bundle") {
      asked = true;
      for (int i = 0; i < 1000 && !release; ++i) {  // at most 10 s
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // The mutex is taken only after the wait. Held during it, it would block every other user of
    // the shared maps for up to 10 s.
    std::lock_guard lock(m_Mutex);
    res.set_content(m_Remote[name], "application/octet-stream");
  });
  holding.Start();
  const struct ReleaseOnExit {
    std::atomic<bool>& flag;
    ~ReleaseOnExit() { flag = true; }
  } releaseOnExit{release};  // before the server stops, so that it need not wait 10 s
  {
    std::lock_guard lock(m_Mutex);
    const std::string from = m_Http.Url("/res");
    // The control file names the base address twice, so the replacement repeats until none is
    // left. It ends because the other server has its own port and its address does not contain the
    // old one. All files, the list included, now come from the holding server.
    for (std::size_t at; (at = m_Control.find(from)) != std::string::npos;) {
      m_Control.replace(at, from.size(), holding.Url("/res"));
    }
  }

  CGamePreparedMgr& mgr = StartGame();
  std::vector<std::pair<float, int>> progress;  // fill and files downloaded, per frame
  const auto frame = [&] {
    engine::Runtime::Step(0.2);
    if (mgr.preparedState() == State::HotUpdate) {
      progress.emplace_back(mgr.panel()->GetProgressBarValue(), mgr.curHotUpdateCount());
    }
  };
  ASSERT_TRUE(morna_test::PumpUntil([&] {
    frame();
    return asked.load();
  }));
  // Thirty frames of 0.2 s are 6 s of game time, far more than the bar needs to catch up, while
  // little real time passes. If it could run past the count, it would do so here.
  for (int i = 0; i < 30; ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(mgr.preparedState(), State::HotUpdate);
  EXPECT_EQ(mgr.curHotUpdateCount(), 2);
  // Two of three files are there, so the bar rests at 2/3 however long the frames are.
  EXPECT_FLOAT_EQ(mgr.panel()->GetProgressBarValue(), 2.0f / 3.0f);
  EXPECT_EQ(m_FrameworkStarts, 0);
  EXPECT_EQ(LocalVersion(), "1.2.0.3");

  release = true;
  ASSERT_TRUE(morna_test::PumpUntil([&] {
    frame();
    return m_FrameworkStarts > 0;
  }));
  // This covers the samples of the whole run, before and after the release: a full bar is accepted
  // only together with a count of 3.
  for (const auto& [fill, done] : progress) {
    EXPECT_TRUE(fill < 1.0f || done == 3) << fill << " with " << done << " files";
  }
  EXPECT_EQ(LocalVersion(), "1.2.0.5");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "f3.bundle"), "new 3");
  EXPECT_EQ(morna_test::ReadAll(m_Dir / "W" / "morna" / "files.txt"), m_Remote["files.txt"] + "\n");
}

TEST_F(SequenceTest, ParametersDeliveredTwiceContinueOnce) {
  // The two sources disagree on purpose. The answer's 9.9.9 does not match the application version
  // and leaves the review state off, while the message's 1.2.0 would turn it on, so the final
  // values tell which one was applied last.
  m_AdLink =
      R"({"code":0,"data":"{\"reviewVersion\":\"9.9.9\",\"updateUrl\":\"\",\"gameServerUrl\":\"\"}"})";
  CGamePreparedMgr& mgr = StartGame();
  engine::Runtime::Step(1.0 / 60.0);
  engine::SendMessage("~CGamePreparedMgr", "ListenCallBack",
                      R"({"reviewVersion":"1.2.0","updateUrl":"","gameServerUrl":"https://gs"})");
  ASSERT_TRUE(RunToLaunch());
  EXPECT_EQ(mgr.preparedState(), State::Prepared);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Warning, "arrived again"));
  // A second pass through the preparation would record kCopy2 twice and could start the framework
  // again, so both are counted.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), kCopy2), 1);
  // The message's parameters came first; the network answer, applied later, is what stays.
  EXPECT_FALSE(CAppConst::REVIEW_STATE);
  EXPECT_EQ(CAppConst::GAME_SERVER_URL, "");
  EXPECT_EQ(m_FrameworkStarts, 1);
}

TEST_F(SequenceTest, UnreadableAdLinkAnswerKeepsTheSettings) {
  m_AdLink = "<html>maintenance</html>";
  // The value is set before the start so that an overwrite, even with an empty text, would be
  // noticed. The server sends the page as a successful answer, so the failure comes from reading
  // it and not from the request.
  CAppConst::GAME_SERVER_URL = "https://compiled.in";
  StartGame();
  ASSERT_TRUE(RunToLaunch());
  EXPECT_EQ(CAppConst::GAME_SERVER_URL, "https://compiled.in");
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "the ad-link answer has no dynamic parameters"));
}

TEST(ChaseFillTest, ChasesTheCountAndNeverPassesIt) {
  // The step fits 8 * frame * lag, with the lag counted in files, divided by max. One file behind
  // for 0.1 s gives 0.8 / 3; three behind for 0.05 s give 1.2 / 3. Two behind for 0.2 s would give
  // 3.2 files, so the fill stops at 2 / 3. An empty result means the bar has nothing to do, which
  // includes a max of 0.
  const struct {
    const char* name;
    float fill;
    int cur, max;
    double frame;
    std::optional<float> next;
  } cases[] = {
      {"8 files per second", 0.0f, 1, 3, 0.1, 0.8f / 3.0f},
      {"faster the further it lags", 0.0f, 3, 3, 0.05, 1.2f / 3.0f},
      {"a frame of 0.2 s stops at the count", 0.0f, 2, 3, 0.2, 2.0f / 3.0f},
      {"a frame of 0.25 s stops at the count", 0.0f, 2, 3, 0.25, 2.0f / 3.0f},
      {"a frame of 1/3 s stops at the count", 0.0f, 2, 3, 1.0 / 3.0, 2.0f / 3.0f},
      {"from part way", 1.0f / 3.0f, 2, 3, 0.25, 2.0f / 3.0f},
      {"full once every file is there", 0.5f, 3, 3, 1.0 / 3.0, 1.0f},
      {"one file, long frame", 0.0f, 1, 1, 0.25, 1.0f},
      {"caught up", 2.0f / 3.0f, 2, 3, 0.2, std::nullopt},
      {"nothing downloaded", 0.0f, 0, 3, 0.2, std::nullopt},
      {"an empty list", 0.0f, 0, 0, 0.2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<float> next = CGamePreparedMgr::ChaseFill(c.fill, c.cur, c.max, c.frame);
    // This is an ASSERT because the lines below read both optionals, and an empty one must not be
    // dereferenced.
    ASSERT_EQ(next.has_value(), c.next.has_value());
    if (next) {
      EXPECT_FLOAT_EQ(*next, *c.next);
      // The float comparison above tolerates a small rounding error, this one does not: even a
      // tiny step past the count would break the rule that the bar is full only when every file
      // has arrived.
      EXPECT_LE(*next, static_cast<float>(c.cur) / static_cast<float>(c.max));
    }
  }
}

TEST(FormatNumberTest, GroupsAndTwoDecimals) {
  // Rounding comes before grouping: 999.999 becomes 1000.00 and only then gets its comma. The
  // minus sign does not count as a digit, so -1234.5 is grouped like 1234.5.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0.00"},         {1.0, "1.00"},         {2.999, "3.00"},
               {1234.5, "1,234.50"},  {999.999, "1,000.00"}, {1234567.891, "1,234,567.89"},
               {-1234.5, "-1,234.50"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CGamePreparedMgr::FormatNumber(c.value), c.text) << c.value;
  }
}

}  // namespace
}  // namespace host::testing

// The hot-update formats: the control file, the version rule and the file-list comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "host/prepare/control_file.h"
#include "host/prepare/file_list.h"
#include "host/prepare/version_code.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using engine::LogLevel;
using engine::Platform;

// The functions tested here take texts and return values without a server or a running transfer.
// What they report goes to the log, so the fixture captures it; tests that loop over cases clear
// it each time, or the counts would add up.
class FormatsTest : public ::testing::Test {
 protected:
  morna_test::LogCapture m_Log;
};

TEST_F(FormatsTest, ControlFileByPlatform) {
  const std::string sixLines =
      "1.2.0.5,1\n1.3.0.7,2\nhttps://cdn/android\nhttps://cdn/ios\nmarket://store\nitms://store";
  // The expected values stand in the order version, forced-update state, base address, list
  // address and store address. The list address is the base address with "/files.txt" added.
  const struct {
    const char* name;
    std::string text;
    Platform platform;
    HotUpdateInfo expected;
    bool parseError;
  } cases[] = {
      {"android",
       sixLines,
       Platform::Android,
       {"1.2.0.5", 1, "https://cdn/android", "https://cdn/android/files.txt", "market://store"},
       false},
      {"editor reads the Android lines",
       sixLines,
       Platform::Editor,
       {"1.2.0.5", 1, "https://cdn/android", "https://cdn/android/files.txt", "market://store"},
       false},
      {"ios",
       sixLines,
       Platform::IOS,
       {"1.3.0.7", 2, "https://cdn/ios", "https://cdn/ios/files.txt", "itms://store"},
       false},
      // Windows line ends: version and base address lose the "\r", the store address keeps it.
      {"crlf on android",
       "1.2.0.5,0\r\n1.2.0.5,0\r\nhttp://h/a\r\nhttp://h/i\r\nstore\r\nios\r\n",
       Platform::Android,
       {"1.2.0.5", 0, "http://h/a", "http://h/a/files.txt", "store\r"},
       false},
      // Five lines on iOS: line 6 is missing; what lines 2 and 4 gave stays.
      {"five lines on ios",
       "1.2.0.5,0\n1.2.0.6,1\nhttp://h/a\nhttp://h/i\nstore",
       Platform::IOS,
       {"1.0.0.0", 0, "http://h/i", "http://h/i/files.txt", ""},
       true},
      {"mode abc",
       "1.2.0.5,abc\n\nhttp://h/a\n\nstore",
       Platform::Android,
       {"1.0.0.0", 0, "", "", ""},
       true},
      {"no mode",
       "1.2.0.5\n\nhttp://h/a\n\nstore",
       Platform::Android,
       {"1.0.0.0", 0, "", "", ""},
       true},
      {"mode with spaces",
       "1.2.0.5, 2 \n\nhttp://h/a\n\nstore",
       Platform::Android,
       {"1.2.0.5", 2, "http://h/a", "http://h/a/files.txt", "store"},
       false},
      {"desktop takes nothing", sixLines, Platform::Desktop, {"1.2.0.3", 0, "", "", ""}, false},
      // Saved with a UTF-8 byte-order mark: the mark is not part of the version code.
      {"bom",
       "\xEF\xBB\xBF" + sixLines,
       Platform::Android,
       {"1.2.0.5", 1, "https://cdn/android", "https://cdn/android/files.txt", "market://store"},
       false},
  };
  for (const auto& c : cases) {
    m_Log->Clear();
    HotUpdateInfo info;
    info.serverVersionCode = "1.2.0.3";  // the local version, set before the parse
    ResolveServerInfo(c.text, c.platform, info);
    EXPECT_EQ(info.serverVersionCode, c.expected.serverVersionCode) << c.name;
    EXPECT_EQ(info.forcedUpdateState, c.expected.forcedUpdateState) << c.name;
    EXPECT_EQ(info.hotUpdateResUrl, c.expected.hotUpdateResUrl) << c.name;
    EXPECT_EQ(info.hotUpdateFilesUrl, c.expected.hotUpdateFilesUrl) << c.name;
    EXPECT_EQ(info.appStoreUrl, c.expected.appStoreUrl) << c.name;
    // Compared with a flag and not just expected, so an error message on a good text fails the
    // test too.
    EXPECT_EQ(m_Log->Contains(LogLevel::Error, "解析服务器热更信息文件出错 : "), c.parseError)
        << c.name;
    // The address is reported at error level for every case, also after a parse error, with
    // whatever value was reached by then.
    EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "热更新地址:" + c.expected.hotUpdateResUrl))
        << c.name;
    // This message belongs to the Android branch, which the editor shares. It appears even when
    // the mode cannot be parsed.
    const bool readsAndroid = c.platform == Platform::Android || c.platform == Platform::Editor;
    EXPECT_EQ(m_Log->Contains(LogLevel::Info, "热更新文件："), readsAndroid) << c.name;
  }

  // An empty text changes nothing and says nothing.
  m_Log->Clear();
  HotUpdateInfo untouched{"1.2.0.3", 0, "", "", ""};
  ResolveServerInfo("", Platform::Android, untouched);
  EXPECT_EQ(untouched.serverVersionCode, "1.2.0.3");
  EXPECT_EQ(m_Log->Size(), 0u);
}

TEST_F(FormatsTest, VersionRule) {
  const struct {
    const char* local;
    const char* remote;
    std::optional<VersionOrder> order;  // nothing: the comparison fails
  } cases[] = {
      {"1.2.0.3", "1.2.0.3", VersionOrder::Same},
      {"1.2.0.3", "1.2.0.5", VersionOrder::RemoteResourceNewer},
      {"1.2.0.3", "1.2.1.0", VersionOrder::RemoteAppNewer},
      {"1.2.0.3", "1.3.0.0", VersionOrder::RemoteAppNewer},
      {"1.2.0.0", "1.1.9.9", VersionOrder::NotNewer},
      {"1.2.0.5", "1.2.0.3", VersionOrder::NotNewer},
      {"1.2.3.4", "1.2.3.04", VersionOrder::NotNewer},              // different texts, equal values
      {"1.2.0.3\n", "1.2.0.4", VersionOrder::RemoteResourceNewer},  // a version.txt line break
      {"1.99.99.0", "2.0.0.0", VersionOrder::RemoteAppNewer},
      {"1.2.0.3", "1.2.0", std::nullopt},
      {"1.2.0.3", "1.2.0.x", std::nullopt},
      {"1.2.0.3", "1.2.0.3.1", std::nullopt},
      {"", "1.2.0.3", std::nullopt},
      {"1.2.0.3", "99999999999.0.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    const engine::Result<VersionOrder> order = CompareVersionCodes(c.local, c.remote);
    // Turns the result into an optional, so that a failed comparison can be checked against
    // nullopt in the same table.
    EXPECT_EQ(order ? std::optional(*order) : std::nullopt, c.order)
        << c.local << " vs " << c.remote;
    // The error text must be empty exactly when there is an order, so a failure cannot pass
    // without a reason.
    EXPECT_EQ(order.error().empty(), c.order.has_value()) << c.local << " vs " << c.remote;
  }
}

TEST_F(FormatsTest, ComparisonFindsChangedAndNewFilesInRemoteOrder) {
  // The line without a separator shows that a malformed local entry does not upset the others.
  const FileTable local = BuildFileTable({"a.bundle|aaaa|10", "b.bundle|bbbb|20",
                                          "c.bundle|cccc|30", "no separator", "lua/x.lua|1111|5"});
  const std::vector<std::string> remote = SplitAtLineFeeds(
      "new.bundle|nnnn|1048576\n"
      "a.bundle|aaaa|10\n"         // unchanged
      "b.bundle|BBBB|20\n"         // differs only in letter case: downloaded
      "lua/x.lua|2222|524288\r\n"  // a CR before the line feed
      "../escape.txt|eeee|1\n"     // refused: leaves the bundle root
      "/etc/passwd|pppp|1\n"       // refused: absolute
      "a\\b.txt|q|1\n"             // refused: backslash
      "\n");                       // the final line break gives an empty line
  const DownloadPlan plan = CompareFileLists(local, remote);
  // The names keep the order of the remote list. That order matters because a resume addresses the
  // plan by index.
  EXPECT_EQ(plan.names, (std::vector<std::string>{"new.bundle", "b.bundle", "lua/x.lua"}));
  EXPECT_EQ(plan.sizes, (std::vector<std::uint64_t>{1048576, 20, 524288}));
  // Names, sizes and digests are parallel lists, so index 1 is b.bundle in each. The digest keeps
  // the letter case of the remote list.
  EXPECT_EQ(plan.md5s[1], "BBBB");
  EXPECT_EQ(plan.totalBytes, 1048576u + 20u + 524288u);
  // 1048576 + 524288 bytes are exactly 1.5 MiB; the 20 bytes of b.bundle make up the small rest.
  EXPECT_NEAR(plan.totalMiB, 1.5f + 20.0f / 1048576.0f, 1e-6);
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 3u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "../escape.txt"));

  // Twenty changed files of 3 MiB in all.
  std::string twenty;
  for (int i = 0; i < 20; ++i) {
    // 20 * 157286 = 3145720 bytes, 8 short of 3 MiB, which is why the check below allows a
    // tolerance.
    twenty += "f" + std::to_string(i) + "|m|157286\n";
  }
  // With an empty local table every file counts as new.
  const DownloadPlan three = CompareFileLists({}, SplitAtLineFeeds(twenty));
  EXPECT_EQ(three.names.size(), 20u);
  EXPECT_NEAR(three.totalMiB, 3.0f, 0.001f);

  // The new local list keeps every remote line, each with a line break.
  EXPECT_EQ(FormatFileList(SplitAtLineFeeds("a|1|2\nb|3|4\n")), "a|1|2\nb|3|4\n\n");
}

TEST_F(FormatsTest, ComparisonRefusesTheHostsOwnNamesAndFlagsUnreadableSizes) {
  // The reserved names are files.txt and version.txt in any letter case, the completion marker,
  // and temporary names that end in ".part-" and six letters or digits. "one.txt" has seven
  // characters and a dot, and "12345" only five, so both of those names are ordinary.
  const struct {
    std::string name;
    bool fetched;
  } names[] = {
      {"files.txt", false},
      {"VERSION.TXT", false},
      {".hotupdate-completing", false},
      {".a.bundle.part-Xy12Zq", false},
      {"lua/.b.lua.part-000001", false},
      {"lua/files.txt", true},  // only the top level is the host's
      {"version.txt.bak", true},
      {".hidden.bundle", true},
      {".notes.part-one.txt", true},  // not the shape of a temporary file
      {".a.part-12345", true},
      {"a#b.bin", true},
      {"pct%41.bin", true},
  };
  for (const auto& n : names) {
    m_Log->Clear();
    const DownloadPlan plan = CompareFileLists({}, {n.name + "|m|1"});
    EXPECT_EQ(plan.names.size(), n.fetched ? 1u : 0u) << n.name;
    EXPECT_EQ(m_Log->Count(LogLevel::Error), n.fetched ? 0u : 1u) << n.name;
    // The name check used alone must agree with what the comparison did.
    EXPECT_EQ(CheckDownloadName(n.name).ok(), n.fetched) << n.name;
  }

  // Sizes that are no number are not checked, with one warning for the whole list.
  m_Log->Clear();
  // The "\r" after 7 is dropped before the number is read, so f counts as known. The last value is
  // too large for 64 bits and is treated like text.
  const DownloadPlan plan = CompareFileLists(
      {}, {"a|m|12", "b|m", "c|m|", "d|m|12kB", "e|m|-1", "f|m|7\r", "g|m|99999999999999999999"});
  EXPECT_EQ(plan.sizeKnown, (std::vector<bool>{true, false, false, false, false, true, false}));
  // An unknown size is stored as 0, so only sizeKnown tells it from a file that is really empty.
  EXPECT_EQ(plan.sizes, (std::vector<std::uint64_t>{12, 0, 0, 0, 0, 7, 0}));
  EXPECT_EQ(m_Log->Count(LogLevel::Warning), 1u);
  // The five are b, c, d, e and g.
  EXPECT_TRUE(m_Log->Contains(LogLevel::Warning, "5 file(s)"));
  m_Log->Clear();
  CompareFileLists({}, {"a|m|12"});
  EXPECT_EQ(m_Log->Size(), 0u);
}

TEST_F(FormatsTest, LongTextsAreClippedForTheLog) {
  EXPECT_EQ(ClipForLog("short", 10), "short");
  // The limit is inclusive: ten bytes with a limit of ten stay whole and get no note.
  EXPECT_EQ(ClipForLog("0123456789", 10), "0123456789");
  EXPECT_EQ(ClipForLog("0123456789abc", 10), "0123456789... (3 more bytes left out)");
  // "中" is three bytes: a cut inside it moves to its start.
  EXPECT_EQ(ClipForLog("ab\xE4\xB8\xAD"
                       "cd",
                       3),
            "ab... (5 more bytes left out)");
}

TEST_F(FormatsTest, LineReadingAndNames) {
  morna_test::ScratchDir dir;
  // Mixes the three line endings: "\r\n", a lone "\r" and "\n". An empty line in the middle is
  // kept, but the break at the end adds no line, unlike with SplitAtLineFeeds.
  morna_test::WriteRaw(dir / "files.txt", "a|1|2\r\nb|3|4\rc|5|6\n\nd\n");
  EXPECT_EQ(*ReadAllLines(dir / "files.txt"),
            (std::vector<std::string>{"a|1|2", "b|3|4", "c|5|6", "", "d"}));
  // A missing file counts as an empty list and not as an error, as on a first start. Something
  // that exists but cannot be read must fail, or it would pass for an empty list.
  EXPECT_TRUE(ReadAllLines(dir / "none.txt")->empty());
  std::filesystem::create_directories(dir / "folder.txt");  // there, but not readable as a file
  const auto unreadable = ReadAllLines(dir / "folder.txt");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_NE(unreadable.error().find("folder.txt"), std::string::npos) << unreadable.error();
  // Only the line feed separates here; the "\r" stays for the caller to deal with.
  EXPECT_EQ(SplitAtLineFeeds("x\r\ny"), (std::vector<std::string>{"x\r", "y"}));
  EXPECT_EQ(FileListName("lua/a.lua|md5|3"), "lua/a.lua");
  // Without a separator the whole line is the name.
  EXPECT_EQ(FileListName("whole line"), "whole line");

  // ".." is refused only as a whole part of the path, so "..a" and "b.." pass, and a single "." is
  // allowed. The last name is built with its length of 3, because a plain literal would end at the
  // zero byte and test just "a".
  const struct {
    std::string name;
    bool ok;
  } names[] = {{"a/b/c.bundle", true}, {"..a/b..", true},
               {"a/./b", true},        {"", false},
               {"/abs", false},        {"..", false},
               {"a/../b", false},      {"a/..", false},
               {"a\\b", false},        {std::string("a\0b", 3), false}};
  for (const auto& n : names) {
    EXPECT_EQ(CheckFileListName(n.name).ok(), n.ok) << n.name;
  }
}

}  // namespace
}  // namespace host

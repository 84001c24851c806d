// engine.Application, engine.Prefs and engine.Log from Lua.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/bindings/bindings_fixture.h"

namespace engine::testing {
namespace {

using LuaPlatformTest = BindingTest;

// C++ sets the values first and Lua reads them afterwards, so each row must get its answer through
// the binding.
TEST_F(LuaPlatformTest, ApplicationValues) {
  Application::setPlatform(Platform::Android);
  Application::setVersion("2.3.4");
  Application::setDeviceModel("Pixel 9");
  // Width and height differ, so a binding that swapped them would fail. The height is read through
  // engine.Screen, which has to report the same size as engine.Application.
  Application::setScreenSize(720, 1280);
  Application::setSystemLanguage(SystemLanguage::ChineseTraditional);
  Application::setInternetReachability(NetworkReachability::ViaCarrierData);
  Application::setPersistentDataPath("/data/w");
  Application::setDataPath("/data/d");

  struct Case {
    const char* expression;  // must be true
  };
  // The language is compared both with the number 41 and with its name. The named comparison alone
  // would still pass if the enum were renumbered, since both sides would move together.
  const Case cases[] = {
      {"engine.Application.platform == engine.RuntimePlatform.Android"},
      {"engine.Application.platformName == 'android'"},
      {"engine.Application.isMobilePlatform and not engine.Application.isEditor"},
      {"engine.Application.version == '2.3.4'"},
      {"engine.Application.deviceModel == 'Pixel 9'"},
      {"engine.Application.screenWidth == 720 and engine.Screen.height == 1280"},
      {"engine.Application.systemLanguage == 41"},
      {"engine.Application.systemLanguage == engine.SystemLanguage.ChineseTraditional"},
      {"engine.SystemLanguage.English == 10 and engine.SystemLanguage.Unknown == 42"},
      {"engine.Application.internetReachability == engine.NetworkReachability.ViaCarrierData"},
      {"engine.Application.persistentDataPath == '/data/w'"},
      {"engine.Application.dataPath == '/data/d'"},
  };
  for (const Case& c : cases) {
    // All rows share one expectation, so the trace is what tells which expression failed.
    SCOPED_TRACE(c.expression);
    EXPECT_TRUE(Eval<bool>(c.expression));
  }

  // From here the direction turns round: Lua acts and C++ looks at the result.
  Run("engine.Application.clipboard = 'copied'");
  EXPECT_EQ(Application::clipboard(), "copied");
  Run("engine.Application.OpenURL('https://example.com/store')");
  // This has to be an ASSERT, because the next line indexes element 0 and an empty list has none.
  ASSERT_EQ(Application::openedUrls().size(), 1u);
  EXPECT_EQ(Application::openedUrls()[0], "https://example.com/store");
  Run("engine.Application.Quit()");
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(ErrorOf("engine.Application.version = '9'"),
            "chunk:1: static property 'version' is read-only");
}

TEST_F(LuaPlatformTest, PrefsRoundTripThroughAFile) {
  const auto file = std::filesystem::path(MORNA_BINARY_DIR) / "test-tmp" / "lua_prefs.db";
  // A file left by an earlier run would bring its own keys into the test. Removing a file that
  // does not exist is no error.
  std::filesystem::remove(file);
  EXPECT_TRUE(Prefs::Open(file).ok());
  // "gone" is set and deleted again before the save, so the later HasKey check shows that a
  // deleted key does not come back from the file.
  Run(R"lua(
    local P = engine.Prefs
    P.SetString("name", "ann")
    P.SetInt("level", 12)
    P.SetFloat("volume", 0.25)
    P.SetString("gone", "x")
    P.DeleteKey("gone")
    P.Save()
  )lua");
  // Closing and reopening makes the reads below depend on what was saved and not on values still
  // held in memory.
  Prefs::Close();
  EXPECT_TRUE(Prefs::Open(file).ok());  // what was set is in the file
  struct Case {
    const char* expression;
  };
  // Lua's == treats 12 and 12.0 as equal, hence the extra math.type check for the integer. 0.25
  // has an exact binary form, so it can be compared with ==.
  const Case cases[] = {
      {"engine.Prefs.GetString('name') == 'ann'"},
      {"engine.Prefs.GetInt('level') == 12 and math.type(engine.Prefs.GetInt('level')) == "
       "'integer'"},
      {"engine.Prefs.GetFloat('volume') == 0.25"},
      {"engine.Prefs.GetFloat('level') == 12"},   // an int reads as a float
      {"engine.Prefs.GetInt('name', -1) == -1"},  // another type: the fallback
      {"engine.Prefs.GetString('missing', 'none') == 'none' and engine.Prefs.GetString('missing') "
       "== ''"},
      {"engine.Prefs.HasKey('name') and not engine.Prefs.HasKey('gone')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_TRUE(Eval<bool>(c.expression));
  }
  EXPECT_EQ(ErrorOf("engine.Prefs.SetInt('level', 1.5)"),
            "chunk:1: bad argument #2 to 'SetInt' (number has no integer representation)");
  // In Lua 2^40 is a float with a whole value. It therefore passes the check that stopped 1.5 and
  // is refused by the 32-bit range instead.
  EXPECT_EQ(ErrorOf("engine.Prefs.SetInt('level', 2^40)"),
            "chunk:1: bad argument #2 to 'SetInt' (integer 1099511627776 out of range "
            "[-2147483648, 2147483647])");
  Run("engine.Prefs.DeleteAll()");
  EXPECT_FALSE(Eval<bool>("engine.Prefs.HasKey('name')"));
  // The store lets go of the file before the file is deleted.
  Prefs::Close();
  std::filesystem::remove(file);
}

TEST_F(LuaPlatformTest, LogLevels) {
  // The script makes eight calls that could write, print included, and seven entries result: the
  // Assert whose condition holds writes nothing. Numbers and tables with __tostring are accepted
  // as messages and arrive as text.
  Run(R"lua(
    engine.Log.Info("hello")
    engine.Log.Warning(42)
    engine.Log.Error(setmetatable({}, {__tostring = function() return "a thing" end}))
    local function fail() engine.Log.Exception("bad state") end
    fail()
    engine.Log.Exception("with trace", "given trace")
    engine.Log.Assert(1 == 1, "not written")
    engine.Log.Assert(false, "written")
    print("printed", 1)
  )lua");
  const auto lines = m_Log->entries();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].message, "hello");
  EXPECT_EQ(lines[1].level, LogLevel::Warning);
  EXPECT_EQ(lines[1].message, "42");
  EXPECT_EQ(lines[2].level, LogLevel::Error);
  EXPECT_EQ(lines[2].message, "a thing");
  EXPECT_EQ(lines[3].level, LogLevel::Exception);
  EXPECT_EQ(lines[3].message, "bad state");
  // Without a trace argument the entry carries the Lua call stack. The helper calls Exception as a
  // plain statement; a tail call would have dropped its frame, and with it the name looked for
  // here.
  EXPECT_NE(lines[3].stackTrace.find("in local 'fail'"), std::string::npos) << lines[3].stackTrace;
  EXPECT_EQ(lines[4].stackTrace, "given trace");
  EXPECT_EQ(lines[5].level, LogLevel::Assert);
  EXPECT_EQ(lines[5].message, "written");
  // print also ends up in the log, with its arguments joined by a tab as in standard Lua.
  EXPECT_EQ(lines[6].message, "printed\t1");

  // An error inside __tostring comes out as an error of the log call. The position appears twice,
  // once for the log call and once for the inner error.
  EXPECT_EQ(ErrorOf("engine.Log.Info(setmetatable({}, {__tostring = function() error('no') end}))"),
            "chunk:1: cannot write the message: chunk:1: no");
}

}  // namespace
}  // namespace engine::testing

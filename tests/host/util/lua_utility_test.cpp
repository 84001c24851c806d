/*
 * Runs the utility functions from Lua scripts and checks what crosses the language border: byte
 * arrays arrive as strings, a table serves as a list of numbers, and C++ failures become script
 * errors. Each test starts with a new environment in which SetUp has bound CUtility, so scripts
 * reach it as a global. Results come back through DoString's template type, and paths go in
 * through SetGlobal.
 */
#include "host/util/lua_utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/lua/binding.h"
#include "engine/native/java_simulator.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using ::testing::HasSubstr;

class LuaUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override { BindUtility(m_Env); }
  // Declared before the context so that it is destroyed after it and is still there during the
  // context's teardown.
  engine::LuaEnv m_Env;
  engine::Context m_Context;
};

TEST_F(LuaUtilityTest, ScriptsSeeEveryOperationWithLuaShapes) {
  EXPECT_EQ(m_Env.DoString<std::string>("return CUtility.Md5('abc')"),
            "900150983cd24fb0d6963f7d28e17f72");
  // Byte arrays are Lua strings, so conversions chain.
  EXPECT_EQ(m_Env.DoString<std::string>(R"(
      local key = "12345678"
      local cipher = CUtility.DesEncrypt(CUtility.String2Bytes("存档😀"), key)
      return CUtility.Bytes2String(CUtility.DesDecrypt(cipher, key)))"),
            "存档😀");
  // The text is encoded as UTF-16LE first: 'abc' becomes 61 00 62 00 63 00, and those six bytes
  // give the eight characters.
  EXPECT_EQ(m_Env.DoString<std::string>("return CUtility.String2Base64('abc')"), "YQBiAGMA");
  // Bits 0, 5 and 8 make 1 + 32 + 256 = 289.
  EXPECT_EQ(m_Env.DoString<int>("return CUtility.MergeLayer({0, 5, 8})"), 289);
  // The shift count wraps at 32, so 32 gives the same bit as 0.
  EXPECT_EQ(m_Env.DoString<int>("return CUtility.BitOperation(32)"), 1);
  EXPECT_EQ(m_Env.DoString<int>("return CUtility.GetPlatform()"), 2);
  EXPECT_TRUE(m_Env.DoString<bool>("return CUtility.new() ~= nil"));

  engine::Application::setInternetReachability(engine::NetworkReachability::NotReachable);
  // Read as a field, without a call, yet each read must see the reachability set just before.
  EXPECT_FALSE(m_Env.DoString<bool>("return CUtility.NetAvailable"));
  engine::Application::setInternetReachability(engine::NetworkReachability::ViaCarrierData);
  EXPECT_TRUE(m_Env.DoString<bool>("return CUtility.NetAvailable"));
}

TEST_F(LuaUtilityTest, FailuresBecomeScriptErrorsWithTheirMessage) {
  morna_test::ScratchDir dir;
  m_Env.SetGlobal("missing", dir.str() + "/none.bin");
  EXPECT_THAT(
      m_Env.DoString<std::string>("local ok, err = pcall(CUtility.Md5file, missing); return err"),
      HasSubstr("md5file() fail, error:"));
  EXPECT_THAT(m_Env.DoString<std::string>(
                  "local ok, err = pcall(CUtility.Base642String, 'not base64!'); return err"),
              HasSubstr("Base642String() fail, error:"));
  EXPECT_THAT(m_Env.DoString<std::string>(
                  "local ok, err = pcall(CUtility.DesEncrypt, 'x', '1234567'); return err"),
              HasSubstr("the key must be 8 bytes"));
  // A missing file is "" for ReadFile, but an error for LenOfFile.
  EXPECT_EQ(m_Env.DoString<std::string>("return CUtility.ReadFile(missing)"), "");
  // The outer parentheses cut pcall's results down to the first, the success flag; without them
  // the error message would be returned as well.
  EXPECT_FALSE(m_Env.DoString<bool>("return (pcall(CUtility.LenOfFile, missing))"));
}

TEST_F(LuaUtilityTest, NilParamIsACallWithoutArgument) {
  morna_test::ScratchDir dir;
  const std::string record = dir.str() + "/calls.jsonl";
  ASSERT_EQ(engine::native::SetRecordFile(record).error(), "");
  // A missing argument and an explicit nil are both recorded as null, while an empty string stays
  // an empty string.
  m_Env.DoString(R"(
      CUtility.CallNativeFunc("com.a.B", "m")
      CUtility.CallNativeFunc("com.a.B", "m", nil)
      CUtility.CallNativeFunc("com.a.B", "m", "")
      assert(CUtility.CallNativeFuncReturnValue("com.a.B", "r", "x") == nil))");
  engine::native::ResetSimulation();
  std::ifstream in(record);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  EXPECT_THAT(lines, ::testing::ElementsAre(R"({"class":"com.a.B","method":"m","arg":null})",
                                            R"({"class":"com.a.B","method":"m","arg":null})",
                                            R"({"class":"com.a.B","method":"m","arg":""})",
                                            R"({"class":"com.a.B","method":"r","arg":"x"})"));
}

}  // namespace
}  // namespace host

// Every reader of a hand-written JSON file says where its syntax error is, the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/project.h"
#include "engine/assets/pack_plan.h"
#include "engine/context/context.h"
#include "engine/native/sim_file.h"
#include "engine/ui/input_script.h"
#include "host/core/app_const.h"
#include "host/core/host_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Broken on line 3: the colon after "b" is missing.
constexpr const char* kBroken = "{\n  \"a\": 1,\n  \"b\" 2\n}\n";
constexpr const char* kWhere = "parse error at line 3, column 7";

TEST(JsonPositionsTest, EveryReaderNamesLineAndColumn) {
  morna_test::ScratchDir dir;
  std::ofstream(dir.path() / "project.json") << kBroken;
  std::ofstream(dir.path() / "bundles.json") << kBroken;
  std::ofstream(dir.path() / "settings.json") << kBroken;
  engine::Context engineContext;
  host::HostContext hostContext;
  const struct {
    const char* reader;
    // Gives every reader one shape: run it on the broken text and return its message. The loop
    // below can then treat readers of files, of text and of settings alike.
    std::function<std::string()> error;
  } readers[] = {
      {"project.json", [&] { return app::LoadProject(dir.path()).error(); }},
      {"bundles.json", [&] { return engine::PlanPack(dir.path()).error(); }},
      {"input script", [] { return engine::LoadInputScriptText(kBroken, "input.json").error(); }},
      {"sim file", [] { return engine::native::ParseSimulation(kBroken).error(); }},
      {"settings.json",
       [&] {
         // The capture has to exist before the call, because the complaint about the settings is
         // looked for in the log, not in a result. A hit returns kWhere itself, so the check below
         // passes; a miss returns text without it.
         morna_test::LogCapture log;
         host::CAppConst::ApplySettingsFile(dir.path() / "settings.json");
         return log.Contains(kWhere) ? std::string(kWhere) : std::string("no line");
       }},
  };
  for (const auto& r : readers) {
    const std::string error = r.error();
    EXPECT_NE(error.find(kWhere), std::string::npos) << r.reader << ": " << error;
  }
}

}  // namespace

// The layer's boundary: detail/ headers are for the layer's own .cpp files. A public header
// that included one would hand the internals to every caller, so the rule is checked here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MORNA_SOURCE_DIR;
constexpr const char* kDetailInclude = "#include \"engine/lua/detail/";

bool IncludesDetail(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find(kDetailInclude) != std::string::npos;
}

bool IsSource(const fs::path& p) {
  return p.extension() == ".h" || p.extension() == ".cpp";
}

TEST(LayoutTest, DetailHeadersStayInsideTheLayer) {
  std::vector<std::string> offenders;
  // Public headers of the layer.
  for (const auto& entry : fs::directory_iterator(kSource / "engine/lua")) {
    if (entry.path().extension() == ".h" && IncludesDetail(entry.path())) {
      offenders.push_back(fs::relative(entry.path(), kSource).string());
    }
  }
  // Everything outside the layer.
  for (const char* top : {"engine", "host", "app", "bench", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / top)) {
      const fs::path& p = entry.path();
      const std::string rel = fs::relative(p, kSource).string();
      if (!entry.is_regular_file() || !IsSource(p) || rel.starts_with("engine/lua/")) {
        continue;
      }
      if (IncludesDetail(p)) {
        offenders.push_back(rel);
      }
    }
  }
  EXPECT_TRUE(offenders.empty())
      << "include engine/lua/detail/ headers only from engine/lua/*.cpp: "
      << ::testing::PrintToString(offenders);
}

}  // namespace

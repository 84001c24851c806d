#include "engine/sdl/symbol_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sdl/sdl_library.h"
#include "engine/sdl/ttf_library.h"

namespace engine {
namespace {

using CosineFn = double (*)(double);

struct Table {
  CosineFn cosine = nullptr;
  CosineFn sine = nullptr;
};

struct LoadCase {
  const char* soname;
  const char* second;  // the second function asked for
  const char* error;   // empty: loads
};

TEST(SymbolLoaderTest, ALibraryLoadsOnlyWithEveryFunctionAndNamesWhatIsMissing) {
  const LoadCase cases[] = {
      {"libm.so.6", "sin", ""},
      {"libm.so.6", "morna_no_such_function", "libm.so.6 lacks morna_no_such_function"},
      {"libmorna-no-such-library.so.0", "sin", "cannot load libmorna-no-such-library.so.0 ("},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::string(c.soname) + " " + c.second);
    const LoadedTable<Table> loaded = LoadTable<Table>(c.soname, [&](SymbolLoader& l, Table& t) {
      l.Resolve("cos", t.cosine);
      l.Resolve(c.second, t.sine);
    });
    const Result<const Table*> table = loaded.Get();
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(table) << table.error();
      EXPECT_DOUBLE_EQ((*table)->cosine(0.0), 1.0);
      EXPECT_DOUBLE_EQ((*table)->sine(0.0), 0.0);
      continue;
    }
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().rfind(c.error, 0), 0u) << table.error();
    // Nothing half-filled is kept, even the function that was found.
    EXPECT_EQ(loaded.functions.cosine, nullptr);
    EXPECT_EQ(loaded.functions.sine, nullptr);
  }
}

// Every name in the two lists is exported by the installed libraries: a macro name (SDL_BlitScaled
// is SDL_UpperBlitScaled) or a misspelling would otherwise surface only as a failed window run.
TEST(SymbolLoaderTest, TheSdlAndTtfTablesLoadWhole) {
  const Result<const SdlLibrary*> sdl = SdlLibrary::Get();
  ASSERT_TRUE(sdl) << sdl.error();
#define MORNA_EXPECT_LOADED(name, function) EXPECT_NE((*sdl)->name, nullptr) << #function;
  MORNA_SDL_FUNCTIONS(MORNA_EXPECT_LOADED)
#undef MORNA_EXPECT_LOADED
  const Result<const TtfLibrary*> ttf = TtfLibrary::Get();
  ASSERT_TRUE(ttf) << ttf.error();
#define MORNA_EXPECT_LOADED(name, function) EXPECT_NE((*ttf)->name, nullptr) << #function;
  MORNA_TTF_FUNCTIONS(MORNA_EXPECT_LOADED)
#undef MORNA_EXPECT_LOADED
}

}  // namespace
}  // namespace engine

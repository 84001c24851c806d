// SymbolLoader: opens one shared library by its soname and takes functions from it by name,
// for the function tables of libraries loaded on first use (SdlLibrary, TtfLibrary). The first
// failure is kept as the error; after it nothing else is looked up. A library that failed is
// closed again; one that gave every function stays loaded for the rest of the process.
#pragma once

#include <string>

#include "engine/common/result.h"

namespace engine {

class SymbolLoader {
 public:
  explicit SymbolLoader(std::string soname);
  SymbolLoader(const SymbolLoader&) = delete;
  SymbolLoader& operator=(const SymbolLoader&) = delete;
  ~SymbolLoader();

  // Fills `out` with the function called `name` (nullptr when it is missing).
  template <class Fn>
  void Resolve(const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(Find(name));
  }

  // Ok when the library opened and every function was found; the library then stays loaded.
  Status Finish();

 private:
  void* Find(const char* name);

  std::string m_Soname;
  void* m_Handle = nullptr;
  std::string m_Error;
  bool m_Kept = false;
};

// A function table filled from one library, or why it could not be.
template <class Table>
struct LoadedTable {
  Table functions;
  Status status;

  Result<const Table*> Get() const {
    if (!status) {
      return status.failure();
    }
    return &functions;
  }
};

// Opens `soname` and lets `fill(loader, table)` resolve the table's functions; a table that
// failed is left empty, so no half-filled table is ever handed out.
template <class Table, class Fill>
LoadedTable<Table> LoadTable(const char* soname, Fill fill) {
  LoadedTable<Table> loaded;
  SymbolLoader loader(soname);
  fill(loader, loaded.functions);
  loaded.status = loader.Finish();
  if (!loaded.status) {
    loaded.functions = Table{};
  }
  return loaded;
}

}  // namespace engine

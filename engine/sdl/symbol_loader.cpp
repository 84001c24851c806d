/*
 * Opens a shared library and looks up its functions, carrying the first failure in m_Error from
 * the constructor through Find to Finish.
 */
#include "engine/sdl/symbol_loader.h"

#include <dlfcn.h>

#include <utility>

namespace engine {

SymbolLoader::SymbolLoader(std::string soname) : m_Soname(std::move(soname)) {
  // RTLD_LOCAL: the functions are reached only through the table, never by symbol lookup.
  m_Handle = dlopen(m_Soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_Handle == nullptr) {
    const char* why = dlerror();
    m_Error = "cannot load " + m_Soname + " (" + (why != nullptr ? why : "unknown reason") + ")";
  }
}

SymbolLoader::~SymbolLoader() {
  if (m_Handle != nullptr && !m_Kept) {
    dlclose(m_Handle);
  }
}

void* SymbolLoader::Find(const char* name) {
  // Also covers a failed open, so dlsym never gets the null handle.
  if (!m_Error.empty()) {
    return nullptr;
  }
  void* symbol = dlsym(m_Handle, name);
  if (symbol == nullptr) {
    m_Error = m_Soname + " lacks " + name;
  }
  return symbol;
}

Status SymbolLoader::Finish() {
  if (!m_Error.empty()) {
    return Fail(m_Error);
  }
  // Without this the destructor would close the library and leave the resolved function pointers
  // dangling.
  m_Kept = true;
  return Ok();
}

}  // namespace engine

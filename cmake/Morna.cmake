# Helpers that every folder's CMakeLists.txt uses, so that adding a source file never
# needs an edit outside its own folder.

set(MORNA_WARNINGS -Wall -Wextra -Wpedantic -Werror)
# GCC 12 reports a false -Wrestrict overlap inside libstdc++'s std::string concatenation when
# it inlines at -O3 (fixed in GCC 13); only that compiler series loses the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND MORNA_WARNINGS -Wno-restrict)
endif()

# What a running game keeps resident: every function and object in its own section so the
# linker drops the unreferenced ones; libraries that nothing uses are not loaded; relative
# relocations packed (glibc 2.36+), so the loader reads a few KiB instead of every relocation
# entry of the executable at start.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -Wl,--as-needed -Wl,-O1 -Wl,-z,pack-relative-relocs)

# Adds every immediate subfolder that has a CMakeLists.txt.
function(morna_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# morna_library(NAME [DEPS targets...])
# A static library of this folder's *.cpp files. Lua binding files (lua_*.cpp) go into a
# second library NAME_lua that links NAME and engine_lua, so the plain C++ never sees Lua.
function(morna_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;LUA_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(sources "")
  set(lua_sources "")
  foreach(src IN LISTS all_sources)
    get_filename_component(base "${src}" NAME)
    if(base MATCHES "^lua_")
      list(APPEND lua_sources "${src}")
    else()
      list(APPEND sources "${src}")
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${MORNA_WARNINGS})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(lua_sources)
    add_library(${name}_lua STATIC ${lua_sources})
    target_compile_options(${name}_lua PRIVATE ${MORNA_WARNINGS})
    target_link_libraries(${name}_lua PUBLIC ${name} engine_lua ${ARG_LUA_DEPS})
  endif()
endfunction()

# morna_test(NAME [LIBS targets...]): one GoogleTest executable from this folder's *.cpp.
function(morna_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    message(STATUS "test_${name}: no sources yet")
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${MORNA_WARNINGS})
  target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    MORNA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MORNA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  add_dependencies(morna_tests test_${name})
endfunction()

# morna_bench(NAME [LIBS targets...]): one Google Benchmark executable from this folder.
function(morna_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    message(STATUS "bench_${name}: no sources yet")
    return()
  endif()
  add_executable(bench_${name} ${sources})
  target_compile_options(bench_${name} PRIVATE ${MORNA_WARNINGS})
  target_include_directories(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
  add_dependencies(morna_benchmarks bench_${name})
endfunction()

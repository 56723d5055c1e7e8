# The libraries of a Windows cross-build, taken from the build machine's Debian packages:
# fmt (header-only) and CLI11 from their headers, GoogleTest compiled from Debian's sources
# for the target. Only the two header folders are made visible (through links in the build
# tree), never the host's /usr/include.
set(_deps ${CMAKE_BINARY_DIR}/windows-deps)
file(MAKE_DIRECTORY ${_deps}/include ${_deps}/cmake)
foreach(_dir fmt CLI)
  if(NOT EXISTS /usr/include/${_dir})
    message(FATAL_ERROR "/usr/include/${_dir} is missing: run scripts/setup.sh (libfmt-dev, libcli11-dev)")
  endif()
  if(NOT EXISTS ${_deps}/include/${_dir})
    file(CREATE_LINK /usr/include/${_dir} ${_deps}/include/${_dir} SYMBOLIC)
  endif()
endforeach()

add_library(nahtstein_fmt INTERFACE)
target_include_directories(nahtstein_fmt SYSTEM INTERFACE ${_deps}/include)
target_compile_definitions(nahtstein_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS nahtstein_fmt)
add_library(nahtstein_cli11 INTERFACE)
target_include_directories(nahtstein_cli11 SYSTEM INTERFACE ${_deps}/include)
add_library(CLI11::CLI11 ALIAS nahtstein_cli11)

# find_package() of these names finds the targets above (and GoogleTest below).
foreach(_pkg fmt CLI11 GTest)
  file(WRITE ${_deps}/cmake/${_pkg}Config.cmake "# Defined by cmake/windows.cmake\n")
  set(${_pkg}_DIR ${_deps}/cmake CACHE PATH "" FORCE)
endforeach()

if(NAHTSTEIN_TESTS)
  set(_gtest_src /usr/src/googletest)
  if(NOT EXISTS ${_gtest_src}/CMakeLists.txt)
    message(FATAL_ERROR "${_gtest_src} is missing: run scripts/setup.sh (googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${_gtest_src} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own build names its targets GTest::gtest, GTest::gtest_main, GTest::gmock.
endif()

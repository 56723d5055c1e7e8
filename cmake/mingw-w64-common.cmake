# Shared part of the MinGW-w64 toolchain files; NAHTSTEIN_MINGW_TRIPLET names the target.
set(CMAKE_C_COMPILER ${NAHTSTEIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NAHTSTEIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NAHTSTEIN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NAHTSTEIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in: the exe needs no DLL of the compiler.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, in a Wine prefix of their own inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)

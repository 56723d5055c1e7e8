# `cmake --build <dir> --target package` makes nahtstein-<version>-win64.zip (win32 for the
# i686 build): the command, the window (nahtstein-gui.exe), the README, the demo layouts
# and their demo host folder.
install(TARGETS nahtstein nahtstein-gui RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES examples/demo.anl examples/demo2.anl DESTINATION examples)
install(DIRECTORY examples/ubek DESTINATION examples)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_bits win64)
else()
  set(_bits win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)  # the debug information stays in the build folder
set(CPACK_PACKAGE_NAME nahtstein)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME nahtstein-${PROJECT_VERSION}-${_bits})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

# What is handed out for Windows, in one folder: the command, the window (nahtstein-gui.exe),
# LIESMICH.txt, the handbook and the demo layouts with their demo host folder.
#   cmake --build <dir> --target package     nahtstein-<version>-win64.zip (win32 for i686)
#   cmake --build <dir> --target installer   nahtstein-<version>-win64-setup.exe (NSIS)
install(TARGETS nahtstein nahtstein-gui RUNTIME DESTINATION .)
# For Windows' editors: CR LF line ends, and the byte order mark that tells them UTF-8.
configure_file(${PROJECT_SOURCE_DIR}/LIESMICH.txt ${CMAKE_BINARY_DIR}/LIESMICH.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/LIESMICH.txt DESTINATION .)
if(TARGET handbook)
  install(DIRECTORY ${NAHTSTEIN_HANDBOOK_DIR}/ DESTINATION handbuch)
endif()
install(FILES examples/demo.anl examples/demo2.anl DESTINATION examples)
install(DIRECTORY examples/ubek DESTINATION examples)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(NAHTSTEIN_WINDOWS_BITS 64)
else()
  set(NAHTSTEIN_WINDOWS_BITS 32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)  # the debug information stays in the build folder
set(CPACK_PACKAGE_NAME nahtstein)
set(CPACK_PACKAGE_VERSION ${NAHTSTEIN_VERSION})
set(CPACK_PACKAGE_FILE_NAME nahtstein-${NAHTSTEIN_VERSION}-win${NAHTSTEIN_WINDOWS_BITS})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

# The installer holds the same folder as the zip.
find_program(NAHTSTEIN_MAKENSIS makensis)
if(NAHTSTEIN_MAKENSIS AND TARGET handbook)
  set(_setup ${CMAKE_BINARY_DIR}/nahtstein-${NAHTSTEIN_VERSION}-win${NAHTSTEIN_WINDOWS_BITS}-setup.exe)
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DMAKENSIS=${NAHTSTEIN_MAKENSIS}
            -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/installer.nsi -DICON=${PROJECT_SOURCE_DIR}/src/win/nahtstein.ico
            -DVERSION=${NAHTSTEIN_VERSION} -DVERSION_NUMBERS=${NAHTSTEIN_VERSION_DOTTED}
            -DBITS=${NAHTSTEIN_WINDOWS_BITS} -DOUTFILE=${_setup}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_installer.cmake
    DEPENDS nahtstein nahtstein-gui handbook ${PROJECT_SOURCE_DIR}/cmake/installer.nsi
    COMMENT "Installer: ${_setup}"
    VERBATIM)
else()
  message(STATUS "makensis (nsis) or the handbook is missing: no installer target")
endif()

# Looks at an installed Nahtstein from inside Windows (tests/packaging/windows_install_test.sh).
add_executable(nahtstein_install_probe EXCLUDE_FROM_ALL tests/packaging/install_probe.cpp)
target_compile_definitions(nahtstein_install_probe PRIVATE UNICODE _UNICODE)
target_link_options(nahtstein_install_probe PRIVATE -municode)
target_link_libraries(nahtstein_install_probe PRIVATE ole32 uuid version)

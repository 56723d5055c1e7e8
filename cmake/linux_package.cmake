# The Debian package of the command and the Qt window (cpack -G DEB, see scripts/package.sh):
# the programs, German man pages, the desktop entry with its icon in the hicolor sizes and the
# type of .anl files, AppStream metadata, the handbook and the demo. The dependencies come from
# dpkg-shlibdeps; the Qt platform plugins, which the window loads at run time, are named.
include(GNUInstallDirs)
set(NAHTSTEIN_DEB_MAINTAINER "Nahtstein <nahtstein@nahtstein.invalid>" CACHE STRING
    "Maintainer of the Debian package")
set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(_out ${CMAKE_BINARY_DIR}/packaging)

# The release date is the date of the commit the package is made from.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%cs OUTPUT_VARIABLE NAHTSTEIN_RELEASE_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%cD
                OUTPUT_VARIABLE NAHTSTEIN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT NAHTSTEIN_RELEASE_DATE)
  string(TIMESTAMP NAHTSTEIN_RELEASE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP NAHTSTEIN_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

string(SUBSTRING ${NAHTSTEIN_RELEASE_DATE} 0 4 NAHTSTEIN_RELEASE_YEAR)

foreach(_file nahtstein.1 nahtstein-gui.1 changelog copyright nahtstein.metainfo.xml)
  configure_file(${_linux}/${_file} ${_out}/${_file} @ONLY)
endforeach()

# Man pages and the changelog compressed as Debian wants them: best, without name and time.
find_program(NAHTSTEIN_GZIP gzip REQUIRED)
find_program(NAHTSTEIN_RSVG rsvg-convert)
set(_made "")
foreach(_file nahtstein.1 nahtstein-gui.1 changelog)
  add_custom_command(OUTPUT ${_out}/${_file}.gz
    COMMAND ${NAHTSTEIN_GZIP} -9nc ${_out}/${_file} > ${_out}/${_file}.gz
    DEPENDS ${_out}/${_file} VERBATIM)
  list(APPEND _made ${_out}/${_file}.gz)
endforeach()
set(_icon_sizes 16 22 24 32 48 64 128 256)
if(NAHTSTEIN_RSVG)
  foreach(_size ${_icon_sizes})
    add_custom_command(OUTPUT ${_out}/icons/${_size}/nahtstein.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/${_size}
      COMMAND ${NAHTSTEIN_RSVG} -w ${_size} -h ${_size} -o ${_out}/icons/${_size}/nahtstein.png
              ${PROJECT_SOURCE_DIR}/src/gui/icons/nahtstein.svg
      DEPENDS ${PROJECT_SOURCE_DIR}/src/gui/icons/nahtstein.svg VERBATIM)
    list(APPEND _made ${_out}/icons/${_size}/nahtstein.png)
    install(FILES ${_out}/icons/${_size}/nahtstein.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert (librsvg2-bin) is missing: the package has only the scalable icon")
endif()
add_custom_target(linux_package_files ALL DEPENDS ${_made})

install(TARGETS nahtstein nahtstein-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_out}/nahtstein.1.gz ${_out}/nahtstein-gui.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_linux}/nahtstein-gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/nahtstein.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME nahtstein-gui.metainfo.xml)
install(FILES ${_linux}/nahtstein-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME nahtstein.xml)
install(FILES ${PROJECT_SOURCE_DIR}/src/gui/icons/nahtstein.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/nahtstein)
install(FILES ${_out}/copyright ${_out}/changelog.gz DESTINATION ${_doc})
install(FILES ${_linux}/nahtstein.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME nahtstein-handbuch)
if(TARGET handbook)
  install(DIRECTORY ${NAHTSTEIN_HANDBOOK_DIR}/ DESTINATION ${_doc}/handbuch)
endif()
install(FILES examples/demo.anl examples/demo2.anl DESTINATION ${_doc}/examples)
install(DIRECTORY examples/ubek DESTINATION ${_doc}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nahtstein)
set(CPACK_PACKAGE_VERSION ${NAHTSTEIN_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NAHTSTEIN_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Anlagen des Modellbahn-Simulators UBEK bearbeiten
Nahtstein bearbeitet die Anlagen (.anl-Dateien) des Modellbahn-Simulators
UBEK: zwei Anlagen an einer Naht verbinden, Gleise, Immobilien und Kameras
verschieben, Bereiche und Gleisstränge löschen, Brücken umwandeln, Rampen
und Parallelgleise anlegen, Immobilien und Rollmaterial ändern.
.
Das Paket enthält das Fenster nahtstein-gui, den Befehl nahtstein mit
denselben Operationen, das Handbuch und eine Demo.")
include(CPack)

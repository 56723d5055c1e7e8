# The Windows window: the main sheet and its pages as Win32 dialogs over the page logic.
nahtstein_layer(NAME win DEPS pages scene PUBLIC_LIBS comctl32 comdlg32 shell32 ole32 uuid SOURCES
  file_chooser.cpp
  main_sheet.cpp
  marker_dlg.cpp
  prop_del.cpp
  prop_immo.cpp
  prop_konv.cpp
  prop_move.cpp
  prop_page.cpp
  prop_roll.cpp
  prop_verb.cpp
  preview.cpp
  prop_work.cpp
  recent_list.cpp
  win_messages.cpp
  win_settings.cpp
  win_text.cpp
)
target_compile_definitions(nahtstein_win PUBLIC UNICODE _UNICODE NOMINMAX PRIVATE WIN32_LEAN_AND_MEAN)
# The version and the manifests come from the project version; the resource compiler finds
# them, like the icon and the pictures in src/win, through the include folders.
set(_win_generated ${CMAKE_BINARY_DIR}/generated/win)
configure_file(win/version.h.in ${_win_generated}/nahtstein_version.h @ONLY)
configure_file(win/nahtstein.manifest.in ${_win_generated}/nahtstein.manifest @ONLY)
configure_file(win/nahtstein_cli.manifest.in ${_win_generated}/nahtstein_cli.manifest @ONLY)
set(_win_resource_files nahtstein.ico delete_inside.bmp delete_outside.bmp resource.h version_info.rc)
list(TRANSFORM _win_resource_files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/win/)
list(APPEND _win_resource_files ${_win_generated}/nahtstein_version.h)

# The window's resources (dialog templates, icon, version, manifest) go into every program
# that shows the sheet, the tests included; they find their files through nahtstein_win.
target_include_directories(nahtstein_win PUBLIC $<$<COMPILE_LANGUAGE:RC>:${CMAKE_CURRENT_SOURCE_DIR}/win>
                                                $<$<COMPILE_LANGUAGE:RC>:${_win_generated}>)
set(NAHTSTEIN_WIN_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win/nahtstein.rc CACHE INTERNAL "")
set_source_files_properties(${NAHTSTEIN_WIN_RESOURCES} PROPERTIES
  OBJECT_DEPENDS "${_win_resource_files};${_win_generated}/nahtstein.manifest")
# The command's: icon, version and its own manifest.
target_sources(nahtstein PRIVATE win/nahtstein_cli.rc)
target_include_directories(nahtstein PRIVATE $<$<COMPILE_LANGUAGE:RC>:${CMAKE_CURRENT_SOURCE_DIR}/win>
                                         $<$<COMPILE_LANGUAGE:RC>:${_win_generated}>)
set_source_files_properties(win/nahtstein_cli.rc PROPERTIES
  OBJECT_DEPENDS "${_win_resource_files};${_win_generated}/nahtstein_cli.manifest")
add_executable(nahtstein-gui WIN32 win/main.cpp ${NAHTSTEIN_WIN_RESOURCES})
target_link_libraries(nahtstein-gui PRIVATE nahtstein_win)
target_include_directories(nahtstein-gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win)
target_link_options(nahtstein-gui PRIVATE -municode)
set_target_properties(nahtstein-gui PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

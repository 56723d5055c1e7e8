# The Windows window: the main sheet and its pages as Win32 dialogs over the page logic.
nahtstein_layer(NAME win DEPS pages PUBLIC_LIBS comctl32 comdlg32 shell32 SOURCES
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
  prop_work.cpp
  win_messages.cpp
  win_text.cpp
)
target_compile_definitions(nahtstein_win PUBLIC UNICODE _UNICODE NOMINMAX PRIVATE WIN32_LEAN_AND_MEAN)
# The resources (dialog templates, icon, manifest) go into every program that shows the
# sheet, the tests included.
set(NAHTSTEIN_WIN_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win/nahtstein.rc CACHE INTERNAL "")
set_source_files_properties(${NAHTSTEIN_WIN_RESOURCES} PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/win/nahtstein.ico;${CMAKE_CURRENT_SOURCE_DIR}/win/delete_inside.bmp;${CMAKE_CURRENT_SOURCE_DIR}/win/delete_outside.bmp;${CMAKE_CURRENT_SOURCE_DIR}/win/nahtstein.manifest;${CMAKE_CURRENT_SOURCE_DIR}/win/resource.h")
add_executable(nahtstein-gui WIN32 win/main.cpp ${NAHTSTEIN_WIN_RESOURCES})
target_link_libraries(nahtstein-gui PRIVATE nahtstein_win)
target_include_directories(nahtstein-gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win)
target_link_options(nahtstein-gui PRIVATE -municode)
set_target_properties(nahtstein-gui PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

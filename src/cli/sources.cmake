# The command line: one command per page.
find_package(CLI11 REQUIRED)
nahtstein_layer(NAME cli DEPS pages scene PUBLIC_LIBS CLI11::CLI11 SOURCES
  cmd_convert.cpp
  cmd_delete.cpp
  cmd_draw.cpp
  cmd_edit.cpp
  cmd_immo.cpp
  cmd_info.cpp
  cmd_join.cpp
  cmd_move.cpp
  cmd_roll.cpp
  cmd_undo.cpp
  common.cpp
  german_texts.cpp
  marker_options.cpp
  platform.cpp
)
if(WIN32)
  target_link_libraries(nahtstein_cli PUBLIC shell32)  # CommandLineToArgvW
endif()
add_executable(nahtstein cli/main.cpp)
target_link_libraries(nahtstein PRIVATE nahtstein_cli)
set_target_properties(nahtstein PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

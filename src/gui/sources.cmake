# The Qt main sheet.
find_package(Qt6 REQUIRED COMPONENTS Widgets Svg)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
nahtstein_layer(NAME gui DEPS pages scene PUBLIC_LIBS Qt6::Widgets Qt6::Svg SOURCES
  about_dlg.cpp about_dlg.h
  app_settings.cpp app_settings.h
  app_icon.cpp app_icon.h
  file_chooser.cpp file_chooser.h
  filling_combo.h
  main_sheet.cpp main_sheet.h
  marker_dlg.cpp marker_dlg.h
  page_widgets.cpp page_widgets.h
  preview.cpp preview.h
  prop_del.cpp prop_del.h prop_del.qrc
  prop_immo.cpp prop_immo.h
  prop_konv.cpp prop_konv.h
  prop_move.cpp prop_move.h
  prop_page.cpp prop_page.h
  prop_roll.cpp prop_roll.h
  prop_verb.cpp prop_verb.h
  prop_work.cpp prop_work.h
  qt_messages.cpp qt_messages.h
  start_up.cpp start_up.h
  undo_bar.cpp undo_bar.h
  nahtstein.qrc
)
set_target_properties(nahtstein_gui PROPERTIES AUTOMOC ON AUTORCC ON)
add_executable(nahtstein-gui gui/main.cpp)
target_link_libraries(nahtstein-gui PRIVATE nahtstein_gui)
set_target_properties(nahtstein-gui PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

nahtstein_layer(NAME pages DEPS operations SOURCES
  change_report.cpp
  convert_page.cpp
  delete_page.cpp
  edit_page.cpp
  failure_text.cpp
  field_text.cpp
  gui_arguments.cpp
  handbook.cpp
  immo_page.cpp
  join_page.cpp
  marker_dialog.cpp
  move_page.cpp
  page_cycle.cpp
  roll_page.cpp
  undo_page.cpp
)

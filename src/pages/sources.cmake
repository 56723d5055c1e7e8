nahtstein_layer(NAME pages DEPS operations scene SOURCES
  change_report.cpp
  convert_page.cpp
  delete_page.cpp
  edit_page.cpp
  field_text.cpp
  gui_arguments.cpp
  handbook.cpp
  immo_page.cpp
  join_page.cpp
  marker_dialog.cpp
  move_page.cpp
  page_cycle.cpp
  preview_model.cpp
  roll_page.cpp
  undo_page.cpp
)

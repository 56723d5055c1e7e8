nahtstein_layer(NAME pages DEPS operations SOURCES
  delete_page.cpp
  immo_page.cpp
  join_page.cpp
  marker_dialog.cpp
  move_page.cpp
  page_cycle.cpp
)

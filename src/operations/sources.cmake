nahtstein_layer(NAME operations DEPS document SOURCES
  delete.cpp
  immo_edit.cpp
  immo_list.cpp
  join.cpp
  move.cpp
  strand.cpp
)

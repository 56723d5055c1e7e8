nahtstein_layer(NAME operations DEPS document SOURCES
  convert.cpp
  delete.cpp
  immo_edit.cpp
  immo_list.cpp
  join.cpp
  move.cpp
  parallel.cpp
  ramp.cpp
  rol_exact_values.cpp
  roll_edit.cpp
  strand.cpp
  track_style.cpp
  turn.cpp
)

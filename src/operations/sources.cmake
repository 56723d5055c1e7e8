nahtstein_layer(NAME operations DEPS document SOURCES
  delete.cpp
  join.cpp
  move.cpp
  parallel.cpp
  ramp.cpp
  roll_edit.cpp
  strand.cpp
  track_style.cpp
  turn.cpp
)

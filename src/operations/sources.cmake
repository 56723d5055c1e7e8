nahtstein_layer(NAME operations DEPS document SOURCES
  delete.cpp
  join.cpp
  move.cpp
  roll_edit.cpp
  strand.cpp
  turn.cpp
)

nahtstein_layer(NAME operations DEPS document SOURCES
  delete.cpp
  join.cpp
  move.cpp
  strand.cpp
)

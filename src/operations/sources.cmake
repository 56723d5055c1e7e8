nahtstein_layer(NAME operations DEPS document SOURCES
  convert.cpp
  delete.cpp
  join.cpp
  move.cpp
  strand.cpp
)

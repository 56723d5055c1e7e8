nahtstein_layer(NAME operations DEPS document SOURCES
  delete.cpp
  join.cpp
  move.cpp
  rol_exact_values.cpp
  strand.cpp
)

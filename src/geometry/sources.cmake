nahtstein_layer(NAME geometry DEPS format SOURCES
  rigid_transform.cpp
  track_shape.cpp
)

nahtstein_layer(NAME format DEPS support SOURCES
  byte_stream.cpp
  gleis_rec.cpp
  immo_rec.cpp
  kamera_rec.cpp
  roll_rec.cpp
)

nahtstein_layer(NAME format DEPS support SOURCES
  byte_stream.cpp
  face_list.cpp
  file_window.cpp
  gleis_rec.cpp
  immo_rec.cpp
  kamera_rec.cpp
  rol_file.cpp
  roll_rec.cpp
)

nahtstein_layer(NAME support PUBLIC_LIBS fmt::fmt SOURCES
  backup.cpp
  file_io.cpp
  host_dir.cpp
  large_blocks.cpp
  ini_file.cpp
  numbers.cpp
  paths.cpp
  shared_text.cpp
  string_set.cpp
  text.cpp
  trig.cpp
)
if(WIN32)
  target_link_libraries(nahtstein_support PUBLIC advapi32)
endif()

nahtstein_layer(NAME support PUBLIC_LIBS fmt::fmt SOURCES
  backup.cpp
  file_io.cpp
  file_io_posix.cpp
  file_io_win.cpp
  history.cpp
  host_dir.cpp
  large_blocks.cpp
  ini_file.cpp
  layout_transaction.cpp
  numbers.cpp
  paths.cpp
  shared_text.cpp
  signal_cleanup.cpp
  string_set.cpp
  system_calls_posix.cpp
  system_calls_win.cpp
  text.cpp
  trig.cpp
  utf8.cpp
)
# What the host folder needs of the system, one file per system.
if(WIN32)
  target_sources(nahtstein_support PRIVATE support/host_dir_win.cpp)
  target_link_libraries(nahtstein_support PUBLIC advapi32)
else()
  target_sources(nahtstein_support PRIVATE support/host_dir_posix.cpp)
endif()

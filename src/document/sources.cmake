nahtstein_layer(NAME document DEPS geometry SOURCES
  anlage_doc.cpp
  duplicates.cpp
  ids.cpp
  layout_transform.cpp
  record_remover.cpp
  removal.cpp
  unique_names.cpp
)

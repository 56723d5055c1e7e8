# The drawing of a layout and what an operation would touch; no toolkit.
nahtstein_layer(NAME scene DEPS operations SOURCES
  scene.cpp
  scene_paint.cpp
  svg.cpp
)

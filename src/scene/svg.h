// The scene as an SVG picture: plain text, metres, north up. Every record carries its
// number and name as a <title>, so that a browser shows them on hover.
#pragma once

#include <string>

#include "scene/scene.h"

namespace nahtstein {

// One group per kind ("gleise", "immobilien", "rollmaterial", "kameras"), then the
// overlay ("loeschbereich", "anlage2", "nahtstein"). Each drawn record is one element
// with class "gleis", "immobilie", "rollmaterial" or "kamera"; a record the overlay marks
// also has class "loeschen" or "strang"; markers and connectors have class "marker" or
// "nahtstein". `title` is UTF-8.
std::string WriteSvg(const Scene& scene, const SceneOverlay& overlay, const std::string& title);

}  // namespace nahtstein

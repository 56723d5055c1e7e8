// The application icon, drawn from the bundled SVG.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace nahtstein {

// Rendered at the usual icon sizes, so no SVG image plugin is needed at run time.
QIcon AppIcon();
QPixmap AppIconPixmap(int size);

}  // namespace nahtstein

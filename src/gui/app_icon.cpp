#include "gui/app_icon.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are not registered by themselves: the linker drops
// their initialiser unless something refers to it. Q_INIT_RESOURCE must be used
// outside any namespace.
static void InitNahtsteinResources() { Q_INIT_RESOURCE(nahtstein); }

namespace nahtstein {

QPixmap AppIconPixmap(int size) {
  InitNahtsteinResources();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/icons/nahtstein.svg"));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return pixmap;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(AppIconPixmap(size));
  return icon;
}

}  // namespace nahtstein

/*
 * Each function works through a short-lived QSettings, which finds its store by the organisation
 * and application names, so SetSettingsNames has to run before the others. Paths arrive as native
 * bytes and are kept as text; the folder is encoded back to native bytes when it is read.
 */
#include "gui/app_settings.h"

#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace nahtstein {

namespace {

constexpr auto kRecentKey = "zuletzt/anlagen";
constexpr auto kUbekDirKey = "ubek/verzeichnis";
constexpr auto kGeometryKey = "fenster/geometrie";

QString FromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

void SetSettingsNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("Nahtstein"));
  QCoreApplication::setApplicationName(QStringLiteral("nahtstein-gui"));
}

QStringList RecentLayouts() {
  QStringList list = QSettings().value(kRecentKey).toStringList();
  // The list is cut on reading too, so a longer stored one loses its last entries.
  if (list.size() > kRecentLayoutLimit) list.erase(list.begin() + kRecentLayoutLimit, list.end());
  return list;
}

void AddRecentLayout(const std::string& nativePath) {
  const QFileInfo info(FromNative(nativePath));
  // An empty name, a folder or a file that is gone leaves the stored list untouched.
  if (nativePath.empty() || !info.isFile()) return;
  std::vector<std::string> recent;
  for (const QString& entry : RecentLayouts()) recent.push_back(entry.toStdString());
  QStringList list;
  for (const std::string& entry : WithRecentLayout(recent, info.absoluteFilePath().toStdString(), false))
    list << QString::fromStdString(entry);
  QSettings().setValue(kRecentKey, list);
}

std::optional<std::string> StoredUbekDir() {
  const QString dir = QSettings().value(kUbekDirKey).toString();
  // A missing key and a stored empty text both read as no choice.
  if (dir.isEmpty()) return std::nullopt;
  return QFile::encodeName(dir).toStdString();
}

void StoreUbekDir(const std::string& nativeDir) { QSettings().setValue(kUbekDirKey, FromNative(nativeDir)); }

QByteArray StoredWindowGeometry() { return QSettings().value(kGeometryKey).toByteArray(); }

void StoreWindowGeometry(const QByteArray& geometry) { QSettings().setValue(kGeometryKey, geometry); }

}  // namespace nahtstein

// The GUI tests need a QApplication around them, so they bring their own main.
#include <clocale>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "gui/app_settings.h"
#include "gui/start_up.h"

#include "support/host_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The program's settings go to a folder of the test run, never to the user's own.
  const QTemporaryDir settings;
  nahtstein::SetSettingsNames();
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  nahtstein::InstallGermanTranslations();
  // Qt takes the locale from the environment; typed numbers must read the same under a
  // comma-decimal locale as under C.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // The demo layout carries vehicles whose data sheets live in the demo host folder.
  nahtstein::SetHostInstallDirOption(NAHTSTEIN_SOURCE_DIR "/examples/ubek");
  return RUN_ALL_TESTS();
}

// The GUI tests need a QApplication around them, so they bring their own main.
#include <clocale>

#include <gtest/gtest.h>

#include <QApplication>

#include "support/host_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Qt takes the locale from the environment; typed numbers must read the same under a
  // comma-decimal locale as under C.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // The demo layout carries vehicles whose data sheets live in the demo host folder.
  nahtstein::SetHostInstallDirOption(NAHTSTEIN_SOURCE_DIR "/examples/ubek");
  return RUN_ALL_TESTS();
}

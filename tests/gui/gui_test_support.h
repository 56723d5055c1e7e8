// Shared by the GUI tests: a scripted file chooser, a sheet context that records
// messages and program ends, a layout file to work on, clicking helpers, and the fixture of
// the page tests (PageTest).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include "gui/file_chooser.h"
#include "gui/main_sheet.h"
#include "gui/prop_page.h"
#include "pages/page_cycle.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein::test {

// Answers the file dialogs from a script and keeps what was asked.
class ScriptedFileChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(QWidget*, const OpenFileRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) {
      ADD_FAILURE() << "file chooser opened without a scripted answer";
      return std::nullopt;
    }
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  // Save dialogs take their answers from the same script.
  std::optional<std::string> ChooseFileToSave(QWidget* parent, const SaveFileRequest& request) override {
    ++saveDialogs;
    return ChooseFileToOpen(parent, request);
  }

  std::deque<std::optional<std::string>> answers;  // none: the user cancels
  std::vector<OpenFileRequest> requests;
  int saveDialogs = 0;
};

// Everything a sheet needs, with the program's end counted instead of performed.
struct SheetHarness {
  AppState state;
  RecordingMessages messages;
  ScriptedFileChooser files;
  int programEnds = 0;

  PageContext context() {
    return PageContext{state, messages, files, [this] { ++programEnds; }};
  }
};

// Types text into a widget key by key; characters beyond ASCII arrive as a key with
// text, as an input method delivers them.
inline void TypeText(QWidget* widget, const QString& text) {
  ASSERT_NE(widget, nullptr);
  for (QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClicks(widget, QString(c));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The demo layout (which needs the demo host folder, see gui_main.cpp) when it is there, else the smallest valid
// layout: no records, five zeroed cameras, zeroed properties.
inline std::vector<uint8_t> SampleLayoutBytes() {
  const std::filesystem::path demo = std::filesystem::path(NAHTSTEIN_SOURCE_DIR) / "examples" / "demo.anl";
  if (std::filesystem::exists(demo)) return ReadBytes(demo);
  return std::vector<uint8_t>(198, 0);
}

// Clicks a button where a user would: on a check box's indicator and label, else in
// the middle.
inline void Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QPoint at = button->rect().center();
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    at = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
  }
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// The widgets inside page that Tab reaches, in Tab order, starting at first.
inline std::vector<QWidget*> TabChain(const QWidget* page, QWidget* first) {
  std::vector<QWidget*> chain;
  QWidget* w = first;
  do {
    if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != first);
  return chain;
}

// Runs handle on the next modal window (message or about box) once it is open, then
// makes sure it is closed so that its exec() returns. Call before the action that opens it.
inline void WhenModalOpens(std::function<void(QWidget*)> handle) {
  auto* timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, handle] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
      if (++*waited > 500) {
        ADD_FAILURE() << "no modal window opened";
        timer->deleteLater();
        timer->stop();
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    handle(modal);
    if (modal->isVisible()) modal->close();
  });
  timer->start(10);
}

// The fixture of the page tests: a main sheet in a harness, a layout file of its own in a
// temporary folder, and the page under test found by its tab caption.
//
//   class MovePageTest : public PageTest<CPropMove> {
//     void SetUp() override { UseLayout(SampleLayoutBytes()); ShowPage(QStringLiteral("Verschieben")); }
//   };
template <class Page>
class PageTest : public ::testing::Test {
 protected:
  // Writes bytes to layout_ (kept in original_) and makes it the current layout.
  void UseLayout(const std::vector<uint8_t>& bytes) {
    original_ = bytes;
    WriteBytes(layout_, original_);
    h_.state.currentLayoutPath = layout_.string();
  }
  // Opens the sheet on the harness.
  void OpenSheet() {
    sheet_ = std::make_unique<CMainSheet>(h_.context());
    sheet_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet_.get()));
  }
  // Sets page_ to the page under caption, leaving the tabs as they are.
  void FindPage(const QString& caption) {
    ASSERT_NE(sheet_, nullptr);
    page_ = qobject_cast<Page*>(sheet_->page(caption));
    ASSERT_NE(page_, nullptr) << caption.toStdString();
  }
  // Opens the sheet and brings the page under caption to the front.
  void ShowPage(const QString& caption) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_NO_FATAL_FAILURE(FindPage(caption));
    sheet_->tabs()->setCurrentWidget(page_);
  }

  // The page's controls by object name.
  QCheckBox* Box(const char* name) const { return page_->template findChild<QCheckBox*>(QString::fromLatin1(name)); }
  QLineEdit* Edit(const char* name) const { return page_->template findChild<QLineEdit*>(QString::fromLatin1(name)); }
  QPushButton* Button(const char* name) const {
    return page_->template findChild<QPushButton*>(QString::fromLatin1(name));
  }
  void Type(const char* name, const QString& text) const { TypeText(Edit(name), text); }

  TempDir dir_;
  std::filesystem::path layout_ = dir_ / "anlage.anl";
  std::vector<uint8_t> original_;
  SheetHarness h_;
  std::unique_ptr<CMainSheet> sheet_;
  Page* page_ = nullptr;
};

}  // namespace nahtstein::test

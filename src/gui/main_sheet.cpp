#include "gui/main_sheet.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/about_dlg.h"
#include "gui/app_icon.h"
#include "gui/prop_del.h"
#include "gui/prop_immo.h"
#include "gui/prop_konv.h"
#include "gui/prop_move.h"
#include "gui/prop_roll.h"
#include "gui/prop_verb.h"
#include "gui/prop_work.h"
#include "gui/undo_bar.h"

namespace nahtstein {

namespace {

template <class Page>
CPropPage* Make(const PageContext& context) {
  return new Page(context);
}

// The tabs of the sheet in their fixed order. To add a page, include its header above
// and replace the nullptr in its row with &Make<CPropXxx>; nothing else changes.
constexpr PageSlot kSheetPages[] = {
    // clang-format off
    {"Verbinden",    &Make<CPropVerb>},
    {"Rollmaterial", &Make<CPropRoll>},
    {"Immobilien",   &Make<CPropImmo>},
    {"Konvertieren", &Make<CPropKonv>},
    {"Verschieben",  &Make<CPropMove>},
    {"Löschen",      &Make<CPropDel>},
    {"Bearbeiten",   &Make<CPropWork>},
    // clang-format on
};

}  // namespace

std::span<const PageSlot> SheetPages() { return kSheetPages; }

CMainSheet::CMainSheet(const PageContext& context, std::span<const PageSlot> pages, QWidget* parent)
    : QWidget(parent), context_(context) {
  setWindowTitle(QStringLiteral("UBEK Anlagen Nahtstein"));
  setWindowIcon(AppIcon());

  tabs_ = new QTabWidget(this);
  tabs_->setUsesScrollButtons(false);
  for (const PageSlot& slot : pages) {
    if (slot.make == nullptr) continue;
    CPropPage* page = slot.make(context_);
    tabs_->addTab(page, QString::fromUtf8(slot.caption));
  }

  // Desktops give applications no entry in the window menu, so the about entry sits in
  // plain sight beside the tabs and in the sheet's context menu.
  about_ = new QAction(QStringLiteral("Inf&o über Nahtstein..."), this);
  connect(about_, &QAction::triggered, this, &CMainSheet::ShowAbout);
  addAction(about_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  aboutButton_ = new QToolButton(tabs_);
  aboutButton_->setText(about_->text());
  aboutButton_->setAutoRaise(true);
  aboutButton_->setFocusPolicy(Qt::TabFocus);
  connect(aboutButton_, &QToolButton::clicked, about_, &QAction::trigger);
  // "Rückgängig" and its setting sit beside the about button: one for every page.
  auto* corner = new QWidget(tabs_);
  auto* cornerRow = new QHBoxLayout(corner);
  cornerRow->setContentsMargins(0, 0, 0, 0);
  undoBar_ = new CUndoBar(context_, corner);
  aboutButton_->setParent(corner);
  cornerRow->addWidget(undoBar_);
  cornerRow->addWidget(aboutButton_);
  tabs_->setCornerWidget(corner, Qt::TopRightCorner);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
}

CPropPage* CMainSheet::page(const QString& caption) const {
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->tabText(i) == caption) return static_cast<CPropPage*>(tabs_->widget(i));
  return nullptr;
}

void CMainSheet::ShowAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CMainSheet::closeEvent(QCloseEvent* event) {
  event->accept();
  context_.endProgram();
}

}  // namespace nahtstein

#include "gui/main_sheet.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/about_dlg.h"
#include "gui/app_icon.h"
#include "gui/app_settings.h"
#include "gui/file_chooser.h"
#include "gui/preview.h"
#include "gui/prop_del.h"
#include "gui/prop_immo.h"
#include "gui/prop_konv.h"
#include "gui/prop_move.h"
#include "gui/prop_roll.h"
#include "gui/prop_verb.h"
#include "gui/prop_work.h"
#include "gui/undo_bar.h"
#include "pages/handbook.h"
#include "pages/page_cycle.h"
#include "pages/page_keys.h"
#include "pages/ubek_folder.h"
#include "support/host_dir.h"
#include "support/messages.h"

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

// The one local file of a drop, or none.
std::optional<QString> DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
    return std::nullopt;
  return mime->urls().front().toLocalFile();
}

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
  ubekDir_ = new QAction(QStringLiteral("UBEK-&Verzeichnis..."), this);
  connect(ubekDir_, &QAction::triggered, this, &CMainSheet::ChooseUbekDir);
  addAction(ubekDir_);
  help_ = new QAction(QStringLiteral("&Hilfe"), this);
  help_->setShortcut(QKeySequence::HelpContents);
  connect(help_, &QAction::triggered, this, &CMainSheet::ShowHelp);
  addAction(help_);
  programDir_ = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  openHelp_ = [](const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.string().c_str())));
  };

  // The preview beside the tabs, shown and hidden by a button on the bar above them.
  preview_ = new CPreview(context_.state);
  preview_->SetRequestSource(
      [this] { return RequestOfPage(static_cast<CPropPage*>(tabs_->currentWidget()), context_.state); });

  // The bar above the tabs: "Rückgängig" and its setting for every page on the left; the
  // preview, the UBEK folder, the help and the about entry on the right. Beside the tabs there is no
  // room for them once all seven pages are there.
  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(0, 0, 0, 0);
  barRow->setSpacing(0);
  undoBar_ = new CUndoBar(context_, bar);
  barRow->addWidget(undoBar_);
  // Also in the context menu, where it stays reachable while "Rückgängig" (and with it its
  // menu) is disabled: switched off, no change would ever leave something to undo.
  addAction(undoBar_->backupAction());
  barRow->addStretch(1);
  previewButton_ = new QToolButton(bar);
  previewButton_->setText(QStringLiteral("Vors&chau"));
  previewButton_->setCheckable(true);
  previewButton_->setChecked(true);
  previewButton_->setAutoRaise(true);
  previewButton_->setFocusPolicy(Qt::TabFocus);
  connect(previewButton_, &QToolButton::toggled, preview_, &QWidget::setVisible);
  barRow->addWidget(previewButton_);
  for (QAction* action : {ubekDir_, help_, about_}) {
    auto* button = new QToolButton(bar);
    // F1 is the key of "Hilfe"; its button leaves Alt+H to "Wiederherstellen" beside the tabs.
    button->setText(action == help_ ? QStringLiteral("Hilfe") : action->text());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    barRow->addWidget(button);
    aboutButton_ = button;  // the last one
  }

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setChildrenCollapsible(false);
  split->addWidget(tabs_);
  split->addWidget(preview_);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  // The drawing takes the larger share of the room the window gains.
  tabs_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(split, 1);  // the bar keeps its height, the pages and the preview take the rest

  setAcceptDrops(true);
  restoreGeometry(StoredWindowGeometry());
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

void CMainSheet::ShowHelp() { OpenHandbook(programDir_, context_.messages, openHelp_); }

void CMainSheet::SetHelpOpener(std::function<bool(const std::filesystem::path&)> open,
                               std::filesystem::path programDir) {
  openHelp_ = std::move(open);
  programDir_ = std::move(programDir);
}

void CMainSheet::ChooseUbekDir() {
  const std::optional<std::string> current = HostInstallDir();
  const std::optional<std::string> chosen = context_.fileChooser.ChooseFolder(this, current.value_or(std::string()));
  if (!chosen) return;
  if (const std::string error = UbekFolderError(*chosen); !error.empty()) {
    context_.messages.Warn(error);
    return;
  }
  StoreUbekDir(*chosen);
  SetHostInstallDirOption(*chosen);
  for (int i = 0; i < tabs_->count(); ++i) static_cast<CPropPage*>(tabs_->widget(i))->HostDirChanged();
}

void CMainSheet::OpenLayout(const std::string& nativePath) {
  auto* verb = qobject_cast<CPropVerb*>(page(QStringLiteral("Verbinden")));
  if (verb != nullptr) {
    verb->OpenLayout(nativePath);
  } else {
    context_.state.currentLayoutPath = nativePath;
  }
  AddRecentLayout(nativePath);
}

void CMainSheet::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void CMainSheet::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = DroppedFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  OpenLayout(QFile::encodeName(*file).toStdString());
  activateWindow();
}

void CMainSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  bool typed = false;
  for (int i = 0; i < tabs_->count(); ++i)
    typed = typed || static_cast<CPropPage*>(tabs_->widget(i))->typedSinceApply();
  if (MayEndOnEscape(typed, context_.messages)) close();
}

void CMainSheet::closeEvent(QCloseEvent* event) {
  StoreWindowGeometry(saveGeometry());
  event->accept();
  context_.endProgram();
}

}  // namespace nahtstein

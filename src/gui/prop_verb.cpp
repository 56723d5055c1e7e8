/*
 * Lets the user name two layouts and two options and hands them to ApplyJoinPage. UpdateFields
 * reads the controls into fields_, and SetFields writes fields_ back into the controls. Anlage1 is
 * also the current layout path in the shared page state, so SetFields and the change handler both
 * copy it there. OpenLayout and the two choosers call UpdateFields first and SetFields last,
 * because SetFields overwrites all the controls.
 */
#include "gui/prop_verb.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include "gui/app_settings.h"
#include "gui/file_chooser.h"
#include "pages/join_page.h"
#include "pages/page_cycle.h"
#include "support/paths.h"

namespace nahtstein {

namespace {

// Paths are native strings and are never converted to or from Windows-1252.
QString FromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Both choosers use this one request, so their dialogs differ only in the starting path.
OpenFileRequest LayoutRequest(std::string initialPath) {
  return OpenFileRequest{std::move(initialPath),
                         QStringLiteral("anl"),
                         {QStringLiteral("Anlagen (*.anl)"), QStringLiteral("Alle Dateien (*)")}};
}

}  // namespace

CPropVerb::CPropVerb(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  anlage1_ = new QLineEdit(this);
  anlage2_ = new QLineEdit(this);
  browse1_ = new QPushButton(QStringLiteral("&Durchsuchen"), this);
  browse2_ = new QPushButton(QStringLiteral("Durch&suchen"), this);
  direkt_ = new QCheckBox(QStringLiteral("D&irekt"), this);
  doppelte_ = new QCheckBox(QStringLiteral("Doppelte Immobilien &löschen"), this);
  anlage1_->setObjectName(QStringLiteral("anlage1"));
  anlage2_->setObjectName(QStringLiteral("anlage2"));
  browse1_->setObjectName(QStringLiteral("durchsuchen1"));
  browse2_->setObjectName(QStringLiteral("durchsuchen2"));
  direkt_->setObjectName(QStringLiteral("direkt"));
  doppelte_->setObjectName(QStringLiteral("doppelteImmobilienLoeschen"));
  // In a dialog Qt makes push buttons auto-default, and Enter in a path field could then press a
  // browse button.
  for (QPushButton* b : {browse1_, browse2_}) b->setAutoDefault(false);
  for (QLineEdit* e : {anlage1_, anlage2_}) e->setMinimumWidth(360);

  auto* grid = new QGridLayout;
  auto* label1 = new QLabel(QStringLiteral("Anlage&1:"), this);
  auto* label2 = new QLabel(QStringLiteral("Anlage&2:"), this);
  label1->setBuddy(anlage1_);
  label2->setBuddy(anlage2_);
  grid->addWidget(label1, 0, 0, 1, 2);
  grid->addWidget(anlage1_, 1, 0);
  grid->addWidget(browse1_, 1, 1);
  grid->addWidget(label2, 2, 0, 1, 2);
  grid->addWidget(anlage2_, 3, 0);
  grid->addWidget(browse2_, 3, 1);
  grid->setColumnStretch(0, 1);
  grid->setRowMinimumHeight(4, 12);
  grid->addWidget(direkt_, 5, 0, 1, 2);
  grid->addWidget(doppelte_, 6, 0, 1, 2);
  body()->addLayout(grid);

  // Qt would tab in the order of creation, from Anlage1 straight to Anlage2; this puts each browse
  // button after its own field.
  SetTabOrder({anlage1_, browse1_, anlage2_, browse2_, direkt_, doppelte_});

  recentModel_ = new QStringListModel(RecentLayouts(), this);
  recent_ = new QCompleter(recentModel_, this);
  recent_->setCaseSensitivity(Qt::CaseInsensitive);
  // The typed text may stand anywhere in a path: "berg" also finds "/layouts/Bergbahn.anl".
  recent_->setFilterMode(Qt::MatchContains);
  anlage1_->setCompleter(recent_);
  anlage1_->installEventFilter(this);

  // Starts from the shared path, since SetFields writes anlage1 back to the shared state and an
  // unset field would replace the path there.
  fields_.anlage1 = context.state.currentLayoutPath;
  SetFields(fields_);
  AddRecentLayout(fields_.anlage1);
  connect(anlage1_, &QLineEdit::textChanged, this, &CPropVerb::OnAnlage1Changed);
  connect(browse1_, &QPushButton::clicked, this, &CPropVerb::BrowseAnlage1);
  connect(browse2_, &QPushButton::clicked, this, &CPropVerb::BrowseAnlage2);
}

void CPropVerb::OpenLayout(const std::string& nativePath) {
  // Anlage2 and the ticks have no change handler, so fields_ may be older than the controls until
  // this call.
  UpdateFields();
  fields_.anlage1 = nativePath;
  SetFields(fields_);
}

bool CPropVerb::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anlage1_) {
    // The list changes with every layout opened, on any page.
    if (event->type() == QEvent::FocusIn) recentModel_->setStringList(RecentLayouts());
    // With the popup closed, the down arrow lists all recent layouts: an empty prefix matches
    // every entry whatever the field holds. The key is then used up. With the popup open, the
    // event goes on as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        !recent_->popup()->isVisible()) {
      recentModel_->setStringList(RecentLayouts());
      recent_->setCompletionPrefix(QString());
      recent_->complete();
      return true;
    }
  }
  return CPropPage::eventFilter(watched, event);
}

void CPropVerb::SetFields(const JoinFields& fields) {
  fields_ = fields;
  {
    // The change handler would read the other controls before they show the fields.
    const QSignalBlocker quiet(anlage1_);
    anlage1_->setText(FromNative(fields_.anlage1));
  }
  anlage2_->setText(FromNative(fields_.anlage2));
  direkt_->setChecked(fields_.direkt);
  doppelte_->setChecked(fields_.doppelteImmobilienLoeschen);
  // The blocked signal kept OnAnlage1Changed from running, so the shared path has to be set here.
  context().state.currentLayoutPath = fields_.anlage1;
}

bool CPropVerb::UpdateFields() {
  // A path pasted as Explorer copies it, in quotes, names the file inside them.
  fields_.anlage1 = UnquotedPath(ToNative(anlage1_->text()));
  fields_.anlage2 = UnquotedPath(ToNative(anlage2_->text()));
  fields_.direkt = direkt_->isChecked();
  fields_.doppelteImmobilienLoeschen = doppelte_->isChecked();
  // Nothing here can refuse the input; whether the files exist is not checked at this point.
  return true;
}

// Runs on each change of the text, so the shared path follows the typing and may be incomplete
// meanwhile. Pasted quotes stay visible in the field until SetFields next writes the unquoted
// path.
void CPropVerb::OnAnlage1Changed() {
  UpdateFields();
  context().state.currentLayoutPath = fields_.anlage1;
}

// Both choosers first take over what the controls hold, so that refreshing the controls
// afterwards cannot undo a tick or a typed path.
void CPropVerb::BrowseAnlage1() {
  UpdateFields();
  if (auto chosen = context().fileChooser.ChooseFileToOpen(this, LayoutRequest(Anlage1BrowseStart(fields_.anlage1)))) {
    fields_.anlage1 = std::move(*chosen);
    AddRecentLayout(fields_.anlage1);
  }
  // Also runs when the chooser returns nothing; the fields then hold what was just read, so at
  // most the quotes around a path disappear.
  SetFields(fields_);
}

// The starting place depends on both paths, so Anlage1 must be up to date as well. Unlike Anlage1,
// the chosen file is not added to the recent layouts here.
void CPropVerb::BrowseAnlage2() {
  UpdateFields();
  if (auto chosen = context().fileChooser.ChooseFileToOpen(
          this, LayoutRequest(Anlage2BrowseStart(fields_.anlage2, fields_.anlage1))))
    fields_.anlage2 = std::move(*chosen);
  SetFields(fields_);
}

// Works from fields_ and not from the controls, so UpdateFields must have run since the last
// input.
PageResult CPropVerb::PageOperation() {
  return ApplyJoinPage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

}  // namespace nahtstein

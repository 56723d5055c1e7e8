/*
 * Lets the user pick what to move and by how much, and passes these choices to the function that
 * changes the current layout. UpdateFields copies the controls into fields_, PageOperation works
 * from fields_ alone, and SetFields goes the opposite way. The offsets stay text throughout;
 * nothing here parses them as numbers.
 */
#include "gui/prop_move.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/page_widgets.h"
#include "pages/page_cycle.h"

namespace nahtstein {

namespace {

// Shared by all four edits, so the fields of both groups have the same width.
constexpr int kOffsetEditWidth = 110;

}  // namespace

CPropMove::CPropMove(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  gleise_ = new QCheckBox(QStringLiteral("&Gleise"), this);
  immobilien_ = new QCheckBox(QStringLiteral("&Immobilien"), this);
  kameras_ = new QCheckBox(QStringLiteral("&Kameras"), this);
  gleise_->setObjectName(QStringLiteral("gleise"));
  immobilien_->setObjectName(QStringLiteral("immobilien"));
  kameras_->setObjectName(QStringLiteral("kameras"));

  auto* what = new QVBoxLayout;
  for (QCheckBox* box : {gleise_, immobilien_, kameras_}) what->addWidget(box);
  what->addStretch(1);

  x_ = NewEdit("x", kOffsetEditWidth, this);
  y_ = NewEdit("y", kOffsetEditWidth, this);
  z_ = NewEdit("z", kOffsetEditWidth, this);
  auto* shift = new QGroupBox(QStringLiteral("Verschieben um"), this);
  auto* shiftForm = new QFormLayout(shift);
  shiftForm->addRow(QStringLiteral("&X:"), x_);
  shiftForm->addRow(QStringLiteral("&Y:"), y_);
  shiftForm->addRow(QStringLiteral("&Z:"), z_);

  zSet_ = NewEdit("zSet", kOffsetEditWidth, this);
  auto* height = new QGroupBox(QStringLiteral("Z-&Wert setzen auf"), this);
  auto* heightForm = new QFormLayout(height);
  heightForm->addRow(QStringLiteral("Z:"), zSet_);

  auto* groups = new QVBoxLayout;
  groups->addWidget(shift);
  groups->addWidget(height);

  auto* columns = new QHBoxLayout;
  columns->addLayout(what);
  columns->addSpacing(24);
  columns->addLayout(groups, 1);
  body()->addLayout(columns);

  // Comes after the controls are made, since the chain stores their pointers; the base class adds
  // its own buttons behind zSet_.
  SetTabOrder({gleise_, immobilien_, kameras_, x_, y_, z_, zSet_});
}

// Stores the fields as well as showing them, so fields() agrees with the controls at once. Filling
// an edit with setText does not emit textEdited, so it does not count as typing by the user.
void CPropMove::SetFields(const MoveFields& fields) {
  fields_ = fields;
  gleise_->setChecked(fields.gleise);
  immobilien_->setChecked(fields.immobilien);
  kameras_->setChecked(fields.kameras);
  x_->setText(FromCp1252(fields.x));
  y_->setText(FromCp1252(fields.y));
  z_->setText(FromCp1252(fields.z));
  zSet_->setText(FromCp1252(fields.zSet));
}

// Converts all four texts before it writes to fields_. If Z fails, for example, the new X and Y
// are dropped too and fields_ stays as it was, without a mix of old and new values.
bool CPropMove::UpdateFields() {
  auto x = TypedText(x_, QStringLiteral("X:"));
  if (!x) return false;
  auto y = TypedText(y_, QStringLiteral("Y:"));
  if (!y) return false;
  auto z = TypedText(z_, QStringLiteral("Z:"));
  if (!z) return false;
  auto zSet = TypedText(zSet_, QStringLiteral("Z-Wert setzen auf"));
  if (!zSet) return false;
  fields_.gleise = gleise_->isChecked();
  fields_.immobilien = immobilien_->isChecked();
  fields_.kameras = kameras_->isChecked();
  fields_.x = std::move(*x);
  fields_.y = std::move(*y);
  fields_.z = std::move(*z);
  fields_.zSet = std::move(*zSet);
  return true;
}

PageResult CPropMove::PageOperation() {
  return ApplyMovePage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

}  // namespace nahtstein

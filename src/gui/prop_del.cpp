/*
 * Builds the deletion page and carries its values between the controls and a DeleteFields, on
 * which the deletion then works. UpdateFields copies texts and check boxes, while the choice
 * between inside and outside is written at the moment of the click. PageOperation does not look at
 * the controls, so UpdateFields must have succeeded before it. Marker settings, layout path and
 * cycle come from the state shared through the page context.
 */
#include "gui/prop_del.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "gui/marker_dlg.h"
#include "gui/page_widgets.h"
#include "pages/page_cycle.h"

// Resources of a static library must be registered by name, outside any namespace.
static void InitDeletePageResources() { Q_INIT_RESOURCE(prop_del); }

namespace nahtstein {

namespace {

constexpr int kBoxEditWidth = 80;

QCheckBox* NewBox(const QString& text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// The small picture of a deletion mode, drawn from its SVG at the screen's pixel ratio.
QLabel* ModePicture(const QString& resource, const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  const qreal ratio = parent->devicePixelRatioF();
  QSvgRenderer renderer(resource);
  const QSize size = renderer.defaultSize();
  // The pixmap is counted in device pixels: a picture of 40 by 30 at ratio 1.5 gets 60 by 45. Once
  // the ratio is set on it, the painter works in logical units again, so the drawing below still
  // fills 40 by 30.
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap holds undefined pixels, which would show through around the drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  // Painting has to end before the label takes its copy of the pixmap.
  painter.end();
  label->setPixmap(pixmap);
  label->setFixedSize(size);
  return label;
}

}  // namespace

CPropDel::CPropDel(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  // Must come before ModePicture, which would otherwise not find the pictures under ":/icons/".
  InitDeletePageResources();

  immobilien_ = NewBox(QStringLiteral("&Immobilien"), "immobilien", this);
  gleise_ = NewBox(QStringLiteral("&Gleise"), "gleise", this);
  rollmaterial_ = NewBox(QStringLiteral("Rollma&terial"), "rollmaterial", this);
  auto* kinds = new QVBoxLayout;
  for (QCheckBox* box : {immobilien_, gleise_, rollmaterial_}) kinds->addWidget(box);
  kinds->addStretch(1);

  xmin_ = NewEdit("xmin", kBoxEditWidth, this);
  ymin_ = NewEdit("ymin", kBoxEditWidth, this);
  zmin_ = NewEdit("zmin", kBoxEditWidth, this);
  xmax_ = NewEdit("xmax", kBoxEditWidth, this);
  ymax_ = NewEdit("ymax", kBoxEditWidth, this);
  zmax_ = NewEdit("zmax", kBoxEditWidth, this);
  auto* box = new QGridLayout;
  // The label goes into the given column and its field into the next: the minimum corner takes
  // columns 0 and 1, the maximum corner 2 and 3. The letters after "&" also differ from those of
  // the page's other controls below and above, and a label passes its shortcut to its buddy.
  const struct {
    const char* label;
    QLineEdit* edit;
    int row, column;
  } corners[] = {{"Xmi&n", xmin_, 0, 0}, {"&Ymin", ymin_, 1, 0}, {"&Zmin", zmin_, 2, 0},
                 {"&Xmax", xmax_, 0, 2}, {"Y&max", ymax_, 1, 2}, {"Zm&ax", zmax_, 2, 2}};
  for (const auto& c : corners) {
    auto* label = new QLabel(QString::fromLatin1(c.label), this);
    label->setBuddy(c.edit);
    box->addWidget(label, c.row, c.column);
    box->addWidget(c.edit, c.row, c.column + 1);
  }
  box->setColumnMinimumWidth(2, 60);

  auto* top = new QHBoxLayout;
  top->addLayout(kinds);
  top->addSpacing(24);
  top->addLayout(box, 1);
  body()->addLayout(top);

  // Neither button shows as chosen at first, although the page deletes inside the box
  // until the other one is clicked.
  inside_ = new QRadioButton(QStringLiteral("a&usgewählten Bereich löschen"), this);
  inside_->setObjectName(QStringLiteral("inside"));
  outside_ = new QRadioButton(QStringLiteral("ausgewählten Bereich &stehen lassen\nRest löschen"), this);
  outside_->setObjectName(QStringLiteral("outside"));
  auto* group = new QButtonGroup(this);
  group->addButton(inside_);
  group->addButton(outside_);
  // clicked is not emitted by setChecked, so showing fields in SetFields does not run these; that
  // is why SetFields stores the whole struct itself.
  connect(inside_, &QRadioButton::clicked, this, [this] { fields_.inside = true; });
  connect(outside_, &QRadioButton::clicked, this, [this] { fields_.inside = false; });

  auto* modes = new QGridLayout;
  modes->addWidget(ModePicture(QStringLiteral(":/icons/delete_inside.svg"), "insidePicture", this), 0, 0);
  modes->addWidget(inside_, 0, 1);
  modes->addWidget(ModePicture(QStringLiteral(":/icons/delete_outside.svg"), "outsidePicture", this), 1, 0);
  modes->addWidget(outside_, 1, 1);
  modes->setColumnStretch(2, 1);
  body()->addSpacing(8);
  body()->addLayout(modes);

  gleisstrang_ = NewBox(QStringLiteral("markierten Gleisstrang &löschen"), "gleisstrang", this);
  body()->addSpacing(8);
  body()->addWidget(gleisstrang_);

  marker_ = AddButton(QStringLiteral("Marker &def."));
  marker_->setObjectName(QStringLiteral("markerDef"));
  // The lambda outlives the constructor, so it asks the page for its context instead of using the
  // parameter of the same name.
  connect(marker_, &QPushButton::clicked, this,
          [this] { CMarkerDlg::ShowShared(this, this->context().state.markerSpec); });

  SetTabOrder(
      {immobilien_, gleise_, rollmaterial_, xmin_, ymin_, zmin_, xmax_, ymax_, zmax_, inside_, outside_, gleisstrang_});
}

// The buttons exclude each other, so checking one clears the other. After this call one of them
// shows as chosen, unlike on a fresh page.
void CPropDel::SetFields(const DeleteFields& fields) {
  fields_ = fields;
  immobilien_->setChecked(fields.immobilien);
  gleise_->setChecked(fields.gleise);
  rollmaterial_->setChecked(fields.rollmaterial);
  xmin_->setText(FromCp1252(fields.xmin));
  ymin_->setText(FromCp1252(fields.ymin));
  zmin_->setText(FromCp1252(fields.zmin));
  xmax_->setText(FromCp1252(fields.xmax));
  ymax_->setText(FromCp1252(fields.ymax));
  zmax_->setText(FromCp1252(fields.zmax));
  (fields.inside ? inside_ : outside_)->setChecked(true);
  gleisstrang_->setChecked(fields.gleisstrang);
}

// All or nothing: the values are gathered in a copy, and a text that cannot be taken over leaves
// fields_ as it was. If Ymax fails, the four texts read before it are dropped too.
bool CPropDel::UpdateFields() {
  const struct {
    QLineEdit* edit;
    const char* label;
    std::string DeleteFields::*field;
  } texts[] = {{xmin_, "Xmin", &DeleteFields::xmin}, {ymin_, "Ymin", &DeleteFields::ymin},
               {zmin_, "Zmin", &DeleteFields::zmin}, {xmax_, "Xmax", &DeleteFields::xmax},
               {ymax_, "Ymax", &DeleteFields::ymax}, {zmax_, "Zmax", &DeleteFields::zmax}};
  // Starting from fields_ keeps `inside`, which is not read from the buttons here.
  DeleteFields f = fields_;
  for (const auto& t : texts) {
    // The label goes along to name the field concerned; the texts are taken in the table's order,
    // so the first one that fails ends the copy.
    std::optional<std::string> text = TypedText(t.edit, QString::fromLatin1(t.label));
    if (!text) return false;
    f.*t.field = std::move(*text);
  }
  f.immobilien = immobilien_->isChecked();
  f.gleise = gleise_->isChecked();
  f.rollmaterial = rollmaterial_->isChecked();
  f.gleisstrang = gleisstrang_->isChecked();
  fields_ = std::move(f);
  return true;
}

// Works on the stored fields, not on the controls, and passes the marker settings as they stand at
// this moment.
PageResult CPropDel::PageOperation() {
  return ApplyDeletePage(fields_, context().state.markerSpec, context().state.currentLayoutPath, context().messages,
                         context().state.cycle);
}

}  // namespace nahtstein

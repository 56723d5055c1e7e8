/*
 * Shows the current layout with the open page's pending change marked on it, turning Qt events
 * into calls on a PreviewModel and the model's drawing calls into QPainter calls. A timer, a file
 * watcher and the show event lead into Refresh, which gives the model the view size, the layout
 * path and the page's request, and repaints when the model reports a change. Mouse and wheel
 * events reach the model in widget pixels. The number of a selected element can go into the shared
 * marker dialog, whose settings come back with the next request.
 */
#include "gui/preview.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "document/anlage_doc.h"
#include "gui/marker_dlg.h"
#include "gui/prop_del.h"
#include "gui/prop_konv.h"
#include "gui/prop_move.h"
#include "gui/prop_verb.h"
#include "gui/prop_work.h"
#include "pages/delete_page.h"
#include "pages/failure_text.h"
#include "pages/move_page.h"
#include "pages/page_cycle.h"
#include "support/messages.h"

namespace nahtstein {

namespace {

// Typed page fields send no signal here; they are found by asking again, so an edit shows up after
// about a fifth of a second.
constexpr int kRefreshMs = 200;

QColor ToQt(PaintColour c) { return QColor(c.r, c.g, c.b, c.a); }
QPointF ToQt(PixelPoint p) { return {p.x, p.y}; }
PixelPoint FromQt(QPointF p) { return {p.x(), p.y()}; }

// The drawing's calls on a QPainter, one each.
class QtScenePainter final : public ScenePainter {
 public:
  // Keeps a reference to the painter, so it must not outlive it. The size is passed in because the
  // target may be a test image rather than the widget.
  QtScenePainter(QPainter& painter, QSize size) : painter_(painter), size_(size) {}

  void Antialias(bool on) override { painter_.setRenderHint(QPainter::Antialiasing, on); }
  void Clear(PaintColour colour) override { painter_.fillRect(QRect(QPoint(0, 0), size_), ToQt(colour)); }
  void SetPen(const PaintPen& pen) override {
    painter_.setPen(QPen(ToQt(pen.colour), pen.width, pen.dashed ? Qt::DashLine : Qt::SolidLine,
                         pen.roundCap ? Qt::RoundCap : Qt::SquareCap));
  }
  void NoPen() override { painter_.setPen(Qt::NoPen); }
  void SetBrush(PaintColour colour) override { painter_.setBrush(ToQt(colour)); }
  void NoBrush() override { painter_.setBrush(Qt::NoBrush); }
  void Lines(std::span<const PixelLine> lines) override {
    // The buffers are members so that clearing them keeps their capacity: the many batches of one
    // drawing do not allocate each time.
    lines_.clear();
    for (const PixelLine& l : lines) lines_.emplace_back(ToQt(l.from), ToQt(l.to));
    painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
  }
  void Points(std::span<const PixelPoint> points) override {
    Take(points);
    painter_.drawPoints(points_.data(), static_cast<int>(points_.size()));
  }
  void Polyline(std::span<const PixelPoint> points) override {
    Take(points);
    painter_.drawPolyline(points_.data(), static_cast<int>(points_.size()));
  }
  void Polygon(std::span<const PixelPoint> points) override {
    Take(points);
    painter_.drawPolygon(points_.data(), static_cast<int>(points_.size()));
  }
  // QPainter takes radii here, not diameters: rx = 5 gives an ellipse 10 pixels wide.
  void Ellipse(PixelPoint centre, double rx, double ry) override { painter_.drawEllipse(ToQt(centre), rx, ry); }
  void Rect(PixelPoint topLeft, PixelPoint bottomRight) override {
    painter_.drawRect(QRectF(ToQt(topLeft), ToQt(bottomRight)));
  }
  void Text(PixelPoint at, std::string_view utf8) override {
    // The point is the left end of the text's baseline, not its top corner. The length is passed
    // because a string_view need not end in a null.
    painter_.drawText(ToQt(at), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }

 private:
  void Take(std::span<const PixelPoint> points) {
    points_.clear();
    for (const PixelPoint& p : points) points_.push_back(ToQt(p));
  }

  QPainter& painter_;
  QSize size_;
  std::vector<QLineF> lines_;
  std::vector<QPointF> points_;
};

}  // namespace

// The kind is set last in each branch that can fail, so every early return leaves a request with
// the marker settings and the default kind. PeekFields has to run before fields(), which gives
// just the last copy taken from the controls.
PreviewRequest RequestOfPage(CPropPage* page, const AppState& state) {
  PreviewRequest r;
  if (page == nullptr) return r;
  r.spec = state.markerSpec;
  // The preview follows the fields as they are typed: a text that is no number yet draws
  // nothing beside the layout, and tells nothing.
  SilentMessages quiet;
  if (auto* del = qobject_cast<CPropDel*>(page)) {
    if (!del->PeekFields()) return r;
    const std::optional<DeleteParams> params = ToDeleteParams(del->fields(), quiet);
    if (!params) return r;
    r.kind = PreviewRequest::kDelete;
    r.del = *params;
  } else if (auto* move = qobject_cast<CPropMove*>(page)) {
    if (!move->PeekFields()) return r;
    const std::optional<MoveParams> params = ToMoveParams(move->fields(), quiet);
    if (!params) return r;
    r.kind = PreviewRequest::kMove;
    r.move = *params;
  } else if (auto* verb = qobject_cast<CPropVerb*>(page)) {
    if (!verb->PeekFields()) return r;
    r.kind = PreviewRequest::kJoin;
    r.anlage2 = verb->fields().anlage2;
    r.direct = verb->fields().direkt;
  } else if (qobject_cast<CPropWork*>(page) || qobject_cast<CPropKonv*>(page)) {
    // Nothing is read from these pages: the strand follows from the marker settings copied above.
    r.kind = PreviewRequest::kStrand;
  }
  return r;
}

CPreview::CPreview(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("Vorschau"));
  setMinimumSize(240, 200);
  setMouseTracking(false);
  // Qt leaves the old pixels in place before a paint event, so the drawing itself has to cover the
  // whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);

  infoLabel_ = new QLabel(this);
  // The label lies on top of the drawing; without this, clicks and drags that begin on the caption
  // would not reach the preview.
  infoLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  infoLabel_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,210); padding: 2px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(infoLabel_, 0, Qt::AlignTop | Qt::AlignLeft);
  layout->addStretch(1);

  toStart_ = new QAction(QStringLiteral("Nummer in „Start:“ übernehmen"), this);
  toEnd_ = new QAction(QStringLiteral("Nummer in „Ende:“ übernehmen"), this);
  connect(toStart_, &QAction::triggered, this, [this] { PutIntoMarker(true); });
  connect(toEnd_, &QAction::triggered, this, [this] { PutIntoMarker(false); });

  watcher_ = new QFileSystemWatcher(this);
  // The path is still the same, so the model must be told that the content is not. While the
  // preview is hidden the mark waits, and the show event picks it up.
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    model_.MarkChanged();
    Refresh();
  });
  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &CPreview::Refresh);
  timer_->start();
}

CPreview::~CPreview() = default;

void CPreview::SetRequestSource(std::function<PreviewRequest()> source) { source_ = std::move(source); }

QString CPreview::status() const { return QString::fromStdString(model_.Status()); }

QString CPreview::info() const { return QString::fromStdString(model_.Info()); }

// A layout replaced by renaming another file onto it is no longer watched: watched again.
void CPreview::Watch(const std::string& path) {
  const QString file = QString::fromStdString(path);
  // One file is watched at a time. removePaths warns about an empty list, hence the test.
  if (path != watched_ && !watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  watched_ = path;
  // Reached on every refresh: a file that is missing for a moment while it is being replaced is
  // taken up again by a later tick.
  if (!path.empty() && !watcher_->files().contains(file) && QFileInfo::exists(file)) watcher_->addPath(file);
}

void CPreview::Refresh() {
  // A hidden preview still loads once; after that the ticks do nothing until it is shown.
  if (!isVisible() && model_.Loaded()) return;
  model_.SetViewSize(width(), height());
  const std::string path = state_.currentLayoutPath;
  // Without a source the default request is used, so the layout is drawn before any page is
  // connected.
  const bool changed = model_.Refresh(path, source_ ? source_() : PreviewRequest{});
  Watch(path);
  if (changed) {
    ShowCaption();
    update();
  }
}

void CPreview::ShowCaption() {
  infoLabel_->setText(QString::fromStdString(model_.Caption()));
  // An empty label would still show its padded white patch.
  infoLabel_->setVisible(!infoLabel_->text().isEmpty());
}

void CPreview::FitToWindow() {
  model_.SetViewSize(width(), height());
  model_.Fit();
  update();
}

QPointF CPreview::ToWidget(ScenePoint p) const { return ToQt(model_.view().ToPixels(p)); }

ScenePoint CPreview::ToLayout(QPointF p) const { return model_.view().ToLayout(FromQt(p)); }

void CPreview::Render(QPainter& painter, QSize size) const {
  QtScenePainter scenePainter(painter, size);
  // The counts are kept in a mutable member, since painting is const but tests ask afterwards what
  // was drawn.
  drawn_ = model_.Paint(scenePainter, size.width(), size.height());
}

void CPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, size());
}

void CPreview::resizeEvent(QResizeEvent*) { model_.SetViewSize(width(), height()); }

void CPreview::showEvent(QShowEvent*) { Refresh(); }

void CPreview::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 for one notch of a common wheel: 240 gives 2.0 steps, and a touchpad's 30 gives
  // 0.25.
  model_.ZoomAt(FromQt(event->position()), event->angleDelta().y() / 120.0);
  update();
  event->accept();
}

void CPreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  model_.Press(FromQt(event->position().toPoint()));
}

void CPreview::mouseMoveEvent(QMouseEvent* event) {
  // In a move event button() is empty; the held buttons are in buttons().
  if (!(event->buttons() & Qt::LeftButton)) return;
  if (model_.DragTo(FromQt(event->position().toPoint()))) update();
}

void CPreview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (model_.Release(FromQt(event->position()))) {
    ShowCaption();
    update();
  }
}

// Caption and drawing are refreshed after a miss too, because an earlier selection may have gone.
bool CPreview::SelectAt(QPointF p) {
  const bool hit = model_.SelectAt(FromQt(p));
  ShowCaption();
  update();
  return hit;
}

void CPreview::contextMenuEvent(QContextMenuEvent* event) {
  // Selecting first makes the menu act on the element under the pointer.
  SelectAt(event->pos());
  toStart_->setEnabled(selected().has_value());
  toEnd_->setEnabled(selected().has_value());
  // The menu borrows the two actions, which belong to the widget and outlast it.
  QMenu menu(this);
  menu.addAction(toStart_);
  menu.addAction(toEnd_);
  menu.exec(event->globalPos());
}

void CPreview::PutIntoMarker(bool start) {
  const std::optional<uint16_t> id = model_.SelectedId();
  if (!id) return;
  CMarkerDlg* dialog = CMarkerDlg::ShowShared(this, state_.markerSpec);
  // The mode is set before the number, worked out from the current mode and the end being filled.
  // The dialog stores each change in the marker settings, so the next refresh marks the new
  // strand.
  dialog->modeCombo()->setCurrentIndex(MarkerModeForNumber(dialog->modeCombo()->currentIndex(), start));
  (start ? dialog->startEdit() : dialog->endEdit())->setText(QString::number(*id));
}

}  // namespace nahtstein

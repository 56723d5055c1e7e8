#include "gui/preview.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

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
#include <QPainterPath>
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
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// Keeps the last warning instead of showing it: the preview never opens a message box.
class QuietMessages final : public Messages {
 public:
  void Warn(std::string_view t) override { last = std::string(t); }
  void Info(std::string_view) override {}
  void Choice(std::string_view t) override { last = std::string(t); }
  bool Ask(std::string_view) override { return false; }
  void Diagnostic(std::string_view) override {}
  std::string last;
};

constexpr int kRefreshMs = 200;
constexpr double kHitPixels = 6;

// What the status line says when the layout at path does not load: the load's last
// warning, or the page's "nicht OK" when the load has none.
std::string LoadFailureStatus(const LoadFailure& failure, const std::string& path) {
  const std::vector<std::string> texts = LoadFailureTexts(failure);
  return texts.empty() ? LayoutNotOkMessage(path) : texts.back();
}

// Messages are UTF-8 with the names in them already shown as ShownName gives them.
QString FromMessage(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string PreviewRequest::Key() const {
  switch (kind) {
    case kNone:
      return "-";
    case kDelete:
      return fmt::format("D{}{}{}{}{} {} {} {} {} {} {} | {} {} {}", del.deleteImmos, del.deleteTracks, del.deleteRolls,
                         del.inside, del.deleteStrand, del.box.min.x, del.box.min.y, del.box.min.z, del.box.max.x,
                         del.box.max.y, del.box.max.z, spec.startId, spec.direction, spec.endId);
    case kStrand:
      return fmt::format("S {} {} {}", spec.startId, spec.direction, spec.endId);
    case kJoin:
      return fmt::format("J{} {}", direct, anlage2);
    case kMove:
      return fmt::format("M{}{}{} {} {} {} {}", move.moveTracks, move.moveImmos, move.moveCameras, move.dx, move.dy,
                         move.dz, move.zSet ? std::to_string(*move.zSet) : "-");
  }
  return "-";
}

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
    r.kind = PreviewRequest::kStrand;
  }
  return r;
}

CPreview::CPreview(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("Vorschau"));
  setMinimumSize(240, 200);
  setMouseTracking(false);
  setAttribute(Qt::WA_OpaquePaintEvent);

  infoLabel_ = new QLabel(this);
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
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    dirty_ = true;
    Refresh();
  });
  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &CPreview::Refresh);
  timer_->start();
}

CPreview::~CPreview() = default;

void CPreview::SetRequestSource(std::function<PreviewRequest()> source) {
  source_ = std::move(source);
  requestKey_.clear();
}

QString CPreview::status() const { return FromMessage(!loadMessage_.empty() ? loadMessage_ : overlayMessage_); }

QString CPreview::info() const { return info_; }

void CPreview::Reload() {
  loadedPath_ = state_.currentLayoutPath;
  const QString path = QString::fromStdString(loadedPath_);
  const QFileInfo file(path);
  loadedTime_ = file.lastModified();
  loadedSize_ = file.exists() ? file.size() : -1;
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (file.exists()) watcher_->addPath(path);

  auto doc = std::make_unique<AnlageDoc>();
  bool loaded = false;
  loadMessage_.clear();
  if (!loadedPath_.empty()) {
    NoDiagnostics quiet;
    if (const LoadResult result = doc->Load(PathFromUtf8(loadedPath_), quiet)) {
      loaded = true;
    } else {
      loadMessage_ = LoadFailureStatus(result.error(), loadedPath_);
      doc = std::make_unique<AnlageDoc>();
    }
  }
  doc_ = std::move(doc);
  // Without a loaded layout there is nothing to draw, not even the cameras of an empty one.
  scene_ = loaded ? BuildScene(*doc_) : Scene{};
  selected_.reset();
  info_.clear();
  requestKey_.clear();  // the overlay belongs to the old document
  if (!fitted_ || scene_.bounds.Empty()) fitted_ = false;
}

void CPreview::Refresh() {
  if (!isVisible() && doc_) return;
  const QFileInfo file(QString::fromStdString(state_.currentLayoutPath));
  const qint64 size = file.exists() ? file.size() : -1;
  if (!doc_ || dirty_ || state_.currentLayoutPath != loadedPath_ || file.lastModified() != loadedTime_ ||
      size != loadedSize_) {
    dirty_ = false;
    const bool samePath = state_.currentLayoutPath == loadedPath_;
    Reload();
    if (!samePath) fitted_ = false;
  }
  const PreviewRequest request = source_ ? source_() : PreviewRequest{};
  const std::string key = request.Key();
  if (key != requestKey_) {
    requestKey_ = key;
    overlay_ = SceneOverlay{};
    overlayMessage_.clear();
    QuietMessages messages;
    bool ok = true;
    switch (request.kind) {
      case PreviewRequest::kNone:
        break;
      case PreviewRequest::kDelete:
        ok = DeleteOverlay(*doc_, request.del, request.spec, messages, overlay_);
        if (!request.del.deleteStrand) {
          // The strand of "Marker definieren" as a hint; a missing marker is no fault here.
          QuietMessages ignored;
          StrandOverlay(*doc_, request.spec, ignored, overlay_);
        }
        overlay_.box = request.del.box;
        overlay_.boxInside = request.del.inside;
        break;
      case PreviewRequest::kStrand:
        ok = StrandOverlay(*doc_, request.spec, messages, overlay_);
        break;
      case PreviewRequest::kJoin:
        if (!request.anlage2.empty()) {
          AnlageDoc second;
          if (const LoadResult result = second.Load(PathFromUtf8(request.anlage2), messages); !result) {
            ok = false;
            messages.last = LoadFailureStatus(result.error(), request.anlage2);
          } else {
            ok = JoinOverlay(*doc_, second, request.direct, messages, overlay_);
          }
        }
        break;
      case PreviewRequest::kMove:
        MoveOverlay(*doc_, request.move, overlay_);
        break;
    }
    if (!ok) overlayMessage_ = messages.last;
  }
  if (!fitted_ && width() > 0) FitToWindow();
  infoLabel_->setText(info_.isEmpty() ? status() : info_);
  infoLabel_->setVisible(!infoLabel_->text().isEmpty());
  update();
}

void CPreview::FitToWindow() {
  SceneRect r = scene_.bounds;
  for (const auto& line : overlay_.joined)
    for (const ScenePoint& p : line) r.Add(p);
  if (r.Empty()) r = {0, 0, 1000, 1000};
  const double w = std::max(r.maxX - r.minX, 100.0), h = std::max(r.maxY - r.minY, 100.0);
  scale_ = std::min((width() - 20) / w, (height() - 20) / h);
  if (!(scale_ > 0)) scale_ = 0.01;
  centre_ = {(r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2};
  fitted_ = true;
  update();
}

QPointF CPreview::ToWidget(ScenePoint p) const {
  return {width() / 2.0 + (p.x - centre_.x) * scale_, height() / 2.0 - (p.y - centre_.y) * scale_};
}

ScenePoint CPreview::ToLayout(QPointF p) const {
  return {centre_.x + (p.x() - width() / 2.0) / scale_, centre_.y - (p.y() - height() / 2.0) / scale_};
}

void CPreview::Render(QPainter& painter, QSize size) const {
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const auto map = [&](ScenePoint p) {
    return QPointF(size.width() / 2.0 + (p.x - centre_.x) * scale_, size.height() / 2.0 - (p.y - centre_.y) * scale_);
  };
  const ScenePoint a{centre_.x - size.width() / 2.0 / scale_, centre_.y - size.height() / 2.0 / scale_};
  const ScenePoint b{centre_.x + size.width() / 2.0 / scale_, centre_.y + size.height() / 2.0 / scale_};
  const SceneRect visible{a.x, a.y, b.x, b.y};
  const double pixel = 1 / scale_;  // one pixel in layout units

  std::vector<uint8_t> mark(scene_.trackEntry.size(), 0);  // 1 delete, 2 strand
  for (size_t i : overlay_.deleteTracks)
    if (i < mark.size()) mark[i] |= 1;
  for (size_t i : overlay_.strand)
    if (i < mark.size()) mark[i] |= 2;

  std::vector<bool> modelGone(scene_.modelEntry.size(), false);
  for (size_t i : overlay_.deleteModels)
    if (i < modelGone.size()) modelGone[i] = true;
  const auto models = scene_.modelGrid.Query(visible);
  const auto tracks = scene_.trackGrid.Query(visible);
  drawnModels_ = models.size();
  drawnTracks_ = tracks.size();
  const bool detail = scale_ * 100 > 0.5;  // one metre above half a pixel: curves, branches, vehicles
  // Many records in view: no smoothing, one-pixel lines and dots (the fast paths of the
  // painter), and everything of one look in one call.
  const bool crowded = tracks.size() + models.size() >= 8000;
  painter.setRenderHint(QPainter::Antialiasing, !crowded);

  // Placed models below the track; those smaller than two pixels as dots.
  enum { kPlainModel, kConnectorModel, kGoneModel, kModelLooks };
  const QColor modelFill[kModelLooks] = {QColor(0xd8, 0xd0, 0xc0), QColor(0xa0, 0xc8, 0xf0), QColor(0xf0, 0xa0, 0xa0)};
  const QColor modelLine[kModelLooks] = {QColor(0x80, 0x60, 0x40), QColor(0x00, 0x70, 0xc0), QColor(0xd0, 0, 0)};
  std::vector<QPointF> dots[kModelLooks];
  for (uint32_t k : models) {
    const SceneModel& m = scene_.models[k];
    const int look = modelGone[m.index] ? kGoneModel : m.connector ? kConnectorModel : kPlainModel;
    if ((m.bounds.maxX - m.bounds.minX) < 2 * pixel && (m.bounds.maxY - m.bounds.minY) < 2 * pixel) {
      dots[look].push_back(map(m.pos));
      continue;
    }
    QPolygonF poly;
    for (const ScenePoint& p : m.corners) poly << map(p);
    painter.setBrush(modelFill[look]);
    painter.setPen(QPen(modelLine[look], 0));
    painter.drawPolygon(poly);
  }
  painter.setBrush(Qt::NoBrush);
  for (int look = 0; look < kModelLooks; ++look) {
    if (dots[look].empty()) continue;
    painter.setPen(QPen(modelLine[look], crowded ? 1 : 2));
    painter.drawPoints(dots[look].data(), static_cast<int>(dots[look].size()));
  }

  enum { kPlain, kMarker, kConnector, kStrand, kGone, kSelected, kTrackLooks };
  const QColor trackColour[kTrackLooks] = {QColor(0x33, 0x33, 0x33), QColor(0xc0, 0x70, 0x00),
                                           QColor(0x00, 0x70, 0xc0), QColor(0x00, 0x80, 0x00),
                                           QColor(0xd0, 0x00, 0x00), QColor(0xff, 0x00, 0xff)};
  const double trackWidth[kTrackLooks] = {1.5, 2, 2, 3.5, 3.5, 4};
  std::vector<QLineF> lines[kTrackLooks], branches[kTrackLooks];
  std::vector<QPointF> stops[kTrackLooks];
  for (uint32_t k : tracks) {
    const SceneTrack& t = scene_.tracks[k];
    int look = kPlain;
    if (t.marker) look = kMarker;
    if (t.connector) look = kConnector;
    if (mark[t.index] & 2) look = kStrand;
    if (mark[t.index] & 1) look = kGone;
    if (selected_ && *selected_ == k) look = kSelected;
    if (!detail || t.path.size() == 2) {
      lines[look].emplace_back(map(t.path.front()), map(t.path.back()));
    } else {
      QPointF from = map(t.path.front());
      for (size_t i = 1; i < t.path.size(); ++i) {
        const QPointF to = map(t.path[i]);
        lines[look].emplace_back(from, to);
        from = to;
      }
    }
    if (!detail) continue;
    for (const SceneBranch& br : t.branches) branches[look].emplace_back(map(t.path.front()), map(br.to));
    if (t.bufferStop) stops[look].push_back(map(*t.bufferStop));
  }
  for (int look = 0; look < kTrackLooks; ++look) {
    if (!lines[look].empty()) {
      const double width = crowded && look == kPlain ? 1 : trackWidth[look];
      painter.setPen(QPen(trackColour[look], width, Qt::SolidLine, Qt::RoundCap));
      painter.drawLines(lines[look].data(), static_cast<int>(lines[look].size()));
    }
    if (!branches[look].empty()) {
      painter.setPen(QPen(trackColour[look], 1, Qt::DashLine));
      painter.drawLines(branches[look].data(), static_cast<int>(branches[look].size()));
    }
    if (!stops[look].empty()) {
      painter.setPen(QPen(trackColour[look], 6, Qt::SolidLine, Qt::RoundCap));
      painter.drawPoints(stops[look].data(), static_cast<int>(stops[look].size()));
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, true);

  if (detail) {
    std::vector<bool> vehicleGone(scene_.vehicleEntry.size(), false);
    for (size_t i : overlay_.deleteVehicles)
      if (i < vehicleGone.size()) vehicleGone[i] = true;
    painter.setPen(Qt::NoPen);
    for (const SceneVehicle& v : scene_.vehicles) {
      if (!v.placed || v.pos.x < a.x || v.pos.x > b.x || v.pos.y < a.y || v.pos.y > b.y) continue;
      painter.setBrush(vehicleGone[v.index] ? QColor(0xd0, 0, 0) : QColor(0x20, 0x50, 0xc0));
      painter.drawEllipse(map(v.pos), 3.5, 3.5);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::gray, 1));
    for (const SceneCamera& c : scene_.cameras) painter.drawRect(QRectF(map(c.pos) - QPointF(4, 4), QSizeF(8, 8)));
  }

  // Overlays: the box, the second layout in place, the moved outlines, the seam.
  if (overlay_.box) {
    const DeleteBox& box = *overlay_.box;
    const double x0 = std::max<double>(box.min.x, a.x - pixel), x1 = std::min<double>(box.max.x, b.x + pixel);
    const double y0 = std::max<double>(box.min.y, a.y - pixel), y1 = std::min<double>(box.max.y, b.y + pixel);
    if (x0 <= x1 && y0 <= y1) {
      painter.setPen(QPen(QColor(0xd0, 0, 0), 1, Qt::DashLine));
      painter.setBrush(QColor(0xd0, 0, 0, 24));
      painter.drawRect(QRectF(map({x0, y1}), map({x1, y0})));
      painter.setBrush(Qt::NoBrush);
    }
  }
  const auto outlines = [&](const std::vector<std::vector<ScenePoint>>& all, QColor colour) {
    painter.setPen(QPen(colour, 1.5));
    for (const auto& line : all) {
      QPolygonF poly;
      for (const ScenePoint& p : line) poly << map(p);
      painter.drawPolyline(poly);
    }
  };
  outlines(overlay_.joined, QColor(0x00, 0x70, 0xc0, 180));
  outlines(overlay_.moved, QColor(0x00, 0x90, 0x90, 200));
  if (overlay_.connector) {
    painter.setPen(QPen(QColor(0x00, 0x70, 0xc0), 2));
    painter.drawEllipse(map(*overlay_.connector), 9, 9);
  }

  // Scale bar: 1, 2 or 5 times a power of ten metres, about 100 pixels long.
  const double metrePixels = scale_ * 100;
  const double power = std::pow(10.0, std::floor(std::log10(100 / metrePixels)));
  double metres = power * 10;
  for (double m : {1.0, 2.0, 5.0})
    if (m * power * metrePixels >= 60) {
      metres = m * power;
      break;
    }
  const double barPixels = metres * metrePixels;
  const QPointF origin(12, size.height() - 14);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(origin, origin + QPointF(barPixels, 0));
  painter.drawLine(origin + QPointF(0, -4), origin + QPointF(0, 4));
  painter.drawLine(origin + QPointF(barPixels, -4), origin + QPointF(barPixels, 4));
  const QString label = metres >= 1 ? QStringLiteral("%1 m").arg(metres, 0, 'f', 0)
                                    : QStringLiteral("%1 m").arg(metres, 0, 'f', 2).replace('.', ',');
  painter.drawText(origin + QPointF(barPixels + 6, 5), label);
}

void CPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, size());
}

void CPreview::resizeEvent(QResizeEvent*) {
  if (!fitted_) FitToWindow();
}

void CPreview::showEvent(QShowEvent*) { Refresh(); }

void CPreview::wheelEvent(QWheelEvent* event) {
  const QPointF at = event->position();
  const ScenePoint before = ToLayout(at);
  const double steps = event->angleDelta().y() / 120.0;
  scale_ = std::clamp(scale_ * std::pow(1.25, steps), 1e-6, 100.0);
  // Keep the layout point under the pointer where it was.
  const ScenePoint after = ToLayout(at);
  centre_.x += before.x - after.x;
  centre_.y += before.y - after.y;
  update();
  event->accept();
}

void CPreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressPos_ = lastPos_ = event->position().toPoint();
  dragging_ = false;
}

void CPreview::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint p = event->position().toPoint();
  if (!dragging_ && (p - pressPos_).manhattanLength() > 3) dragging_ = true;
  if (dragging_) {
    centre_.x -= (p.x() - lastPos_.x()) / scale_;
    centre_.y += (p.y() - lastPos_.y()) / scale_;
    update();
  }
  lastPos_ = p;
}

void CPreview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (!dragging_) SelectAt(event->position());
  dragging_ = false;
}

bool CPreview::SelectAt(QPointF p) {
  selected_ = HitTrack(scene_, ToLayout(p), kHitPixels / scale_);
  info_ = selected_ ? QString::fromStdString(TrackLabel(scene_.tracks[*selected_])) : QString();
  infoLabel_->setText(info_.isEmpty() ? status() : info_);
  infoLabel_->setVisible(!infoLabel_->text().isEmpty());
  update();
  return selected_.has_value();
}

void CPreview::contextMenuEvent(QContextMenuEvent* event) {
  SelectAt(event->pos());
  toStart_->setEnabled(selected_.has_value());
  toEnd_->setEnabled(selected_.has_value());
  QMenu menu(this);
  menu.addAction(toStart_);
  menu.addAction(toEnd_);
  menu.exec(event->globalPos());
}

void CPreview::PutIntoMarker(bool start) {
  if (!selected_) return;
  CMarkerDlg* dialog = CMarkerDlg::ShowShared(this, state_.markerSpec);
  const QString number = QString::number(scene_.tracks[*selected_].id);
  // "aus Anlage" takes no numbers and "nur ein Gleis" no end: choose "+ (vorwärts)".
  const int needed = start ? 1 : 2;
  if (dialog->modeCombo()->currentIndex() < needed) dialog->modeCombo()->setCurrentIndex(2);
  (start ? dialog->startEdit() : dialog->endEdit())->setText(number);
}

}  // namespace nahtstein

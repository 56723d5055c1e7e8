// "Vorschau": a drawing of the current layout beside the sheet, with what the open page
// would change marked on it. It reads the layout file and never writes anything.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "pages/preview_model.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QPainter;
class QTimer;

namespace nahtstein {

struct AppState;

class CPropPage;
// What the page shows now (its controls as typed); kNone for a page the preview does not follow.
PreviewRequest RequestOfPage(CPropPage* page, const AppState& state);

class CPreview : public QWidget {
  Q_OBJECT

 public:
  explicit CPreview(AppState& state, QWidget* parent = nullptr);
  ~CPreview() override;

  // Asked on every refresh for what to mark.
  void SetRequestSource(std::function<PreviewRequest()> source);

  // Reads the layout again if its path or the file changed, and the request again if it
  // changed; runs on a short timer while the preview is shown.
  void Refresh();
  void FitToWindow();

  QSize sizeHint() const override { return {520, 420}; }

  const PreviewModel& model() const { return model_; }
  const Scene& scene() const { return model_.scene(); }
  const SceneOverlay& overlay() const { return model_.overlay(); }
  // The last message of loading or of the overlay ("" when all went well).
  QString status() const;
  // What the last click hit: "Gleis Nr. 12 (Weiche), Länge 10,25 m", or "".
  QString info() const;
  QAction* startAction() const { return toStart_; }
  QAction* endAction() const { return toEnd_; }

  // Layout units and widget pixels.
  QPointF ToWidget(ScenePoint p) const;
  ScenePoint ToLayout(QPointF p) const;
  double scale() const { return model_.view().scale(); }  // pixels per layout unit

  // Paints the drawing into any device of the given size (the widget, a test image).
  void Render(QPainter& painter, QSize size) const;
  // Elements drawn by the last Render (after culling).
  size_t drawnTracks() const { return drawn_.tracks; }
  size_t drawnImmos() const { return drawn_.immos; }

  // Selects the element under p (widget pixels) as a click does; false when none is there.
  bool SelectAt(QPointF p);
  std::optional<size_t> selected() const { return model_.selected(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Watch(const std::string& path);
  void ShowCaption();
  void PutIntoMarker(bool start);

  AppState& state_;
  std::function<PreviewRequest()> source_;
  PreviewModel model_;
  QTimer* timer_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  std::string watched_;
  QLabel* infoLabel_ = nullptr;
  QAction* toStart_ = nullptr;
  QAction* toEnd_ = nullptr;
  mutable PaintStats drawn_;
};

}  // namespace nahtstein

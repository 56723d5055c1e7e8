/*
 * Keeps one layout file in drawable form, together with an overlay of what the open page would
 * change. Refresh drives it: a new path, a different time or size, or a MarkChanged call leads to
 * Reload, which replaces document and scene and drops the stored request, so that Refresh then
 * works out the overlay again even for an equal request. The order is load, overlay, fit, because
 * each step uses the result of the one before. The mouse methods share the press state and touch
 * only the view and the selection.
 */
#include "pages/preview_model.h"

#include <cmath>
#include <cstdlib>

#include "pages/failure_text.h"
#include "pages/page_cycle.h"
#include "support/diagnostic_sink.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// What the status line says when the layout at path does not load: the load's last
// warning, or the page's "nicht OK" when the load has none.
std::string LoadFailureStatus(const LoadFailure& failure, const std::string& path) {
  const std::vector<std::string> texts = LoadFailureTexts(failure);
  return texts.empty() ? LayoutNotOkMessage(path) : texts.back();
}

// Keeps the last warning instead of showing it: the preview never opens a message box.
class QuietMessages final : public Messages {
 public:
  void Warn(std::string_view t) override { last = std::string(t); }
  void Info(std::string_view) override {}
  void Choice(std::string_view t) override { last = std::string(t); }
  // Nobody can be asked here, so each question counts as answered with no.
  bool Ask(std::string_view) override { return false; }
  void Diagnostic(std::string_view) override {}
  std::string last;
};

constexpr double kHitPixels = 6;
constexpr double kDragPixels = 3;  // a press that moves further is a drag, not a click

}  // namespace

PreviewModel::PreviewModel() : doc_(std::make_unique<AnlageDoc>()) {}
PreviewModel::~PreviewModel() = default;

// An empty path, or one that is no regular file, gives the default state. Two such states compare
// equal, so a missing file is not loaded again at every Refresh.
PreviewModel::FileStateOnDisk PreviewModel::StateOf(const std::string& path) {
  FileStateOnDisk state;
  if (path.empty()) return state;
  std::error_code ec;
  const std::filesystem::path file = PathFromUtf8(path);
  if (!std::filesystem::is_regular_file(file, ec)) return state;
  state.time = std::filesystem::last_write_time(file, ec);
  state.size = std::filesystem::file_size(file, ec);
  state.exists = !ec;
  return state;
}

bool PreviewModel::Refresh(const std::string& layoutPath, const PreviewRequest& request) {
  bool changed = false;
  // Taken before the load: a write that lands while the file is being read, and changes its time
  // or size, then shows as a difference at the next Refresh.
  const FileStateOnDisk state = StateOf(layoutPath);
  if (!loaded_ || changed_ || layoutPath != loadedPath_ || !(state == loadedState_)) {
    changed_ = false;
    if (layoutPath != loadedPath_) fitted_ = false;
    Reload(layoutPath, state);
    changed = true;
  }
  if (!request_ || !(*request_ == request)) {
    ComputeOverlay(request);
    changed = true;
  }
  // Comes after the overlay, since Fit also takes in the joined lines, and waits until the view
  // has a width.
  if (!fitted_ && view_.width() > 0) {
    Fit();
    changed = true;
  }
  return changed;
}

void PreviewModel::Reload(const std::string& path, const FileStateOnDisk& state) {
  loadedPath_ = path;
  loadedState_ = state;
  loaded_ = true;
  auto doc = std::make_unique<AnlageDoc>();
  bool ok = false;
  loadMessage_.clear();
  if (!path.empty()) {
    NoDiagnostics quiet;
    if (const LoadResult result = doc->Load(PathFromUtf8(path), quiet)) {
      ok = true;
    } else {
      loadMessage_ = LoadFailureStatus(result.error(), path);
      // The document of the failed load is thrown away, so that overlays are worked out against an
      // empty one.
      doc = std::make_unique<AnlageDoc>();
    }
  }
  doc_ = std::move(doc);
  // Without a loaded layout there is nothing to draw, not even the cameras of an empty one.
  scene_ = ok ? BuildScene(*doc_) : Scene{};
  // The selection is an index into the old scene's tracks and must not outlive them.
  selected_.reset();
  info_.clear();
  request_.reset();  // the overlay belongs to the old document
  if (scene_.bounds.Empty()) fitted_ = false;
}

void PreviewModel::ComputeOverlay(const PreviewRequest& request) {
  request_ = request;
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
      // With no second layout chosen yet there is nothing to join; ok stays true and no message
      // appears.
      if (!request.anlage2.empty()) {
        AnlageDoc second;
        NoDiagnostics quiet;
        if (const LoadResult result = second.Load(PathFromUtf8(request.anlage2), quiet)) {
          ok = JoinOverlay(*doc_, second, request.direct, messages, overlay_);
        } else {
          ok = false;
          messages.last = LoadFailureStatus(result.error(), request.anlage2);
        }
      }
      break;
    case PreviewRequest::kMove:
      MoveOverlay(*doc_, request.move, overlay_);
      break;
  }
  // What an overlay reported is kept only when it failed.
  if (!ok) overlayMessage_ = messages.last;
}

std::string PreviewModel::Status() const {
  std::string s = !loadMessage_.empty() ? loadMessage_ : overlayMessage_;
  // Messages are UTF-8 with the names in them already shown as ShownName gives them.
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void PreviewModel::SetViewSize(double width, double height) {
  view_.SetSize(width, height);
  if (!fitted_ && width > 0) Fit();
}

void PreviewModel::Fit() {
  SceneRect r = scene_.bounds;
  for (const auto& line : overlay_.joined)
    for (const ScenePoint& p : line) r.Add(p);
  view_.Fit(r);
  fitted_ = true;
}

void PreviewModel::Press(PixelPoint at) {
  pressAt_ = lastAt_ = at;
  pressed_ = true;
  dragging_ = false;
}

bool PreviewModel::DragTo(PixelPoint at) {
  if (!pressed_) return false;
  // The distance is the sum of both directions: 2 right and 2 down make 4 and start a drag, 3
  // right alone does not. Once set, dragging_ holds until the release, so moving back to the start
  // does not turn the drag into a click.
  if (!dragging_ && std::abs(at.x - pressAt_.x) + std::abs(at.y - pressAt_.y) > kDragPixels) dragging_ = true;
  bool moved = false;
  if (dragging_) {
    view_.Pan(at.x - lastAt_.x, at.y - lastAt_.y);
    moved = true;
  }
  // Followed below the threshold too, so that the first pan covers only the latest move.
  lastAt_ = at;
  return moved;
}

bool PreviewModel::Release(PixelPoint at) {
  if (!pressed_) return false;
  pressed_ = false;
  const bool click = !dragging_;
  dragging_ = false;
  if (click) SelectAt(at);
  // True for a click that hit nothing as well: it clears the selection, which also needs painting.
  return click;
}

bool PreviewModel::SelectAt(PixelPoint at) {
  // Dividing by the scale keeps the reach the same on screen at every zoom: at a scale of 2 it is
  // 6 / 2 = 3 layout units.
  selected_ = HitTrack(scene_, view_.ToLayout(at), kHitPixels / view_.scale());
  info_ = selected_ ? TrackLabel(scene_.tracks[*selected_]) : std::string();
  return selected_.has_value();
}

std::optional<uint16_t> PreviewModel::SelectedId() const {
  if (!selected_) return std::nullopt;
  return scene_.tracks[*selected_].id;
}

PaintStats PreviewModel::Paint(ScenePainter& painter) const {
  return PaintScene(painter, scene_, overlay_, view_, selected_);
}

PaintStats PreviewModel::Paint(ScenePainter& painter, double width, double height) const {
  // A copy, so that the picture's size leaves the window's own view alone.
  SceneView view = view_;
  view.SetSize(width, height);
  return PaintScene(painter, scene_, overlay_, view, selected_);
}

// A start number needs index 1 or higher, an end number index 2; anything lower becomes 2. Index 0
// thus gives 2 for either number, while index 1 stays 1 for a start number and becomes 2 for an
// end number.
int MarkerModeForNumber(int currentIndex, bool start) {
  const int needed = start ? 1 : 2;
  return currentIndex < needed ? 2 : currentIndex;
}

}  // namespace nahtstein

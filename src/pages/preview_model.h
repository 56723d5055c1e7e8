// What the "Vorschau" beside the sheet shows, free of any toolkit: the current layout read
// from its file (again whenever the file changes), what the open page would change marked
// on it, the view with its zoom and pan, the clicked element and the text above the
// drawing. The windows only pass on their size, the mouse and a timer, and paint through
// their ScenePainter. Nothing here writes a file or shows a message box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "document/anlage_doc.h"
#include "operations/delete.h"
#include "operations/move.h"
#include "operations/strand.h"
#include "scene/scene.h"
#include "scene/scene_paint.h"

namespace nahtstein {

// What the open page would do, as far as the preview shows it.
struct PreviewRequest {
  enum Kind { kNone, kDelete, kStrand, kJoin, kMove } kind = kNone;
  DeleteParams del;     // kDelete
  MarkerSpec spec;      // kDelete, kStrand
  std::string anlage2;  // kJoin: the second layout (UTF-8)
  bool direct = false;  // kJoin
  MoveParams move;      // kMove
  friend bool operator==(const PreviewRequest&, const PreviewRequest&) = default;
};

class PreviewModel {
 public:
  PreviewModel();
  ~PreviewModel();

  // Reads the layout at layoutPath (UTF-8) again when the path, the file's time or size
  // changed since it was read, or MarkChanged was called; then works out the overlay again
  // when the request differs from the last one. A new path lets the next SetViewSize or
  // Fit show all of the new layout. True when anything shown changed.
  bool Refresh(const std::string& layoutPath, const PreviewRequest& request);
  // The file was reported changed (a file watcher): the next Refresh reads it again.
  void MarkChanged() { changed_ = true; }
  bool Loaded() const { return loaded_; }

  const Scene& scene() const { return scene_; }
  const SceneOverlay& overlay() const { return overlay_; }
  // The message of loading, else that of the overlay, without its line end ("" when all
  // went well); names shown as the windows show them.
  std::string Status() const;
  // What the last click hit: "Gleis Nr. 12 (Weiche), Länge 10,25 m", or "".
  std::string Info() const { return info_; }
  // The text above the drawing: Info, else Status.
  std::string Caption() const { return info_.empty() ? Status() : info_; }

  const SceneView& view() const { return view_; }
  // The view's size in pixels; the first size after a new layout fits it in.
  void SetViewSize(double width, double height);
  // All of the layout (and a joined second layout) in view.
  void Fit();
  void ZoomAt(PixelPoint at, double wheelSteps) { view_.ZoomAt(at, wheelSteps); }

  // The mouse on the drawing: a press, moves with the button held and the release. Moves
  // of more than 3 pixels pan the drawing; a release without them selects what lies
  // under the pointer. True when the drawing must be painted again.
  void Press(PixelPoint at);
  bool DragTo(PixelPoint at);
  bool Release(PixelPoint at);

  // Selects the element within 6 pixels of `at`, as a click does; false when none is there.
  bool SelectAt(PixelPoint at);
  std::optional<size_t> selected() const { return selected_; }  // into scene().tracks
  std::optional<uint16_t> SelectedId() const;

  PaintStats Paint(ScenePainter& painter) const;
  // The same into a view of another size (a picture), with the same centre and scale.
  PaintStats Paint(ScenePainter& painter, double width, double height) const;

 private:
  struct FileStateOnDisk {
    bool exists = false;
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    friend bool operator==(const FileStateOnDisk&, const FileStateOnDisk&) = default;
  };
  static FileStateOnDisk StateOf(const std::string& path);
  void Reload(const std::string& path, const FileStateOnDisk& state);
  void ComputeOverlay(const PreviewRequest& request);

  bool loaded_ = false;
  bool changed_ = false;
  std::string loadedPath_;
  FileStateOnDisk loadedState_;
  std::unique_ptr<AnlageDoc> doc_;
  Scene scene_;
  SceneOverlay overlay_;
  std::optional<PreviewRequest> request_;  // the request the overlay belongs to
  std::string loadMessage_, overlayMessage_;
  std::optional<size_t> selected_;
  std::string info_;

  SceneView view_;
  bool fitted_ = false;
  PixelPoint pressAt_, lastAt_;
  bool pressed_ = false, dragging_ = false;
};

// "aus Anlage" takes no numbers and "nur ein Gleis" no end number: the index of the marker
// dialog's mode list after a number from the drawing was put into "Start:" (start) or
// "Ende:", from the index it has.
int MarkerModeForNumber(int currentIndex, bool start);

}  // namespace nahtstein

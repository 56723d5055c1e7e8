// nahtstein bild: the layout as an SVG picture, with what a Löschen or Verbinden run would
// touch marked on it. Writes only the picture.
#include <filesystem>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/marker_options.h"
#include "document/anlage_doc.h"
#include "pages/delete_page.h"
#include "pages/failure_text.h"
#include "pages/page_cycle.h"
#include "scene/svg.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein::cli {

namespace {

// Collects the options into one DrawFields, and Draw turns them into a picture in a fixed order:
// refuse a target that is a layout, load the layout, gather marks in a SceneOverlay, build the
// scene, write the SVG. The delete marks and the join marks go through the same overlay, so one
// picture can be given both. A step that fails ends Draw before the picture is written. DrawFields
// reuses the field structs of the delete page and of the marker dialog, so the typed text passes
// through ToDeleteParams and StoreMarkerDialog here as well.
struct DrawFields {
  std::string svg;
  std::string anlage2;
  bool direkt = false;
  DeleteFields del;
  MarkerDialogFields marker;
  bool boxTyped = false;  // one of the six box fields was given
};

// Compares the files themselves and not the spelling, so a relative path or a link to the same
// file matches. The error_code overload does not throw: if a path cannot be resolved, for instance
// because the picture does not exist yet, the answer is false.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec);
}

// Turns each error from ReplaceFile into a warning and false, so the caller just has to choose the
// exit code. dryRun is handed on in the options, not tested here.
bool WritePicture(const std::string& path, const std::string& svg, Messages& messages, bool dryRun) {
  ReplaceOptions options;
  options.dryRun = dryRun;
  const FileError written = ReplaceFile(PathFromUtf8(path), std::vector<uint8_t>(svg.begin(), svg.end()), options);
  if (written == FileError::kNone) return true;
  messages.Warn(WriteFailedText(written, path, WrittenFile::kPicture));
  return false;
}

int Draw(CliContext& ctx, const DrawFields& f) {
  const std::string& layout = ctx.state.currentLayoutPath;
  // Never over a layout: the current one, the second, or any other (by extension or content).
  if (SamePath(f.svg, layout) || (!f.anlage2.empty() && SamePath(f.svg, f.anlage2)) || IsLayoutFile(f.svg))
    throw UsageError{fmt::format("--svg {}: das Bild würde eine Anlage überschreiben.", ShownPath(f.svg))};

  AnlageDoc doc;
  if (!LoadPageLayout(doc, layout, ctx.messages)) return kExitFailed;
  SceneOverlay overlay;
  // Runs even when no delete flag was given, so a bound that cannot be converted is a usage error
  // for a plain picture too. As the layout is loaded first, a failed load is reported ahead of a
  // bad bound.
  const std::optional<DeleteParams> checked = ToDeleteParams(f.del, ctx.messages);
  if (!checked) return kExitUsage;
  const DeleteParams& params = *checked;
  // With none of the four flags set, DeleteOverlay is skipped and the marker spec in the state
  // stays as it was.
  const bool deleting = params.deleteImmos || params.deleteTracks || params.deleteRolls || params.deleteStrand;
  if (deleting) {
    ctx.state.markerSpec = StoreMarkerDialog(f.marker);
    if (!DeleteOverlay(doc, params, ctx.state.markerSpec, ctx.messages, overlay)) return kExitFailed;
  }
  // The strand flag does not count here, as a strand is chosen by markers and not by the box. With
  // --gleisstrang alone the box is reset; adding --xmin 5 sets boxTyped, and the box is put into
  // the overlay.
  if (f.boxTyped || params.deleteImmos || params.deleteTracks || params.deleteRolls) {
    overlay.box = params.box;
    overlay.boxInside = params.inside;
  } else {
    overlay.box.reset();
  }
  if (!f.anlage2.empty()) {
    AnlageDoc second;
    if (!LoadPageLayout(second, f.anlage2, ctx.messages)) return kExitFailed;
    if (!JoinOverlay(doc, second, f.direkt, ctx.messages, overlay)) return kExitFailed;
  }
  const Scene scene = BuildScene(doc);
  // The title is the file name without its folders; the detour through a path object splits it off
  // and keeps the text UTF-8.
  const std::string title = Utf8FromPath(PathFromUtf8(layout).filename());
  if (!WritePicture(f.svg, WriteSvg(scene, overlay, title), ctx.messages, ctx.state.cycle.dryRun)) return kExitFailed;
  return kExitOk;
}

}  // namespace

void RegisterBild(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("bild",
                                 "zeichnet die Anlage als SVG-Bild; mit den Optionen von loeschen oder "
                                 "--anlage2 wird markiert, was die Operation ändern würde");
  AddLayoutArgument(*sub, ctx);
  auto f = std::make_shared<DrawFields>();
  PathOption(sub->add_option("--svg", f->svg, "das Bild, das geschrieben wird (SVG); muss angegeben werden"))
      ->option_text("DATEI")
      ->required();
  sub->add_flag("--immobilien", f->del.immobilien, "\"Immobilien\" im Bereich markieren");
  sub->add_flag("--gleise", f->del.gleise, "\"Gleise\" im Bereich markieren");
  sub->add_flag("--rollmaterial", f->del.rollmaterial, "\"Rollmaterial\" im Bereich markieren");
  struct BoxOption {
    const char* name;
    const char* label;
    std::string DeleteFields::*member;
  };
  const BoxOption box[] = {{"--xmin", "Xmin", &DeleteFields::xmin}, {"--ymin", "Ymin", &DeleteFields::ymin},
                           {"--zmin", "Zmin", &DeleteFields::zmin}, {"--xmax", "Xmax", &DeleteFields::xmax},
                           {"--ymax", "Ymax", &DeleteFields::ymax}, {"--zmax", "Zmax", &DeleteFields::zmax}};
  // These options use a function instead of a bound string because each has to set boxTyped
  // besides storing its text. The member pointer is copied into the lambda by an init capture,
  // since the local array is gone when parsing calls it.
  for (const auto& [name, label, member] : box)
    NumberOption(sub->add_option_function<std::string>(
                        name,
                        [f, member = member](const std::string& v) {
                          f->del.*member = v;
                          f->boxTyped = true;
                        },
                        fmt::format("\"{}\" in Metern; leer: offen", label))
                     ->option_text("T"),
                 NumberField::kMetres);
  sub->add_flag_callback(
      "--rest-loeschen", [f] { f->del.inside = false; },
      "\"ausgewählten Bereich stehen lassen / Rest löschen\" (sonst wird der Bereich markiert)");
  sub->add_flag("--gleisstrang", f->del.gleisstrang, "\"markierten Gleisstrang löschen\" markieren");
  AddMarkerOptions(*sub, f->marker);
  PathOption(sub->add_option("--anlage2", f->anlage2, "die Anlage, die Verbinden anfügen würde"))->option_text("DATEI");
  sub->add_flag("--direkt", f->direkt, "mit --anlage2: \"Direkt\" anfügen, ohne Nahtsteine");
  // The callback's copy of f keeps the fields alive for the options bound to them, and Draw reads
  // them when ctx.run is called.
  sub->callback([&ctx, f] { ctx.run = [&ctx, f] { return Draw(ctx, *f); }; });
}

}  // namespace nahtstein::cli

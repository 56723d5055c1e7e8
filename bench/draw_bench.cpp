// Drawing a large layout: loading it, building its scene, and painting the preview.
//
//   draw_bench   (Google Benchmark options apply; runs offscreen)
//
// The layout holds 65535 track elements (straights and arcs of every two-ended kind,
// switches) and 65535 placed models. "FirstFrame" is what opening the preview costs: load
// the file, build the scene, fit it to an 1200 x 800 window and paint it once. Every
// benchmark checks that everything was loaded, built or drawn before it reports a time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "gui/preview.h"
#include "pages/page_cycle.h"
#include "scene/scene.h"
#include "scene/svg.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace {

using namespace nahtstein;

constexpr size_t kRecords = 65535;

std::vector<uint8_t> BigLayout() {
  test::LayoutSpec s;
  s.tracks.reserve(kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) {
    const int32_t x = static_cast<int32_t>(i % 256) * 1200, y = static_cast<int32_t>(i / 256) * 1200;
    const int32_t type = i % 5 == 4 ? kGleisWeiche : kGleisGleis;
    // Every other element an arc turning by about 28 degrees.
    const Pos3 end = i % 2 ? Pos3{x + 1000, y + 250, 0} : Pos3{x + 1000, y, 0};
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), type, {x, y, 0}, end, {1, 0, 0},
                                 type == kGleisWeiche ? "Weiche" : "Gleis");
    if (i > 0) t.links[0] = {static_cast<uint16_t>(i), 2};
    s.tracks.push_back(std::move(t));
  }
  for (uint32_t i = 0; i < kRecords; ++i) {
    ImmoRec m =
        test::MakeImmo(static_cast<uint16_t>(i + 1), "Natur\\Baum",
                       {static_cast<int32_t>(i % 256) * 1200 + 500, static_cast<int32_t>(i / 256) * 1200 + 600, -100},
                       {0.6f, 0.8f, 0});
    m.length = 400;
    m.width = 200;
    s.immos.push_back(m);
  }
  return test::BuildLayout(s);
}

struct Fixture {
  Fixture() {
    test::WriteBytes(layout, BigLayout());
    test::RecordingMessages m;
    // A layout that does not load draws an incomplete scene, which the benchmarks report.
    (void)doc.Load(layout, m, nullptr);
  }
  test::TempDir dir;
  std::filesystem::path layout = dir / "gross.anl";
  AnlageDoc doc;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

bool Complete(const Scene& s) { return s.tracks.size() == kRecords && s.immos.size() == kRecords; }

void BM_Load(benchmark::State& state) {
  const auto bytes = test::ReadBytes(Shared().layout);
  for (auto _ : state) {
    test::RecordingMessages m;
    AnlageDoc doc;
    if (!doc.LoadBytes(bytes, m, nullptr) || doc.tracks.size() != kRecords || doc.immos.size() != kRecords) {
      state.SkipWithError("layout did not load");
      break;
    }
  }
}

void BM_BuildScene(benchmark::State& state) {
  const AnlageDoc& doc = Shared().doc;  // made before the timing starts
  for (auto _ : state) {
    const Scene scene = BuildScene(doc);
    if (!Complete(scene)) {
      state.SkipWithError("scene incomplete");
      break;
    }
  }
}

void BM_WriteSvg(benchmark::State& state) {
  const Scene scene = BuildScene(Shared().doc);
  if (!Complete(scene)) {
    state.SkipWithError("scene incomplete");
    return;
  }
  for (auto _ : state) {
    const std::string svg = WriteSvg(scene, SceneOverlay{}, "gross.anl");
    if (svg.size() < kRecords * 100 || !svg.ends_with("</svg>\n")) {
      state.SkipWithError("picture incomplete");
      break;
    }
  }
}

// Paints the fitted view, which holds every record; false unless all were drawn.
bool Paint(CPreview& preview, QImage& image) {
  QPainter painter(&image);
  preview.Render(painter, image.size());
  return preview.drawnTracks() == kRecords && preview.drawnImmos() == kRecords;
}

void BM_FirstFrame(benchmark::State& state) {
  QImage image(1200, 800, QImage::Format_RGB32);
  const std::string layout = Shared().layout.string();  // made before the timing starts
  for (auto _ : state) {
    AppState app;
    app.currentLayoutPath = layout;
    CPreview preview(app);
    preview.resize(image.size());
    preview.setAttribute(Qt::WA_DontShowOnScreen);
    preview.show();
    preview.Refresh();
    if (!Complete(preview.scene()) || !Paint(preview, image)) {
      state.SkipWithError("not everything in view was drawn");
      break;
    }
  }
}

void BM_Redraw(benchmark::State& state) {
  QImage image(1200, 800, QImage::Format_RGB32);
  AppState app;
  app.currentLayoutPath = Shared().layout.string();
  CPreview preview(app);
  preview.resize(image.size());
  preview.setAttribute(Qt::WA_DontShowOnScreen);
  preview.show();
  preview.Refresh();
  preview.FitToWindow();
  for (auto _ : state)
    if (!Paint(preview, image)) {
      state.SkipWithError("not everything in view was drawn");
      break;
    }
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return nahtstein::bench::RunBenchmarks(argc, argv);
}

// Writes a large layout for the crash test of saving: as many elements and placed models
// as a layout holds, and some vehicles.
//   make_large_layout FILE
#include <cstdio>
#include <string>

#include "testkit/layout_builder.h"
#include "testkit/temp_dir.h"

int main(int argc, char** argv) {
  using namespace nahtstein;
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: make_large_layout DATEI\n");
    return 2;
  }
  test::LayoutSpec s;
  for (uint32_t i = 0; i < 65535; ++i) {
    const int32_t x = static_cast<int32_t>(i % 256) * 1000, y = static_cast<int32_t>(i / 256) * 1000;
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), 1, {x, y, 0}, {x + 1000, y + 137, 10}, {0.8f, 0.6f, 0});
    if (i > 0) t.links[0] = {static_cast<uint16_t>(i), 2};
    s.tracks.push_back(std::move(t));
  }
  for (uint32_t i = 0; i < 65535; ++i)
    s.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1), "Natur\\Baum",
                                     {static_cast<int32_t>(i) * 10, 5, -100}, {0.6f, 0.8f, 0}));
  for (uint32_t i = 0; i < 1000; ++i) {
    test::RawRoll r;
    r.id = static_cast<uint16_t>(i + 1);
    r.name = "Wagen_" + std::to_string(i);
    r.trackId = static_cast<uint16_t>(i + 1);
    s.rolls.push_back(r);
  }
  test::WriteBytes(argv[1], test::BuildLayout(s));
  return 0;
}

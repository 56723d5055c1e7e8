// Writes a large layout for the crash test of saving and for the speed measurements: as
// many elements and placed models as a layout holds, and vehicles.
//   make_large_layout FILE [--fahrzeuge N] [--lange-namen] [--elemente N] [--fahrzeug-praefix P]
//                    [--bruecken]
// The elements form one chain of plain track with a switch every 20th element, a styled
// track every 10th and a three-way switch every 200th. --lange-namen gives the placed
// models names of 27 and 28 characters (as real model folders have) instead of
// "Natur\Baum"; --fahrzeuge sets the number of vehicles (default 1000, at most 65535),
// --elemente the number of elements and of placed models (default and most 65535),
// --fahrzeug-praefix the start of the vehicle names before their number (default "Wagen_"),
// so that the two halves of a join can have names of their own; --bruecken makes every 100th
// element a bridge (a model-carrying element with "\Bruecken\Bruecke1.mod") for Konvertieren.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testkit/layout_builder.h"
#include "testkit/temp_dir.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "Aufruf: make_large_layout DATEI [--fahrzeuge N] [--lange-namen] [--elemente N] [--fahrzeug-praefix P] "
               "[--bruecken]\n");
  return 2;
}

bool ParseCount(const char* text, uint32_t& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || v > 65535) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nahtstein;
  if (argc < 2) return Usage();
  uint32_t vehicles = 1000, elements = 65535;
  bool longNames = false, bridges = false;
  std::string vehiclePrefix = "Wagen_";
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lange-namen") == 0) {
      longNames = true;
    } else if (std::strcmp(argv[i], "--bruecken") == 0) {
      bridges = true;
    } else if (std::strcmp(argv[i], "--fahrzeuge") == 0 && i + 1 < argc) {
      if (!ParseCount(argv[++i], vehicles)) return Usage();
    } else if (std::strcmp(argv[i], "--elemente") == 0 && i + 1 < argc) {
      if (!ParseCount(argv[++i], elements)) return Usage();
    } else if (std::strcmp(argv[i], "--fahrzeug-praefix") == 0 && i + 1 < argc) {
      vehiclePrefix = argv[++i];
    } else {
      return Usage();
    }
  }
  test::LayoutSpec s;
  s.tracks.reserve(elements);
  for (uint32_t i = 0; i < elements; ++i) {
    const int32_t x = static_cast<int32_t>(i % 256) * 1000, y = static_cast<int32_t>(i / 256) * 1000;
    const int32_t type = i % 200 == 13              ? kGleisDreier
                         : i % 20 == 7              ? kGleisWeiche
                         : i % 10 == 3              ? kGleisStil
                         : bridges && i % 100 == 51 ? kGleisModell
                                                    : kGleisGleis;
    GleisRec t =
        test::MakeTrack(static_cast<uint16_t>(i + 1), type, {x, y, 0}, {x + 1000, y + 137, 10}, {0.8f, 0.6f, 0},
                        type == kGleisGleis || type == kGleisStil ? "Gleis"
                        : type == kGleisModell                    ? "Bruecke"
                                                                  : "Weiche");
    if (i > 0) test::Connect(s.tracks.back(), 2, t, 1);
    s.tracks.push_back(std::move(t));
  }
  static const char* const kLongNames[] = {"Gebaeude\\Bahnhof\\Stellwerk1", "Natur\\Baeume\\Laubbaum_gross",
                                           "Gebaeude\\Wohnhaus\\Fachwerk2a", "Natur\\Baeume\\Nadelbaum_klein"};
  for (uint32_t i = 0; i < elements; ++i)
    s.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1), longNames ? kLongNames[i % 4] : "Natur\\Baum",
                                     {static_cast<int32_t>(i) * 10, 5, -100}, {0.6f, 0.8f, 0}));
  for (uint32_t i = 0; i < vehicles; ++i) {
    test::RawRoll r;
    r.id = static_cast<uint16_t>(i + 1);
    r.name = vehiclePrefix + std::to_string(i);
    r.trackId = static_cast<uint16_t>(elements == 0 ? 0 : i % elements + 1);
    s.rolls.push_back(r);
  }
  test::WriteBytes(argv[1], test::BuildLayout(s));
  return 0;
}

// Writes the demo host folder's rolling-stock files, our own vehicles built from a
// description:
//   make_rol_files EXAMPLES_DIR
// into EXAMPLES_DIR/ubek/Rollmaterial:
//   Dampf/BR50.rol       a steam locomotive: three models of several parts, every face group
//   Wagen/Gueterwagen.rol  a wagon whose three models have no parts
//   Elektro/E44.rol      an electric locomotive whose format records use wide class
//                        references; its first model has no parts, so the second declares
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testkit/rol_builder.h"

using namespace nahtstein;
using namespace nahtstein::test;

namespace fs = std::filesystem;

namespace {

// A part under construction: points with running seeds and faces numbered within the part.
struct Shape {
  explicit Shape(uint32_t firstSeed) : seed(firstSeed) {}

  RolPartSpec part;
  RolFaces faces;
  uint32_t seed;

  int32_t Point(int32_t x, int32_t y, int32_t z) {
    part.points.push_back(MakePunkt(x, y, z, seed++));
    return static_cast<int32_t>(part.points.size()) - 1;
  }
  // A box from (x0, y0, z0) to (x1, y1, z1): eight corners, six quads.
  void Box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) {
    int32_t c[8];
    for (int i = 0; i < 8; ++i) c[i] = Point(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0);
    faces.quads.push_back({c[0], c[2], c[3], c[1]});
    faces.quads.push_back({c[4], c[5], c[7], c[6]});
    faces.quads.push_back({c[0], c[1], c[5], c[4]});
    faces.quads.push_back({c[2], c[6], c[7], c[3]});
    faces.quads.push_back({c[0], c[4], c[6], c[2]});
    faces.quads.push_back({c[1], c[3], c[7], c[5]});
  }
  // A cylinder along x with an n-sided cross-section (n = 2, 4 or 8): n quads around, two n-gon caps.
  void Cylinder(int32_t x0, int32_t x1, int32_t radius, int32_t zc, int n) {
    static const int32_t kUnit[8][2] = {{100, 0},  {71, 71},   {0, 100},  {-71, 71},
                                        {-100, 0}, {-71, -71}, {0, -100}, {71, -71}};
    std::vector<int32_t> front, back;
    for (int i = 0; i < n; ++i) {
      const int32_t y = kUnit[i * 8 / n][0] * radius / 100, z = zc + kUnit[i * 8 / n][1] * radius / 100;
      front.push_back(Point(x0, y, z));
      back.push_back(Point(x1, y, z));
    }
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      faces.quads.push_back({front[i], front[j], back[j], back[i]});
    }
    faces.polygons.push_back(front);
    faces.polygons.push_back({back.rbegin(), back.rend()});
  }
  // A gable roof over the box's top face: a ridge of two points, two triangles, two quads.
  void Roof(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t ridge) {
    const int32_t a = Point(x0, y0, z0), b = Point(x1, y0, z0), c = Point(x1, y1, z0), d = Point(x0, y1, z0);
    const int32_t r0 = Point(x0, (y0 + y1) / 2, ridge), r1 = Point(x1, (y0 + y1) / 2, ridge);
    faces.triangles.push_back({a, r0, d});
    faces.triangles.push_back({b, c, r1});
    faces.quads.push_back({a, b, r1, r0});
    faces.quads.push_back({d, r0, r1, c});
  }
  RolPartSpec Done(int formats, uint32_t formatSeed) {
    part.entries = FaceEntries(faces);
    for (int i = 0; i < formats; ++i) part.formats.push_back(MakeFormat(formatSeed + static_cast<uint32_t>(i)));
    return std::move(part);
  }
};

RolSpec Br50() {
  RolSpec s;
  // Model 1, full detail: boiler, cab with roof, chimney, running gear.
  Shape boiler(100);
  boiler.Cylinder(-600, 300, 120, 260, 8);
  Shape cab(200);
  cab.Box(300, -150, 100, 600, 150, 420);
  cab.Roof(300, 600, -150, 150, 420, 470);
  Shape chimney(300);
  chimney.Box(-550, -30, 380, -490, 30, 460);
  Shape gear(400);
  for (int32_t x : {-450, -250, -50, 150, 350}) {
    gear.faces.points.push_back(gear.Point(x, -140, 80));  // wheel hubs
    gear.faces.points.push_back(gear.Point(x, 140, 80));
  }
  for (int side = 0; side < 2; ++side)  // coupling rods between neighbouring hubs
    for (int i = 0; i < 4; ++i) gear.faces.lines.push_back({2 * i + side, 2 * (i + 1) + side});
  s.models[0].headerA = {0x4049000000000000u, 0x4024000000000000u, 0};
  s.models[0].headerB = {0x3F800000u, 0x3F800000u, 0x3F800000u};
  s.models[0].parts = {boiler.Done(3, 10), cab.Done(2, 20), chimney.Done(1, 30), gear.Done(1, 40)};

  // Model 2, less detail: the boiler square, the cab without roof.
  Shape boiler2(500);
  boiler2.Cylinder(-600, 300, 120, 260, 4);
  Shape cab2(600);
  cab2.Box(300, -150, 100, 600, 150, 450);
  s.models[1].headerA = {0x4049000000000000u, 0x4034000000000000u, 1};
  s.models[1].headerB = {0x3F800000u, 0x3F800000u, 0x3F800000u};
  s.models[1].parts = {boiler2.Done(2, 50), cab2.Done(1, 60)};

  // Model 3, seen from afar: one box.
  Shape block(700);
  block.Box(-600, -150, 100, 600, 150, 450);
  s.models[2].headerA = {0x4049000000000000u, 0x4044000000000000u, 2};
  s.models[2].headerB = {0x3F800000u, 0x3F800000u, 0x3F800000u};
  s.models[2].parts = {block.Done(1, 70)};

  s.data.wheelbase = 1250, s.data.overhangFront = 175, s.data.overhangRear = 160;
  s.data.name = "BR 50";
  s.data.mass = 100;
  s.data.driveCoef = 0.5f, s.data.brakeCoef = 0.25f, s.data.frictionCoef = 0.02f;
  return s;
}

RolSpec Gueterwagen() {
  RolSpec s;
  for (int m = 0; m < 3; ++m) s.models[m].headerA = {0, 0x4024000000000000u, static_cast<uint64_t>(m)};
  s.data.wheelbase = 900, s.data.overhangFront = 175, s.data.overhangRear = 175;
  s.data.name = "G\xFCterwagen";
  s.data.mass = 20;
  s.data.brakeCoef = 0.5f, s.data.frictionCoef = 0.05f;
  return s;
}

RolSpec E44() {
  RolSpec s;
  // Model 1 has no parts: model 2 declares the classes.
  Shape body(800);
  body.Box(-650, -150, 100, 650, 150, 430);
  body.Roof(-650, 650, -150, 150, 430, 470);
  Shape pantographs(900);
  for (int32_t x : {-400, 400}) {
    const int32_t foot = pantographs.Point(x, 0, 470), knee = pantographs.Point(x + 60, 0, 560);
    const int32_t left = pantographs.Point(x, -80, 640), right = pantographs.Point(x, 80, 640);
    pantographs.faces.lines.push_back({foot, knee});
    pantographs.faces.lines.push_back({knee, left});
    pantographs.faces.lines.push_back({left, right});
  }
  s.models[1].parts = {body.Done(3, 80), pantographs.Done(2, 90)};
  s.models[1].wide = true;
  Shape block(950);
  block.Box(-650, -150, 100, 650, 150, 470);
  Shape mast(990);
  mast.faces.points.push_back(mast.Point(0, 0, 640));
  s.models[2].parts = {block.Done(2, 95), mast.Done(2, 97)};
  s.models[2].wide = true;
  s.data.wheelbase = 1100, s.data.overhangFront = 190, s.data.overhangRear = 190;
  s.data.name = "E 44";
  s.data.mass = 78;
  s.data.driveCoef = 0.25f, s.data.brakeCoef = 0.125f, s.data.frictionCoef = 0.025f;
  return s;
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_rol_files EXAMPLES_DIR\n");
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "ubek" / "Rollmaterial";
  try {
    Write(dir / "Dampf" / "BR50.rol", BuildRol(Br50()).bytes);
    Write(dir / "Wagen" / "Gueterwagen.rol", BuildRol(Gueterwagen()).bytes);
    Write(dir / "Elektro" / "E44.rol", BuildRol(E44()).bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_rol_files: %s\n", e.what());
    return 1;
  }
  return 0;
}

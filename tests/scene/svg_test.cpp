// The picture read back with a strict XML reader: it is well-formed whatever the names in
// the layout hold, and every record is drawn where its record puts it.
#include "scene/svg.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "geometry/track_shape.h"
#include "support/text.h"
#include "testkit/layout_builder.h"
#include "testkit/xml_reader.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeImmo;
using test::MakeTrack;
using test::ParseXml;
using test::XmlElement;

// Equality is exact, so a drawn number must read back as the very double that Drawn computes. The
// ordering compares x first, then y, and lets corners be sorted before they are compared.
struct Pt {
  double x = 0, y = 0;
  friend bool operator==(const Pt&, const Pt&) = default;
  friend auto operator<=>(const Pt&, const Pt&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Pt& p) { return o << "(" << p.x << ", " << p.y << ")"; }
};

// Where a point of the layout (hundredths, y to the north) lands in the picture: metres, y
// pointing down.
Pt Drawn(double x, double y) { return {x / 100.0, -y / 100.0}; }

// A number as the picture writes it, read in any locale.
double ToNumber(const std::string& text) {
  // Stays 0 when the text holds no number; the failed check below does not end the test.
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole token must be one number: "1.2.3" and "1-2" stop the parse early and fail here
  // instead of passing as a shorter number.
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
  return v;
}

// Splits at every character other than a digit, a dot or a minus, so path letters and commas only
// separate: "M1,-2L3.5,4" gives 1, -2, 3.5, 4. An exponent would be torn apart: "1e-5" gives 1 and
// -5.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::string token;
  auto flush = [&] {
    // Separators in a row leave the token empty and add no number.
    if (!token.empty()) out.push_back(ToNumber(token));
    token.clear();
  };
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-')
      token += c;
    else
      flush();
  }
  // The last number has no separator behind it that would flush it.
  flush();
  return out;
}

std::vector<Pt> Points(const std::string& text) {
  const auto n = Numbers(text);
  std::vector<Pt> out;
  // Pairs the numbers as x and y; an odd one at the end is dropped. Written as i + 1 < size
  // because size - 1 would wrap round for an empty list.
  for (size_t i = 0; i + 1 < n.size(); i += 2) out.push_back({n[i], n[i + 1]});
  return out;
}

double Number(const XmlElement& e, const char* attr) {
  const auto v = e.Attribute(attr);
  EXPECT_TRUE(v) << e.name << " without " << attr;
  // A missing attribute has already failed the test above; the 0 only lets the remaining checks
  // run.
  return v ? ToNumber(*v) : 0;
}

XmlElement Parsed(const std::string& svg) {
  auto doc = ParseXml(svg);
  EXPECT_TRUE(doc.root) << doc.error;
  // Hands out a copy, as doc ends here. Callers keep it in a variable because the pointers Find
  // returns lead into that tree.
  return doc.root ? *doc.root : XmlElement{};
}

// The first element with this class and number, searched below root.
const XmlElement* Find(const XmlElement& root, const std::string& cls, int nr = -1) {
  for (const XmlElement* e : root.Descendants()) {
    const auto c = e->Attribute("class");
    // Only the first word of the class counts, so "gleis strang" is still found as "gleis".
    if (!c || c->substr(0, c->find(' ')) != cls) continue;
    // A negative number accepts the first element of the class, numbered or not.
    if (nr < 0 || e->Attribute("data-nr") == std::to_string(nr)) return e;
  }
  return nullptr;
}

std::vector<std::string> Titles(const XmlElement& root) {
  std::vector<std::string> out;
  for (const XmlElement* e : root.Descendants())
    if (e->name == "title") out.push_back(e->text);
  return out;
}

// The picture tests rely on ParseXml to notice broken XML, so its strictness is tested by itself
// first.
TEST(XmlReader, RefusesWhatIsNotWellFormed) {
  // Some of these are less plain: &auml; is an HTML name that XML does not predefine, "]]>" may
  // not stand in text, \xE4 alone is not UTF-8, and a DOCTYPE is refused by this reader although
  // XML itself allows one.
  const char* bad[] = {
      "<a>A&B</a>",
      "<a>&</a>",
      "<a>&auml;</a>",
      "<a>&#0;</a>",
      "<a>]]></a>",
      "<a b=\"<\"/>",
      "<a b=\"A&B\"/>",
      "<a b=c/>",
      "<a b=\"1\" b=\"2\"/>",
      "<a b=\"1\"c=\"2\"/>",
      "<a><b></a></b>",
      "<a>",
      "<a/><b/>",
      "<a/>text",
      "<a>\x1B[2J</a>",
      "<a>\xE4</a>",
      "<a><!-- x -- y --></a>",
      "<!DOCTYPE a><a/>",
      "<a/><?xml version=\"1.0\"?>",
      "",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseXml(text).root);
  }
  const auto good = ParseXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a b='&amp;&lt;&#x41;&#66;&quot;'>x&gt;\xC3\xA4<!-- c --><b "
      "c=\"1\"/>y</a>\n");
  ASSERT_TRUE(good.root) << good.error;
  // The references are resolved in the value: &#x41; is A in hexadecimal and &#66; is B in
  // decimal.
  EXPECT_EQ(good.root->Attribute("b"), "&<AB\"");
  // The element's text is joined across the comment and the child b, whose own text is not part of
  // it.
  EXPECT_EQ(good.root->text, "x>\xC3\xA4y");
  ASSERT_EQ(good.root->children.size(), 1u);
  EXPECT_EQ(good.root->children[0].Attribute("c"), "1");
}

// Names are the layout's bytes (Windows-1252) and may hold anything a byte can; the picture
// shows them readably and stays XML.
TEST(SvgPicture, IsWellFormedWhateverTheNamesHold) {
  // Markup characters, control characters, bytes above 0x7F, and "&amp;", which is a literal name
  // here: its ampersand must be escaped again, or it would read back as a bare "&".
  const std::string names[] = {
      "A&B", "<Haus>", "\"Hof\" & 'Garten'", "x]]>y", "Steuer\x1B[2J\x07zeichen", "Geb\xE4ude \x80", "&amp;", "",
  };
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, kGleisGleis, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "A&B<\x1B>"));
  uint16_t id = 1;
  for (const std::string& name : names) {
    doc.immos.push_back(MakeImmo(id, name, {id * 100, 0, 0}));
    RollRec r;
    r.id = id;
    r.name = name;
    r.trackId = 1;
    doc.rolls.push_back(r);
    ++id;
  }
  const std::string title = "Anlage A&B <1>.anl";
  const XmlElement svg = Parsed(WriteSvg(BuildScene(doc), SceneOverlay{}, title));
  const auto titles = Titles(svg);
  // Compares whole titles after the reader has resolved the escapes, so the expected texts are
  // written unescaped.
  auto has = [&](const std::string& t) { return std::find(titles.begin(), titles.end(), t) != titles.end(); };
  EXPECT_TRUE(has(title));
  // Spelled out by hand, so that the form of the title is pinned without the help of ShownName,
  // which the loop below uses.
  EXPECT_TRUE(has("Immobilie Nr. 1 \"A&B\""));
  EXPECT_TRUE(has("Rollmaterial Nr. 1 \"A&B\" auf Gleis Nr. 1"));
  id = 1;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(has("Immobilie Nr. " + std::to_string(id) + " \"" + ShownName(name) + "\""));
    EXPECT_TRUE(has("Rollmaterial Nr. " + std::to_string(id) + " \"" + ShownName(name) + "\" auf Gleis Nr. 1"));
    ++id;
  }
}

// One record of every kind, each at its own place, and the overlay's box and seam; every
// drawn point must be where the record says, and inside the picture's viewBox.
TEST(SvgPicture, DrawsEveryRecordWhereItsRecordPutsIt) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, kGleisGleis, {100, 200, 0}, {1100, -300, 0}));
  doc.tracks.push_back(MakeTrack(2, kGleisWeiche, {-2000, 1000, 0}, {-1000, 1000, 0}, {1, 0, 0}, "Weiche"));
  doc.tracks.push_back(MakeTrack(3, kGleisGleis, {-1100, 1400, 0}, {-200, 1900, 0}));
  doc.tracks.push_back(MakeTrack(4, kGleisAbstell, {0, -1000, 0}, {2000, -1000, 0}, {1, 0, 0}, "Abstellgleis"));
  // Joins point 3 of the switch to point 1 of track 3. The branch is therefore expected to end at
  // that track's start, (-1100, 1400).
  Connect(doc.tracks[1], 3, doc.tracks[2], 1);
  ImmoRec house = MakeImmo(1, "Haus", {500, 700, 0}, {0, 1, 0});  // heading north
  house.length = 400;
  house.width = 200;
  doc.immos.push_back(house);
  RollRec wagon;
  wagon.id = 5;
  wagon.trackId = 4;
  wagon.trackPos = 500;
  doc.rolls.push_back(wagon);
  doc.cameras[2].pos = {-1500, -2500, 800};  // cameras do not widen the picture
  SceneOverlay overlay;
  overlay.box = DeleteBox{};
  overlay.box->min = {-500, -2000, 0};
  overlay.box->max = {1500, 500, 0};
  overlay.connector = ScenePoint{300, -400};

  const XmlElement svg = Parsed(WriteSvg(BuildScene(doc), overlay, "t"));
  const auto view = Numbers(svg.Attribute("viewBox").value_or(""));
  ASSERT_EQ(view.size(), 4u);
  // The viewBox holds left, top, width and height; the edges count as inside.
  auto inView = [&](const Pt& p) {
    return p.x >= view[0] && p.x <= view[0] + view[2] && p.y >= view[1] && p.y <= view[1] + view[3];
  };

  const XmlElement* track = Find(svg, "gleis", 1);
  ASSERT_TRUE(track);
  // The numbered element found above and the curve inside it share the class "gleis", so the
  // second search starts below the first result and asks for no number.
  const XmlElement* curve = Find(*track, "gleis");
  ASSERT_TRUE(curve);
  const auto path = Points(curve->Attribute("d").value_or(""));
  // front() and back() below need a path that is not empty.
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path.front(), Drawn(100, 200));
  EXPECT_EQ(path.back(), Drawn(1100, -300));
  for (const Pt& p : path) EXPECT_TRUE(inView(p)) << p;

  const XmlElement* sw = Find(svg, "gleis", 2);
  ASSERT_TRUE(sw);
  const XmlElement* branch = Find(*sw, "abzweig");
  ASSERT_TRUE(branch);
  EXPECT_EQ(Points(branch->Attribute("d").value_or("")), (std::vector<Pt>{Drawn(-2000, 1000), Drawn(-1100, 1400)}));

  const XmlElement* deadEnd = Find(svg, "gleis", 4);
  ASSERT_TRUE(deadEnd);
  const XmlElement* stop = Find(*deadEnd, "prellbock");
  ASSERT_TRUE(stop);
  // The expected place comes from the geometry code, so this checks only that the picture draws
  // the stop there.
  const Pos3 stopAt = BufferStopPoint(doc.tracks[3]);
  EXPECT_EQ((Pt{Number(*stop, "cx"), Number(*stop, "cy")}), Drawn(stopAt.x, stopAt.y));

  const XmlElement* model = Find(svg, "immobilie", 1);
  ASSERT_TRUE(model);
  auto corners = Points(model->Attribute("points").value_or(""));
  // Neither the corner the outline starts at nor its direction matters; the expected list must
  // stand in sorted order, x first: (4, -9), (4, -5), (6, -9), (6, -5).
  std::sort(corners.begin(), corners.end());
  // 4 m along its heading (north), 2 m across, about (5, 7) m.
  EXPECT_EQ(corners, (std::vector<Pt>{Drawn(400, 900), Drawn(400, 500), Drawn(600, 900), Drawn(600, 500)}));

  const XmlElement* vehicle = Find(svg, "rollmaterial", 5);
  ASSERT_TRUE(vehicle);
  // The wagon stands 500 along track 4, which runs east from (0, -1000).
  EXPECT_EQ((Pt{Number(*vehicle, "cx"), Number(*vehicle, "cy")}), Drawn(500, -1000));

  // Cameras are numbered from 1, so cameras[2] is number 3.
  const XmlElement* camera = Find(svg, "kamera", 3);
  ASSERT_TRUE(camera);
  // The camera is a rectangle placed by its corner; its centre must lie on the record's position.
  // The sum may be rounded, hence the tolerance below.
  const Pt cameraAt{Number(*camera, "x") + Number(*camera, "width") / 2,
                    Number(*camera, "y") + Number(*camera, "height") / 2};
  EXPECT_NEAR(cameraAt.x, Drawn(-1500, -2500).x, 0.01);
  EXPECT_NEAR(cameraAt.y, Drawn(-1500, -2500).y, 0.01);

  const XmlElement* box = Find(svg, "loeschbereich");
  ASSERT_TRUE(box);
  // With y pointing down, the top left corner is the box's smallest x and largest y: (-500, 500)
  // becomes (-5, -5). The size is 2000 by 2500 hundredths, so 20 by 25 metres.
  const Pt boxTopLeft{Number(*box, "x"), Number(*box, "y")};
  EXPECT_EQ(boxTopLeft, Drawn(-500, 500));
  EXPECT_EQ((Pt{Number(*box, "width"), Number(*box, "height")}), (Pt{20, 25}));
  EXPECT_TRUE(inView(boxTopLeft));
  EXPECT_TRUE(inView({boxTopLeft.x + 20, boxTopLeft.y + 25}));

  const XmlElement* seam = Find(svg, "nahtsteinpunkt");
  ASSERT_TRUE(seam);
  EXPECT_EQ((Pt{Number(*seam, "cx"), Number(*seam, "cy")}), Drawn(300, -400));
}

// The overlay names records by their place in the document; the picture marks exactly
// those, also where a deleted record before them has no drawing.
TEST(SvgPicture, MarksTheRecordsTheOverlayNames) {
  AnlageDoc doc;
  for (uint16_t id = 1; id <= 4; ++id) {
    doc.tracks.push_back(MakeTrack(id, kGleisGleis, {0, id * 1000, 0}, {1000, id * 1000, 0}));
    doc.immos.push_back(MakeImmo(id, "Haus", {id * 1000, 6000, 0}));
    RollRec r;
    r.id = id;
    r.trackId = id;
    doc.rolls.push_back(r);
  }
  // Number 0 marks a record as deleted. It keeps its place, so the record at place i still has
  // number i + 1.
  doc.tracks[0].id = doc.immos[0].id = doc.rolls[0].id = 0;
  SceneOverlay overlay;
  // Places, not numbers, and out of order on purpose: 2 and 1 are tracks 3 and 2, expected below
  // as "2", "3" in the order of the drawing.
  overlay.strand = {2, 1};
  overlay.deleteTracks = {3};
  overlay.deleteImmos = {2};
  overlay.deleteRolls = {1, 3};
  const XmlElement svg = Parsed(WriteSvg(BuildScene(doc), overlay, "t"));
  std::map<std::string, std::vector<std::string>> marked;  // "gleis strang" -> numbers in order
  for (const XmlElement* e : svg.Descendants()) {
    const auto cls = e->Attribute("class");
    const auto nr = e->Attribute("data-nr");
    // Marks are counted on numbered elements only.
    if (!cls || !nr) continue;
    const std::string kind = cls->substr(0, cls->find(' '));
    for (const char* mark : {"strang", "loeschen"})
      if (cls->find(mark) != std::string::npos) marked[kind + " " + mark].push_back(*nr);
  }
  // Comparing the whole map also fails on a mark too many, such as one on a neighbouring record.
  EXPECT_EQ(marked, (std::map<std::string, std::vector<std::string>>{{"gleis strang", {"2", "3"}},
                                                                     {"gleis loeschen", {"4"}},
                                                                     {"immobilie loeschen", {"3"}},
                                                                     {"rollmaterial loeschen", {"2", "4"}}}));
}

}  // namespace
}  // namespace nahtstein

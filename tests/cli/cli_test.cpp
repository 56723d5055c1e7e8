// The `nahtstein` command end to end: bytes, messages, streams and exit codes.
#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "pages/move_page.h"
#include "support/host_dir.h"
#include "testkit/failing_layouts.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

using test::RunCli;

// Runs the command as a process of its own on a fresh copy of the demo layout and judges it by
// exit code, both output streams and the bytes left on disk. SetUp makes the copy and keeps its
// bytes, so a test can show that a refused or empty run changed nothing. The exit codes expected
// here separate a layout that cannot be opened or loaded (1) from a mistake in the call (2). Where
// the result of a move has to be right as well, the same operation runs inside the test process on
// a second copy and the two files are compared.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = dir / "meine.anl";
    std::filesystem::copy_file(test::DemoLayout(), layout);
    original = test::ReadBytes(layout);
  }
  // Puts the layout and the host folder in front of the test's own options. The demo layout holds
  // a ".dll" vehicle that does not load without the host folder, so a move that should succeed has
  // to name it.
  std::vector<std::string> Verschieben(std::vector<std::string> more) {
    std::vector<std::string> a = {"verschieben", layout.string(), "--ubek-dir", test::DemoHost().string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  test::TempDir dir;
  std::filesystem::path layout;
  std::vector<uint8_t> original;
};

TEST_F(Cli, VerschiebenWithoutOptionsWritesTheLayoutBackUnchanged) {
  const auto r = RunCli(Verschieben({}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Operation ausgeführt.\nKeine Änderung.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

TEST_F(Cli, VerschiebenMovesLikeThePage) {
  const auto r = RunCli(Verschieben(
      {"--gleise", "--immobilien", "--kameras", "--x", "1,5", "--y", "-0.29", "--z", "", "--z-setzen", "2"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  MoveFields f;
  f.gleise = f.immobilien = f.kameras = true;
  f.x = "1,5";
  f.y = "-0.29";
  f.zSet = "2";
  const auto expected = dir / "erwartet.anl";
  std::filesystem::copy_file(test::DemoLayout(), expected);
  test::RecordingMessages msgs;
  SetHostInstallDirOption(test::DemoHost().string());
  const bool moved = ApplyMovePage(f, expected.string(), msgs).ok;
  AnlageDoc doc;
  const bool loaded = doc.Load(layout, msgs).has_value();
  SetHostInstallDirOption(std::nullopt);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), test::ReadBytes(expected)));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(doc.tracks[1].startPos, (Pos3{1150, -29, 200}));  // 1,5 -> 150; -0.29 -> -29
}

// Removing UBEK_DIR and pointing WINEPREFIX at a folder that does not exist keeps a host installed
// on the test machine from being found. The messages come in a fixed order: the vehicle, the hint,
// then the layout as a whole.
TEST_F(Cli, FailedLoadPrintsItsMessagesAndLeavesTheFile) {
  // Without the host folder the ".dll" vehicle has no data sheet.
  // The message says how to give the folder.
  const auto r = RunCli({"verschieben", layout.string(), "--gleise", "--x", "1"},
                        "env -u UBEK_DIR WINEPREFIX=" + (dir / "kein-wine").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Dll-Modell \"Elektro\\ET420.dll\" kann nicht benutzt werden!\n" + std::string(kHostDirHint) +
                       "\nAnlage " + layout.string() + " nicht OK!\n");
  EXPECT_NE(r.out.find("I: "), std::string::npos);  // the id check's diagnostic line
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

// Every way a layout file makes a run fail reaches the user in its own words on standard
// error, ending the command with 1; nothing is written.
TEST(CliFailures, EveryFailingLayoutIsToldInItsWords) {
  for (const test::FailingLayout& c : test::FailingLayouts()) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::filesystem::path layout = c.make(dir.path());
    const bool isFile = std::filesystem::is_regular_file(layout);
    const std::vector<uint8_t> before = isFile ? test::ReadBytes(layout) : std::vector<uint8_t>{};
    const auto r =
        RunCli({"verschieben", layout.string(), "--ubek-dir", test::DemoHost().string(), "--gleise", "--x", "1"});
    std::string expected;
    for (const std::string& text : c.warnings(layout.string(), dir.path()))
      expected += text.ends_with('\n') ? text : text + "\n";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, expected);
    if (isFile) {
      EXPECT_EQ(test::ReadBytes(layout), before);
    }
    c.cleanUp(dir.path());
  }
}

// A text file given as the layout is told as no layout, not read as records whose names
// would be its text; nothing is written.
TEST_F(Cli, ATextFileIsNoLayout) {
  const auto text = dir / "liste.txt";
  std::string lines;
  while (lines.size() < 600) lines += "Natur\\Baum\t10,00\t20,00\t2,50\t90,0\r\n";
  test::WriteBytes(text, std::vector<uint8_t>(lines.begin(), lines.end()));
  const auto r =
      RunCli({"verschieben", text.string(), "--ubek-dir", test::DemoHost().string(), "--gleise", "--x", "1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, text.string() + " ist keine UBEK-Anlage.\nAnlage " + text.string() + " nicht OK!\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test::ReadBytes(text), std::vector<uint8_t>(lines.begin(), lines.end()));
}

#ifndef _WIN32
// A layout's path that would steer a terminal reaches it with its control characters
// written out, in messages and in what "info" prints.
TEST_F(Cli, PathsReachTheTerminalWithTheirControlCharactersWrittenOut) {
  const auto hostile = dir / "a\x1B]0;gehackt\x07\x1B[2J.anl";
  const std::string shown = (dir / "a\\x1B]0;gehackt\\x07\\x1B[2J.anl").string();
  auto r = RunCli({"info", hostile.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, shown + " kann nicht geöffnet werden: Datei nicht gefunden.\nAnlage " + shown + " nicht OK!\n");
  std::filesystem::copy_file(layout, hostile);
  r = RunCli({"info", hostile.string(), "--ubek-dir", test::DemoHost().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Anlage: " + shown);
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
}
#endif

TEST_F(Cli, UsageErrorsExitWithTwoAndSpeakGerman) {
  const std::string l = layout.string();
  const std::string more = "Mehr dazu: nahtstein --help\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "Ein Befehl fehlt.\n" + more},
      {{"verschieben"}, "ANLAGE fehlt.\n" + more},
      {{"verschieben", l, "--bogus"}, "Unbekannte Option: --bogus\n" + more},
      {{"verschieben", l, "zwei", "drei"}, "Unbekannte oder überzählige Argumente: zwei drei\n" + more},
      {{"verschieben", l, "--x"}, "--x braucht einen Wert.\n" + more},
      {{"verschieben", l, "--gleise=ja"}, "--gleise: \"ja\" ist kein gültiger Wert.\n" + more},
      {{"gibtsnicht", l}, "Unbekannter Befehl: gibtsnicht\n" + more},
      {{"bearbeiten", l, "--marker-aktion", "weg"},
       "--marker-aktion: \"weg\" ist nicht erlaubt (erlaubt: beibehalten, loeschen, umwandeln).\n" + more},
      {{"verschieben", l, "--x", "--immobilien"}, ""},
      {{"verbinden", l, "--anlage2", "--direkt"}, ""},
      // A host folder that is not there is a mistake in the call, not a missing host.
      {{"--ubek-dir", (dir / "fehlt").string(), "info", l},
       "--ubek-dir: \"" + (dir / "fehlt").string() + "\" ist kein Verzeichnis.\n"},
      {{"--ubek-dir", l, "info", l}, "--ubek-dir: \"" + l + "\" ist kein Verzeichnis.\n"},
      {{"--ubek-dir=", "info", l}, "--ubek-dir: \"\" ist kein Verzeichnis.\n"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << (c.args.empty() ? "" : c.args[0]);
    if (c.err.empty())
      EXPECT_NE(r.err, "");
    else
      EXPECT_EQ(r.err, c.err);
  }
  // UBEK_DIR naming no folder is the same mistake, unless the option names one.
  const std::string missing = (dir / "fehlt").string();
  const auto env = RunCli({"info", l}, "UBEK_DIR=" + missing);
  EXPECT_EQ(env.exitCode, 2);
  EXPECT_EQ(env.err, "UBEK_DIR: \"" + missing + "\" ist kein Verzeichnis.\n");
  const auto option = RunCli({"--ubek-dir", test::DemoHost().string(), "info", l}, "UBEK_DIR=" + missing);
  EXPECT_EQ(option.exitCode, 0) << option.err;
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
  const auto help = RunCli({"verschieben", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Aufruf: nahtstein verschieben [OPTIONEN] ANLAGE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\nOptionen:\n"), std::string::npos);
  EXPECT_EQ(help.out.find("Usage"), std::string::npos);
  // Option groups and their rules in German, the argument without a type word.
  // "bild" writes no layout: --keine-sicherung is taken, as scripts give it, and said to do nothing.
  const auto picture = RunCli({"bild", l, "--svg", (dir / "a.svg").string(), "--keine-sicherung"});
  EXPECT_NE(picture.exitCode, 2) << picture.err;
  EXPECT_EQ(picture.err.find("--keine-sicherung"), std::string::npos) << picture.err;
  EXPECT_NE(RunCli({"bild", "--help"}).out.find("ohne Wirkung: das Bild ist keine Anlage"), std::string::npos);
  const auto groups = RunCli({"rollmaterial", "--help"});
  EXPECT_NE(groups.out.find("\nOperation:\n"), std::string::npos) << groups.out;
  EXPECT_NE(groups.out.find("[höchstens eine der folgenden Optionen]"), std::string::npos) << groups.out;
  for (const char* english : {"Option Group", "following options", "TEXT", "REQUIRED", "PFLICHT"})
    EXPECT_EQ(groups.out.find(english), std::string::npos) << english;
  EXPECT_EQ(RunCli({"--help"}).exitCode, 0);
  EXPECT_EQ(RunCli({"--version"}).out, "nahtstein 1.7d\n");
}

// Every option that holds a number takes it as the page field does (a decimal comma, blanks
// and a sign around it, an exponent) and refuses, as wrong usage naming the option, a text
// that is no number; nothing is loaded then.
TEST_F(Cli, NumberOptionsTakeWhatTheFieldTakesAndRefuseTheRest) {
  const std::string l = layout.string();
  const std::string svg = (dir / "a.svg").string();
  const struct {
    std::vector<std::string> command;
    std::vector<const char*> options;
    const char* hint;
  } commands[] = {
      {{"verschieben", l}, {"--x", "--y", "--z", "--z-setzen"}, "bitte eine Zahl in Metern eingeben."},
      {{"loeschen", l},
       {"--xmin", "--ymin", "--zmin", "--xmax", "--ymax", "--zmax"},
       "bitte eine Zahl in Metern eingeben."},
      {{"bild", l, "--svg", svg}, {"--xmin", "--zmax"}, "bitte eine Zahl in Metern eingeben."},
      {{"immobilien", l, "--aendern", "--immobilie", "Baum"},
       {"--x", "--y", "--z"},
       "bitte eine Zahl in Metern eingeben."},
      {{"immobilien", l, "--aendern", "--immobilie", "Baum"}, {"--winkel"}, "bitte eine Zahl in Grad eingeben."},
      {{"bearbeiten", l, "--rampe", "--parallelgleis"},
       {"--z1", "--z2", "--abstand"},
       "bitte eine Zahl in Metern eingeben."},
      {{"bearbeiten", l, "--rampe"}, {"--steigung"}, "bitte eine Zahl in Prozent eingeben."},
      {{"bearbeiten", l, "--stil", "ganze-anlage"}, {"--von-stil"}, "bitte eine ganze Zahl eingeben."},
      {{"loeschen", l, "--gleisstrang", "--marker", "vorwaerts"},
       {"--start", "--ende"},
       "bitte eine ganze Zahl eingeben."},
      {{"konvertieren", l}, {"--werte-aus-anlage"}, "bitte eine ganze Zahl eingeben."},
  };
  for (const auto& c : commands)
    for (const char* option : c.options)
      for (const char* text : {"vierzig", "1.5m", "1.000,5", "1,5,3"}) {
        std::vector<std::string> args = c.command;
        args.insert(args.end(), {option, text});
        const auto r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << option << " " << text;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), std::string(option) + ": „" + text + "“ – " + c.hint + "\n")
            << option;
      }
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
  EXPECT_FALSE(std::filesystem::exists(svg));
  // What the page refuses beyond the number is wrong usage too.
  const auto zero = RunCli({"bearbeiten", l, "--parallelgleis", "--abstand", "0,004"});
  EXPECT_EQ(zero.exitCode, 2);
  EXPECT_EQ(zero.err, "Parallelgleis: bitte bei „Abstand“ einen Abstand in Metern angeben, der nicht 0 ist!\n");
  const auto style = RunCli({"bearbeiten", l, "--stil", "ganze-anlage", "--nach", "zwei"});
  EXPECT_EQ(style.exitCode, 2);
  EXPECT_EQ(style.err, "Das Feld „nach“ enthält „zwei“: bitte eine ganze Zahl eingeben.\n");

  // Comma, point, blanks, sign and exponent give the same move.
  std::vector<std::vector<uint8_t>> moved;
  for (const char* text : {"1,5", "1.5", " +1,5e0 ", "15E-1"}) {
    std::filesystem::copy_file(test::DemoLayout(), layout, std::filesystem::copy_options::overwrite_existing);
    const auto r = RunCli(Verschieben({"--gleise", "--x", text}));
    EXPECT_EQ(r.exitCode, 0) << text << r.err;
    EXPECT_EQ(r.out, "Operation ausgeführt.\n25 Gleise und 2 Immobilien um (1,50 | 0,00 | 0,00) m verschoben\n")
        << text;  // the bridge decks ride along
    moved.push_back(test::ReadBytes(layout));
  }
  for (const auto& bytes : moved) EXPECT_TRUE(test::SameBytes(bytes, moved.front()));
}

// A bridge deck named in lower case rides on its track as any other: moving the track moves it.
TEST_F(Cli, ALowerCaseBridgeDeckMovesWithItsTrack) {
  test::LayoutSpec s;
  s.tracks = {test::MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0})};
  s.immos = {test::MakeImmo(1, "..\\bruecken\\stahl", {500, 0, 0})};
  test::WriteBytes(layout, test::BuildLayout(s));
  const auto r = RunCli({"verschieben", layout.string(), "--gleise", "--x", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Operation ausgeführt.\n1 Gleis und 1 Immobilie um (1,00 | 0,00 | 0,00) m verschoben\n");
  AnlageDoc doc;
  test::RecordingMessages msgs;
  ASSERT_TRUE(doc.Load(layout, msgs));
  EXPECT_EQ(doc.immos[0].pos, (Pos3{600, 0, 0}));
}

// A path pasted as Explorer copies it, in double quotes, names the file inside them.
TEST_F(Cli, QuotesAroundAPathAreDropped) {
  const auto r = RunCli({"verschieben", "\"" + layout.string() + "\"", "--ubek-dir",
                         "\"" + test::DemoHost().string() + "\"", "--gleise", "--x", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), original));
  const auto svg = dir / "bild.svg";
  const auto drawn =
      RunCli({"bild", layout.string(), "--ubek-dir", test::DemoHost().string(), "--svg", "\"" + svg.string() + "\""});
  EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
  EXPECT_TRUE(std::filesystem::exists(svg));
}

// With the equals sign an empty value counts as given. Without it, "--anlage2" followed by another
// option is a missing value and ends with 2, as the table of usage errors shows.
TEST_F(Cli, EmptyValueAfterEqualsSignIsTheEmptyText) {
  // "--anlage2=" is an empty "Anlage2:": the layout is written back unchanged.
  const auto r = RunCli({"verbinden", layout.string(), "--ubek-dir", test::DemoHost().string(), "--anlage2="});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
  // "--x=" is an empty "X:", which moves by nothing.
  const auto moved = RunCli(Verschieben({"--gleise", "--x=", "--y=1"}));
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
}

#ifdef NAHTSTEIN_READ_FAULT_SHIM
// A read that fails in the middle of the layout is reported as a read error, not as the
// record where the bytes ran out.
TEST_F(Cli, ReadErrorInTheMiddleOfTheFileIsReportedAsSuch) {
  const auto faulty = dir / "meine-lesefehler.anl";
  std::filesystem::copy_file(layout, faulty);
  // The preloaded library makes reads fail in the child process only. AddressSanitizer insists on
  // being loaded first, so its check of the link order is switched off for builds that use it.
  const auto r =
      RunCli({"verschieben", faulty.string(), "--ubek-dir", test::DemoHost().string(), "--gleise", "--x", "1"},
             std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") + NAHTSTEIN_READ_FAULT_SHIM);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Fehler beim Lesen von " + faulty.string() +
                       ": die Datei konnte nicht vollständig gelesen werden!\nAnlage " + faulty.string() +
                       " nicht OK!\n");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(faulty), original));
}
#endif

// A name that would steer the terminal (set its title, clear the screen) is printed with
// its control characters escaped.
TEST_F(Cli, NamesFromTheLayoutReachTheTerminalEscaped) {
  test::LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {100, 0, 0}, {1, 0, 0}, "\x1B]0;gehackt\x07\x1B[2J"));
  // The unknown type makes loading fail with a message that quotes the track's name, which is how
  // the control characters get into the error output.
  s.tracks[0].type = 5;
  test::WriteBytes(layout, test::BuildLayout(s));
  const auto r = RunCli({"info", layout.string()});
  EXPECT_EQ(r.exitCode, 1);
  // No raw escape byte may appear anywhere in the output; the next check then wants the same name
  // with each control character spelled out as text, such as \x07.
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
  EXPECT_NE(r.err.find("\\x1B]0;gehackt\\x07\\x1B[2J: Unbekannter Typ 5!\n"), std::string::npos) << r.err;
}

TEST_F(Cli, ReadOnlyLayoutIsRefused) {
  std::filesystem::permissions(layout, std::filesystem::perms::owner_read);
  const auto r = RunCli(Verschieben({"--gleise", "--x", "1"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            layout.string() + " kann nicht gespeichert werden: schreibgeschützt. Die Anlage wurde nicht verändert.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

TEST_F(Cli, InfoShowsNamesInUtf8) {
  const auto r = RunCli({"info", layout.string(), "--ubek-dir", test::DemoHost().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Gleise: 25\n"), std::string::npos);
  EXPECT_NE(r.out.find("Nahtstein: Gleis Nr. 15 \"_Nahtstein01\"\n"), std::string::npos);
  EXPECT_NE(r.out.find("Marker: Gleis Nr. 1 \"\\Bruecken\\_Marker01.mod\"\n"), std::string::npos);

  // A Windows-1252 name comes out as UTF-8.
  test::LayoutSpec s;
  // Positions are stored in hundredths, so {100, 200, -100} is shown as X 1.00 Y 2.00.
  s.immos.push_back(test::MakeImmo(1, "_Nahtstein0", {100, 200, -100}));
  // The name is split into two literals because a hex escape takes in every hex digit that
  // follows: the "c" of "cke" would become part of \xFC.
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {100, 0, 0}, {1, 0, 0},
                                     "Br\xFC"
                                     "cke"));
  test::WriteBytes(layout, test::BuildLayout(s));
  const auto r2 = RunCli({"info", layout.string()});
  EXPECT_NE(r2.out.find("Nahtstein: Immobilie Nr. 1 \"_Nahtstein0\" bei X 1.00 Y 2.00\n"), std::string::npos) << r2.out;
  // A file that is not there ends with 1, not 2, since the call itself was well formed.
  EXPECT_EQ(RunCli({"info", (dir / "fehlt.anl").string()}).exitCode, 1);
}

// The cameras always, and with --gleise one line per element: the numbers that "Marker
// definieren" asks for, where each end leads, the length.
TEST_F(Cli, InfoListsCamerasAndWithGleiseEveryElement) {
  const auto plain = RunCli({"info", layout.string(), "--ubek-dir", test::DemoHost().string()});
  EXPECT_NE(plain.out.find("Kamera 1: X -10.00 Y 0.00 Z 10.00, Blickrichtung 0.707 0.000 -0.707, Sichtweite 10.00, "
                           "Einstellung 0\n"),
            std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("\nKamera 5: "), std::string::npos);
  // The colon matters: the plain listing may name single tracks in its "Nahtstein:" and "Marker:"
  // lines, but without a colon after the number.
  EXPECT_EQ(plain.out.find("Gleis Nr. 2:"), std::string::npos);

  const auto r = RunCli({"info", layout.string(), "--ubek-dir", test::DemoHost().string(), "--gleise"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The option only appends. The longer listing must begin with the plain one, byte for byte.
  EXPECT_EQ(r.out.substr(0, plain.out.size()), plain.out);
  // The samples show a connection from both sides: end 3 of track 3 leads to end 1 of track 5, and
  // track 5 names track 3, end 3 in return.
  for (const char* line : {
           "Gleis Nr. 3: Typ 3 (Weiche), \"Weiche\", Enden 1: Nr. 2 Ende 2, 2: Nr. 4 Ende 1, 3: Nr. 5 Ende 1, "
           "Länge 20.00\n",
           "Gleis Nr. 5: Typ 2 (Abstellgleis), \"Abstellgleis\", Enden 1: Nr. 3 Ende 3, Länge 23.18\n",
           "Gleis Nr. 8: Typ 6 (Gleis mit Modell), \"\\Bruecken\\_Marker02\" Modell \"\\Bruecken\\_Marker02.mod\", "
           "Enden 1: Nr. 7 Ende 2, 2: Nr. 15 Ende 1, Länge 10.00\n",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  size_t lines = 0;
  // The newline in the search text ties a match to the start of a line, so "Nahtstein: Gleis Nr.
  // 15" is not counted. Searching on from at + 1 steps past the match just found. The total has to
  // agree with "Gleise: 25".
  for (size_t at = r.out.find("\nGleis Nr. "); at != std::string::npos; at = r.out.find("\nGleis Nr. ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 25u);
}

}  // namespace
}  // namespace nahtstein

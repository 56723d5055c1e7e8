/*
 * Pins the German wording of file failures, compared as whole strings with their line breaks, so a
 * changed word in a message shows up here. Failure values are built by hand and passed to the text
 * functions, with no file touched, except in one test that writes a damaged layout and follows its
 * messages through LoadPageLayout. Tables pair a failure with its text, and the loop below each
 * table runs it. The host folder option belongs to the process, so the test that sets it also
 * takes it back.
 */
#include "pages/failure_text.h"

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "format/rol_file.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Recorded;
using W = std::vector<std::string>;

// The open reason is filled in whatever the kind is, yet among the expected load texts just the
// kCantOpen one names it. The cause keeps its defaults, which for kRecord means a single line
// about the element, as in "Gleis Nr. 7 fehlerhaft!".
LoadFailure Failure(LoadFailure::Kind kind, RecordKind record = RecordKind::kTrack, uint16_t id = 0) {
  LoadFailure f;
  f.kind = kind;
  f.record = record;
  f.id = id;
  f.path = "/anlagen/a.anl";
  f.open = {OpenFault::kNotFound, 2};
  return f;
}

// Gives a failure told in two lines: the unknown type with the name, then the element. The id is
// fixed at 4, which is where "Gleis Nr. 4" in the expected texts comes from. The type is signed
// and may be negative, and the name is raw Windows-1252 bytes, not UTF-8.
LoadFailure UnknownType(std::string name, int32_t type) {
  LoadFailure f = Failure(LoadFailure::Kind::kRecord, RecordKind::kTrack, 4);
  f.cause = {RecordFailure::Kind::kUnknownType, type};
  f.name = std::move(name);
  return f;
}

TEST(FailureText, EveryLoadFailureInItsWords) {
  // Record kind and id are set here too, yet the expected text names neither: the model is told by
  // its file name, and the hint follows as a second line of the same list entry.
  LoadFailure dll = Failure(LoadFailure::Kind::kDllModel, RecordKind::kRoll, 5);
  dll.name = "Lok\xE4.dll";
  // Differs from the plain kProps case in its cause alone: the default cause gives an empty list,
  // kShortBlock gives "Fehler in Eigenschaften!".
  LoadFailure propsShort = Failure(LoadFailure::Kind::kProps);
  propsShort.cause.kind = RecordFailure::Kind::kShortBlock;
  const struct {
    LoadFailure failure;
    W texts;
  } cases[] = {
      {Failure(LoadFailure::Kind::kCantOpen), {"/anlagen/a.anl kann nicht geöffnet werden: Datei nicht gefunden.\n"}},
      {Failure(LoadFailure::Kind::kReadFailed),
       {"Fehler beim Lesen von /anlagen/a.anl: die Datei konnte nicht vollständig gelesen werden!\n"}},
      {Failure(LoadFailure::Kind::kNotALayout), {"/anlagen/a.anl ist keine UBEK-Anlage.\n"}},
      {Failure(LoadFailure::Kind::kRecord, RecordKind::kTrack, 7), {"Gleis Nr. 7 fehlerhaft!\n"}},
      {Failure(LoadFailure::Kind::kRecord, RecordKind::kImmo, 1), {"Modell Nr. 1 fehlerhaft!\n"}},
      {Failure(LoadFailure::Kind::kRecord, RecordKind::kRoll, 65535), {"Rollmaterial Nr. 65535 fehlerhaft!\n"}},
      // The type first, then the element; the name (Windows-1252) is shown in UTF-8 with its
      // control characters escaped, so that it can neither steer a terminal nor break a box.
      {UnknownType("Gl\xE4is", 5), {"Gl\u00E4is: Unbekannter Typ 5!\n", "Gleis Nr. 4 fehlerhaft!\n"}},
      {UnknownType("A\x1B]0;x\x07\x1B[2J\x9D", -1),
       {"A\\x1B]0;x\\x07\\x1B[2J\\x9D: Unbekannter Typ -1!\n", "Gleis Nr. 4 fehlerhaft!\n"}},
      {UnknownType("Gl", 0), {"Gl: Unbekannter Typ 0!\n", "Gleis Nr. 4 fehlerhaft!\n"}},
      {dll, {"Dll-Modell \"Lok\u00E4.dll\" kann nicht benutzt werden!\n" + std::string(kHostDirHint) + "\n"}},
      // The differing separator byte has told itself through its diagnostic line.
      {Failure(LoadFailure::Kind::kProps), {}},
      {propsShort, {"Fehler in Eigenschaften!\n"}},
      {Failure(LoadFailure::Kind::kCutShort), {"Formatfehler!\n"}},
      {Failure(LoadFailure::Kind::kTooLong), {"Datei zu lang!\n"}},
  };
  // No host folder, whatever this machine has: the ".dll" vehicle's words then tell how to
  // give one.
  SetHostInstallDirOption("");
  // A new recorder per case keeps earlier warnings out of the comparison. For plain kProps both
  // results must be empty.
  for (const auto& c : cases) {
    EXPECT_EQ(LoadFailureTexts(c.failure), c.texts);
    test::RecordingMessages msgs;
    TellLoadFailure(c.failure, msgs);
    EXPECT_EQ(msgs.Warnings(), c.texts);
  }
  // The option outlives this test, so it is unset again for tests that run later in the same
  // process. EXPECT_EQ carries on after a mismatch, so this line is reached; an ASSERT in the loop
  // would return early and skip it.
  SetHostInstallDirOption(std::nullopt);
}

// How a broken track element reaches the user: the reader's diagnostic line while it reads,
// then the element, then the page's verdict on the layout.
TEST(FailureText, ABrokenTrackOfALayoutIsToldInOrder) {
  test::LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(7, 1, {0, 0, 0}, {1000, 0, 0}));
  s.tracks.push_back(test::MakeTrack(8, 9, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Gl\xE4is"));
  // Set before the layout is built, so the bytes of both loads carry it. The first load does not
  // tell of it, because reading ends at the broken first element.
  s.tracks[1].type = 10;
  auto bytes = test::BuildLayout(s);
  // Offset 50. The finished bytes are changed, not the spec, so the id itself stays 7 while its
  // copy says 9, which gives "I: 9 S: 7". A change to the record layout, or to what BuildLayout
  // puts before the first element, moves this offset.
  bytes[2 + 12 + 36] = 9;  // the copy of the first element's id
  test::TempDir dir;
  const std::string path = (dir / "a.anl").string();
  test::WriteBytes(dir / "a.anl", bytes);
  test::RecordingMessages msgs;
  AnlageDoc doc;
  EXPECT_FALSE(LoadPageLayout(doc, path, msgs));
  // This list holds diagnostics and warnings together in the order they came, which Warnings()
  // could not show. The parentheses round the vector are needed because the macro would split its
  // arguments at the commas inside the braces.
  EXPECT_EQ(msgs.all, (std::vector<Recorded>{{Recorded::kDiagnostic, "I: 9 S: 7\n"},
                                             {Recorded::kWarn, "Gleis Nr. 7 fehlerhaft!\n"},
                                             {Recorded::kWarn, "Anlage " + path + " nicht OK!"}}));

  // With the first element whole, the second's type, which the format does not know: told
  // with the element's name.
  test::WriteBytes(dir / "a.anl", test::BuildLayout(s));
  // Without this the two warnings of the first load would stand before the three expected now. The
  // document is used again after its failed load.
  msgs.clear();
  EXPECT_FALSE(LoadPageLayout(doc, path, msgs));
  EXPECT_EQ(msgs.Warnings(),
            (W{"Gl\u00E4is: Unbekannter Typ 10!\n", "Gleis Nr. 8 fehlerhaft!\n", "Anlage " + path + " nicht OK!"}));
}

// A path in a message cannot steer a terminal or break a box either: its control characters
// are written out as those of names are.
TEST(FailureText, PathsAreShownWithTheirControlCharactersWrittenOut) {
  // Holds three control characters: two escapes and a bell. In the shown form such a byte becomes
  // four visible characters, a backslash, an x and two hex digits, so the text grows by nine; the
  // rest stays as it is.
  const std::string hostile = "/anlagen/\x1B]0;x\x07\x1B[2J.anl";
  const std::string shown = "/anlagen/\\x1B]0;x\\x07\\x1B[2J.anl";
  LoadFailure notALayout = Failure(LoadFailure::Kind::kNotALayout);
  notALayout.path = hostile;
  EXPECT_EQ(LoadFailureTexts(notALayout), W{shown + " ist keine UBEK-Anlage.\n"});
  EXPECT_EQ(LayoutNotOkMessage(hostile), "Anlage " + shown + " nicht OK!");
  EXPECT_EQ(CantOpenText(hostile, {OpenFault::kFolder, 0}),
            shown + " kann nicht geöffnet werden: das ist ein Ordner.\n");
  EXPECT_EQ(SaveFailureText({SaveFailure::Kind::kFile, FileError::kWriteFailed, hostile, {}}),
            "Fehler beim Schreiben von " + shown + "! Die Anlage wurde nicht verändert.\n");
  // Name and path both carry control characters because they end up in different lines: the
  // incomplete model is told by name, the trailing bytes by path.
  RolFile rol;
  rol.name = "\x1B[2J";
  rol.path = hostile;
  rol.failure = RolFailure(RolFailure::Kind::kModelCutShort);
  rol.trailingBytes = true;
  EXPECT_EQ(RolFileTexts(rol), (W{"Die Rol-Datei \\x1B[2J endet vorzeitig: ein Modell ist unvollständig!\n",
                                  "EOF not found: " + shown + "!\n"}));
}

// The texts also tell which version is on disk: after kDirSyncFailed the new one is saved, though
// a crash may bring the old one back; otherwise the old file stays.
TEST(FailureText, EverySaveFailureInItsWords) {
  SaveFailure tooMany{SaveFailure::Kind::kTooManyRecords, FileError::kNone, "/anlagen/a.anl", {}};
  EXPECT_EQ(SaveFailureText(tooMany), "Anlage /anlagen/a.anl hat zu viele Einträge und wurde nicht gespeichert!\n");
  const struct {
    FileError error;
    std::string text;
    OpenFailure why = {};
  } cases[] = {
      {FileError::kCantOpen,
       "/anlagen/a.anl kann nicht gespeichert werden: schreibgeschützt. Die Anlage wurde nicht verändert.\n",
       {OpenFault::kReadOnly, 0}},
      // What a new file misses is its folder.
      {FileError::kCantOpen,
       "/anlagen/a.anl kann nicht gespeichert werden: Ordner nicht gefunden. Die Anlage wurde nicht verändert.\n",
       {OpenFault::kNotFound, 2}},
      {FileError::kDiskFull,
       "Fehler beim Schreiben von /anlagen/a.anl: der Datenträger ist voll. Die Anlage wurde nicht verändert.\n"},
      {FileError::kLocked,
       "/anlagen/a.anl ist in einem anderen Programm geöffnet und kann nicht ersetzt werden. Die Anlage wurde "
       "nicht verändert.\n"},
      {FileError::kChanged,
       "Anlage /anlagen/a.anl wurde inzwischen von einem anderen Programm geändert! Die Operation wurde nicht "
       "gespeichert; bitte noch einmal ausführen.\n"},
      {FileError::kDirSyncFailed,
       "Fehler beim Schreiben von /anlagen/a.anl: die neue Anlage ist gespeichert, aber ihr Ordner konnte nicht "
       "auf den Datenträger geschrieben werden. Nach einem Absturz oder Stromausfall kann die alte Anlage "
       "zurückkehren.\n"},
      {FileError::kWriteFailed, "Fehler beim Schreiben von /anlagen/a.anl! Die Anlage wurde nicht verändert.\n"},
  };
  // The fifth value, which marks the save of an undo, is left out and keeps its default; the next
  // test sets it both ways.
  for (const auto& c : cases)
    EXPECT_EQ(SaveFailureText({SaveFailure::Kind::kFile, c.error, "/anlagen/a.anl", c.why}), c.text);
}

// The lock and the backup of a save cycle, and the save of an undo, which tells of the version
// it put back.
TEST(FailureText, EveryFailureOfASaveCycleInItsWords) {
  using Kind = SaveFailure::Kind;
  // The path in a row is that of the file the failure is about: the layout, its lock file or its
  // backup. The last value is true for an undo and changes the words: a failed backup says "Die
  // Anlage wurde nicht verändert" for a change, "Nichts wurde verändert" for an undo. With
  // kBackupName the saved or restored version is already in place and just the backup is missing.
  // For kChanged the flag makes no difference.
  const struct {
    SaveFailure failure;
    std::string text;
  } cases[] = {
      {{Kind::kBusy, FileError::kBusy, "/anlagen/a.anl", {}, false},
       "Anlage /anlagen/a.anl wird gerade von einem anderen Nahtstein bearbeitet! Die Operation wurde nicht "
       "ausgeführt; bitte später noch einmal versuchen.\n"},
      {{Kind::kLockBlocked, FileError::kCantOpen, "/anlagen/.a.anl.nahtstein-sperre", {}, false},
       "An der Stelle der Sperrdatei /anlagen/.a.anl.nahtstein-sperre steht keine gewöhnliche Datei (eine "
       "Verknüpfung oder ein Ordner)! Die Operation wurde nicht ausgeführt; bitte diesen Eintrag entfernen.\n"},
      {{Kind::kBackup, FileError::kDiskFull, "/anlagen/a.anl.bak", {}, false},
       "Die Sicherung /anlagen/a.anl.bak konnte nicht geschrieben werden: der Datenträger ist voll. Die Anlage "
       "wurde nicht verändert.\n"},
      {{Kind::kBackup, FileError::kCantOpen, "/anlagen/a.anl.bak", {}, false},
       "Die Sicherung /anlagen/a.anl.bak konnte nicht angelegt werden. Die Anlage wurde nicht verändert.\n"},
      {{Kind::kBackup, FileError::kDiskFull, "/anlagen/a.anl.bak", {}, true},
       "Die Sicherung /anlagen/a.anl.bak konnte nicht geschrieben werden: der Datenträger ist voll. Nichts wurde "
       "verändert.\n"},
      {{Kind::kBackup, FileError::kWriteFailed, "/anlagen/a.anl.bak", {}, true},
       "Die Sicherung /anlagen/a.anl.bak konnte nicht angelegt werden. Nichts wurde verändert.\n"},
      {{Kind::kBackupName, FileError::kWriteFailed, "/anlagen/a.anl.bak", {}, false},
       "Die Anlage wurde gespeichert, die Sicherung /anlagen/a.anl.bak aber nicht angelegt.\n"},
      {{Kind::kBackupName, FileError::kWriteFailed, "/anlagen/a.anl.bak", {}, true},
       "Die vorige Fassung ist zurückgeholt, die Sicherung /anlagen/a.anl.bak der ersetzten Fassung aber nicht "
       "angelegt.\n"},
      {{Kind::kFile, FileError::kDirSyncFailed, "/anlagen/a.anl", {}, true},
       "Fehler beim Schreiben von /anlagen/a.anl: die frühere Anlage ist zurück, aber ihr Ordner konnte nicht auf "
       "den Datenträger geschrieben werden.\n"},
      {{Kind::kFile, FileError::kChanged, "/anlagen/a.anl", {}, true},
       "Anlage /anlagen/a.anl wurde inzwischen von einem anderen Programm geändert! Die Operation wurde nicht "
       "gespeichert; bitte noch einmal ausführen.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveFailureText(c.failure), c.text);
}

// A list or a picture that cannot be written: the same kinds of failure, told of that file.
TEST(FailureText, EveryFailureOfWritingAListOrAPictureInItsWords) {
  // Article and pronoun follow the kind of file: "die Liste" with "ihr Ordner", "das Bild" with
  // "sein Ordner". The kCantOpen text ends in a line break for a picture but not for a list.
  // kLocked has no wording of its own here and shares the general sentence with kWriteFailed.
  const struct {
    FileError error;
    WrittenFile what;
    std::string text;
  } cases[] = {
      {FileError::kCantOpen, WrittenFile::kList, "/l.txt kann nicht geöffnet werden!"},
      {FileError::kCantOpen, WrittenFile::kPicture, "/l.txt kann nicht geöffnet werden!\n"},
      {FileError::kDiskFull, WrittenFile::kList,
       "Kein Platz auf dem Datenträger für /l.txt! Die Liste wurde nicht gespeichert.\n"},
      {FileError::kDiskFull, WrittenFile::kPicture,
       "Kein Platz auf dem Datenträger für /l.txt! Das Bild wurde nicht gespeichert.\n"},
      {FileError::kDirSyncFailed, WrittenFile::kList,
       "Fehler beim Schreiben von /l.txt: die Liste ist gespeichert, aber ihr Ordner konnte nicht auf den "
       "Datenträger geschrieben werden.\n"},
      {FileError::kDirSyncFailed, WrittenFile::kPicture,
       "Fehler beim Schreiben von /l.txt: das Bild ist gespeichert, aber sein Ordner konnte nicht auf den "
       "Datenträger geschrieben werden.\n"},
      {FileError::kWriteFailed, WrittenFile::kList,
       "Fehler beim Schreiben von /l.txt! Die Liste wurde nicht gespeichert.\n"},
      {FileError::kLocked, WrittenFile::kPicture,
       "Fehler beim Schreiben von /l.txt! Das Bild wurde nicht gespeichert.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteFailedText(c.error, "/l.txt", c.what), c.text);
}

TEST(FailureText, EveryRolFileFailureInItsWords) {
  using Kind = RolFailure::Kind;
  RolFailure format(Kind::kFormat);
  format.code = "9a";
  RolFailure faces(Kind::kFaces);
  faces.face = {FaceFailure::Kind::kBadVertex, 4, 4};
  RolFailure cantOpen(Kind::kCantOpen);
  cantOpen.open = {OpenFault::kNoPermission, 13};
  // In the tag rows the top bit decides: 0x800E is 32782, as a signed 16-bit number 32782 - 65536
  // = -32754, which widened prints as ffff800e. 0x7027 has that bit clear and stays 7027. The
  // point count is not narrowed so, or 32768 would come out negative.
  const struct {
    RolFailure failure;
    std::string text;
  } cases[] = {
      {cantOpen, "/ubek/Rollmaterial/Lok.rol kann nicht geöffnet werden: keine Berechtigung.\n"},
      {RolFailure(Kind::kReadFailed),
       "Fehler beim Lesen von /ubek/Rollmaterial/Lok.rol: die Datei konnte nicht vollständig gelesen werden!\n"},
      {format, "Formatfehler 9a in Lok!\n"},
      {RolFailure(Kind::kPointSeparator), "Formatfehler 12!\n"},
      // Tags are shown as signed 16 bits widened to 32, in lowercase hexadecimal.
      {RolFailure(Kind::kIndexSeparator, 0x800E), "Falscher Trenner1: ffff800e!\n"},
      {RolFailure(Kind::kFormatSeparator, 0x8027), "Falscher Trenner2: ffff8027!\n"},
      {RolFailure(Kind::kFormatSeparator, 0x7027), "Falscher Trenner2: 7027!\n"},
      {RolFailure(Kind::kPartTag, 0), "Formatfehler 17b in Lok 0!\n"},
      {RolFailure(Kind::kTooManyPoints, 32768),
       "Die Rol-Datei Lok ist fehlerhaft: ein Teil hat 32768 Punkte, höchstens 32767 sind möglich!\n"},
      {faces, "Falscher Punkt: 4, 4!\n"},
      {RolFailure(Kind::kModelCutShort), "Die Rol-Datei Lok endet vorzeitig: ein Modell ist unvollständig!\n"},
      {RolFailure(Kind::kDataCutShort), "Die Rol-Datei Lok endet vorzeitig: die Fahrzeugdaten sind unvollständig!\n"},
  };
  RolFile rol;
  rol.name = "Lok";
  rol.path = "/ubek/Rollmaterial/Lok.rol";
  EXPECT_EQ(RolFileTexts(rol), W{});
  for (const auto& c : cases) {
    rol.failure = c.failure;
    // The loop shares one RolFile, and the turn before left this flag true.
    rol.trailingBytes = false;
    EXPECT_EQ(RolFileTexts(rol), W{c.text});
    // Bytes after the data block are told after the failure, and also without one.
    rol.trailingBytes = true;
    EXPECT_EQ(RolFileTexts(rol), (W{c.text, "EOF not found: /ubek/Rollmaterial/Lok.rol!\n"}));
  }
  // Clears the failure alone; trailingBytes is still true from the last turn, which leaves the EOF
  // line as the single text.
  rol.failure.reset();
  EXPECT_EQ(RolFileTexts(rol), W{"EOF not found: /ubek/Rollmaterial/Lok.rol!\n"});
}

// The system's reason for a file that cannot be opened, in a few words: for every kind,
// whether the file is to be read or written (for a new file, what is missing is its
// folder), with the system's number where there is no better word.
TEST(FailureText, WhyAFileCannotBeOpened) {
  // The system's number is shown just for kOther, where 0 counts as no number: 40 gives
  // "Systemfehler 40.", 0 gives "unbekannter Grund.". Numbers beside a known fault, such as 13,
  // stay out of the text.
  const struct {
    OpenFailure why;
    std::string reading, writing;
  } cases[] = {
      {{OpenFault::kNotFound, 2}, "Datei nicht gefunden.", "Ordner nicht gefunden."},
      {{OpenFault::kNoPermission, 13}, "keine Berechtigung.", "keine Berechtigung."},
      {{OpenFault::kReadOnly, 0}, "schreibgeschützt.", "schreibgeschützt."},
      {{OpenFault::kFolder, 0}, "das ist ein Ordner.", "das ist ein Ordner."},
      {{OpenFault::kNotAFile, 0},
       "keine gewöhnliche Datei (ein Gerät oder eine Pipe).",
       "keine gewöhnliche Datei (ein Gerät oder eine Pipe)."},
      {{OpenFault::kInUse, 32},
       "ein anderes Programm hat die Datei gesperrt.",
       "ein anderes Programm hat die Datei gesperrt."},
      {{OpenFault::kBadName, 36}, "ungültiger oder zu langer Dateiname.", "ungültiger oder zu langer Dateiname."},
      {{OpenFault::kOther, 40}, "Systemfehler 40.", "Systemfehler 40."},
      {{OpenFault::kOther, 0}, "unbekannter Grund.", "unbekannter Grund."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenFaultText(c.why, false), c.reading);
    EXPECT_EQ(OpenFaultText(c.why, true), c.writing);
    // CantOpenText uses the words for reading, so kNotFound must speak of the file and not of the
    // folder. Backslashes and umlauts in the path come out unchanged.
    EXPECT_EQ(CantOpenText("C:\\UBEK\\Anlagen\\Größe.anl", c.why),
              "C:\\UBEK\\Anlagen\\Größe.anl kann nicht geöffnet werden: " + c.reading + "\n");
  }
}

TEST(FailureText, EveryFaceListFailureInItsWords) {
  using Kind = FaceFailure::Kind;
  // What the two numbers mean depends on the kind. kNoMarker and kRunLength print the first,
  // kBadVertex prints both, negative ones included. kNoEndMarker prints neither: its "9,1" is
  // fixed wording, as the row passes 0 and 0.
  const struct {
    FaceFailure failure;
    std::string text;
  } cases[] = {
      {{Kind::kNoMarker, 0, 0}, "Vert(0,1) nicht gefunden!\n"},
      {{Kind::kNoMarker, 9, 0}, "Vert(9,1) nicht gefunden!\n"},
      {{Kind::kNoEndMarker, 0, 0}, "Ende-Vert(9,1) nicht gefunden!\n"},
      {{Kind::kRunLength, 2, 0}, "2-Vert nicht OK!\n"},
      {{Kind::kRunLength, 4, 0}, "4-Vert nicht OK!\n"},
      {{Kind::kTooManyFaces, 0, 0}, "Anzahl Flaechen nicht OK!\n"},
      {{Kind::kBadVertex, -1, 6}, "Falscher Punkt: -1, 6!\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FaceFailureText(c.failure), c.text);
}

}  // namespace
}  // namespace nahtstein

/*
 * Turns failures of loading, saving, writing and rolling-stock reading into finished German
 * sentences. Each builder switches on a kind, fills in a path, name or number and returns text;
 * only TellLoadFailure and TellRolFile pass it on to Messages, one Warn per string. The switches
 * have no default: the sentence or empty list after them serves kinds that break out and values
 * that match no case. Nothing is kept between calls, so the functions may be used in any order.
 */
#include "pages/failure_text.h"

#include <string_view>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "format/rol_file.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// The roll case breaks out so that the sentence after the switch serves it as well as a value
// outside the three cases. A track with id 12 gives "Gleis Nr. 12 fehlerhaft!".
std::string RecordText(const LoadFailure& f) {
  switch (f.record) {
    case RecordKind::kTrack:
      return fmt::format("Gleis Nr. {} fehlerhaft!\n", f.id);
    case RecordKind::kImmo:
      return fmt::format("Modell Nr. {} fehlerhaft!\n", f.id);
    case RecordKind::kRoll:
      break;
  }
  return fmt::format("Rollmaterial Nr. {} fehlerhaft!\n", f.id);
}

}  // namespace

// Only the first three kinds name the file. The later ones name a record or model, or give a fixed
// sentence, so the file has to be known from elsewhere, for example from LayoutNotOkMessage.
std::vector<std::string> LoadFailureTexts(const LoadFailure& f) {
  const std::string path = Utf8FromPath(f.path);
  switch (f.kind) {
    case LoadFailure::Kind::kCantOpen:
      return {CantOpenText(path, f.open)};
    case LoadFailure::Kind::kReadFailed:
      return {ReadFailedText(path)};
    case LoadFailure::Kind::kNotALayout:
      return {fmt::format("{} ist keine UBEK-Anlage.\n", ShownPath(path))};
    // With an unknown type, the first text takes the name and type from the failure, the second
    // the record kind and id. Any other cause gives the second text alone.
    case LoadFailure::Kind::kRecord:
      if (f.cause.kind == RecordFailure::Kind::kUnknownType)
        return {fmt::format("{}: Unbekannter Typ {}!\n", ShownName(f.name), f.cause.type), RecordText(f)};
      return {RecordText(f)};
    case LoadFailure::Kind::kDllModel:
      return {WithHostDirHint(fmt::format("Dll-Modell \"{}\" kann nicht benutzt werden!\n", ShownName(f.name)))};
    // An empty list still stands for a failed load: TellLoadFailure then shows nothing, and a
    // caller must not read the silence as success.
    case LoadFailure::Kind::kProps:
      if (f.cause.kind == RecordFailure::Kind::kShortBlock) return {"Fehler in Eigenschaften!\n"};
      return {};
    case LoadFailure::Kind::kCutShort:
      return {"Formatfehler!\n"};
    case LoadFailure::Kind::kTooLong:
      return {"Datei zu lang!\n"};
  }
  return {};
}

void TellLoadFailure(const LoadFailure& failure, Messages& messages) {
  for (const std::string& text : LoadFailureTexts(failure)) messages.Warn(text);
}

// Unlike the load warnings above, this sentence carries no line end.
std::string LayoutNotOkMessage(const std::string& path) { return fmt::format("Anlage {} nicht OK!", ShownPath(path)); }

namespace {

// The end of every sentence of a save that changed nothing.
std::string_view NothingChanged(bool undo) {
  // The kBackup sentences take their ending from here. ReplaceFailedText spells out its own
  // endings, so a change of wording has to be made in both places.
  return undo ? "Nichts wurde verändert." : "Die Anlage wurde nicht verändert.";
}

// Replacing the layout at path (UTF-8) failed with err (and why, for kCantOpen).
std::string ReplaceFailedText(FileError err, const OpenFailure& why, const std::string& path, bool undo) {
  const std::string shown = ShownPath(path);
  switch (err) {
    // This is the only case that reads why. Passing true makes a missing target read as a missing
    // folder: "Ordner nicht gefunden." The reason brings its own full stop, so the next sentence
    // follows after a blank.
    case FileError::kCantOpen:
      return fmt::format("{} kann nicht gespeichert werden: {} Die Anlage wurde nicht verändert.\n", shown,
                         OpenFaultText(why, true));
    case FileError::kDiskFull:
      return fmt::format("Fehler beim Schreiben von {}: der Datenträger ist voll. Die Anlage wurde nicht verändert.\n",
                         shown);
    case FileError::kLocked:
      return fmt::format(
          "{} ist in einem anderen Programm geöffnet und kann nicht ersetzt werden. Die Anlage wurde nicht "
          "verändert.\n",
          shown);
    case FileError::kChanged:
      return fmt::format(
          "Anlage {} wurde inzwischen von einem anderen Programm geändert! Die Operation wurde nicht gespeichert; "
          "bitte noch einmal ausführen.\n",
          shown);
    // The only case here in which the replacement took effect, so its texts must not say that the
    // layout is unchanged. It is also the only one that looks at undo.
    case FileError::kDirSyncFailed:
      // The new file is in place already.
      if (undo)
        return fmt::format(
            "Fehler beim Schreiben von {}: die frühere Anlage ist zurück, aber ihr Ordner konnte nicht auf den "
            "Datenträger geschrieben werden.\n",
            shown);
      // Until the folder itself is on disk, the new directory entry can be lost in a crash, which
      // is why the text warns that the old layout may return.
      return fmt::format(
          "Fehler beim Schreiben von {}: die neue Anlage ist gespeichert, aber ihr Ordner konnte nicht auf den "
          "Datenträger geschrieben werden. Nach einem Absturz oder Stromausfall kann die alte Anlage "
          "zurückkehren.\n",
          shown);
    // These share the general sentence below. A layout that another instance is working on arrives
    // as SaveFailure::Kind::kBusy and is answered in SaveFailureText, without coming here.
    case FileError::kNone:
    case FileError::kReadFailed:
    case FileError::kBusy:
    case FileError::kWriteFailed:
      break;
  }
  return fmt::format("Fehler beim Schreiben von {}! Die Anlage wurde nicht verändert.\n", shown);
}

}  // namespace

// The path in the failure depends on the kind: the layout for kTooManyRecords, kFile and kBusy,
// the backup for kBackup and kBackupName, the lock file for kLockBlocked. A new kind has to settle
// which file it names.
std::string SaveFailureText(const SaveFailure& f) {
  const std::string path = Utf8FromPath(f.path);
  const std::string shown = ShownPath(path);
  switch (f.kind) {
    case SaveFailure::Kind::kTooManyRecords:
      return fmt::format("Anlage {} hat zu viele Einträge und wurde nicht gespeichert!\n", shown);
    // For a plain file failure the FileError decides the wording, so it goes on to
    // ReplaceFailedText.
    case SaveFailure::Kind::kFile:
      break;
    // The layout has not been replaced at this point, so both sentences end with NothingChanged.
    // Only a full disk is told apart; every other FileError gets the second sentence.
    case SaveFailure::Kind::kBackup:
      if (f.file == FileError::kDiskFull)
        return fmt::format("Die Sicherung {} konnte nicht geschrieben werden: der Datenträger ist voll. {}\n", shown,
                           NothingChanged(f.undo));
      return fmt::format("Die Sicherung {} konnte nicht angelegt werden. {}\n", shown, NothingChanged(f.undo));
    // Here the layout has already been replaced and only its backup is missing. The text therefore
    // reports the success first, or a user might repeat an operation that is already saved.
    case SaveFailure::Kind::kBackupName:
      if (f.undo)
        return fmt::format(
            "Die vorige Fassung ist zurückgeholt, die Sicherung {} der ersetzten Fassung aber nicht angelegt.\n",
            shown);
      return fmt::format("Die Anlage wurde gespeichert, die Sicherung {} aber nicht angelegt.\n", shown);
    case SaveFailure::Kind::kBusy:
      return fmt::format(
          "Anlage {} wird gerade von einem anderen Nahtstein bearbeitet! Die Operation wurde nicht ausgeführt; bitte "
          "später noch einmal versuchen.\n",
          shown);
    case SaveFailure::Kind::kLockBlocked:
      return fmt::format(
          "An der Stelle der Sperrdatei {} steht keine gewöhnliche Datei (eine Verknüpfung oder ein Ordner)! Die "
          "Operation wurde nicht ausgeführt; bitte diesen Eintrag entfernen.\n",
          shown);
  }
  return ReplaceFailedText(f.file, f.open, path, f.undo);
}

// The kind of file only selects the German noun and pronoun: "Die Liste" with "ihr", "Das Bild"
// with "sein". The test is for kList alone, so a further WrittenFile value would be worded as a
// picture until this changes.
std::string WriteFailedText(FileError err, const std::string& path, WrittenFile what) {
  const std::string shown = ShownPath(path);
  const bool list = what == WrittenFile::kList;
  switch (err) {
    case FileError::kCantOpen:
      // The list's text is without a line end, as it has always been.
      return fmt::format("{} kann nicht geöffnet werden!{}", shown, list ? "" : "\n");
    case FileError::kDiskFull:
      return fmt::format("Kein Platz auf dem Datenträger für {}! {} wurde nicht gespeichert.\n", shown,
                         list ? "Die Liste" : "Das Bild");
    // The one case in which the file is stored, so it must not end with "wurde nicht gespeichert"
    // as the disk-full and general texts do.
    case FileError::kDirSyncFailed:
      return fmt::format(
          "Fehler beim Schreiben von {}: {} ist gespeichert, aber {} Ordner konnte nicht auf den Datenträger "
          "geschrieben werden.\n",
          shown, list ? "die Liste" : "das Bild", list ? "ihr" : "sein");
    // kLocked and kChanged have sentences of their own for a layout in ReplaceFailedText; for a
    // list or picture they get the general one.
    case FileError::kNone:
    case FileError::kLocked:
    case FileError::kChanged:
    case FileError::kReadFailed:
    case FileError::kBusy:
    case FileError::kWriteFailed:
      break;
  }
  return fmt::format("Fehler beim Schreiben von {}! {} wurde nicht gespeichert.\n", shown,
                     list ? "Die Liste" : "Das Bild");
}

namespace {

// A tag as the separator messages show it: signed 16 bits widened to 32, lowercase hex.
std::string TagHex(uint32_t tag) {
  // The upper 16 bits are dropped and bit 15 is extended: 0x8001 shows as "ffff8001", 0x7fff as
  // "7fff". The last cast, back to unsigned, matters because fmt would print the negative value
  // with a sign, as "-7fff".
  return fmt::format("{:x}", static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(tag))));
}

// CantOpenText and ReadFailedText get the raw path because they apply ShownPath themselves; the
// other sentences that name the file use the prepared name.
std::string RolFailureText(const RolFailure& f, const RolFile& rol) {
  const std::string name = ShownPath(rol.name);
  switch (f.kind) {
    case RolFailure::Kind::kCantOpen:
      return CantOpenText(rol.path, f.open);
    case RolFailure::Kind::kReadFailed:
      return ReadFailedText(rol.path);
    case RolFailure::Kind::kFormat:
      return fmt::format("Formatfehler {} in {}!\n", f.code, name);
    case RolFailure::Kind::kPointSeparator:
      return "Formatfehler 12!\n";
    // The number in the failure changes its meaning with the kind: the tag that was read for the
    // two separator kinds, the point count for kTooManyPoints.
    case RolFailure::Kind::kIndexSeparator:
      return fmt::format("Falscher Trenner1: {}!\n", TagHex(f.number));
    case RolFailure::Kind::kFormatSeparator:
      return fmt::format("Falscher Trenner2: {}!\n", TagHex(f.number));
    case RolFailure::Kind::kPartTag:
      return fmt::format("Formatfehler 17b in {} {}!\n", name, f.number);
    case RolFailure::Kind::kTooManyPoints:
      return fmt::format("Die Rol-Datei {} ist fehlerhaft: ein Teil hat {} Punkte, höchstens {} sind möglich!\n", name,
                         f.number, kMaxPointsPerPart);
    case RolFailure::Kind::kFaces:
      return FaceFailureText(f.face);
    case RolFailure::Kind::kModelCutShort:
      return fmt::format("Die Rol-Datei {} endet vorzeitig: ein Modell ist unvollständig!\n", name);
    case RolFailure::Kind::kDataCutShort:
      break;
  }
  return fmt::format("Die Rol-Datei {} endet vorzeitig: die Fahrzeugdaten sind unvollständig!\n", name);
}

}  // namespace

// The two checks are independent, so the list holds none, one or two texts, the failure before the
// note on trailing bytes.
std::vector<std::string> RolFileTexts(const RolFile& rol) {
  std::vector<std::string> texts;
  if (rol.failure) texts.push_back(RolFailureText(*rol.failure, rol));
  if (rol.trailingBytes) texts.push_back(fmt::format("EOF not found: {}!\n", ShownPath(rol.path)));
  return texts;
}

void TellRolFile(const RolFile& rol, Messages& messages) {
  for (const std::string& text : RolFileTexts(rol)) messages.Warn(text);
}

// The value is the number shown by kNoMarker, kRunLength and the final sentence; only the final
// one also reads pointCount. Value 12 with pointCount 8 gives "Falscher Punkt: 12, 8!".
std::string FaceFailureText(const FaceFailure& f) {
  switch (f.kind) {
    case FaceFailure::Kind::kNoMarker:
      return fmt::format("Vert({},1) nicht gefunden!\n", f.value);
    case FaceFailure::Kind::kNoEndMarker:
      return "Ende-Vert(9,1) nicht gefunden!\n";
    case FaceFailure::Kind::kRunLength:
      return fmt::format("{}-Vert nicht OK!\n", f.value);
    case FaceFailure::Kind::kTooManyFaces:
      return "Anzahl Flaechen nicht OK!\n";
    case FaceFailure::Kind::kBadVertex:
      break;
  }
  return fmt::format("Falscher Punkt: {}, {}!\n", f.value, f.pointCount);
}

// For reading only, as the fixed false selects "Datei nicht gefunden." ReplaceFailedText builds
// the counterpart for saving.
std::string CantOpenText(const std::string& path, const OpenFailure& why) {
  return fmt::format("{} kann nicht geöffnet werden: {}\n", ShownPath(path), OpenFaultText(why, false));
}

// The writing flag changes the kNotFound text alone. Each result ends with its own full stop, so
// callers add only what follows it.
std::string OpenFaultText(const OpenFailure& why, bool writing) {
  switch (why.fault) {
    case OpenFault::kNotFound:
      return writing ? "Ordner nicht gefunden." : "Datei nicht gefunden.";
    case OpenFault::kNoPermission:
      return "keine Berechtigung.";
    case OpenFault::kReadOnly:
      return "schreibgeschützt.";
    case OpenFault::kFolder:
      return "das ist ein Ordner.";
    case OpenFault::kNotAFile:
      return "keine gewöhnliche Datei (ein Gerät oder eine Pipe).";
    case OpenFault::kInUse:
      return "ein anderes Programm hat die Datei gesperrt.";
    case OpenFault::kBadName:
      return "ungültiger oder zu langer Dateiname.";
    case OpenFault::kOther:
      break;
  }
  // Zero means that there is no system code to show; a code of 5 gives "Systemfehler 5."
  if (why.systemError == 0) return "unbekannter Grund.";
  return fmt::format("Systemfehler {}.", why.systemError);
}

std::string ReadFailedText(const std::string& path) {
  return fmt::format("Fehler beim Lesen von {}: die Datei konnte nicht vollständig gelesen werden!\n", ShownPath(path));
}

}  // namespace nahtstein

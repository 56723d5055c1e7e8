// The words of the failures that loading and saving files return. The layers below say
// what failed (kind, record, path); this is the one place where that becomes the German
// text that every front end shows: the command line on standard error, the Qt and the
// Windows window in a warning box, the preview in its status line.
//
// Texts are UTF-8; names from a file are shown through ShownName.
#pragma once

#include <string>
#include <vector>

#include "support/file_io.h"

namespace nahtstein {

struct FaceFailure;
struct LoadFailure;
struct RolFile;
struct SaveFailure;
class Messages;

// The warnings of a failed load, in the order they are shown: none for a properties block
// whose separator differs (its diagnostic line has told it), two for a track element of
// unknown type (the type, then the element), one for every other failure.
std::vector<std::string> LoadFailureTexts(const LoadFailure& failure);
// Shows them, one warning box each.
void TellLoadFailure(const LoadFailure& failure, Messages& messages);

// "Anlage %s nicht OK!": what every page says after a load of the layout at path (UTF-8)
// failed, following the load's own warnings.
std::string LayoutNotOkMessage(const std::string& path);

// The warning of a failed save, of a save cycle that could not begin or end (its lock, its
// backup) and of undo's save.
std::string SaveFailureText(const SaveFailure& failure);

// A file the program writes that is not a layout.
enum class WrittenFile : uint8_t { kList, kPicture };
// The warning when writing such a file at path (UTF-8) failed with err (not kNone).
std::string WriteFailedText(FileError err, const std::string& path, WrittenFile what);

// The warnings of reading a rolling-stock file: its failure, if any, and then the note
// that bytes follow its data block, which comes also with values.
std::vector<std::string> RolFileTexts(const RolFile& rol);
void TellRolFile(const RolFile& rol, Messages& messages);
// The warning of a face list that does not decode (without a file name).
std::string FaceFailureText(const FaceFailure& failure);

// A file at path (UTF-8) that cannot be opened for reading, and why:
// "%s kann nicht geöffnet werden: Datei nicht gefunden.\n".
std::string CantOpenText(const std::string& path, const OpenFailure& why);
// Why a file cannot be opened, as the end of a sentence ("keine Berechtigung."). For a
// file to be written, what is not found is its folder.
std::string OpenFaultText(const OpenFailure& why, bool writing);
// A file at path (UTF-8) whose reading failed before its end.
std::string ReadFailedText(const std::string& path);

}  // namespace nahtstein

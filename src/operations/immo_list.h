// The Immobilien list: every placed model of a layout as one line of a text list that a
// spreadsheet or an editor can change, and reading such a list back.
//
//   Nr<s>Name<s>X<s>Y<s>Z<s>Winkel<s>Laenge<s>Breite           (header, line 1)
//   007<s>Haus<s>5,67<s>-0,05<s>0,00<s>-90,00<s>10,00<s>2,50   (one line per model)
//
// <s> is a semicolon in ".csv" files and a tab otherwise. Numbers are metres and degrees
// with two decimals and a decimal comma; Z is the shown height (stored z + 1 m). A name
// that holds a tab, semicolon, line break or double quote, or is empty, is put in double
// quotes with its quotes doubled, as spreadsheets do.
//
// Reading takes the separator from the header line: when the header uses one of tab and
// semicolon, only that one splits, and an empty cell is an empty field (an empty "Nr" gets
// a new id); a header that mixes them lets both split, with runs counting as one, so that
// empty fields vanish. Columns after the eighth are ignored. A CR that does not end a
// line, a cell of X to Breite that is no number, and a row of fewer than eight fields are
// refused naming their line. Numbers take a decimal point or comma.
//
// The list is read as UTF-8 when it starts with a byte-order mark, or when it is valid
// UTF-8 with non-ASCII bytes and none of its names with such bytes is a name of the layout
// it replaces (what a spreadsheet saves); otherwise as Windows-1252, the bytes of the
// names as stored, which is what the export writes. So an exported list always reads back
// to the same names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/immo_rec.h"
#include "support/large_blocks.h"

namespace nahtstein {

class AnlageDoc;
class Messages;

// Lines end as text files do on the platform.
#ifdef _WIN32
inline constexpr std::string_view kImmoListLineEnd = "\r\n";
#else
inline constexpr std::string_view kImmoListLineEnd = "\n";
#endif

// ';' for a file name ending in ".csv" (any case), '\t' otherwise.
char ImmoListSeparator(std::string_view path);

// One record line, with its line end.
std::string FormatImmoLine(const ImmoRec& m, char separator);
// The whole list of doc's live models in array order.
std::string FormatImmoList(const AnlageDoc& doc, char separator);

struct ImmoList {
  RecordList<ImmoRec> immos;    // in list order, each with its own id
  size_t renumbered = 0;        // rows whose Nr was missing, 0, out of range or repeated
  std::vector<float> headings;  // each row's Winkel as read, degrees
  std::vector<bool> newId;      // the row's Nr was not used
  bool headerEnded = true;      // the header line ends with a line end (not the file)
};

// Reads a whole list file that is to replace the placed models of current. On any fault
// shows its message ("Fehler in Zeile 7: 7 statt 8 Werte.", a missing header, ...) and
// returns none. path only names the file in messages.
std::optional<ImmoList> ParseImmoList(std::span<const uint8_t> bytes, std::string_view path, const AnlageDoc& current,
                                      Messages& messages);

// The list keeps headings to hundredths of a degree only. A row whose Winkel gives the
// same two-decimal text as the heading of the model that has its Nr as id in doc takes that
// model's direction as it is, so that an unchanged list leaves the layout unchanged.
void KeepUnchangedDirections(const AnlageDoc& doc, ImmoList& list);

}  // namespace nahtstein

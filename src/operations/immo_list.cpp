#include "operations/immo_list.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <unordered_set>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "format/byte_stream.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/trig.h"
#include "support/utf8.h"

namespace nahtstein {

namespace {

constexpr std::string_view kHeaderFields[8] = {"Nr", "Name", "X", "Y", "Z", "Winkel", "Laenge", "Breite"};
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The result lies between -180 and 180 degrees, and neither the length of dir nor its z matters:
// (0, -1) gives -90.
double HeadingDegrees(const Punkt3& dir) {
  return std::atan2(static_cast<double>(dir.y), static_cast<double>(dir.x)) * kDegreesPerRadian;
}

// "%.2f" with a decimal comma, in any locale. to_chars rounds exactly as printf does.
void AppendNumber(std::string& out, double v) {
  // The largest double has 309 digits before the point; with sign, point and two decimals that
  // makes 313 characters, so to_chars cannot run out of room.
  char buf[400];  // room for the largest double written out in full
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  for (char* c = buf; c != r.ptr; ++c)
    if (*c == '.') *c = ',';
  out.append(buf, r.ptr);
}

// An empty name needs its quotes because the reader skips runs of separators: without them the
// field would vanish and X would be read as the name.
bool NeedsQuotes(std::string_view name) {
  return name.empty() || name.find_first_of("\t;\r\n\"") != std::string_view::npos;
}

void AppendName(std::string& out, std::string_view name) {
  if (!NeedsQuotes(name)) {
    out += name;
    return;
  }
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// metres x 100, rounded half away from zero, minus offset; none when not finite or
// beyond the layout's 32-bit range.
std::optional<int32_t> ToUnits(double metres, int32_t offset = 0) {
  if (!std::isfinite(metres)) return std::nullopt;
  // Example: -0.05 m becomes -5, then -5.5 with the half added, and is cut to -5. With an offset
  // of 100, 21474836.50 m is 2147483650 units, too large by itself, but 2147483550 fits.
  const double units = metres * 100.0;
  // Halves away from zero, in double so that the offset may bring a value back in range.
  const double v = std::trunc(units > 0 ? units + 0.5 : units - 0.5) - offset;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

// A name shortened for a message, as UTF-8 with its control characters escaped.
std::string ShortShownName(std::string_view name, bool utf8) {
  std::string shown;
  if (!utf8) {
    shown = ShownName(name);
  } else {
    for (const char c : name) {
      const auto b = static_cast<uint8_t>(c);
      shown += (b < 0x20 || b == 0x7F) ? fmt::format("\\x{:02X}", b) : std::string(1, c);
    }
  }
  // 57 bytes and the three dots make 60. The cut moves back while it stands on a UTF-8
  // continuation byte, so that no character is split.
  if (shown.size() > 60) {
    size_t cut = 57;
    while (cut > 0 && (static_cast<uint8_t>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  return shown;
}

}  // namespace

char ImmoListSeparator(std::string_view path) {
  const std::string ext = Utf8FromPath(PathFromUtf8(path).extension());
  return EqualsIgnoreAsciiCase(ext, ".csv") ? ';' : '\t';
}

namespace {

void AppendImmoLine(std::string& line, const ImmoRec& m, char sep) {
  fmt::format_to(std::back_inserter(line), "{:03d}", m.id);
  line += sep;
  AppendName(line, m.name);
  // The order must match kHeaderFields, because the reader finds columns by position. A stored z
  // of -100 is written as 0,00.
  const double values[6] = {m.pos.x * 0.01,        m.pos.y * 0.01,  m.pos.z * 0.01 + 1,
                            HeadingDegrees(m.dir), m.length * 0.01, m.width * 0.01};
  for (double v : values) {
    line += sep;
    AppendNumber(line, v);
  }
  line += kImmoListLineEnd;
}

}  // namespace

std::string FormatImmoLine(const ImmoRec& m, char sep) {
  std::string line;
  AppendImmoLine(line, m, sep);
  return line;
}

std::string FormatImmoList(const AnlageDoc& doc, char sep) {
  std::string out;
  out.reserve(64 + doc.immos.size() * 64);
  for (size_t i = 0; i < 8; ++i) {
    if (i > 0) out += sep;
    out += kHeaderFields[i];
  }
  out += kImmoListLineEnd;
  for (const ImmoRec& m : doc.immos)
    if (m.id != 0) AppendImmoLine(out, m, sep);
  return out;
}

namespace {

// How the rows of a list are cut into fields: at the one separator its header uses, where
// an empty cell is an empty field; or, for a header that mixes tab and semicolon, at both,
// with runs of them counting as one (separator 0).
struct ListFormat {
  char separator = 0;
  bool utf8 = false;
};

// One row as split: its fields (the first eight) and the line it starts on.
struct Row {
  int line = 0;
  std::vector<std::string> fields;
};

// A fault found in a line, and what is wrong there.
struct LineFault {
  int line = 0;
  std::string what;  // empty: the line only
};

enum class SplitFault { kNone, kOpenQuote, kStrayCR };

// The length of the line end at text[i]: LF, CR LF, or a CR as the last byte of the file;
// 0 when there is none.
size_t LineEndAt(std::string_view text, size_t i) {
  if (text[i] == '\n') return 1;
  if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) return i + 1 == text.size() ? 1 : 2;
  return 0;
}

// Splits the row that starts at text[pos] into fields and moves pos past its line end;
// line counts every line end passed, also inside a quoted field. ended says whether the
// row ended with a line end rather than with the file. A quoted field (quotes doubled
// inside) may hold separators and line breaks. A blank line gives no fields.
SplitFault SplitRow(std::string_view text, size_t& pos, char separator, std::vector<std::string>& fields, int& line,
                    bool& ended) {
  fields.clear();
  ended = false;
  const size_t n = text.size();
  auto isSeparator = [&](char c) { return separator != 0 ? c == separator : c == '\t' || c == ';'; };
  size_t i = pos;
  // With both separators, leading ones and runs are skipped; with one, a line that ends at
  // once is blank, and every separator starts a field, an empty one too.
  if (separator == 0)
    while (i < n && isSeparator(text[i])) ++i;
  if (i < n) {
    if (const size_t end = LineEndAt(text, i)) {
      pos = i + end;
      ++line;
      ended = true;
      return SplitFault::kNone;
    }
  }
  while (i < n) {
    std::string field;
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= n) return SplitFault::kOpenQuote;
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        if (text[i] == '\n') ++line;
        field += text[i];
      }
    }
    for (; i < n && !isSeparator(text[i]) && LineEndAt(text, i) == 0; ++i) {
      if (text[i] == '\r') return SplitFault::kStrayCR;
      field += text[i];
    }
    fields.push_back(std::move(field));
    if (i >= n) break;
    if (const size_t end = LineEndAt(text, i)) {
      i += end;
      ++line;
      ended = true;
      break;
    }
    ++i;  // the separator
    if (separator == 0) {
      while (i < n && isSeparator(text[i])) ++i;
      if (i < n && LineEndAt(text, i) == 0) continue;
      if (i < n) {
        i += LineEndAt(text, i);
        ++line;
        ended = true;
      }
      break;
    }
    if (i >= n) fields.emplace_back();  // a separator at the very end starts an empty field
  }
  pos = i;
  return SplitFault::kNone;
}

std::string SplitFaultText(SplitFault fault) {
  return fault == SplitFault::kOpenQuote
             ? "ein Anführungszeichen wird nicht geschlossen.\n"
             : "ein Wagenrücklauf (CR) steht mitten in der Zeile; sie würde mit der nächsten verschmelzen.\n";
}

// The separator the header line uses: the one of tab and semicolon it holds outside
// quotes, or 0 when it holds both (or neither).
char HeaderSeparator(std::string_view text) {
  bool tab = false, semicolon = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || (c == '\r' && LineEndAt(text, i) != 0)) break;
    tab = tab || c == '\t';
    semicolon = semicolon || c == ';';
  }
  if (tab == semicolon) return 0;
  return tab ? '\t' : ';';
}

// Every row up to the first that cannot be split or has too few fields (which fault says
// then), with the fields after the eighth dropped.
std::vector<Row> SplitRows(std::string_view text, size_t pos, int line, char separator, size_t maxRows,
                           std::optional<LineFault>& fault) {
  std::vector<Row> rows;
  std::vector<std::string> fields;
  bool ended = false;
  while (pos < text.size()) {
    const int rowLine = line;
    if (const SplitFault f = SplitRow(text, pos, separator, fields, line, ended); f != SplitFault::kNone) {
      fault = LineFault{rowLine, SplitFaultText(f)};
      break;
    }
    if (fields.empty()) {
      fault = LineFault{rowLine, "die Zeile ist leer.\n"};
      break;
    }
    if (fields.size() < 8) {
      fault = LineFault{rowLine, fmt::format("{} statt 8 Werte.\n", fields.size())};
      break;
    }
    if (rows.size() == maxRows) {
      fault =
          LineFault{rowLine, "die Liste enthält mehr als 65535 Immobilien, so viele kann eine Anlage nicht halten.\n"};
      break;
    }
    fields.resize(8);
    rows.push_back({rowLine, fields});
  }
  return rows;
}

// UTF-8 for a list that starts with a byte-order mark, or that is valid UTF-8 with bytes
// beyond ASCII none of whose names with such bytes is one the layout holds: the export
// writes the layout's names as their Windows-1252 bytes, and such a name may happen to be
// valid UTF-8 ("Ã—" is the UTF-8 form of "×"); a spreadsheet's UTF-8 never gives the
// Windows-1252 bytes of a layout's name with umlauts.
bool ReadsAsUtf8(bool byteOrderMark, std::string_view text, const std::vector<Row>& rows, const AnlageDoc& current) {
  if (byteOrderMark) return true;
  if (!HasNonAscii(text) || !IsValidUtf8(text)) return false;
  std::unordered_set<std::string_view> names;
  for (const ImmoRec& m : current.immos)
    if (m.id != 0 && HasNonAscii(m.name)) names.insert(m.name);
  for (const Row& row : rows)
    if (names.contains(row.fields[1])) return false;
  return true;
}

// A number of the list: blanks, an optional sign, digits with at most one decimal point or
// comma, an optional exponent, blanks; nothing else. None for anything else ("abc", "nan",
// "inf", "1,5 m", "1.234,5") and for an empty cell.
std::optional<double> ReadNumber(std::string_view cell) {
  const size_t first = cell.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  cell = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
  std::string text(cell);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool mark = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if ((text[i] == '.' || text[i] == ',') && !mark) {
      mark = true;
      text[i] = '.';
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    const size_t expStart = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    if (k == expStart) return std::nullopt;
    i = k;
  }
  if (i != text.size()) return std::nullopt;
  return ParseCDouble(text);
}

// The model of one row; a message naming the column when a value is not one a layout can
// hold.
std::optional<ImmoRec> RowToModel(const Row& row, bool utf8, TextPool& names, std::string& fault, float& winkel) {
  const std::vector<std::string>& f = row.fields;
  ImmoRec m;
  if (utf8) {
    const std::optional<std::string> name = Utf8ToCp1252(f[1]);
    if (!name) {
      fault = fmt::format(
          "der Name \"{}\" enthält Zeichen, die eine UBEK-Anlage nicht speichern kann (nur Windows-1252).\n",
          ShortShownName(f[1], true));
      return std::nullopt;
    }
    m.name = names.Intern(*name);
  } else {
    m.name = names.Intern(f[1]);
  }
  if (m.name.size() > kMaxShortText) {
    fault = fmt::format("der Name \"{}\" ist länger als 255 Zeichen und passt nicht in eine Anlage.\n",
                        ShortShownName(m.name, false));
    return std::nullopt;
  }
  double values[8] = {};
  for (int column = 2; column < 8; ++column) {
    const std::optional<double> v = ReadNumber(f[static_cast<size_t>(column)]);
    if (!v) {
      const std::string& cell = f[static_cast<size_t>(column)];
      fault = cell.find_first_not_of(" \t") == std::string::npos
                  ? fmt::format("die Spalte {} ist leer.\n", kHeaderFields[column])
                  : fmt::format("der Wert \"{}\" in der Spalte {} ist keine Zahl.\n", ShortShownName(cell, utf8),
                                kHeaderFields[column]);
      return std::nullopt;
    }
    values[column] = *v;
  }
  auto outOfRange = [&](int column) {
    fault = fmt::format("der Wert \"{}\" in der Spalte {} kann nicht in einer Anlage gespeichert werden (zu groß).\n",
                        ShortShownName(f[static_cast<size_t>(column)], utf8), kHeaderFields[column]);
    return std::nullopt;
  };
  const auto x = ToUnits(values[2]);
  if (!x) return outOfRange(2);
  const auto y = ToUnits(values[3]);
  if (!y) return outOfRange(3);
  const auto z = ToUnits(values[4], kImmoShownHeightOffset);
  if (!z) return outOfRange(4);
  winkel = static_cast<float>(values[5]);
  if (!std::isfinite(winkel)) return outOfRange(5);
  const auto length = ToUnits(values[6]);
  if (!length) return outOfRange(6);
  const auto width = ToUnits(values[7]);
  if (!width) return outOfRange(7);
  m.pos = {*x, *y, *z};
  const double w = winkel * kRadiansPerDegree;
  m.dir = {static_cast<float>(Cos(w)), static_cast<float>(Sin(w)), 0.0f};
  m.length = *length;
  m.width = *width;
  return m;
}

// The first row with an id keeps it; rows without a usable one, or repeating an earlier
// row's, take the lowest ids that no row keeps.
void AssignIds(ImmoList& list, const std::vector<uint16_t>& givenIds) {
  IdAllocator ids(RecordList<ImmoRec>{});
  std::vector<bool> keeps(givenIds.size(), false);
  std::vector<bool> seen(65536, false);
  for (size_t i = 0; i < givenIds.size(); ++i) {
    if (givenIds[i] != 0 && !seen[givenIds[i]]) {
      seen[givenIds[i]] = true;
      keeps[i] = true;
      ids.MarkUsed(givenIds[i]);
    }
  }
  for (size_t i = 0; i < givenIds.size(); ++i) {
    list.newId.push_back(!keeps[i]);
    if (keeps[i]) {
      list.immos[i].id = givenIds[i];
    } else {
      list.immos[i].id = *ids.Take();  // at most 65535 rows, so an id is always left
      ++list.renumbered;
    }
  }
}

}  // namespace

std::optional<ImmoList> ParseImmoList(std::span<const uint8_t> bytes, std::string_view path, const AnlageDoc& current,
                                      Messages& messages) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool byteOrderMark = text.starts_with("\xEF\xBB\xBF");
  if (byteOrderMark) text.remove_prefix(3);
  auto lineError = [&](const LineFault& f) {
    messages.Warn(f.what.empty() ? fmt::format("Fehler in Zeile {}!", f.line)
                                 : fmt::format("Fehler in Zeile {}: {}", f.line, f.what));
    return std::nullopt;
  };

  // The header: its separator cuts every row.
  ListFormat format;
  format.separator = HeaderSeparator(text);
  size_t pos = 0;
  int line = 1;
  std::vector<std::string> header;
  ImmoList list;
  if (const SplitFault f = SplitRow(text, pos, format.separator, header, line, list.headerEnded);
      f != SplitFault::kNone)
    return lineError({1, SplitFaultText(f)});
  bool headerOk = header.size() >= 8;
  for (size_t k = 0; headerOk && k < 8; ++k) headerOk = EqualsIgnoreAsciiCase(header[k], kHeaderFields[k]);
  if (!headerOk) {
    messages.Warn(fmt::format(
        "{} ist keine Immobilienliste: die erste Zeile muss die Spalten Nr, Name, X, Y, Z, Winkel, Laenge, Breite "
        "nennen. Die Anlage wurde nicht verändert.\n",
        path));
    return std::nullopt;
  }

  // The rows as text, then their encoding, decided once for the whole file.
  std::optional<LineFault> splitFault;
  const std::vector<Row> rows = SplitRows(text, pos, line, format.separator, kMaxRecords, splitFault);
  format.utf8 = ReadsAsUtf8(byteOrderMark, text, rows, current);

  // The models; the first fault in the file is the one reported.
  std::vector<uint16_t> givenIds;  // 0: the row needs a new id
  TextPool names;                  // the same model in many rows: one text
  for (const Row& row : rows) {
    std::string fault;
    float winkel = 0;
    std::optional<ImmoRec> m = RowToModel(row, format.utf8, names, fault, winkel);
    if (!m) return lineError({row.line, fault});
    const int32_t nr = ParseCInt(row.fields[0]);
    givenIds.push_back(nr >= 1 && nr <= 65535 ? static_cast<uint16_t>(nr) : 0);
    list.immos.push_back(std::move(*m));
    list.headings.push_back(winkel);
  }
  if (splitFault) return lineError(*splitFault);
  AssignIds(list, givenIds);
  return list;
}

void KeepUnchangedDirections(const AnlageDoc& doc, ImmoList& list) {
  std::vector<int32_t> byId(65536, -1);
  // If several live models share an id, the first one in the list counts.
  for (size_t i = 0; i < doc.immos.size(); ++i)
    if (doc.immos[i].id != 0 && byId[doc.immos[i].id] < 0) byId[doc.immos[i].id] = static_cast<int32_t>(i);
  for (size_t i = 0; i < list.immos.size(); ++i) {
    ImmoRec& m = list.immos[i];
    // A newly given id may happen to equal that of an unrelated model in doc, whose direction must
    // not be taken over.
    if (list.newId[i]) continue;
    const int32_t old = byId[m.id];
    if (old < 0) continue;
    const Punkt3& dir = doc.immos[static_cast<size_t>(old)].dir;
    // A heading of 30.004 degrees is written as 30,00 and read back as 30; both format alike, so
    // the old vector returns complete with its z. If the row says 30,01, the direction computed
    // from the list stays.
    if (FormatFixed(HeadingDegrees(dir), 2) == FormatFixed(list.headings[i], 2)) m.dir = dir;
  }
}

}  // namespace nahtstein

/*
 * Writes placed models as a text list and reads such a list back into records. Reading settles the
 * encoding once for the whole text, then takes record after record through SplitImmoRecord, which
 * advances a shared position and line count. Ids are given out only after the last row, because
 * only then is it known which numbers the rows keep. The first fault ends the reading with a
 * message and no list. KeepUnchangedDirections is a separate step on the finished list and needs
 * its headings and newId to stay parallel to immos.
 */
#include "operations/immo_list.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "format/byte_stream.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/trig.h"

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

bool IsSeparator(char c) { return c == '\t' || c == ';'; }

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

// Pure ASCII gives false, which does no harm, since those bytes mean the same in Windows-1252.
bool IsValidUtf8WithNonAscii(std::string_view s) {
  bool nonAscii = false;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    nonAscii = true;
    size_t len;
    char32_t cp;
    if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is not valid UTF-8.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: C3 BC gives 3, then 3 * 64 + 0x3C = 0xFC, the letter ü.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each length, to refuse overlong forms: C0 80 decodes to 0, which is
    // below 0x80. Surrogates and values above 0x10FFFF are refused as well.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += len;
  }
  return nonAscii;
}

// A number field: decimal point or comma (the first comma counts as the point).
double ReadNumber(std::string token) {
  if (const size_t comma = token.find(','); comma != std::string::npos) token[comma] = '.';
  return ParseCDouble(token);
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

// Example: 7;"a;b";;5,67 gives the three fields 7, a;b and 5,67. A blank line is consumed and
// gives no fields. On an unclosed quote pos stays where it was, though lines may already have
// grown.
bool SplitImmoRecord(std::string_view text, size_t& pos, std::vector<std::string>& fields, int& lines) {
  fields.clear();
  const size_t n = text.size();
  // A carriage return without a line feed after it is ordinary text and stays in the field.
  auto atLineEnd = [&](size_t i) { return text[i] == '\n' || (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'); };
  size_t i = pos;
  for (;;) {
    while (i < n && IsSeparator(text[i])) ++i;
    if (i >= n) break;
    if (atLineEnd(i)) {
      i += text[i] == '\r' ? 2 : 1;
      ++lines;
      break;
    }
    std::string field;
    if (text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= n) return false;
        if (text[i] == '"') {
          // A doubled quote stands for one quote in the name and does not close the field.
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // Line breaks inside quotes count too, so that later messages name the right line.
        if (text[i] == '\n') ++lines;
        field += text[i++];
      }
    }
    // Reads an unquoted field, or whatever follows a closing quote: "a"b becomes ab. A quoted
    // empty field is still stored as an empty one, unlike a gap between separators.
    const size_t start = i;
    while (i < n && !IsSeparator(text[i]) && !atLineEnd(i)) ++i;
    field.append(text, start, i - start);
    fields.push_back(std::move(field));
  }
  pos = i;
  return true;
}

std::optional<ImmoList> ParseImmoList(std::span<const uint8_t> bytes, std::string_view path, Messages& messages) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool utf8 = false;
  // The mark has to go before the split, or the first column title would not compare equal to Nr.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
    utf8 = true;
  } else {
    utf8 = IsValidUtf8WithNonAscii(text);
  }

  size_t pos = 0;
  int line = 1;
  std::vector<std::string> fields;
  // The header must have exactly eight fields, while a data row may have more; the extra ones are
  // ignored.
  bool headerOk = SplitImmoRecord(text, pos, fields, line) && fields.size() == 8;
  for (size_t k = 0; headerOk && k < 8; ++k) headerOk = EqualsIgnoreAsciiCase(fields[k], kHeaderFields[k]);
  if (!headerOk) {
    messages.Warn(fmt::format(
        "{} ist keine Immobilienliste: die erste Zeile muss die Spalten Nr, Name, X, Y, Z, Winkel, Laenge, Breite "
        "nennen. Die Anlage wurde nicht verändert.\n",
        path));
    return std::nullopt;
  }

  ImmoList list;
  std::vector<uint16_t> givenIds;  // 0: the row needs a new id
  TextPool names;                  // the same model in many rows: one text
  while (pos < text.size()) {
    // Kept because a quoted name may span lines; the message names the line where the record
    // starts.
    const int recordLine = line;
    auto lineError = [&](const std::string& detail) {
      messages.Warn(detail.empty() ? fmt::format("Fehler in Zeile {}!", recordLine)
                                   : fmt::format("Fehler in Zeile {}: {}", recordLine, detail));
      return std::nullopt;
    };
    // A blank line has no fields and is therefore a fault, even at the end of the file. So is a
    // row with an empty unquoted cell, which comes out one field short.
    if (!SplitImmoRecord(text, pos, fields, line) || fields.size() < 8) return lineError("");
    if (list.immos.size() == kMaxRecords)
      return lineError("die Liste enthält mehr als 65535 Immobilien, so viele kann eine Anlage nicht halten.\n");

    ImmoRec m;
    // Numbers outside 1 to 65535 become 0 instead of being cut to 16 bits, where 70000 would turn
    // into the unrelated id 4464.
    const int32_t nr = ParseCInt(fields[0]);
    givenIds.push_back(nr >= 1 && nr <= 65535 ? static_cast<uint16_t>(nr) : 0);

    if (utf8) {
      auto name = Utf8ToCp1252(fields[1]);
      if (!name)
        return lineError(fmt::format(
            "der Name \"{}\" enthält Zeichen, die eine UBEK-Anlage nicht speichern kann (nur Windows-1252).\n",
            ShortShownName(fields[1], true)));
      m.name = names.Intern(*name);
    } else {
      m.name = names.Intern(fields[1]);
    }
    // Tested after the conversion, so the limit applies to the bytes that are stored: ü counts
    // once, not twice as in UTF-8.
    if (m.name.size() > kMaxShortText)
      return lineError(fmt::format("der Name \"{}\" ist länger als 255 Zeichen und passt nicht in eine Anlage.\n",
                                   ShortShownName(m.name, false)));

    static constexpr const char* kColumns[8] = {"Nr", "Name", "X", "Y", "Z", "Winkel", "Laenge", "Breite"};
    auto outOfRange = [&](int column) {
      return lineError(fmt::format(
          "der Wert \"{}\" in der Spalte {} kann nicht in einer Anlage gespeichert werden (zu groß oder keine Zahl).\n",
          ShortShownName(fields[column], utf8), kColumns[column]));
    };
    const auto x = ToUnits(ReadNumber(fields[2]));
    if (!x) return outOfRange(2);
    const auto y = ToUnits(ReadNumber(fields[3]));
    if (!y) return outOfRange(3);
    const auto z = ToUnits(ReadNumber(fields[4]), kImmoShownHeightOffset);
    if (!z) return outOfRange(4);
    const float winkel = static_cast<float>(ReadNumber(fields[5]));
    // Tested as a float, because a finite double such as 1e39 is too large for one.
    if (!std::isfinite(winkel)) return outOfRange(5);
    const auto length = ToUnits(ReadNumber(fields[6]));
    if (!length) return outOfRange(6);
    const auto width = ToUnits(ReadNumber(fields[7]));
    if (!width) return outOfRange(7);

    m.pos = {*x, *y, *z};
    const double w = winkel * kRadiansPerDegree;
    m.dir = {static_cast<float>(Cos(w)), static_cast<float>(Sin(w)), 0.0f};
    m.length = *length;
    m.width = *width;
    list.immos.push_back(std::move(m));
    list.headings.push_back(winkel);
  }

  // The first row with an id keeps it; rows without a usable one, or repeating an earlier
  // row's, take the lowest ids that no row keeps.
  IdAllocator ids(RecordList<ImmoRec>{});
  std::vector<bool> keeps(givenIds.size(), false);
  std::vector<bool> seen(65536, false);
  // All kept ids must be marked before the first Take. With Nr 5, 5, 1 the first and third rows
  // keep theirs and the second gets 2; in a single pass it would have taken 1, which the third row
  // owns.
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

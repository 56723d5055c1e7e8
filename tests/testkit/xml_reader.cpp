/*
 * Parses XML text into a tree of elements by recursive descent, or reports the first error with
 * its byte offset. The whole text is first checked for valid characters, so the parser behind that
 * check can go byte by byte and copy multi-byte letters unchanged. It then reads what may precede
 * the root, the root with its content, and what may follow. The parsing methods share one position
 * and one error text: they return false once an error is set, and callers pass that straight up. A
 * tree is handed out only when the text was accepted to its end.
 */
#include "testkit/xml_reader.h"

#include <cstdint>

namespace nahtstein::test {

// Names are compared exactly, with case and any prefix. An attribute with an empty value gives an
// empty string, not none.
std::optional<std::string> XmlElement::Attribute(std::string_view attr) const {
  for (const auto& [name, value] : attributes)
    if (name == attr) return value;
  return std::nullopt;
}

namespace {

// Adding the child before descending gives document order: for <a><b><c/></b><d/></a> the list is
// b, c, d.
void Collect(const XmlElement& e, std::vector<const XmlElement*>& out) {
  for (const XmlElement& c : e.children) {
    out.push_back(&c);
    Collect(c, out);
  }
}

// The characters XML allows: tab, line feed, carriage return, and from U+0020 on, without
// the surrogates and U+FFFE, U+FFFF.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a character that IsXmlChar accepts. U+00E4, for example, becomes C3 A4: 0xE4 >> 6 is 3,
// and its low six bits are 0x24.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The offset of the first byte that is not part of a well-formed UTF-8 sequence of an
// XML character, or none.
std::optional<size_t> FirstBadCharacter(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t len = 1;
    char32_t c = b;
    if (b >= 0x80) {
      // The lead byte tells the length of the sequence and holds the top bits of the character.
      if ((b & 0xE0) == 0xC0) {
        len = 2, c = b & 0x1F;
      } else if ((b & 0xF0) == 0xE0) {
        len = 3, c = b & 0x0F;
      } else if ((b & 0xF8) == 0xF0) {
        len = 4, c = b & 0x07;
      } else {
        return i;
      }
      // Must come before the loop, which would otherwise read past the end of a sequence that is
      // cut off.
      if (i + len > s.size()) return i;
      for (size_t k = 1; k < len; ++k) {
        const auto n = static_cast<uint8_t>(s[i + k]);
        if ((n & 0xC0) != 0x80) return i;
        c = (c << 6) | (n & 0x3F);
      }
      // The smallest character that needs each length, indexed by len. C0 AF decodes to 0x2F,
      // below 0x80, and is refused.
      static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (c < kMin[len]) return i;  // an overlong form
    }
    if (!IsXmlChar(c)) return i;
    i += len;
  }
  return std::nullopt;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Bytes from 0x80 on count as name characters, so a multi-byte letter stays within one name.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || static_cast<uint8_t>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// i_ is the offset of the next unread byte. A parsing method that succeeds leaves it just behind
// what it read. Used for a single Run, since nothing resets i_.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  XmlDocument Run() {
    XmlDocument doc;
    if (const auto bad = FirstBadCharacter(s_)) {
      doc.error = At(*bad, "not UTF-8 or a character XML does not allow");
      return doc;
    }
    // The space is required so that <?xml-stylesheet ...?> is left to Misc as an ordinary
    // instruction.
    if (s_.substr(0, 5) == "<?xml" && s_.size() > 5 && IsSpace(s_[5]) && !Instruction(true)) return Failed(doc);
    if (!Misc()) return Failed(doc);
    if (Done() || s_[i_] != '<') return Fail(doc, "no root element");
    XmlElement root;
    if (!Element(root, 0)) return Failed(doc);
    if (!Misc()) return Failed(doc);
    if (!Done()) return Fail(doc, "content after the root element");
    // Set only here, so doc.root stays empty after any error, even one behind the root element.
    doc.root = std::move(root);
    return doc;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  std::string error_;

  bool Done() const { return i_ >= s_.size(); }
  // i_ may equal the size, where substr gives an empty view; beyond the size it would throw, so no
  // step may move i_ past the end.
  bool StartsWith(std::string_view p) const { return s_.substr(i_, p.size()) == p; }
  std::string At(size_t at, std::string_view what) const {
    return "byte " + std::to_string(at) + ": " + std::string(what);
  }
  // Takes i_ as the place of the error, so callers set i_ first if another byte is to be named.
  // Returns false so that it can be the return value.
  bool Error(std::string_view what) {
    error_ = At(i_, what);
    return false;
  }
  XmlDocument& Failed(XmlDocument& doc) {
    doc.error = error_;
    return doc;
  }
  XmlDocument& Fail(XmlDocument& doc, std::string_view what) {
    Error(what);
    return Failed(doc);
  }
  void SkipSpace() {
    while (!Done() && IsSpace(s_[i_])) ++i_;
  }

  bool Name(std::string& out) {
    if (Done() || !IsNameStart(s_[i_])) return Error("a name was expected");
    const size_t start = i_;
    while (!Done() && IsNameChar(s_[i_])) ++i_;
    out.assign(s_.substr(start, i_ - start));
    return true;
  }

  // Comments, processing instructions and white space, as they may stand around the root.
  bool Misc() {
    for (;;) {
      SkipSpace();
      if (StartsWith("<!--")) {
        if (!Comment()) return false;
      } else if (StartsWith("<!")) {
        // Tested after "<!--", which begins with the same two characters.
        return Error("document types are not read");
      } else if (StartsWith("<?")) {
        if (!Instruction(false)) return false;
      } else {
        return true;
      }
    }
  }

  bool Comment() {
    i_ += 4;
    // XML forbids "--" within a comment, so the first one found must belong to the closing "-->".
    // A comment ending in "--->" is refused too.
    const size_t end = s_.find("--", i_);
    if (end == std::string_view::npos) return Error("the comment is not closed");
    if (s_.substr(end, 3) != "-->") {
      i_ = end;
      return Error("\"--\" inside a comment");
    }
    i_ = end + 3;
    return true;
  }

  // <?target ...?>; the target "xml" only as the declaration at the very start.
  bool Instruction(bool declaration) {
    i_ += 2;
    std::string target;
    if (!Name(target)) return false;
    std::string lower;
    // Lower case for the comparison only, so that "XML" and "Xml" are refused as well.
    for (char c : target) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "xml" && !declaration) return Error("an XML declaration that is not at the start");
    const size_t end = s_.find("?>", i_);
    if (end == std::string_view::npos) return Error("the processing instruction is not closed");
    i_ = end + 2;
    return true;
  }

  // &name; or &#n; or &#xh; at i_, appended to out.
  bool Reference(std::string& out) {
    const size_t semi = s_.find(';', i_);
    // The limit keeps a stray '&' from being paired with a semicolon far behind it. The longest
    // usual reference, "&#x10FFFF;", has its semicolon 9 bytes after the '&'.
    if (semi == std::string_view::npos || semi - i_ > 12) return Error("a bare '&'");
    const std::string_view ref = s_.substr(i_ + 1, semi - i_ - 1);
    if (!ref.empty() && ref[0] == '#') {
      const bool hex = ref.size() > 1 && ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) return Error("an empty character reference");
      char32_t c = 0;
      for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
          v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
          v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
          v = d - 'A' + 10;
        else
          return Error("a character reference with a wrong digit");
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        // Checked after each digit, so c is small enough before the next multiplication that 32
        // bits cannot overflow, however many zeros or digits come.
        if (c > 0x10FFFF) return Error("a character reference beyond Unicode");
      }
      if (!IsXmlChar(c)) return Error("a character reference to a character XML does not allow");
      AppendUtf8(out, c);
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else {
      return Error("an unknown entity");
    }
    // Moved only on success, so the errors above name the byte of the '&'.
    i_ = semi + 1;
    return true;
  }

  bool AttributeValue(std::string& out) {
    if (Done() || (s_[i_] != '"' && s_[i_] != '\'')) return Error("an attribute value without quotes");
    const char quote = s_[i_++];
    for (;;) {
      if (Done()) return Error("the attribute value is not closed");
      const char c = s_[i_];
      if (c == quote) break;
      if (c == '<') return Error("a '<' in an attribute value");
      if (c == '&') {
        // A referenced character is taken as it is: "&#10;" stays a line feed, while a line break
        // typed in the value becomes a space.
        if (!Reference(out)) return false;
        continue;
      }
      // A parser hands line breaks and tabs in attribute values on as spaces.
      if (c == '\r' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') ++i_;
      out += IsSpace(c) ? ' ' : c;
      ++i_;
    }
    ++i_;
    return true;
  }

  bool Element(XmlElement& e, int depth) {
    // The root has depth 0. The limit bounds the recursion here and in Collect, which walks the
    // finished tree.
    if (depth > 200) return Error("elements nested too deeply");
    ++i_;  // '<'
    if (!Name(e.name)) return false;
    for (;;) {
      // Compared after SkipSpace to see whether there was any space, so <a b="1"c="2"> is refused
      // at the c.
      const size_t before = i_;
      SkipSpace();
      if (Done()) return Error("the start tag is not closed");
      if (StartsWith("/>")) {
        i_ += 2;
        return true;
      }
      if (s_[i_] == '>') {
        ++i_;
        break;
      }
      if (i_ == before) return Error("no space before an attribute");
      std::string name, value;
      if (!Name(name)) return false;
      SkipSpace();
      if (Done() || s_[i_] != '=') return Error("an attribute without '='");
      ++i_;
      SkipSpace();
      if (!AttributeValue(value)) return false;
      if (e.Attribute(name)) return Error("an attribute given twice");
      e.attributes.emplace_back(std::move(name), std::move(value));
    }
    for (;;) {
      if (Done()) return Error("the element <" + e.name + "> is not closed");
      const char c = s_[i_];
      if (c == '&') {
        // Text on both sides of a child runs together in e.text: <a>x<b/>y</a> gives "xy".
        if (!Reference(e.text)) return false;
      } else if (StartsWith("</")) {
        i_ += 2;
        std::string name;
        if (!Name(name)) return false;
        if (name != e.name) return Error("</" + name + "> closes <" + e.name + ">");
        SkipSpace();
        if (Done() || s_[i_] != '>') return Error("the end tag is not closed");
        ++i_;
        return true;
      } else if (StartsWith("<!--")) {
        if (!Comment()) return false;
      } else if (StartsWith("<![CDATA[")) {
        const size_t end = s_.find("]]>", i_ + 9);
        if (end == std::string_view::npos) return Error("the CDATA section is not closed");
        // Copied without resolving references, so "&amp;" in a CDATA section stays five
        // characters.
        e.text.append(s_.substr(i_ + 9, end - i_ - 9));
        i_ = end + 3;
      } else if (StartsWith("<!")) {
        return Error("a declaration inside an element");
      } else if (StartsWith("<?")) {
        if (!Instruction(false)) return false;
      } else if (c == '<') {
        // The child is parsed in place. The reference to it stays valid because the recursion adds
        // only to the child's own list, not to this one.
        e.children.emplace_back();
        if (!Element(e.children.back(), depth + 1)) return false;
      } else {
        if (StartsWith("]]>")) return Error("\"]]>\" in text");
        // A parser hands every line end on as one line feed.
        if (c == '\r') {
          e.text += '\n';
          if (i_ + 1 < s_.size() && s_[i_ + 1] == '\n') ++i_;
        } else {
          e.text += c;
        }
        ++i_;
      }
    }
  }
};

}  // namespace

// The pointers lead into this element's tree and hold only while it lives and its child lists are
// unchanged.
std::vector<const XmlElement*> XmlElement::Descendants() const {
  std::vector<const XmlElement*> out;
  Collect(*this, out);
  return out;
}

// The text need only live during the call; the document keeps its own copies.
XmlDocument ParseXml(std::string_view text) { return Parser(text).Run(); }

}  // namespace nahtstein::test

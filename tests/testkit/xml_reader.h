// A strict reader for the XML the program writes (the SVG picture), for tests on every
// platform. It refuses what an XML parser must refuse: text that is not UTF-8 or holds
// characters XML does not allow (control characters), a '<' or a bare '&' in text or in an
// attribute value, an unknown entity, tags that do not match, an attribute given twice or
// unquoted, and anything but comments and processing instructions after the root element.
// It knows no document types and resolves only the five predefined entities and character
// references; namespaces are left as attribute text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nahtstein::test {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order, references resolved
  std::string text;                                             // the character data directly inside
  std::vector<XmlElement> children;

  // The value of the attribute, none when the element has none of that name.
  std::optional<std::string> Attribute(std::string_view attr) const;
  // Every element below this one (not itself), depth first in document order.
  std::vector<const XmlElement*> Descendants() const;
};

struct XmlDocument {
  std::optional<XmlElement> root;  // none when the text is not well-formed
  std::string error;               // then what is wrong, and at which byte
};

XmlDocument ParseXml(std::string_view text);

}  // namespace nahtstein::test

#include "support/paths.h"

namespace nahtstein {
namespace {

// Position of the "." that starts the extension of the file-name part, or npos.
size_t ExtensionDot(std::string_view path) {
  const size_t slash = path.rfind('\\');
  const size_t dot = path.rfind('.');
  // A dot before the last backslash belongs to a directory: in "C:\x.y\datei" the dot is at 4 and
  // the backslash at 6, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FileNameCopy(std::string_view path) { return std::string(FileNamePart(path)); }

std::string BaseName(std::string_view path) {
  const size_t dot = ExtensionDot(path);
  return std::string(FileNamePart(dot == std::string_view::npos ? path : path.substr(0, dot)));
}

std::string ExtensionOf(std::string_view path) {
  const size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

// Without an extension the length is npos, which keeps the whole path.
std::string StripExtension(std::string_view path) { return std::string(path.substr(0, ExtensionDot(path))); }

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string UnquotedPath(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::string(text);
  const std::string_view inner = t.substr(1, t.size() - 2);
  if (inner.find('"') != std::string_view::npos) return std::string(text);
  return std::string(inner);
}

}  // namespace nahtstein

// The mnemonics of control texts ("Ü&bernehmen": b), as both windows mark them with '&'.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nahtstein::test {

// The letter after the single '&' of a UTF-8 text, in lower case ("&&" is a plain '&');
// none without one.
inline std::optional<std::string> MnemonicOf(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    std::string key(text.substr(i + 1, 1));
    const auto first = static_cast<unsigned char>(key[0]);
    if (first < 0x80) {
      if (key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
      return key;
    }
    // A letter of Latin-1 (Ä, Ö, Ü): two bytes, the capital's second byte 0x20 below the small one's.
    key = std::string(text.substr(i + 1, 2));
    if (key.size() == 2 && first == 0xC3 && static_cast<unsigned char>(key[1]) >= 0x80 &&
        static_cast<unsigned char>(key[1]) <= 0x9E)
      key[1] = static_cast<char>(key[1] + 0x20);
    return key;
  }
  return std::nullopt;
}

// The texts whose mnemonic another text of the list has too, grouped by the key.
inline std::map<std::string, std::vector<std::string>> SharedMnemonics(const std::vector<std::string>& texts) {
  std::map<std::string, std::vector<std::string>> byKey;
  for (const std::string& t : texts)
    if (const std::optional<std::string> key = MnemonicOf(t)) byKey[*key].push_back(t);
  std::erase_if(byKey, [](const auto& entry) { return entry.second.size() < 2; });
  return byKey;
}

}  // namespace nahtstein::test

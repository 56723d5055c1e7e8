// Layout files that make a page's run fail, one for each way a load or a save fails that a
// file on the disk can bring about, with the warnings the user must be shown for it: for the
// tests that run a page through the command and through a window.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/file_io.h"
#include "testkit/layout_builder.h"
#include "testkit/temp_dir.h"

namespace nahtstein::test {

struct FailingLayout {
  const char* what;
  // Writes what is needed into the empty folder dir and gives the layout's path.
  std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
  // The warnings in order, for the layout at path (as typed) and its folder dir.
  std::function<std::vector<std::string>(const std::string& path, const std::filesystem::path& dir)> warnings;
  // Undoes what make did that a temporary folder cannot remove on its own.
  std::function<void(const std::filesystem::path& dir)> cleanUp = [](const std::filesystem::path&) {};
};

// One straight element of track with id 7; a second one (id 8, type 10, which the format
// does not know) when unknownSecond.
inline std::vector<uint8_t> FailingLayoutBytes(bool unknownSecond = false) {
  LayoutSpec s;
  s.tracks.push_back(MakeTrack(7, 1, {0, 0, 0}, {1000, 0, 0}));
  if (unknownSecond) {
    s.tracks.push_back(MakeTrack(8, 9, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Gl\xE4is"));
    s.tracks[1].type = 10;
  }
  return BuildLayout(s);
}

inline std::vector<FailingLayout> FailingLayouts() {
  namespace fs = std::filesystem;
  using Texts = std::vector<std::string>;
  auto written = [](std::vector<uint8_t> bytes) {
    return [bytes](const fs::path& dir) {
      WriteBytes(dir / "a.anl", bytes);
      return dir / "a.anl";
    };
  };
  auto notOk = [](const std::string& path) { return "Anlage " + path + " nicht OK!"; };
  std::vector<uint8_t> brokenId = FailingLayoutBytes();
  brokenId[2 + 12 + 36] = 9;  // the copy of the element's id
  std::vector<uint8_t> cut = FailingLayoutBytes();
  cut.pop_back();
  std::vector<uint8_t> longer = FailingLayoutBytes();
  longer.push_back(0);
  std::string text;  // an exported list of placed models
  while (text.size() < 600) text += "Natur\\Baum1\t10,50\t20,25\t0,00\t90,0\r\n";
  return {
      {"missing", [](const fs::path& dir) { return dir / "fehlt.anl"; },
       [=](const std::string& p, const fs::path&) {
         return Texts{p + " kann nicht geöffnet werden: Datei nicht gefunden.\n", notOk(p)};
       }},
      {"a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "ordner.anl");
         return dir / "ordner.anl";
       },
       [=](const std::string& p, const fs::path&) {
         return Texts{p + " kann nicht geöffnet werden: das ist ein Ordner.\n", notOk(p)};
       }},
      {"no layout", written(std::vector<uint8_t>(text.begin(), text.end())),
       [=](const std::string& p, const fs::path&) {
         return Texts{p + " ist keine UBEK-Anlage.\n", notOk(p)};
       }},
      {"a broken element", written(brokenId),
       [=](const std::string& p, const fs::path&) {
         return Texts{"Gleis Nr. 7 fehlerhaft!\n", notOk(p)};
       }},
      {"an unknown type", written(FailingLayoutBytes(true)),
       [=](const std::string& p, const fs::path&) {
         return Texts{"Gl\u00E4is: Unbekannter Typ 10!\n", "Gleis Nr. 8 fehlerhaft!\n", notOk(p)};
       }},
      {"cut short", written(cut),
       [=](const std::string& p, const fs::path&) {
         return Texts{"Formatfehler!\n", notOk(p)};
       }},
      {"too long", written(longer),
       [=](const std::string& p, const fs::path&) {
         return Texts{"Datei zu lang!\n", notOk(p)};
       }},
      {"write-protected",
       [](const fs::path& dir) {
         WriteBytes(dir / "a.anl", FailingLayoutBytes());
         fs::permissions(dir / "a.anl", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return dir / "a.anl";
       },
       [](const std::string& p, const fs::path&) {
         return Texts{p + " kann nicht gespeichert werden: schreibgeschützt. Die Anlage wurde nicht verändert.\n"};
       },
       [](const fs::path& dir) { fs::permissions(dir / "a.anl", fs::perms::owner_all); }},
      {"a folder at the lock's name",
       [](const fs::path& dir) {
         WriteBytes(dir / "a.anl", FailingLayoutBytes());
         fs::create_directory(LockPathFor(dir / "a.anl"));
         return dir / "a.anl";
       },
       [](const std::string&, const fs::path& dir) {
         return Texts{"An der Stelle der Sperrdatei " + LockPathFor(dir / "a.anl").string() +
                      " steht keine gewöhnliche Datei (eine Verknüpfung oder ein Ordner)! Die Operation wurde nicht "
                      "ausgeführt; bitte diesen Eintrag entfernen.\n"};
       }},
  };
}

}  // namespace nahtstein::test

// Fields of the "Verbinden" page and its operation: join a second layout file onto the
// current layout and write the result back to the current layout's file.
#pragma once

#include <string>

#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;

struct JoinFields {
  std::string anlage1;                      // "Anlage1:", the current layout path that every page works on
  std::string anlage2;                      // "Anlage2:", the layout to append; empty: nothing to append
  bool direkt = false;                      // "Direkt": append at the stored coordinates, without connectors
  bool doppelteImmobilienLoeschen = false;  // "Doppelte Immobilien löschen"
};

// Loads anlage1; with an empty anlage2 writes it back unchanged. Otherwise loads anlage2
// ("Anlage %s nicht OK!" with that path when it does not load), joins it on and, when
// asked, removes the appended placed models that duplicate one of the first layout's own.
// Nothing is written on any failure.
PageResult JoinLayoutFiles(const JoinFields& fields, Messages& messages, const CycleSettings& settings = {});
// The page's "OK" and "Übernehmen": the same with the current layout as Anlage1.
PageResult ApplyJoinPage(JoinFields fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings = {});

// Where the chooser of "Anlage1:" starts: the path in the field, else the host's layout
// folder with the pattern "*.anl" (found ignoring letter case), else the host folder;
// empty when the host is not known.
std::string Anlage1BrowseStart(const std::string& anlage1);
// Where the chooser of Anlage2 starts: the file anlage2 names; without one beside Anlage1,
// whose folder usually holds the layouts that belong to it; else as for Anlage1.
std::string Anlage2BrowseStart(const std::string& anlage2, const std::string& anlage1);

}  // namespace nahtstein

/*
 * Appends a second layout to the current one and proposes where the two file choosers start.
 * Joining runs as a change inside RunPageOperation, so the first layout is loaded and saved there,
 * while the second is loaded here and only read.
 */
#include "pages/join_page.h"

#include <filesystem>

#include "document/anlage_doc.h"
#include "document/duplicates.h"

#include "operations/join.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "support/paths.h"

namespace nahtstein {

PageResult JoinLayoutFiles(const JoinFields& fields, Messages& messages, const CycleSettings& settings) {
  return RunPageOperation(
      fields.anlage1, messages,
      [&](AnlageDoc& a) {
        // Returning true lets the cycle continue to the commit although nothing was appended.
        if (fields.anlage2.empty()) return true;
        AnlageDoc b;
        if (!LoadPageLayout(b, fields.anlage2, messages)) return false;
        // Taken before joining, this marks the boundary between own and appended models: with 10
        // own models, the appended ones start at index 10.
        const size_t ownImmos = a.immos.size();
        if (!JoinLayouts(a, b, fields.direkt ? JoinMode::kDirect : JoinMode::kAtConnectors, messages)) return false;
        if (fields.doppelteImmobilienLoeschen) RemoveDuplicateImmosAfter(a, ownImmos);
        return true;
      },
      settings);
}

std::string Anlage1BrowseStart(const std::string& anlage1) {
  if (!anlage1.empty()) return anlage1;
  const auto host = HostInstallDir();
  if (!host) return {};
  if (const auto folder = ResolveHostFile(*host, "Anlagen")) return Utf8FromPath(*folder / "*.anl");
  return *host;
}

std::string Anlage2BrowseStart(const std::string& anlage2, const std::string& anlage1) {
  if (!anlage2.empty()) return anlage2;
  if (anlage1.empty()) return Anlage1BrowseStart({});
  std::error_code ec;
  // Made absolute first because a bare file name such as "a.anl" has an empty parent path.
  const std::filesystem::path folder = std::filesystem::absolute(PathFromUtf8(anlage1), ec).parent_path();
  if (ec || !std::filesystem::is_directory(folder, ec)) return Anlage1BrowseStart({});
  return Utf8FromPath((folder / "*.anl").make_preferred());
}

PageResult ApplyJoinPage(JoinFields fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings) {
  // The copy's first path is overwritten, whatever the caller put there.
  fields.anlage1 = layoutPath;
  return JoinLayoutFiles(fields, messages, settings);
}

}  // namespace nahtstein

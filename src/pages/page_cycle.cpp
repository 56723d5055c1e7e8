#include "pages/page_cycle.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "support/messages.h"
#include "support/paths.h"

namespace nahtstein {

std::string LayoutNotOkMessage(const std::string& path) { return fmt::format("Anlage {} nicht OK!", path); }

bool LoadPageLayout(AnlageDoc& doc, const std::string& path, Messages& messages) {
  doc.Load(PathFromUtf8(path), messages);
  if (doc.loadedOk) return true;
  messages.Warn(LayoutNotOkMessage(path));
  return false;
}

bool RunPageOperation(const std::string& path, Messages& messages, const PageChange& change) {
  AnlageDoc doc;
  if (!LoadPageLayout(doc, path, messages)) return false;
  if (change && !change(doc)) return false;
  return doc.Save(PathFromUtf8(path), messages);
}

}  // namespace nahtstein

#include "pages/page_cycle.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "support/file_io.h"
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

bool LockLayout(LayoutLock& lock, const std::string& path, Messages& messages) {
  if (lock.Acquire(PathFromUtf8(path)) == FileError::kNone) return true;
  messages.Warn(
      fmt::format("Anlage {} wird gerade von einem anderen Nahtstein bearbeitet! Die Operation wurde nicht "
                  "ausgeführt; bitte später noch einmal versuchen.\n",
                  path));
  return false;
}

bool RunPageOperation(const std::string& path, Messages& messages, const PageChange& change) {
  LayoutLock lock;
  if (!LockLayout(lock, path, messages)) return false;
  AnlageDoc doc;
  if (!LoadPageLayout(doc, path, messages)) return false;
  if (change && !change(doc)) return false;
  return doc.Save(PathFromUtf8(path), messages, doc.loadedStamp ? &*doc.loadedStamp : nullptr);
}

}  // namespace nahtstein

/*
 * Lets Escape pass unasked unless typed input would be lost.
 */
#include "pages/page_keys.h"

#include "support/messages.h"

namespace nahtstein {

bool MayEndOnEscape(bool typedSinceApply, Messages& messages) {
  return !typedSinceApply || messages.Ask(kDiscardTypedQuestion);
}

}  // namespace nahtstein

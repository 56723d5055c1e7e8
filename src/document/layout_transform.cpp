/*
 * Moves a whole layout rigidly by passing each track and model record to its own transform.
 */
#include "document/layout_transform.h"

#include "document/anlage_doc.h"

namespace nahtstein {

void TransformLayout(AnlageDoc& doc, const RigidTransform& tr) {
  for (GleisRec& t : doc.tracks) TransformTrack(t, tr);
  for (ImmoRec& m : doc.immos) TransformImmo(m, tr);
}

}  // namespace nahtstein

// The rigid transform applied to a whole layout.
#pragma once

#include "geometry/rigid_transform.h"

namespace nahtstein {

class AnlageDoc;

// Every track element, then every placed model, deleted ones included.
void TransformLayout(AnlageDoc& doc, const RigidTransform& tr);

}  // namespace nahtstein

#include "operations/roll_edit.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/record_remover.h"
#include "document/removal.h"
#include "format/byte_stream.h"
#include "operations/turn.h"
#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

std::string RollAlreadyThereMessage(std::string_view name) {
  return fmt::format("Rollmaterial {} schon vorhanden!", ShownName(name));
}

std::string RollNotFoundMessage(std::string_view name) {
  return fmt::format("Rollmaterial {} nicht gefunden!", ShownName(name));
}

bool CheckRollParams(const RollParams& p, Messages& messages) {
  const RollMode m = p.mode;
  if (m == RollMode::kNone) {
    messages.Choice(kChooseOperation);
    return false;
  }
  const bool changes = m == RollMode::kChangeOne || m == RollMode::kChangeAll;
  if (changes && p.mass && *p.mass == 0) {
    messages.Warn(kInvalidMass);
    return false;
  }
  if ((m == RollMode::kChangeOne || m == RollMode::kDeleteOne) && p.oldName.empty()) {
    messages.Warn(kInvalidRolName);
    return false;
  }
  if ((m == RollMode::kChangeAll || m == RollMode::kDeleteAll) && p.oldRolFile.empty()) {
    messages.Warn(kInvalidRolFile);
    return false;
  }
  // A longer text would be cut when the layout is written.
  if (m == RollMode::kChangeOne && p.newName.size() > kMaxShortText) {
    messages.Warn(fmt::format("Der neue Name ist zu lang: {} Bytes, höchstens {}!", p.newName.size(), kMaxShortText));
    return false;
  }
  if (changes && p.newRolFile.size() > kMaxShortText) {
    messages.Warn(
        fmt::format("Die neue Rol-Datei ist zu lang: {} Bytes, höchstens {}!", p.newRolFile.size(), kMaxShortText));
    return false;
  }
  return true;
}

namespace {

// ApplyRollValues with the new model file made once for all the vehicles it goes to.
void ApplyRollValues(const RollParams& p, const SharedText& newRolFile, RollRec& r, RollDataSheets& sheets) {
  if (!newRolFile.empty() && newRolFile != r.rolFile) {
    r.rolFile = newRolFile;
    // Sizes the block from the new model's data sheet, all zero; a negative length
    // from a sheet gives no block.
    LoadRollDataSheet(r, sheets);
  }
  if (p.mass) r.mass = *p.mass;
  // A value not given keeps its stored bits (and the file form derived from them).
  const auto set = [](float& field, const auto& value) {
    if (value) field = static_cast<float>(*value);
  };
  set(r.driveForce, p.driveForce);
  set(r.brakeForce, p.brakeForce);
  set(r.friction, p.friction);
  set(r.wheelbase, p.wheelbase);
  set(r.overhangFront, p.overhangFront);
  set(r.overhangRear, p.overhangRear);
  if (p.mode == RollMode::kChangeOne && !p.newName.empty()) r.name = p.newName;
}

}  // namespace

void ApplyRollValues(const RollParams& p, RollRec& r, RollDataSheets& sheets) {
  ApplyRollValues(p, SharedText(p.newRolFile), r, sheets);
}

bool ApplyRollOperation(AnlageDoc& doc, const RollParams& p, RollDataSheets& sheets, Messages& messages) {
  if (p.mode == RollMode::kChangeOne && !p.newName.empty() && p.newName != p.oldName) {
    for (const RollRec& r : doc.rolls) {
      if (r.id != 0 && EqualsIgnoreAsciiCase(r.name, p.newName)) {
        messages.Warn(RollAlreadyThereMessage(p.newName));
        return false;
      }
    }
  }
  auto named = [&](const RollRec& r) { return r.id != 0 && EqualsIgnoreAsciiCase(r.name, p.oldName); };
  auto ofFile = [&](const RollRec& r) { return r.id != 0 && EqualsIgnoreAsciiCase(r.rolFile, p.oldRolFile); };

  const SharedText newRolFile(p.newRolFile);
  bool found = false;
  switch (p.mode) {
    case RollMode::kNone:
      return false;
    case RollMode::kChangeOne:
      for (RollRec& r : doc.rolls) {
        if (!named(r)) continue;
        ApplyRollValues(p, newRolFile, r, sheets);
        found = true;
        break;
      }
      break;
    case RollMode::kDeleteOne:
      for (RollRec& r : doc.rolls) {
        if (!named(r)) continue;
        RemoveRoll(doc, r.id);
        found = true;
        break;
      }
      break;
    case RollMode::kChangeAll:
      for (RollRec& r : doc.rolls)
        if (ofFile(r)) ApplyRollValues(p, newRolFile, r, sheets);
      return true;
    case RollMode::kDeleteAll: {
      // One batch: the live vehicles end as after repeated RemoveRoll calls, without a scan
      // of all vehicles per removal (the deleted ones are not saved, so their couplings
      // need not be kept up).
      RecordRemover remover(doc, RemovalBatch::kMany);
      for (size_t i = 0; i < doc.rolls.size(); ++i)
        if (ofFile(doc.rolls[i])) remover.RemoveRoll(doc.rolls[i].id);
      return true;
    }
    case RollMode::kTurn: {
      RollTurner turner(doc);
      for (size_t i = 0; i < doc.rolls.size() && !found; ++i)
        if (named(doc.rolls[i])) found = turner.Turn(i);
      break;
    }
  }
  if (!found) {
    messages.Warn(RollNotFoundMessage(p.oldName));
    return false;
  }
  return true;
}

}  // namespace nahtstein

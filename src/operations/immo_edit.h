// Changing, inserting and deleting placed models by name and nearest position, and
// finding the model whose exact values the Immobilien page shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

class AnlageDoc;
struct ImmoRec;

enum class ImmoMode { kNone = 0, kChange = 1, kDelete = 2, kInsert = 3 };

// What EditImmos does, in layout units.
struct ImmoParams {
  std::string immoName;  // the models to act on (change, delete), Windows-1252
  std::string newName;   // insert; rename when not empty
  ImmoMode mode = ImmoMode::kNone;
  bool removeDuplicates = false;
  bool haveXY = false;  // both X and Y given: act on the nearest model only
  int32_t x = 0, y = 0;
  // The stored z (100 below the shown height) and the heading in radians, counter-clockwise
  // from the x axis. Not given: a change keeps the model's own, an insert stands at height 0
  // and faces along the x axis.
  std::optional<int32_t> z;
  std::optional<double> angle;
};

// Models that belong to a track element (bridges, buffer stops); the page never changes,
// renames or deletes them. The prefixes compare ignoring case.
bool IsProtectedImmo(const ImmoRec& m);

// Index of the placed model (non-zero id) nearest to (x, y) among those whose name equals
// name ignoring ASCII case (every model when name is empty), optionally without the
// protected ones. Distance: (x - pos.x)^2 + (y - pos.y)^2 from 32-bit differences in 64-bit
// integers; on equal distances the first in array order.
std::optional<size_t> NearestImmo(const AnlageDoc& doc, std::string_view name, int32_t x, int32_t y,
                                  bool skipProtected);

// The page's change: change, delete or insert by params.mode, then, when asked, remove the
// duplicates. A change with X and Y moves the nearest model there, keeping its height and
// heading where they are not given. Names must be checked by the caller (not empty where needed, at most 255
// bytes). False only when an insert finds all 65535 ids taken (after a message).
class Messages;
bool EditImmos(AnlageDoc& doc, const ImmoParams& params, Messages& messages);

// The model "Exakte Werte" shows: the nearest to (x, y) of that name, protected names
// included; every model when name is empty.
std::optional<size_t> FetchExactImmo(const AnlageDoc& doc, std::string_view name, int32_t x, int32_t y);

}  // namespace nahtstein

// Strands: chains of connected track elements, followed from a start element through the
// elements' links (switches by their current setting) until a marker element, the element
// named as the last one, or an open end.
//
// Where a strand begins and ends comes from one MarkerSpec per running program: either
// from the marker models placed in the layout, or from element numbers entered in the
// "Marker definieren" dialog. The helpers read a document whose links are resolved
// (ResolveLinks); WalkStrand resolves them itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/gleis_rec.h"

namespace nahtstein {

class AnlageDoc;
class Messages;

// Where a strand starts: MarkerSpec::direction. The dialog stores these three; a stored
// value above 2 is shown as backward.
enum StrandDirection : int16_t {
  kStrandFromMarkers = 0,  // from the marker models placed in the layout
  kStrandForward = 1,      // enter startId at its end 1
  kStrandBackward = 2,     // enter startId at its end 2
};

struct MarkerSpec {
  MarkerSpec() = default;
  MarkerSpec(int32_t start, int16_t dir, int32_t end) : startId(start), direction(dir), endId(end) {}

  int32_t startId = 0;                     // first element of the strand, used when direction != 0
  int16_t direction = kStrandFromMarkers;  // a StrandDirection
  int32_t endId = 0;                       // last element, still visited; 0 or negative: none
  // Set by the dialog when one of its texts is no element number: the warning that says so.
  // Every walk then fails with it instead of guessing a strand.
  std::string refusal;
  friend bool operator==(const MarkerSpec&, const MarkerSpec&) = default;
};

// Models of the start markers (compared ignoring case). The strand leaves a _Marker01
// element through its end 2 and a _Marker02 element through its end 1.
inline constexpr std::string_view kMarker01Model = "\\Bruecken\\_Marker01.mod";
inline constexpr std::string_view kMarker02Model = "\\Bruecken\\_Marker02.mod";
// Start of the name of any element that stops a walk (case-sensitive).
inline constexpr std::string_view kMarkerNamePrefix = "\\Bruecken\\_Marker";

inline constexpr std::string_view kMarkerNotFound = "Marker nicht gefunden!\n";
// "Gleis Nr. %d nicht gefunden!\n": no element has this number (the dialog's start).
std::string TrackNumberNotFoundMessage(int32_t number);
inline constexpr std::string_view kTooManyTracks = "Zu viele Gleise oder Endlosschleife!\n";
inline constexpr std::string_view kEndMarkerNotReached = "Endemarker wurde nicht erreicht!\n";

// A walk's position: the element (index into doc.tracks) and the 1-based end by which the
// walk entered it. kNoIndex: the walk has run off an open end.
struct StrandCursor {
  int32_t track = kNoIndex;
  uint16_t end = 0;
  bool IsNull() const { return track == kNoIndex; }
  friend bool operator==(const StrandCursor&, const StrandCursor&) = default;
};

struct StartMarker {
  size_t track;      // index into doc.tracks
  uint16_t exitEnd;  // 2 for _Marker01, 1 for _Marker02
};

// The first start marker in list order: a type-6 element carrying one of the two models.
std::optional<StartMarker> FindStartMarker(const AnlageDoc& doc);
// The strand's first element: startId entered at `direction`, or the neighbour beyond the
// start marker's exit end, entered at the end that touches the marker. Null when there is
// none (also for a startId outside 1..65535, which no element can have).
StrandCursor FindStrandStart(const AnlageDoc& doc, const MarkerSpec& spec);
// The element stops a walk and is never visited: type 6 with a model, and a name that
// begins with kMarkerNamePrefix.
bool IsMarker(const GleisRec& t);
// The element carries one of the two start marker models (kMarker01Model, kMarker02Model).
bool IsStartMarker(const GleisRec& t);
// The element is the strand's last one: its id equals endId.
bool IsStrandEnd(const GleisRec& t, const MarkerSpec& spec);

// The end by which a walk that entered t at entryEnd leaves it: a switch or three-way
// switch entered at end 1 follows its setting, every other entry leaves by end 1; any
// other element is passed from end 1 to end 2 or back to end 1.
uint16_t ExitEnd(const GleisRec& t, uint16_t entryEnd);
// The same for a cursor; a null cursor counts as a two-ended element.
uint16_t ExitEnd(const AnlageDoc& doc, StrandCursor c);
// The neighbour beyond end `end` of element `track`, entered at the end that touches it;
// null at an open end (or an end number without a link slot).
StrandCursor Beyond(const AnlageDoc& doc, int32_t track, uint16_t end);
// The neighbour beyond c's exit end.
StrandCursor StepStrand(const AnlageDoc& doc, StrandCursor c);

// What a visit tells the walk to do next.
struct StrandVerdict {
  enum Kind : uint8_t {
    kContinue,  // step on by ExitEnd (taken after the visit, so it sees the visit's changes)
    kStop,      // end the walk with success
    kLeaveBy,   // step on by end `exitEnd` instead of ExitEnd
  };
  Kind kind = kContinue;
  uint16_t exitEnd = 0;

  static StrandVerdict Continue() { return {}; }
  static StrandVerdict Stop() { return {kStop, 0}; }
  static StrandVerdict LeaveBy(uint16_t end) { return {kLeaveBy, end}; }
};

// The operation's work on one element. The cursor's element is doc.tracks[c.track]; the
// visit may append elements (indices stay valid).
using StrandVisit = std::function<StrandVerdict(StrandCursor c)>;

inline constexpr int kMaxStrandSteps = 5000;

struct StrandWalkOptions {
  // Also end with success at a cursor whose entry end is 0 (a copy joined nowhere).
  bool stopAtEndZero = false;
  // Take IsStrandEnd before the visit rather than after it, for visits that change the
  // element's id (deletion zeroes it).
  bool strandEndBeforeVisit = false;
  // Begin here instead of at FindStrandStart (a strand that an operation has just built);
  // a null cursor fails like a missing start marker.
  std::optional<StrandCursor> start;
  // Steps before the walk counts as endless; the failure comes after maxSteps + 2 visits.
  int maxSteps = kMaxStrandSteps;
};

// The common walk: resolve the links, find the start, then visit element after element.
// Ends with success at a marker (not visited), after the strand's last element, or at an
// open end when no endId is set. Fails with the refusal the marker settings carry, with kMarkerNotFound (no
// start marker) or TrackNumberNotFoundMessage (no element with the start number), kTooManyTracks
// (more than 5001 steps, so a closed loop fails after 5002 visits) or
// kEndMarkerNotReached (an open end while endId > 0). Visits made before a failure stay.
bool WalkStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, const StrandVisit& visit,
                StrandWalkOptions options = {});

// The elements the common walk visits, as indices into doc.tracks in walk order (an
// element met twice is listed twice). Resolves the links and changes nothing else. False
// with the walk's message where the walk fails; the list then holds the visits made.
bool ListStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, std::vector<size_t>& visited);

}  // namespace nahtstein

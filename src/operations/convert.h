// Model-carrying elements and buffer stops: bridges turned into plain track plus a placed
// model, or into plain track alone; buffer-stop models put at the open ends of end tracks;
// model elements whose model is a buffer stop turned into an end track with a buffer-stop
// placed model. Each works on the whole layout or on the marked strand.
//
// New placed models take the lowest free id at the moment they are made. Before anything
// is added, an operation counts what it will add and refuses when the layout would hold
// more than 65535 placed models or a new name would not fit its 255-byte field; nothing
// has changed then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nahtstein {

class AnlageDoc;
class IdAllocator;
class Messages;
class StringSet;
struct GleisRec;
struct MarkerSpec;

// What an operation works on.
enum ConvertMode : int {
  kConvertNothing = 0,
  kConvertLayout = 1,  // the whole layout
  kConvertStrand = 2,  // the marked strand
};

inline constexpr int32_t kBridgeImmoWidth = 1000;
inline constexpr int32_t kBufferStopStub = 550;  // length of the stub a two-ended element becomes
inline constexpr int32_t kBufferStopLength = 200;
inline constexpr int32_t kBufferStopWidth = 100;

// The placed-model name of a model element: ".." and the model without the extension of
// its file name ("\\Bruecken\\Bruecke1.mod" -> "..\\Bruecken\\Bruecke1"; a model without
// extension keeps its whole name).
std::string BridgeImmoName(std::string_view model);
// "..\\Prellbock\\" and the buffer-stop title.
std::string BufferStopImmoName(std::string_view title);

// t would become plain track plus a placed model: type 6 with a model, no
// attached model, not a marker.
bool MakesBridgeImmo(const AnlageDoc& doc, const GleisRec& t);
// t would get a buffer stop: at most two ends, no attached model, and with two
// ends an open end 2.
bool TakesBufferStop(const AnlageDoc& doc, const GleisRec& t);

// The single-element forms do nothing when all 65535 ids are taken.
// When MakesBridgeImmo holds: appends the placed model standing on the element (midpoint,
// start direction, chord length in three dimensions, width 1000), then makes the element a
// plain "Gleis". The model is not attached in memory; loading attaches it again.
void ModelElementToImmo(AnlageDoc& doc, size_t t, IdAllocator& ids);
void ModelElementToImmo(AnlageDoc& doc, size_t t);
// When TakesBufferStop holds: a two-ended element becomes a straight stub of 550 along its
// start direction; the element becomes an end track named "Gleis" carrying a new
// buffer-stop model `name` (200 x 100) at its buffer-stop point, facing its end direction.
void AddBufferStop(AnlageDoc& doc, size_t t, const std::string& name, IdAllocator& ids);
void AddBufferStop(AnlageDoc& doc, size_t t, const std::string& name);
// Levels the element at the height of the neighbour's end that touches its end 1 (links
// resolved); nothing when end 1 is open.
void SnapEndHeights(AnlageDoc& doc, size_t t);

// The title that names a model element's model in the page's model list, and that a typed
// title is compared with (ignoring case): the model's path below "\\Bruecken\\" without its
// ".mod" ("\\Bruecken\\Bruecke1.mod" -> "Bruecke1", "\\Bruecken\\Sub\\Deck.mod" ->
// "Sub\\Deck"), so that a typed "<title>" matches "\\bruecken\\<title>.mod"; a model
// elsewhere or of another kind is named by its whole text, which is unique too. A part of
// model's text.
std::string_view ModelTitle(std::string_view model);

// "konvertieren nach" "Immobilie". A given model title (matched by ModelTitle) always
// works on the whole layout.
bool ConvertModelsToImmos(AnlageDoc& doc, int mode, std::string_view modelTitle, const MarkerSpec& spec,
                          Messages& messages);
// "konvertieren nach" "Gleis": as above without placed models; on the whole layout every
// matching type-6 element becomes plain track, markers and carriers of a model included.
bool ConvertModelsToTrack(AnlageDoc& doc, int mode, std::string_view modelTitle, const MarkerSpec& spec,
                          Messages& messages);
// Buffer stops "..\\Prellbock\\<title>" at every end track, or at the first end track of
// the strand (the walk ends there).
bool AddBufferStops(AnlageDoc& doc, int mode, std::string_view title, const MarkerSpec& spec, Messages& messages);
// "Prellbock-Modell %s nicht gefunden!\n": the title names none of the host's buffer-stop models.
std::string BufferStopNotFoundMessage(std::string_view title);

// "konvertieren nach" "Prellbock": model elements whose model is the buffer stop `title`
// ("\\Bruecken\\<title>.mod"), or with an empty title any of bufferStopModels, are levelled
// to their neighbour and get the buffer stop of their model's title. On the strand the
// walk ends at the first such element. A title that is not one of bufferStopModels fails
// with a warning naming it.
bool ConvertBufferStopModels(AnlageDoc& doc, int mode, std::string_view title, const StringSet& bufferStopModels,
                             const MarkerSpec& spec, Messages& messages);

}  // namespace nahtstein

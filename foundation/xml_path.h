// Path-based XML reading: Expat fed in 4096-byte pieces, with the open elements kept as a path
// (":kdr:portfolio:lot"), each open element's attributes and collected text.
//
// Depth counts open elements (0 before the root, 1 inside it). At most kXmlPathMaxDepth elements
// are tracked: deeper elements, their attributes and their text are skipped, and the callbacks
// never see them. Each tracked element keeps its first kXmlPathMaxAttributes attributes; the
// rest are ignored. Text collected per element stops at kXmlPathMaxText bytes (every field that
// keeps a text is much smaller). Texts and names are UTF-8 as Expat delivers them.
//
// External entities are never loaded, and a document that declares entities is refused as not
// well-formed. One parse state belongs to one parse on one thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/status.h"

inline constexpr int kXmlPathMaxDepth = 19;
inline constexpr int kXmlPathMaxAttributes = 20;
inline constexpr std::size_t kXmlPathMaxText = 1 << 20;
inline constexpr std::size_t kXmlPathPiece = 4096;

using XmlAttrs = std::vector<std::pair<std::string, std::string>>;

// One open element.
struct XmlPathLevel {
    bool has_text = false;  // some character data arrived directly inside the element
    std::string text;
    XmlAttrs attributes;
};

struct XmlPathState {
    int depth = 0;
    std::string path;                  // ":" + name per tracked open element
    std::vector<XmlPathLevel> levels;  // index depth-1 is the innermost tracked element
    int skipped = 0;                   // open elements beyond the depth limit
    // Emptied levels kept for the next elements, so their buffers are not made again.
    std::vector<XmlPathLevel> spare;
};

// Where and why a parse failed.
struct XmlPathError {
    std::string text;  // Expat's error text, or the read error
    long line = 0;
    long column = 0;
};

// Called after a tracked element was opened (its level is the top) and before it is closed
// (still the top); user is the parse's own pointer.
struct XmlPathCallbacks {
    void (*start)(XmlPathState* state, void* user) = nullptr;
    void (*end)(XmlPathState* state, void* user) = nullptr;
};

// Empties the state: depth 0, empty path, no levels.
void XmlPath_Clear(XmlPathState* state);

// Appends length bytes to the text of the innermost tracked element (up to kXmlPathMaxText);
// nothing while inside a skipped element.
void Port_XmlText(XmlPathState* state, const char* piece, int length);

// The value of the first attribute whose name equals name ignoring ASCII case; fallback when
// there is none. Points into attrs.
const char* Port_XmlAttr(const char* name, const char* fallback, const XmlAttrs& attrs);

// The index of the entry of the null-terminated list that equals text exactly; 0 when none (and
// for null).
int Port_XmlIndex(const char* text, const char* const* names);

// Drops the innermost tracked element: its text and attributes, its part of the path. Nothing
// at depth 0.
void Port_XmlPop(XmlPathState* state);

// The innermost tracked element; null at depth 0.
XmlPathLevel* XmlPath_Top(XmlPathState* state);

// Parses the stream to its end, reading kXmlPathPiece bytes at a time. 0; -2 "XML parser
// creation failed"; -100 when Expat gives no buffer; -2 "Could not read file" on a read error; -202
// when the text is not well-formed (Expat's text, line and column in *error when given). Open
// levels stay in the state for the caller to pop.
[[nodiscard]] StatusCode XmlPath_ParseFile(std::FILE* file, XmlPathState* state,
                                           const XmlPathCallbacks& callbacks, void* user,
                                           XmlPathError* error);

// As XmlPath_ParseFile over bytes in memory (fed in the same pieces).
[[nodiscard]] StatusCode XmlPath_ParseBytes(std::string_view bytes, XmlPathState* state,
                                            const XmlPathCallbacks& callbacks, void* user,
                                            XmlPathError* error);

/*
 * Feeds XML to Expat piece by piece and keeps, for the caller's callbacks, the path, attributes
 * and text of the elements currently open. The two entry points differ in how they fill a buffer
 * and share Parse, whose handlers push a level at a start tag, add text to the top level and pop
 * it at the end tag. Popped levels wait in spare so their memory is used again. Parse does not
 * reset the state, so one left over from a failed parse has to go through XmlPath_Clear before the
 * next.
 */
#include "foundation/xml_path.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

// Reaches the handlers as Expat's user data. It can live on Parse's stack, since the handlers run
// inside XML_ParseBuffer.
struct Context {
    XmlPathState* state;
    const XmlPathCallbacks* callbacks;
    void* user;
    XML_Parser parser;
};

bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(*a) != lower(*b)) return false;
    }
    // True only when both strings end together: "versio" against "version" leaves a terminator
    // facing 'n'.
    return *a == *b;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<Context*>(data);
    XmlPathState* state = context->state;
    // Once an element is skipped, the elements inside it are counted too, so that OnEnd can pair
    // the end tags and resume tracking when the count is back at 0.
    if (state->skipped > 0 || state->depth >= kXmlPathMaxDepth) {
        ++state->skipped;
        return;
    }
    ++state->depth;
    state->path += ':';
    state->path += name;
    XmlPathLevel level;
    if (!state->spare.empty()) {
        level = std::move(state->spare.back());
        state->spare.pop_back();
    }
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) {
        if (static_cast<int>(level.attributes.size()) >= kXmlPathMaxAttributes) break;
        level.attributes.emplace_back(attributes[i], attributes[i + 1]);
    }
    state->levels.push_back(std::move(level));
    // Called after the push, so XmlPath_Top already gives the new element with its attributes.
    if (context->callbacks->start) context->callbacks->start(state, context->user);
}

void XMLCALL OnEnd(void* data, const XML_Char* /*name*/) {
    auto* context = static_cast<Context*>(data);
    XmlPathState* state = context->state;
    if (state->skipped > 0) {
        --state->skipped;
        return;
    }
    // The callback comes before the pop, while path, text and attributes are still those of the
    // closing element.
    if (context->callbacks->end) context->callbacks->end(state, context->user);
    Port_XmlPop(state);
}

void XMLCALL OnText(void* data, const XML_Char* piece, int length) {
    Port_XmlText(static_cast<Context*>(data)->state, piece, length);
}

// Entity declarations serve no portfolio or answer; refusing them closes the door on entity
// expansion tricks whatever Expat's own limits are.
void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    // XML_FALSE makes the stop final: XML_ParseBuffer then reports an error and Parse returns
    // kStatusBadArgument.
    XML_StopParser(static_cast<Context*>(data)->parser, XML_FALSE);
}

void FillError(XML_Parser parser, XmlPathError* error) {
    if (!error) return;
    error->text = XML_ErrorString(XML_GetErrorCode(parser));
    error->line = static_cast<long>(XML_GetCurrentLineNumber(parser));
    error->column = static_cast<long>(XML_GetCurrentColumnNumber(parser));
}

// Runs the parse over pieces that next() fills (returns the byte count, or -1 on a read error).
template <typename NextPiece>
StatusCode Parse(XmlPathState* state, const XmlPathCallbacks& callbacks, void* user,
                 XmlPathError* error, NextPiece next) {
    ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser) {
        Status_SetMessage("XML parser creation failed");
        return kStatusAppError;
    }
    Context context{state, &callbacks, user, parser.get()};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetEntityDeclHandler(parser.get(), OnEntityDecl);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(kXmlPathPiece));
        if (!buffer) return kStatusNoMemory;
        const long count = next(static_cast<char*>(buffer));
        if (count < 0) {
            if (error) error->text = "Could not read file";
            Status_SetMessage("Could not read file");
            return kStatusAppError;
        }
        // An empty read is handed on as the final buffer, which lets Expat report elements left
        // open or a document with no root.
        const bool last = count == 0;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(count), last) != XML_STATUS_OK) {
            FillError(parser.get(), error);
            return kStatusBadArgument;
        }
        if (last) return kStatusOk;
    }
}

}  // namespace

void XmlPath_Clear(XmlPathState* state) {
    if (!state) return;
    state->depth = 0;
    state->path.clear();
    state->levels.clear();
    state->spare.clear();
    state->skipped = 0;
}

void Port_XmlText(XmlPathState* state, const char* piece, int length) {
    if (!state || !piece || length <= 0 || state->skipped > 0 || state->levels.empty()) return;
    XmlPathLevel& level = state->levels.back();
    level.has_text = true;
    // The min keeps the unsigned subtraction from wrapping. With room for 10 more characters, a
    // piece of 25 adds its first 10, and later ones add nothing.
    const std::size_t room = kXmlPathMaxText - std::min(level.text.size(), kXmlPathMaxText);
    level.text.append(piece, std::min(static_cast<std::size_t>(length), room));
}

const char* Port_XmlAttr(const char* name, const char* fallback, const XmlAttrs& attrs) {
    if (!name) return fallback;
    for (const auto& [key, value] : attrs) {
        // Borrowed from attrs: the pointer is good while that list stays unchanged. Of equal names
        // the first wins.
        if (EqualsIgnoringCase(key.c_str(), name)) return value.c_str();
    }
    return fallback;
}

int Port_XmlIndex(const char* text, const char* const* names) {
    if (!text || !names) return 0;
    for (int i = 0; names[i]; ++i) {
        if (std::strcmp(names[i], text) == 0) return i;
    }
    return 0;
}

void Port_XmlPop(XmlPathState* state) {
    // The levels are taken as matching depth one for one: back() needs a non-empty vector.
    if (!state || state->depth <= 0) return;
    XmlPathLevel& top = state->levels.back();
    top.has_text = false;
    top.text.clear();
    top.attributes.clear();
    state->spare.push_back(std::move(top));
    state->levels.pop_back();
    --state->depth;
    const std::size_t colon = state->path.rfind(':');
    state->path.erase(colon == std::string::npos ? 0 : colon);
}

XmlPathLevel* XmlPath_Top(XmlPathState* state) {
    if (!state || state->levels.empty()) return nullptr;
    // The next start or end tag can move or remove the level, so the pointer should not be kept
    // across callbacks.
    return &state->levels.back();
}

StatusCode XmlPath_ParseFile(std::FILE* file, XmlPathState* state,
                             const XmlPathCallbacks& callbacks, void* user, XmlPathError* error) {
    if (!file || !state) return kStatusBadArgument;
    return Parse(state, callbacks, user, error, [file](char* buffer) -> long {
        const std::size_t count = std::fread(buffer, 1, kXmlPathPiece, file);
        // fread gives 0 at the end of the file and on an error; ferror tells the two apart, so a
        // failed read is not mistaken for the end.
        if (count == 0 && std::ferror(file)) return -1;
        return static_cast<long>(count);
    });
}

StatusCode XmlPath_ParseBytes(std::string_view bytes, XmlPathState* state,
                              const XmlPathCallbacks& callbacks, void* user, XmlPathError* error) {
    if (!state) return kStatusBadArgument;
    std::size_t offset = 0;
    return Parse(state, callbacks, user, error, [&](char* buffer) -> long {
        const std::size_t count = std::min(kXmlPathPiece, bytes.size() - offset);
        // An empty view may hold a null data pointer, which memcpy must not get even for 0 bytes.
        if (count) std::memcpy(buffer, bytes.data() + offset, count);
        offset += count;
        return static_cast<long>(count);
    });
}

// Building requests and reading replies in the engine tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "comm/mesg.h"
#include "engine/exchange.h"
#include "engine/qsip_reply.h"
#include "foundation/dates.h"

namespace qmk_test {

inline DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

inline MesgPtr NewMesg(int type) {
    Mesg* m = nullptr;
    if (Mesg_Create(&m) == 0) return nullptr;
    MesgPtr owned(m);
    if (Mesg_PutShort(m, MESG_TAG_TYPE, static_cast<std::uint16_t>(type)) == 0) return nullptr;
    return owned;
}

// A data request as the engine sends it: the date only when not 0, the want vector of the
// bytes listed, the high/low text when given.
inline MesgPtr SymbolRequest(const char* identifier, DateSerial date,
                             std::initializer_list<int> want, const char* hilo = nullptr) {
    MesgPtr m = NewMesg(MESG_TYPE_REQ_SYMBOL);
    if (date != 0) (void)Mesg_PutLong(m.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date));
    (void)Mesg_PutString(m.get(), MESG_TAG_SYMBOL, identifier);
    std::uint8_t bytes[kWantSize] = {};
    for (int b : want) bytes[b] = 1;
    (void)Mesg_PutBytes(m.get(), MESG_TAG_WANT, bytes, kWantSize);
    if (hilo != nullptr) (void)Mesg_PutString(m.get(), MESG_TAG_HILO, hilo);
    return m;
}

inline std::vector<std::uint8_t> Bytes(const Mesg* m) {
    const std::uint8_t* buffer = nullptr;
    std::uint32_t length = 0;
    (void)Mesg_GetBuffer(m, &buffer, &length);
    return std::vector<std::uint8_t>(buffer, buffer + length);
}

// The tags of a message in order, the type tag included.
inline std::vector<int> Tags(const Mesg* m) {
    std::vector<int> tags;
    for (MesgItem item = Mesg_FirstItem(m); item && Mesg_ItemTag(item) != kMesgEndTag;
         item = Mesg_NextItem(item)) {
        tags.push_back(Mesg_ItemTag(item));
    }
    return tags;
}

// The items of a message as (tag, value bytes), without the listed tags.
inline std::vector<std::pair<int, std::string>> ItemsWithout(const Mesg* m,
                                                             std::initializer_list<int> skip) {
    std::vector<std::pair<int, std::string>> items;
    for (MesgItem item = Mesg_FirstItem(m); item && Mesg_ItemTag(item) != kMesgEndTag;
         item = Mesg_NextItem(item)) {
        const int tag = Mesg_ItemTag(item);
        bool skipped = false;
        for (int s : skip) skipped = skipped || s == tag;
        if (skipped) continue;
        const auto* value = reinterpret_cast<const char*>(Mesg_ItemValue(item));
        items.emplace_back(tag, std::string(value, value + Mesg_ItemLength(item)));
    }
    return items;
}

inline int Short(const Mesg* m, int tag) {
    std::uint16_t v = 0;
    if (Mesg_GetShort(m, static_cast<std::uint16_t>(tag), &v) == 0) return -99999;
    return static_cast<std::int16_t>(v);
}

inline std::int64_t Long(const Mesg* m, int tag) {
    std::uint32_t v = 0;
    if (Mesg_GetLong(m, static_cast<std::uint16_t>(tag), &v) == 0) return -99999;
    return static_cast<std::int32_t>(v);
}

// The text of a text or double item; "<absent>" when the tag is missing.
inline std::string Text(const Mesg* m, int tag) {
    const char* t = nullptr;
    if (Mesg_GetString(m, static_cast<std::uint16_t>(tag), &t) == 0) return "<absent>";
    return t;
}

}  // namespace qmk_test

// qmkdev train: the Training Mode simulator's replies to one data request.
//   train IDENTIFIER DATE WANT... [--hilo TEXT]
//       DATE is yyyy-mm-dd, or 0 for the static data; each WANT is a want byte (0 to 37) to
//       set. One line "type<TAB>tag<TAB>value" per item of each reply, in reply order: the
//       reply's message type, the item's tag and its value (shorts signed, longs as numbers,
//       texts and doubles as their text, anything else in hex).
#include <cstdio>
#include <string>
#include <vector>

#include "comm/mesg.h"
#include "engine/qsip_reply.h"
#include "engine/train.h"
#include "foundation/dates.h"
#include "tools/qmkdev/command.h"

namespace {

DataWire WireOf(int tag) {
    switch (tag) {
        case MESG_TAG_TYPE:
            return kWireShort;
        case MESG_TAG_DATE:
            return kWireLong;
        case MESG_TAG_SYMBOL:
        case MESG_TAG_TV_CURRTYPE:
            return kWireText;
        case MESG_TAG_TV_CURRRATE:
            return kWireDouble;
        default:
            return DataTag_GetWire(tag);
    }
}

std::string ShowItem(const Mesg* reply, MesgItem item) {
    const int tag = Mesg_ItemTag(item);
    const auto t = static_cast<std::uint16_t>(tag);
    switch (WireOf(tag)) {
        case kWireShort: {
            std::uint16_t v = 0;
            if (Mesg_GetShort(reply, t, &v) != 0) return std::to_string(static_cast<int16_t>(v));
            break;
        }
        case kWireLong: {
            std::uint32_t v = 0;
            if (Mesg_GetLong(reply, t, &v) != 0) return std::to_string(static_cast<int32_t>(v));
            break;
        }
        case kWireText:
        case kWireDouble: {
            const char* text = nullptr;
            if (Mesg_GetString(reply, t, &text) != 0) return text;
            break;
        }
        case kWireNone:
            break;
    }
    std::string hex;
    const std::uint8_t* value = Mesg_ItemValue(item);
    char buf[3];
    for (std::uint32_t i = 0; i < Mesg_ItemLength(item); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", value[i]);
        hex += buf;
    }
    return hex;
}

int TrainCommand(const QmkdevArgs& args) {
    const char* usage = "usage: train IDENTIFIER yyyy-mm-dd|0 WANT... [--hilo TEXT]";
    if (args.size() < 2) return Qmkdev_Fail(usage);
    DateSerial date = 0;
    if (args[1] != "0") {
        date = Date_Parse(args[1].c_str(), kDateYyyyMmDdAny);
        // The parser carries a day or month over; a typing slip must not ask another date.
        if (date == 0 || args[1] != Date_Format(date, kDateIso)) {
            return Qmkdev_Fail("not a date (yyyy-mm-dd): " + args[1]);
        }
    }
    std::uint8_t want[kWantSize] = {};
    std::string hilo;
    bool has_hilo = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--hilo") {
            if (i + 1 >= args.size()) return Qmkdev_Fail(usage);
            hilo = args[++i];
            has_hilo = true;
            continue;
        }
        long byte = 0;
        if (!Qmkdev_ParseLong(args[i], &byte) || byte < 0 || byte >= kWantSize) {
            return Qmkdev_Fail("not a want byte (0 to 37): " + args[i]);
        }
        want[byte] = 1;
    }

    Mesg* raw = nullptr;
    if (Mesg_Create(&raw) == 0) return Qmkdev_Fail("out of memory");
    MesgPtr request(raw);
    bool put = Mesg_PutShort(raw, MESG_TAG_TYPE, MESG_TYPE_REQ_SYMBOL) != 0;
    if (date != 0) put = put && Mesg_PutLong(raw, MESG_TAG_DATE, static_cast<uint32_t>(date));
    put = put && Mesg_PutString(raw, MESG_TAG_SYMBOL, args[0].c_str()) != 0;
    put = put && Mesg_PutBytes(raw, MESG_TAG_WANT, want, kWantSize) != 0;
    if (has_hilo) put = put && Mesg_PutString(raw, MESG_TAG_HILO, hilo.c_str()) != 0;
    if (!put) return Qmkdev_Fail("out of memory");

    std::vector<MesgPtr> replies;
    if (Train_Reply(raw, &replies) != kStatusOk) return Qmkdev_Fail("out of memory");
    for (const MesgPtr& reply : replies) {
        std::uint16_t type = 0;
        (void)Mesg_GetShort(reply.get(), MESG_TAG_TYPE, &type);
        for (MesgItem item = Mesg_FirstItem(reply.get()); item && Mesg_ItemTag(item) != kMesgEndTag;
             item = Mesg_NextItem(item)) {
            std::printf("%u\t%u\t%s\n", static_cast<unsigned>(type),
                        static_cast<unsigned>(Mesg_ItemTag(item)),
                        ShowItem(reply.get(), item).c_str());
        }
    }
    return 0;
}

const QmkdevRegistrar registrar("train", "  train IDENTIFIER yyyy-mm-dd|0 WANT... [--hilo TEXT]\n",
                                TrainCommand);

}  // namespace

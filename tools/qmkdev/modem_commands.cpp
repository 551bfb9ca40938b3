// qmkdev modem: the modem link's frames and checks.
//   modem crc TEXT            the CRC-16/XMODEM of the text, four upper-case hex digits
//   modem frame KIND SEQ [TEXT]
//                             the link frame of kind 0 to 2 and sequence 0 to 255, in hex
//   modem receive HEX         what a fresh receiver makes of the bytes: "data", "answers" and
//                             "acks" in hex, then "damaged", "duplicates", "repeats", "skipped"
//   modem list                the serial modems, one device name a line
#include <cstdio>
#include <string>
#include <vector>

#include "comm/modem.h"
#include "foundation/list.h"
#include "tools/qmkdev/command.h"

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (text.find_first_not_of("0123456789abcdefABCDEF", i) < i + 2 ||
            std::sscanf(text.c_str() + i, "%2x", &value) != 1) {
            return false;
        }
        out->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

int Frame(const QmkdevArgs& args) {
    long kind = 0;
    long sequence = 0;
    if (!Qmkdev_ParseLong(args[1], &kind) || !Qmkdev_ParseLong(args[2], &sequence) || kind < 0 ||
        kind > 255 || sequence < 0 || sequence > 255) {
        return Qmkdev_Fail("kind and sequence are numbers 0 to 255");
    }
    const std::string data = args.size() > 3 ? args[3] : "";
    std::vector<uint8_t> frame;
    if (Link_BuildFrame(static_cast<uint8_t>(kind), static_cast<uint8_t>(sequence), data.data(),
                        data.size(), &frame) != 0) {
        return Qmkdev_Fail("a frame has kind 0 to 2 and at most 250 data bytes");
    }
    std::printf("%s\n", Hex(frame).c_str());
    return 0;
}

int Receive(const std::string& hex) {
    std::vector<uint8_t> bytes;
    if (!ParseHex(hex, &bytes)) return Qmkdev_Fail("not a hex text: " + hex);
    LinkReceiver receiver;
    LinkResult result;
    Link_Receive(&receiver, bytes.data(), bytes.size(), &result);
    std::printf("data\t%s\nanswers\t%s\nacks\t%s\n", Hex(result.data).c_str(),
                Hex(result.answers).c_str(), Hex(result.acks).c_str());
    std::printf("damaged\t%d\nduplicates\t%d\nrepeats\t%d\nskipped\t%d\n", result.damaged,
                result.duplicates, result.repeat_requests, result.skipped);
    return 0;
}

int ListModems() {
    const ListPtr list = List_Make();
    if (!list) return Qmkdev_Fail("out of memory");
    const StatusCode rc = Modem_List(list.get());
    if (rc == 0) {
        for (const char* name : List_Items<const char>(list.get())) std::printf("%s\n", name);
    }
    return rc == 0 ? 0 : Qmkdev_Fail("cannot list the serial devices");
}

int ModemCommand(const QmkdevArgs& args) {
    if (args.size() == 2 && args[0] == "crc") {
        std::printf("%04X\n", Crc16_Xmodem(args[1].data(), args[1].size()));
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "frame") return Frame(args);
    if (args.size() == 2 && args[0] == "receive") return Receive(args[1]);
    if (args.size() == 1 && args[0] == "list") return ListModems();
    return Qmkdev_Fail(
        "usage: modem crc TEXT | modem frame KIND SEQ [TEXT] | modem receive HEX | modem list");
}

const QmkdevRegistrar registrar("modem",
                                "  modem crc TEXT\n  modem frame KIND SEQ [TEXT]\n"
                                "  modem receive HEX\n  modem list\n",
                                ModemCommand);

}  // namespace

/*
 * Builds and checks the frames of a serial link, turns telephony result codes into status codes,
 * and lists the kernel's serial modems. Link_BuildFrame writes the head and both CRCs;
 * Link_Receive gathers arriving bytes in LinkReceiver::pending, has Link_ParseHead test each head,
 * and puts data, acknowledgements and answers to send into a LinkResult. All line state lives in
 * the caller's LinkReceiver, so each line needs its own, kept between calls. The modem part shares
 * one global, the class folder, which must be set before Modem_List or Talk_CreateModemClient runs
 * to have an effect on them.
 */
#include "comm/modem.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/list.h"
#include "foundation/log.h"

namespace {

constexpr uint8_t kMarker[3] = {0x7F, 0x7F, 0x01};
// Kept out of kTapiTexts because it maps to a status code of its own and stores no text.
constexpr uint32_t kTapiNoMem = 0x80000044;
constexpr const char* kDefaultClassFolder = "/sys/class/tty";

// Entry i is the CRC of the single byte i. The byte starts in the high half and is shifted out bit
// by bit; each 1 leaving at the top XORs in the polynomial. For i = 1, seven shifts take 0x0100 to
// 0x8000 and the eighth pushes the bit out, so table[1] is 0x1021.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

struct TapiText {
    uint32_t code;
    const char* text;
};

constexpr TapiText kTapiTexts[] = {
    {0x80000005, "The modem is currently unavailable"},
    {0x8000000E, "Incomplete Dialing Properties"},
    {0x80000010, "Invalid phone number"},
    {0x80000016, "Invalid bearer mode"},
    {0x8000001E, "Invalid card"},
    {0x8000002D, "Invalid allocate"},
    {0x80000042, "No modems found"},
    {0x80000043, "No modem drivers found"},
    {0x80000048, "Operation failed"},
    {0x8000004B, "The modem is currently in use by another application"},
    {0x80000052, "TAPI is reinitializing"},
    {0x80000056, "Multiple instances"},
};

std::string g_class_folder = kDefaultClassFolder;

void PutAnswer(LinkResult* result, uint8_t kind, uint8_t sequence) {
    (void)Link_BuildFrame(kind, sequence, nullptr, 0, &result->answers);
}

// The cast makes the number wrap: after 255 comes 0, and the initial -1 also gives 0, so the first
// frame expected is number 0.
uint8_t ExpectedSequence(const LinkReceiver& r) {
    return static_cast<uint8_t>(r.last_sequence + 1);
}

// Position of the first marker in the bytes, or where a marker cut at the end may begin.
size_t FindMarker(const std::vector<uint8_t>& bytes, size_t from) {
    for (size_t i = from; i < bytes.size(); ++i) {
        // Near the end only the bytes that are there are compared, so a trailing 7F or 7F 7F
        // counts as a match and stays pending until the next call brings the rest. In 7F 7F 7F 01
        // position 0 fails on its third byte and position 1 matches.
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       bytes.begin() + static_cast<std::ptrdiff_t>(i + n), kMarker)) {
            return i;
        }
    }
    // With no match the whole size is returned, so the caller's Drop empties the buffer.
    return bytes.size();
}

void Drop(std::vector<uint8_t>* bytes, size_t count) {
    bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(count));
}

// A name of the form prefix and decimal digits.
bool IsNumbered(const std::string& name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    // The <= refuses the bare prefix, so "ttyS" alone is no port.
    if (name.size() <= n || name.compare(0, n, prefix) != 0) return false;
    return name.find_first_not_of("0123456789", n) == std::string::npos;
}

// Serial ports without a UART still get a device node: the kernel's type 0 marks them.
bool HasUart(const std::string& folder, const std::string& name) {
    // A type file that is missing or holds no number fails the read and counts as no UART.
    std::ifstream in(folder + "/" + name + "/type");
    long type = 0;
    return in >> type && type != 0;
}

// Orders "ttyS2" before "ttyS10".
bool NaturalLess(const std::string& a, const std::string& b) {
    const size_t da = a.find_first_of("0123456789");
    const size_t db = b.find_first_of("0123456789");
    // A name without digits gives npos here, so its whole text becomes the prefix.
    const std::string pa = a.substr(0, da);
    const std::string pb = b.substr(0, db);
    if (pa != pb) return pa < pb;
    // The prefixes are equal at this point, so only the numbers decide: 2 sorts before 10, where a
    // text comparison would put "10" first.
    return std::strtol(a.c_str() + pa.size(), nullptr, 10) <
           std::strtol(b.c_str() + pb.size(), nullptr, 10);
}

}  // namespace

uint16_t Crc16_Update(uint16_t crc, uint8_t byte) {
    // The top byte of the running CRC, XORed with the new byte, picks the table entry; the low
    // byte moves up and the cast discards what passes 16 bits. From crc 0, byte 0x01 gives
    // kCrcTable[1], 0x1021.
    return static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
}

uint16_t Crc16_Xmodem(const void* data, size_t length) {
    uint16_t crc = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) crc = Crc16_Update(crc, p[i]);
    return crc;
}

StatusCode Link_BuildFrame(uint8_t kind, uint8_t sequence, const void* data, size_t length,
                           std::vector<uint8_t>* out) {
    if (!out || kind > kLinkRepeat || length > kLinkMaxData || (!data && length > 0)) {
        return kStatusBadArgument;
    }
    // The 0 for a frame without data equals the CRC of zero bytes, so Link_Receive can run the
    // same data check on every frame.
    const uint16_t data_crc = length > 0 ? Crc16_Xmodem(data, length) : 0;
    uint8_t head[kLinkHeadSize] = {kMarker[0],
                                   kMarker[1],
                                   kMarker[2],
                                   kind,
                                   sequence,
                                   static_cast<uint8_t>(length),
                                   static_cast<uint8_t>(data_crc >> 8),
                                   static_cast<uint8_t>(data_crc & 0xFF)};
    // The head CRC covers the data CRC too, so bytes 6 and 7 must be in place before this line.
    const uint16_t head_crc = Crc16_Xmodem(head, 8);
    head[8] = static_cast<uint8_t>(head_crc >> 8);
    head[9] = static_cast<uint8_t>(head_crc & 0xFF);
    out->insert(out->end(), head, head + kLinkHeadSize);
    if (length > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        out->insert(out->end(), p, p + length);
    }
    return kStatusOk;
}

// The caller must supply at least 10 readable bytes, as no length is passed. *head is written only
// after every check has passed, so a failure leaves it unchanged.
StatusCode Link_ParseHead(const uint8_t* bytes, LinkHead* head) {
    if (!bytes || !head) return kStatusBadArgument;
    if (!std::equal(bytes, bytes + 3, kMarker)) return kStatusBadFormat;
    const uint16_t head_crc = static_cast<uint16_t>(bytes[8] << 8 | bytes[9]);
    if (Crc16_Xmodem(bytes, 8) != head_crc) return kStatusBadFormat;
    // The length byte can say 255; a frame holds at most 250.
    if (bytes[5] > kLinkMaxData) return kStatusBadFormat;
    head->kind = bytes[3];
    head->sequence = bytes[4];
    head->length = bytes[5];
    head->data_crc = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    return kStatusOk;
}

// Each pass of the loop consumes noise, one byte of a bad head, or one whole frame, and the
// function returns when the rest is too short to judge. That rest stays in pending, which is why
// frames may arrive split at any byte.
void Link_Receive(LinkReceiver* receiver, const uint8_t* bytes, size_t count, LinkResult* result) {
    if (!receiver || !result || (!bytes && count > 0)) return;
    std::vector<uint8_t>& pending = receiver->pending;
    pending.insert(pending.end(), bytes, bytes + count);
    for (;;) {
        Drop(&pending, FindMarker(pending, 0));  // line noise before a marker
        if (pending.size() < kLinkHeadSize) return;
        LinkHead head;
        if (Link_ParseHead(pending.data(), &head) != kStatusOk) {
            // Hunting byte by byte can meet several false markers inside one damaged frame. The
            // flag keeps these from each sending a repeat request and adding to the damaged count.
            if (!receiver->in_damage) {
                ++result->damaged;
                PutAnswer(result, kLinkRepeat, ExpectedSequence(*receiver));
                receiver->in_damage = true;
            }
            // Only one byte goes, because the next real marker may already lie within the 10 bytes
            // just tested.
            Drop(&pending, 1);  // hunt for the next marker
            continue;
        }
        const size_t total = kLinkHeadSize + head.length;
        // The frame's data is still on its way; nothing is dropped, and the head is parsed again
        // on the next call.
        if (pending.size() < total) return;
        // A complete frame with a good head ends the hunt, so the next damaged head is answered
        // again.
        receiver->in_damage = false;
        // The head's CRC matched, so its length gives the frame's end and the frame can go as a
        // whole: with 3 data bytes, 13 bytes are dropped.
        if (Crc16_Xmodem(pending.data() + kLinkHeadSize, head.length) != head.data_crc) {
            ++result->damaged;
            PutAnswer(result, kLinkRepeat, ExpectedSequence(*receiver));
            Drop(&pending, total);
            continue;
        }
        switch (head.kind) {
            case kLinkData:
                PutAnswer(result, kLinkAck, head.sequence);
                // Only the last delivered number is compared: after 4, another 4 is a duplicate,
                // while any other number is delivered. The initial -1 equals no byte value, so the
                // first data frame is always new.
                if (head.sequence == receiver->last_sequence) {
                    ++result->duplicates;
                } else {
                    result->data.insert(result->data.end(), pending.begin() + kLinkHeadSize,
                                        pending.begin() + static_cast<std::ptrdiff_t>(total));
                    receiver->last_sequence = head.sequence;
                }
                break;
            case kLinkAck:
                result->acks.push_back(head.sequence);
                break;
            case kLinkRepeat:
                ++result->repeat_requests;
                break;
            default:
                // An unknown kind gets no answer but is still removed below, so the loop moves on.
                ++result->skipped;
                break;
        }
        Drop(&pending, total);
    }
}

StatusCode Modem_TapiError(uint32_t result) {
    if (result == 0) return kStatusOk;
    if (result == kTapiNoMem) return kStatusNoMemory;
    for (const TapiText& t : kTapiTexts) {
        if (t.code == result) {
            Status_SetMessage("%s", t.text);
            return kStatusAppError;
        }
    }
    // A code outside the table is shown in hexadecimal: 0x80000001 gives "TAPI Error 80000001".
    Status_SetMessage("TAPI Error %lX", static_cast<unsigned long>(result));
    return kStatusAppError;
}

void Modem_SetClassFolder(const char* folder) {
    g_class_folder = folder && *folder ? folder : kDefaultClassFolder;
}

StatusCode Modem_List(List* list) {
    if (!list) return kStatusBadArgument;
    DIR* dir = opendir(g_class_folder.c_str());
    if (!dir) {
        Log_Write(3, "MODEM: Cannot read %s (errno %d)", g_class_folder.c_str(), errno);
        return kStatusSystemError;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The type file is read for ttyS names alone; USB names are accepted by their form.
        if (IsNumbered(name, "ttyACM") || IsNumbered(name, "ttyUSB") ||
            (IsNumbered(name, "ttyS") && HasUart(g_class_folder, name))) {
            names.push_back(name);
        }
    }
    closedir(dir);
    // readdir gives no useful order, and Talk_CreateModemClient takes a position in this list, so
    // the order has to be repeatable.
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const std::string& name : names) {
        const std::string device = "/dev/" + name;
        // The size includes the NUL, so each item is a complete C string. On failure the names
        // already appended stay in the caller's list.
        if (!List_AppendCopy(list, device.c_str(), device.size() + 1)) return kStatusNoMemory;
    }
    return kStatusOk;
}

// Checks the arguments first, then lists the modems afresh just to count them. Positions start at
// 0, so with two modems 0 and 1 are accepted and 2 is refused.
StatusCode Talk_CreateModemClient(SockHandle** handle, int position, char parity, int data_bits,
                                  int stop_bits, const char* number, const char* prefix,
                                  const char* postfix) {
    if (!handle) return kStatusBadArgument;
    *handle = nullptr;
    // strchr also finds the closing NUL of "NOEMS", so a zero parity needs its own test.
    if (!number || !*number || !std::strchr("NOEMS", parity) || parity == '\0' || data_bits < 5 ||
        data_bits > 8) {
        return kStatusBadArgument;
    }
    List* modems = nullptr;
    if (!List_Create(&modems)) return kStatusNoMemory;
    StatusCode rc = Modem_List(modems);
    // The count is taken before the list is freed, and the list is freed before rc is examined, so
    // no return path leaks it.
    const int count = List_Count(modems);
    List_Free(&modems);
    if (rc != kStatusOk) return rc;
    if (position < 0 || position >= count) {
        Status_SetMessage("No modem at position %d", position);
        return kStatusAppError;
    }
    // Without a telephony layer no call is placed: the link never comes up.
    Log_Write(3, "MODEM: No call placed on modem %d (%c%d%d): no telephony on this system",
              position, parity, data_bits, stop_bits);
    (void)prefix;
    (void)postfix;
    return kStatusLinkDropped;
}

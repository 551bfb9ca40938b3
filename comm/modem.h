// Modem transport: the link frames that carry message frames over a serial line, their
// CRC-16/XMODEM checks, the telephony error texts and the list of serial modems.
//
// Link frame, numbers big-endian: 7F 7F 01, kind (0 data, 1 acknowledgement, 2 request to
// repeat), sequence number, data length 0 to 250, CRC-16/XMODEM of the data (0 without data),
// CRC-16/XMODEM of bytes 0 to 7, then the data. CRC-16/XMODEM: polynomial 0x1021, initial 0,
// most significant bit first, no final XOR ("123456789" gives 0x31C3).
//
// This system has no telephony layer: modems are listed from the serial devices the kernel
// knows, but no call is ever placed, so a modem client never opens and a modem log-on does not
// complete. The frames, their checks and the receiver's rules are complete and tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/status.h"

struct List;
struct SockHandle;

inline constexpr size_t kLinkHeadSize = 10;
inline constexpr size_t kLinkMaxData = 250;

enum LinkKind : uint8_t {
    kLinkData = 0,
    kLinkAck = 1,     // acknowledges the data frame of the same sequence number
    kLinkRepeat = 2,  // the last frame arrived damaged: send it again
};

// The sound fields of a link frame head.
struct LinkHead {
    uint8_t kind = 0;
    uint8_t sequence = 0;
    uint8_t length = 0;
    uint16_t data_crc = 0;
};

// The receiving side of a line: the bytes of a frame not yet complete and the sequence number
// of the last data frame delivered (-1 before the first).
struct LinkReceiver {
    std::vector<uint8_t> pending;
    int last_sequence = -1;
    bool in_damage = false;  // a damaged head was answered; the hunt for the next one goes on
};

// What one call of Link_Receive found.
struct LinkResult {
    std::vector<uint8_t> data;     // the data of each new data frame, in order of arrival
    std::vector<uint8_t> answers;  // frames to send back: acknowledgements, repeat requests
    std::vector<uint8_t> acks;     // sequence numbers the peer acknowledged
    int repeat_requests = 0;       // the peer asked for the last frame again
    int damaged = 0;               // frames discarded as damaged (each answered by kind 2)
    int duplicates = 0;            // data frames seen again: acknowledged, not delivered
    int skipped = 0;               // sound frames of an unknown kind
};

// The CRC-16/XMODEM of crc continued by one byte (table-driven).
uint16_t Crc16_Update(uint16_t crc, uint8_t byte);

// The CRC-16/XMODEM of length bytes (0 for none).
uint16_t Crc16_Xmodem(const void* data, size_t length);

// Appends one link frame to *out. 0; -202 for a kind above 2, more than 250 data bytes, or
// null data with a length (nothing appended).
[[nodiscard]] StatusCode Link_BuildFrame(uint8_t kind, uint8_t sequence, const void* data,
                                         size_t length, std::vector<uint8_t>* out);

// Reads the 10 head bytes. 0 with *head; -302 when the marker or the head CRC is wrong or the
// length is over 250.
[[nodiscard]] StatusCode Link_ParseHead(const uint8_t* bytes, LinkHead* head);

// Takes count bytes arriving on the line, in any pieces. Bytes before a frame marker are line
// noise and dropped. A head whose CRC or length is wrong is dropped a byte at a time until the
// next marker, answered once by a repeat request; a frame whose data CRC is wrong is dropped
// whole and answered by a repeat request. A sound data frame is acknowledged (kind 1, same
// sequence, no data) and delivered unless its sequence number is the last one delivered (then
// it is a repeat of a frame whose acknowledgement was lost). Repeat requests carry the sequence
// number expected next. Results are appended to *result.
void Link_Receive(LinkReceiver* receiver, const uint8_t* bytes, size_t count, LinkResult* result);

// The status of a telephony result: 0 for 0, -100 for its out-of-memory code 0x80000044, else
// -2 with the error's text stored ("TAPI Error %lX" for a code without one).
[[nodiscard]] StatusCode Modem_TapiError(uint32_t result);

// Appends to list a copy of the device name ("/dev/ttyUSB0") of every serial modem the kernel
// knows: USB modems (ttyACM*, ttyUSB*) and serial ports with a UART (ttyS* whose type is not
// 0), in name order. 0; -1 with errno when the device class folder cannot be read; -202 for a
// null list.
[[nodiscard]] StatusCode Modem_List(List* list);

// The folder of the kernel's tty class that Modem_List reads (null or empty: /sys/class/tty).
void Modem_SetClassFolder(const char* folder);

// Would dial number (prefix, "+" when none, before it; postfix after it) on the modem at
// position of Modem_List, with parity letter N, O, E, M or S, data bits 5 to 8 and stop bits,
// and enter the call into the connection table. No call can be placed on this system: -202 for
// a null handle, an empty number or a bad parity letter or data-bit count; -2 with "No modem at
// position %d" for a position outside the list; else -204 (the link never comes up). *handle
// stays null.
[[nodiscard]] StatusCode Talk_CreateModemClient(SockHandle** handle, int position, char parity,
                                                int data_bits, int stop_bits, const char* number,
                                                const char* prefix, const char* postfix);

/*
 * Turns proxy handshake replies into result codes and keeps no state between calls. The two SOCKS5
 * readers take consecutive parts of one stream, the method choice first. The HTTP reader returns
 * raw text, from which ProxyReply_HttpStatus then extracts the number.
 */
#include "comm/proxy_reply.h"

#include <cstdlib>

namespace {

constexpr std::size_t kHttpAnswerCapacity = 4096;

// Calls read once and does not ask again for a remainder, so the byte source itself has to gather
// count bytes before it returns.
bool ReadAll(const ProxyReplyRead& read, uint8_t* buf, int count) {
    return read(buf, count) >= count;
}

}  // namespace

int ProxyReply_Socks4(const ProxyReplyRead& read) {
    uint8_t reply[8];
    if (!ReadAll(read, reply, sizeof reply)) return kSockSocks4Short;
    if (reply[0] != 0) return kSockSocks4BadVersion - static_cast<int8_t>(reply[0]);
    // A status of 91 gives -4090 - 91 = -4181.
    if (reply[1] != 90) return kSockSocks4Refused - reply[1];
    return kSockOk;
}

int ProxyReply_Socks5Choice(const ProxyReplyRead& read) {
    uint8_t reply[2];
    if (!ReadAll(read, reply, 2)) return kSockSocks5GreetingShort;
    if (reply[0] != 5 || reply[1] != 0) return kSockSocks5GreetingRefused;
    return 0;
}

int ProxyReply_Socks5Connect(const ProxyReplyRead& read) {
    // Room for the longest tail: a name of 255 bytes and the two port bytes.
    uint8_t reply[255 + 2];
    if (!ReadAll(read, reply, 2)) return kSockSocks5ReplyShort;
    if (reply[0] != 5 || reply[1] != 0) return kSockSocks5Refused - reply[1];
    // The reserved byte and the address type, then the bound address exactly.
    if (!ReadAll(read, reply, 2)) return kSockSocks5ReplyShort;
    int rest = 0;
    switch (reply[1]) {
        case 1:
            rest = 4;
            break;
        case 4:
            rest = 16;
            break;
        case 3:
            if (!ReadAll(read, reply, 1)) return kSockSocks5ReplyShort;
            rest = reply[0];
            break;
        default:
            return kSockSocks5ReplyShort;
    }
    rest += 2;  // port
    if (!ReadAll(read, reply, rest)) return kSockSocks5ReplyShort;
    return 0;
}

std::string ProxyReply_HttpAnswer(const ProxyReplyRead& read) {
    std::string answer;
    while (answer.size() < kHttpAnswerCapacity) {
        uint8_t c = 0;
        // A source that dries up ends the loop like the cap does, so the text may lack its blank
        // line.
        if (read(&c, 1) != 1) break;
        answer += static_cast<char>(c);
        if (answer.size() >= 4 && answer.compare(answer.size() - 4, 4, "\r\n\r\n") == 0) break;
    }
    return answer;
}

long ProxyReply_HttpStatus(const std::string& answer) {
    const std::size_t blank = answer.find(' ');
    if (blank == std::string::npos) return 999;
    const long status = std::strtol(answer.c_str() + blank + 1, nullptr, 10);
    // A status that is no positive number must not read as success.
    return status <= 0 || status > 999 ? 999 : status;
}

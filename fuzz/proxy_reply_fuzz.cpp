// The proxies' answers to the socket layer's handshakes (SOCKS4, SOCKS5, HTTP CONNECT) on
// arbitrary bytes: every reader takes exactly its answer and never a byte of the tunnel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/proxy_reply.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Hands out the input from the start, as much as is asked for and is left.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    ProxyReplyRead Reader() {
        return [this](uint8_t* buf, int count) {
            Check(count > 0);
            const size_t n = std::min(static_cast<size_t>(count), size - pos);
            if (n > 0) std::memcpy(buf, data + pos, n);
            pos += n;
            return static_cast<int>(n);
        };
    }
};

// The length of the SOCKS5 connect reply at the start of data, 0 when it is not a whole
// granted reply.
size_t Socks5ReplyLength(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 5 || data[1] != 0) return 0;
    size_t address = 0;
    switch (data[3]) {
        case 1:
            address = 4;
            break;
        case 4:
            address = 16;
            break;
        case 3:
            if (size < 5) return 0;
            address = 1 + data[4];
            break;
        default:
            return 0;
    }
    const size_t length = 4 + address + 2;
    return length <= size ? length : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        Source s{data, size};
        const int rc = ProxyReply_Socks4(s.Reader());
        Check((rc == 0) == (size >= 8 && data[0] == 0 && data[1] == 90));
        Check(s.pos == std::min<size_t>(size, 8));
    }
    {
        Source s{data, size};
        const int rc = ProxyReply_Socks5Choice(s.Reader());
        Check((rc == 0) == (size >= 2 && data[0] == 5 && data[1] == 0));
        Check(s.pos == std::min<size_t>(size, 2));
    }
    {
        Source s{data, size};
        const int rc = ProxyReply_Socks5Connect(s.Reader());
        const size_t length = Socks5ReplyLength(data, size);
        Check((rc == 0) == (length > 0));
        if (rc == 0) Check(s.pos == length);
        Check(s.pos <= size);
    }
    {
        Source s{data, size};
        const std::string answer = ProxyReply_HttpAnswer(s.Reader());
        Check(answer.size() == s.pos && answer.size() <= 4096);
        Check(std::memcmp(answer.data(), data, answer.size()) == 0);
        // It stops at the first blank line, at the capacity or at the end of the input.
        const size_t blank = answer.find("\r\n\r\n");
        Check(blank == std::string::npos || blank + 4 == answer.size());
        Check(blank != std::string::npos || answer.size() == 4096 || answer.size() == size);
        const long status = ProxyReply_HttpStatus(answer);
        Check(status >= 1 && status <= 999);
    }
    return 0;
}

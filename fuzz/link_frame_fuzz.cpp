// Fuzz entry point of the modem link-frame receiver: the input arrives on the line in uneven
// pieces; every answer the receiver makes must itself be a sound frame, and every data frame
// it delivers must fit one frame.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comm/modem.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The answers must read back as sound acknowledgements and repeat requests, nothing else.
void CheckAnswers(const std::vector<uint8_t>& answers) {
    LinkReceiver rx;
    LinkResult back;
    Link_Receive(&rx, answers.data(), answers.size(), &back);
    Check(back.damaged == 0 && back.skipped == 0 && back.data.empty());
    Check(rx.pending.empty());
    Check(answers.size() == (back.acks.size() + back.repeat_requests) * kLinkHeadSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    LinkReceiver rx;
    LinkResult result;
    uint32_t seed = size > 0 ? data[0] : 0u;
    size_t pos = 0;
    while (pos < size) {
        seed = seed * 1103515245u + 12345u;
        size_t n = 1 + (seed >> 16) % 300;
        if (n > size - pos) n = size - pos;
        Link_Receive(&rx, data + pos, n, &result);
        pos += n;
        // What waits for more is never more than one frame.
        Check(rx.pending.size() < kLinkHeadSize + kLinkMaxData);
    }
    Check(result.data.size() <= size);
    CheckAnswers(result.answers);

    // The same bytes in one piece give the same outcome.
    LinkReceiver whole;
    LinkResult once;
    Link_Receive(&whole, data, size, &once);
    Check(once.data == result.data && once.answers == result.answers);
    Check(once.damaged == result.damaged && once.duplicates == result.duplicates);

    // A frame built from the input's head carries it unchanged.
    const size_t length = size > kLinkMaxData ? kLinkMaxData : size;
    std::vector<uint8_t> frame;
    Check(Link_BuildFrame(kLinkData, 1, data, length, &frame) == 0);
    LinkReceiver clean;
    LinkResult got;
    Link_Receive(&clean, frame.data(), frame.size(), &got);
    Check(got.data == std::vector<uint8_t>(data, data + length));
    return 0;
}

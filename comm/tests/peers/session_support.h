// Helpers of the session tests: the wire form of messages written out independently of the
// codec, the scripted server's record, the program identity and settings of a test run, and a
// progress sink that remembers what the busy window was told.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/progress.h"

namespace qmk_test {

using Bytes = std::vector<uint8_t>;
using Items = std::vector<std::pair<uint16_t, Bytes>>;

// Lower-case hex without separators.
std::string Hex(const Bytes& bytes);

// The frame (head and message) that carries the items in this order.
Bytes FrameOf(const Items& items);

// The items of a frame's message; stops at the end tag or where the bytes run out.
Items ItemsOf(const Bytes& frame);

// One "tag: value" line per item, texts readable.
std::string Describe(const Items& items);

// A text value without its NUL.
std::string TextOf(const Bytes& value);

// A text value (with its NUL) and a short value.
Bytes TextValue(const std::string& text);
Bytes ShortValue(uint16_t value);

// The log-on items of the test program (tolvane32 24.1.0 on this system) in their order; busy
// and passthrough null when not sent.
Items ExpectedLogOnItems(const std::string& account, uint16_t code, const std::string& user,
                         const char* method, const char* busy, const char* passthrough);

// The scripted server's record: one list of frames per connection, read once closed_count
// connections have ended (waiting at most 10 s; fewer when they did not).
std::vector<std::vector<Bytes>> ReadSessionRecord(const std::string& path, int closed_count);

// Fresh settings layers with what a test run needs (program tolvane32 24.1.0 in folder
// program_dir, plain TCP without proxies, no system proxy detection, the session's defaults
// "ACCT42" and code 3).
void SetUpSessionSettings(const std::string& program_dir);

// The logged-in enterprise user (null: none).
void SetEnterpriseUser(const char* id);

// Sends a symbol request for the security on the session's connection; the write's status.
int WriteRequest(const char* symbol);

// Remembers each text the busy window was told to show (when it changed) and each caption.
class RecordingSink : public ProgressSink {
public:
    void SetBusyModal(bool) override {}
    void ArmTimer(int) override {}
    void HideWindow() override {}
    void ShowLevel(const ProgressLevel& level) override;
    void SetCaption(const char* caption) override { captions_.push_back(caption ? caption : ""); }

    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::string>& captions() const { return captions_; }
    void Clear() {
        texts_.clear();
        captions_.clear();
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::string> captions_;
};

}  // namespace qmk_test

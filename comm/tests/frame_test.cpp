/*
 * Tests the frame reader without a socket: Source plays the connection and hands out scripted
 * pieces through the read callback, so that splits, closes and failures fall on an exact call. A
 * test calls Step until Frame_Read reports a message or a close, then fetches the message with
 * Frame_Take, which readies the reader for the next head. The FrameReader carries the partial
 * frame from call to call, so one reader must serve the whole connection. -200 means incomplete,
 * -203 nothing to take, -2 a failed read.
 */
#include "comm/frame.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A connection whose bytes arrive in scripted pieces: one piece arrives per reader call, and
// the reads of that call may take from it until it is used up; an empty piece means nothing
// arrives that time. After the last piece the peer has closed, or, with stay_open, nothing more
// comes. Reads can be made to fail.
struct Source {
    std::deque<Bytes> pieces;
    bool stay_open = false;
    bool fail = false;
    // Counts the callback's calls, so that a test can prove that a step read nothing.
    int reads = 0;
    // Limits a step to one piece. Without it a reader that loops would drain several pieces in one
    // call, and the tests could not count steps.
    bool used_up_this_call = false;

    static int Read(void* context, uint8_t* buf, int count) {
        // Answers as Frame_Read expects: a positive number of bytes, 0 for a closed peer, -1 for a
        // failure, -2 for nothing there yet.
        auto* s = static_cast<Source*>(context);
        ++s->reads;
        if (s->fail) return -1;
        // Checked before the empty list, so the call that used up the last piece sees "nothing
        // yet" and the close shows only in the next step.
        if (s->used_up_this_call) return -2;
        if (s->pieces.empty()) return s->stay_open ? -2 : 0;
        Bytes& piece = s->pieces.front();
        const int n = std::min<int>(count, static_cast<int>(piece.size()));
        std::copy(piece.begin(), piece.begin() + n, buf);
        piece.erase(piece.begin(), piece.begin() + n);
        if (piece.empty()) {
            s->pieces.pop_front();
            s->used_up_this_call = true;
        }
        // An empty piece gives n = 0, which would read as a close, so it is turned into -2.
        return n > 0 ? n : -2;
    }

    int Step(FrameReader* reader, int* event) {
        used_up_this_call = false;
        return Frame_Read(reader, Read, this, event);
    }
};

Bytes LogOffBody() {
    return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 0, 2, 0, 9, 0xFF, 0xFF};
}

// Puts the 8-byte head before the body, with the length in bytes 1 and 2, high byte first: 26
// gives 00 1A. Bodies above 65,535 bytes would lose their upper bits.
Bytes Framed(const Bytes& body) {
    Bytes f = {
        0, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size()), 0, 0, 0, 0,
        0};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

Bytes BufferOf(const Mesg* m) {
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(Mesg_GetBuffer(m, &p, &n), 1);
    return Bytes(p, p + n);
}

TEST(Frame, HeadOfTheLogOffFrame) {
    uint8_t head[kFrameHeadSize];
    Frame_PutHead(head, 26);
    EXPECT_EQ(Bytes(head, head + 8), (Bytes{0x00, 0x00, 0x1A, 0, 0, 0, 0, 0}));
    Frame_PutHead(head, 65535);
    EXPECT_EQ(Bytes(head, head + 8), (Bytes{0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
}

TEST(Frame, WholeFrameCompletesInOneCall) {
    Source source;
    source.pieces = {Framed(LogOffBody())};
    source.stay_open = true;
    FrameReader reader;
    int event = 0;
    // Reading the head leaves 26 bytes in the piece, and the reader must go on to them in the same
    // call instead of returning after the head.
    ASSERT_EQ(source.Step(&reader, &event), 0);
    EXPECT_EQ(event, kTalkEventMessage);
    Mesg* m = nullptr;
    ASSERT_EQ(Frame_Take(&reader, &m), 0);
    MesgPtr owned(m);
    EXPECT_EQ(BufferOf(m), LogOffBody());
}

TEST(Frame, OneByteAtATimeCompletesOnlyWithTheLastByte) {
    const Bytes frame = Framed(LogOffBody());
    Source source;
    for (uint8_t b : frame) source.pieces.push_back({b});
    source.stay_open = true;
    FrameReader reader;
    int event = 0;
    // Stops one short of the 34 bytes: 33 steps are incomplete, among them the eighth, which only
    // completes the head.
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        ASSERT_EQ(source.Step(&reader, &event), -200) << "byte " << i;
        Mesg* m = nullptr;
        ASSERT_EQ(Frame_Take(&reader, &m), -203) << "byte " << i;
    }
    ASSERT_EQ(source.Step(&reader, &event), 0);
    EXPECT_EQ(event, kTalkEventMessage);
    // Until taken, the complete frame is reported again without reading.
    const int reads = source.reads;
    ASSERT_EQ(source.Step(&reader, &event), 0);
    EXPECT_EQ(event, kTalkEventMessage);
    EXPECT_EQ(source.reads, reads);
    Mesg* m = nullptr;
    ASSERT_EQ(Frame_Take(&reader, &m), 0);
    MesgPtr owned(m);
    EXPECT_EQ(BufferOf(m), LogOffBody());
    // Re-armed: the next call waits for a new head.
    EXPECT_EQ(source.Step(&reader, &event), -200);
}

TEST(Frame, TakeWhileTheBodyArrivesIsRefusedAndReadingGoesOn) {
    const Bytes frame = Framed(LogOffBody());
    Source source;
    // The pieces are the head, 12 bytes of body, a call without data and the last 14 bytes.
    source.pieces = {Bytes(frame.begin(), frame.begin() + 8),
                     Bytes(frame.begin() + 8, frame.begin() + 20), Bytes{},
                     Bytes(frame.begin() + 20, frame.end())};
    source.stay_open = true;
    FrameReader reader;
    int event = 0;
    EXPECT_EQ(source.Step(&reader, &event), -200);
    EXPECT_EQ(source.Step(&reader, &event), -200);
    Mesg* m = nullptr;
    EXPECT_EQ(Frame_Take(&reader, &m), -203);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(source.Step(&reader, &event), -200);  // nothing there this time
    ASSERT_EQ(source.Step(&reader, &event), 0);
    EXPECT_EQ(event, kTalkEventMessage);
    ASSERT_EQ(Frame_Take(&reader, &m), 0);
    MesgPtr owned(m);
    EXPECT_EQ(BufferOf(m), LogOffBody());
}

TEST(Frame, EndsOfAConnection) {
    const Bytes frame = Framed(LogOffBody());
    Bytes bad_head = frame;
    bad_head[0] = 0x01;
    // steps counts the calls that must still answer -200. A bad first byte is noticed in the call
    // that reads it, so it needs none; a close comes one call after the last piece, so two pieces
    // need two.
    const struct {
        const char* name;
        std::vector<Bytes> pieces;
        bool fail_after;  // reads fail once the pieces are used up
        int steps;        // calls before the last one
        int result;
        int event;
        const char* detail;
    } rows[] = {
        {"head beginning with 0x01", {bad_head}, false, 0, 0, kTalkEventClosed, nullptr},
        {"peer closed before any byte", {}, false, 0, 0, kTalkEventClosed, nullptr},
        {"peer closed inside the head", {Bytes{0, 0}}, false, 1, 0, kTalkEventClosed, nullptr},
        {"peer closed inside the body",
         {Bytes(frame.begin(), frame.begin() + 8), Bytes{0, 0}},
         false,
         2,
         0,
         kTalkEventClosed,
         nullptr},
        {"read fails on the head", {}, true, 0, -2, 0, "bad read for head"},
        {"read fails on the body",
         {Bytes(frame.begin(), frame.begin() + 8)},
         true,
         1,
         -2,
         0,
         "bad read for body"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A known text first, so that the detail checked below cannot be left over from an earlier
        // row.
        Status_SetMessage("untouched");
        Source source;
        source.pieces.assign(row.pieces.begin(), row.pieces.end());
        FrameReader reader;
        int event = 0;
        for (int i = 0; i < row.steps; ++i) ASSERT_EQ(source.Step(&reader, &event), -200);
        // Set only after the steps, since a failing source no longer hands out its pieces.
        source.fail = row.fail_after;
        event = 0;
        EXPECT_EQ(source.Step(&reader, &event), row.result);
        EXPECT_EQ(event, row.event);
        if (row.detail) {
            EXPECT_STREQ(Status_GetText(kStatusAppError), row.detail);
        }
        if (row.event == kTalkEventClosed) {
            // A closed connection stays closed and never yields a message.
            event = 0;
            EXPECT_EQ(source.Step(&reader, &event), 0);
            EXPECT_EQ(event, kTalkEventClosed);
            Mesg* m = nullptr;
            EXPECT_EQ(Frame_Take(&reader, &m), -203);
        }
    }
}

TEST(Frame, EmptyBodyIsSkippedAndTheNextFrameArrives) {
    const Bytes empty = Framed({});
    const Bytes frame = Framed(LogOffBody());
    Source source;
    source.pieces = {empty, Bytes(frame.begin(), frame.begin() + 8),
                     Bytes(frame.begin() + 8, frame.end())};
    source.stay_open = true;
    FrameReader reader;
    int event = 0;
    // A head with length 0 is used up without a message, and the reader waits for the next head at
    // once.
    EXPECT_EQ(source.Step(&reader, &event), -200);
    Mesg* m = nullptr;
    EXPECT_EQ(Frame_Take(&reader, &m), -203);
    EXPECT_EQ(source.Step(&reader, &event), -200);
    ASSERT_EQ(source.Step(&reader, &event), 0);
    EXPECT_EQ(event, kTalkEventMessage);
    ASSERT_EQ(Frame_Take(&reader, &m), 0);
    MesgPtr owned(m);
    EXPECT_EQ(BufferOf(m), LogOffBody());
}

TEST(Frame, BodyShorterThanAMessageBecomesAnEmptyMessage) {
    Source source;
    // Three bytes are fewer than the 10 of a message without items. The frame still counts as
    // complete and gives a message whose first item is the end tag, so lookups find nothing and
    // answer 0.
    const Bytes frame = Framed({0, 1, 2});
    source.pieces = {Bytes(frame.begin(), frame.begin() + 8),
                     Bytes(frame.begin() + 8, frame.end())};
    source.stay_open = true;
    FrameReader reader;
    int event = 0;
    ASSERT_EQ(source.Step(&reader, &event), -200);
    ASSERT_EQ(source.Step(&reader, &event), 0);
    ASSERT_EQ(event, kTalkEventMessage);
    Mesg* m = nullptr;
    ASSERT_EQ(Frame_Take(&reader, &m), 0);
    MesgPtr owned(m);
    EXPECT_EQ(Mesg_ItemTag(Mesg_FirstItem(m)), kMesgEndTag);
    EXPECT_EQ(Mesg_GetShort(m, MESG_TAG_TYPE, nullptr), 0);
}

}  // namespace

/*
 * Runs small XML documents through the path parser and compares what its callbacks saw. Recorder
 * turns each callback into a string that holds the path at that moment, so one list shows nesting,
 * order and collected text together. Some tests call the Port_ helpers directly, on a state or a
 * list built by hand, to reach limits and empty states without a parse.
 */
#include "foundation/xml_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every tracked element as "start <path>" / "end <path> [text]".
struct Recorder {
    std::vector<std::string> events;
    std::vector<size_t> attribute_counts;
};

// Pushes one event and one attribute count per start, so attribute_counts follows the order of the
// start events and has no entry for an end.
void RecordStart(XmlPathState* state, void* user) {
    auto* recorder = static_cast<Recorder*>(user);
    recorder->events.push_back("start " + state->path);
    recorder->attribute_counts.push_back(XmlPath_Top(state)->attributes.size());
}

// Relies on the end callback running before the level is popped: the path and the top level still
// belong to the closing element.
void RecordEnd(XmlPathState* state, void* user) {
    auto* recorder = static_cast<Recorder*>(user);
    const XmlPathLevel* top = XmlPath_Top(state);
    recorder->events.push_back("end " + state->path +
                               (top->has_text ? " [" + top->text + "]" : ""));
}

const XmlPathCallbacks kRecord{RecordStart, RecordEnd};

StatusCode ParseRecorded(const std::string& xml, Recorder* recorder,
                         XmlPathError* error = nullptr) {
    XmlPathState state;
    const StatusCode status = XmlPath_ParseBytes(xml, &state, kRecord, recorder, error);
    return status;
}

TEST(XmlPath, PathsAndTextsOfNestedElements) {
    Recorder recorder;
    // The child c interrupts the text of b, yet "hi" and "there" join, since each level collects
    // its own text until its element ends.
    ASSERT_EQ(ParseRecorded("<a><b x='1'>hi<c/>there</b><d>&amp;&lt;</d></a>", &recorder), 0);
    const std::vector<std::string> expected{
        "start :a",           "start :a:b", "start :a:b:c",  "end :a:b:c",
        "end :a:b [hithere]", "start :a:d", "end :a:d [&<]", "end :a"};
    EXPECT_EQ(recorder.events, expected);
}

// Emptied levels are reused: nothing of a closed element reaches the next one.
TEST(XmlPath, ClosedElementLeavesNothingToTheNext) {
    Recorder recorder;
    ASSERT_EQ(ParseRecorded("<a><b x='1' y='2'>text</b><c/><d z='3'/></a>", &recorder), 0);
    const std::vector<std::string> expected{"start :a",   "start :a:b", "end :a:b [text]",
                                            "start :a:c", "end :a:c",   "start :a:d",
                                            "end :a:d",   "end :a"};
    EXPECT_EQ(recorder.events, expected);
    // The four starts are a, b, c and d; c must show 0 although it follows b with two attributes.
    const std::vector<size_t> counts{0, 2, 0, 1};
    EXPECT_EQ(recorder.attribute_counts, counts);
}

TEST(XmlPath, ElementsDeeperThanTheLimitAreSkippedWithTheirText) {
    std::string xml;
    for (int i = 1; i <= kXmlPathMaxDepth + 3; ++i) xml += "<e" + std::to_string(i) + ">";
    xml += "deep";
    for (int i = kXmlPathMaxDepth + 3; i >= 1; --i) xml += "</e" + std::to_string(i) + ">";
    Recorder recorder;
    ASSERT_EQ(ParseRecorded(xml, &recorder), 0);
    // The three elements past the limit give no events, which leaves one start and one end for
    // each tracked level.
    EXPECT_EQ(recorder.events.size(), 2u * kXmlPathMaxDepth);
    // Starts fill the indexes from 0 to the limit minus 1, so this is the deepest start; the
    // literal :e19 fits a limit of 19 only.
    const std::string innermost = recorder.events[kXmlPathMaxDepth - 1];
    EXPECT_EQ(innermost.substr(innermost.rfind(':')), ":e19");
    // The tracked innermost element never sees the skipped child's text.
    EXPECT_EQ(recorder.events[kXmlPathMaxDepth], "end " + innermost.substr(6));
}

TEST(XmlPath, AttributesBeyondTheLimitAreIgnored) {
    std::string xml = "<r";
    for (int i = 0; i < kXmlPathMaxAttributes + 5; ++i) {
        xml += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    xml += "/>";
    Recorder recorder;
    ASSERT_EQ(ParseRecorded(xml, &recorder), 0);
    ASSERT_EQ(recorder.attribute_counts.size(), 1u);
    EXPECT_EQ(recorder.attribute_counts[0], static_cast<size_t>(kXmlPathMaxAttributes));
}

TEST(XmlPath, AttributeNamesMatchIgnoringCase) {
    const XmlAttrs attrs{{"Version", "1.18"}, {"NAME", "x"}, {"name", "second"}};
    struct Row {
        const char* name;
        const char* expected;
    };
    for (const Row& row : {Row{"version", "1.18"}, Row{"VERSION", "1.18"}, Row{"name", "x"},
                           Row{"missing", "def"}, Row{"versio", "def"}}) {
        EXPECT_STREQ(Port_XmlAttr(row.name, "def", attrs), row.expected) << row.name;
    }
}

TEST(XmlPath, IndexIsExactAndZeroWhenMissing) {
    const char* const names[] = {"", "pending", "billed", nullptr};
    EXPECT_EQ(Port_XmlIndex("billed", names), 2);
    EXPECT_EQ(Port_XmlIndex("Billed", names), 0);
    EXPECT_EQ(Port_XmlIndex(nullptr, names), 0);
}

TEST(XmlPath, TextSplitAcrossPiecesArrivesWhole) {
    // Longer than three read pieces, so the parser needs at least four buffers to see the whole
    // text.
    const std::string long_text(3 * kXmlPathPiece + 17, 'x');
    Recorder recorder;
    ASSERT_EQ(ParseRecorded("<r>" + long_text + "</r>", &recorder), 0);
    EXPECT_EQ(recorder.events.back(), "end :r [" + long_text + "]");
}

TEST(XmlPath, CollectedTextStopsAtItsCap) {
    XmlPathState state;
    state.depth = 1;
    state.path = ":r";
    state.levels.emplace_back();
    // Two such pieces exceed the cap by one or two characters, so the second call has to cut.
    const std::string piece(kXmlPathMaxText / 2 + 1, 'y');
    Port_XmlText(&state, piece.data(), static_cast<int>(piece.size()));
    Port_XmlText(&state, piece.data(), static_cast<int>(piece.size()));
    EXPECT_EQ(state.levels.back().text.size(), kXmlPathMaxText);
}

TEST(XmlPath, MalformedTextGivesWhereAndWhy) {
    struct Row {
        const char* name;
        const char* xml;
        long line;
    };
    for (const Row& row : {Row{"mismatched tag", "<a>\r\n<b></a>", 2},
                           Row{"plain text", "1:1:5\n", 1}, Row{"empty", "", 1}}) {
        Recorder recorder;
        XmlPathError error;
        EXPECT_EQ(ParseRecorded(row.xml, &recorder, &error), kStatusBadArgument) << row.name;
        EXPECT_FALSE(error.text.empty()) << row.name;
        EXPECT_EQ(error.line, row.line) << row.name;
    }
}

TEST(XmlPath, EntityDeclarationsAndExternalEntitiesAreRefused) {
    const char* const documents[] = {
        "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><r>&a;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
    };
    for (const char* xml : documents) {
        Recorder recorder;
        EXPECT_EQ(ParseRecorded(xml, &recorder), kStatusBadArgument) << xml;
        // The declaration stands before the root element, so the parse stops before a first start
        // event.
        EXPECT_TRUE(recorder.events.empty()) << xml;
    }
}

TEST(XmlPath, PopAtDepthZeroDoesNothing) {
    XmlPathState state;
    Port_XmlPop(&state);
    EXPECT_EQ(state.depth, 0);
    EXPECT_EQ(XmlPath_Top(&state), nullptr);
}

}  // namespace

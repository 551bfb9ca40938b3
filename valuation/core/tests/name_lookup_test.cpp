// The name look-up: request paths, result texts, and the thread and timer over a fetch that
// counts its calls (the real exchange is tested against the local HTTPS server in the UI tests).
#include "valuation/core/name_lookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/train.h"
#include "valuation/core/tests/grid_fixture.h"

namespace {

// Waits up to 5 s for the thread to have finished n requests in all.
bool WaitFinished(int n) {
    for (int i = 0; i < 500 && NameLookup_Finished() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return NameLookup_Finished() >= n;
}

class NameLookup : public GridRules {
protected:
    void SetUp() override {
        GridRules::SetUp();
        model->SetNameSink([this](const std::string& text) {
            queued.push_back(text);
            NameLookup_Queue({text, training});
        });
        NameLookup_Stop();  // a clean start, whatever an earlier grid left running
        NameLookup_Start([this](const std::string& path) {
            paths.push_back(path);
            ++calls;
            // Identifiers beginning with BAD fail the exchange.
            if (path.find("identifier=BAD") != std::string::npos) return NameAnswer{-1, 0, ""};
            return NameAnswer{0, 200, "<x><name>Acme &amp; Sons</name></x>"};
        });
        base = NameLookup_Finished();
    }
    void TearDown() override {
        NameLookup_Stop();
        GridRules::TearDown();
    }
    // Timer ticks until a result was applied or 5 s passed.
    NameLookupTick Tick() {
        for (int i = 0; i < 500; ++i) {
            NameLookupTick tick = NameLookup_OnTimer(portfolio.get());
            if (tick.refresh_all || !tick.rows.empty()) return tick;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    // Until the thread finished every request queued and no lot waits for its answer (5 s at
    // most).
    void Settle() {
        EXPECT_TRUE(WaitFinished(base + static_cast<int>(queued.size())));
        for (int i = 0; i < 500; ++i) {
            (void)NameLookup_OnTimer(portfolio.get());
            bool waiting = false;
            for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
                waiting = waiting || lot->lookup_state == kLookupQueued;
            if (!waiting) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "lots still wait for their names";
    }

    // Every lot back to no name and no look-up, as after a change of its identifier.
    void Unnamed() {
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
            lot->lookup_state = kLookupIdle;
            lot->name[0] = '\0';
        }
    }

    bool training = false;
    std::atomic<int> calls{0};
    std::vector<std::string> paths;  // written by the thread, read after it finished
    int base = 0;
};

TEST(NameLookupTexts, ResultByAnswer) {
    struct Case {
        NameAnswer answer;
        const char* result;
    };
    const Case cases[] = {
        {{0, 200, "<r><name>Intl &amp; Business</name></r>"}, "IBM-Intl & Business"},
        {{0, 200, "<r><title>x</title></r>"}, "IBM-> FORMAT"},
        {{0, 200, "<name>no end"}, "IBM-> FORMAT"},
        {{0, 404, ""}, "IBM-> UNKNOWN"},
        {{0, 500, "<name>x</name>"}, "IBM-> HTTP"},
        {{-1, 0, ""}, "IBM-> LOCAL"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameLookup_ResultText("IBM", c.answer), c.result);
}

TEST(NameLookupTexts, WholeIdentifierEscaped) {
    const std::string path = NameLookup_Path("#BTC", "01/17/2024");
    EXPECT_EQ(path.rfind("/api/qmkoffice/name?identifier=%23BTC&date=01/17/2024&appl=", 0), 0u)
        << path;
    EXPECT_NE(NameLookup_Path("A&B C", "d").find("identifier=A%26B%20C&date=d&"),
              std::string::npos);
}

TEST(NameLookupTexts, TrainingInventsTheName) {
    EXPECT_EQ(NameLookup_TrainingResult("IBM"), std::string("IBM-") + Train_MakeName("IBM"));
}

TEST_F(NameLookup, TenLotsOfOneIdentifierAskOnceAndRefreshAll) {
    for (int i = 0; i < 10; ++i) Lot("ACME");
    model->UpdateRows();
    ASSERT_EQ(queued.size(), 1u);
    const NameLookupTick tick = Tick();
    EXPECT_TRUE(tick.refresh_all);
    EXPECT_EQ(calls.load(), 1);
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        EXPECT_EQ(lot->lookup_state, kLookupFound);
        EXPECT_STREQ(lot->name, "Acme & Sons");
    }
}

TEST_F(NameLookup, FewLotsRepaintTheirRowsLastFirst) {
    PortLot* first = Lot("ACME");
    PortLot* second = Lot("ACME");
    model->UpdateRows();
    const NameLookupTick tick = Tick();
    EXPECT_FALSE(tick.refresh_all);
    EXPECT_EQ(tick.rows, (std::vector<PortLot*>{second, first}));
}

TEST_F(NameLookup, TrainingPortfolioAsksNothing) {
    training = true;
    PortLot* lot = Lot("XYZ");
    model->UpdateRows();
    Tick();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(lot->lookup_state, kLookupFound);
    EXPECT_STREQ(lot->name, Train_MakeName("XYZ"));
}

TEST_F(NameLookup, ResultDuringAPauseIsTakenFromTheKeptAnswerAfterTheResume) {
    PortLot* lot = Lot("ACME");
    model->UpdateRows();
    ASSERT_TRUE(WaitFinished(base + 1));  // the answer waits in the result queue
    EnableNameLookup(false, portfolio.get());
    EXPECT_EQ(NameLookup_Counter(), -1);
    EXPECT_TRUE(NameLookup_OnTimer(portfolio.get()).rows.empty());
    EXPECT_EQ(lot->lookup_state, kLookupQueued);
    EnableNameLookup(true, portfolio.get());
    EXPECT_EQ(lot->lookup_state, kLookupIdle);
    model->UpdateRows();
    EXPECT_EQ(queued.size(), 2u);
    Tick();
    EXPECT_EQ(calls.load(), 1) << "the identifier and date were answered before the pause";
    EXPECT_EQ(lot->lookup_state, kLookupFound);
}

TEST_F(NameLookup, PauseAndResumeDropTheRequestsQueuedBeforeThem) {
    // A document command pauses and resumes at once: the lots are queued again, and the
    // requests queued before the pause are never sent.
    for (const char* identifier : {"AAA", "BBB", "CCC"}) Lot(identifier);
    model->UpdateRows();
    ASSERT_EQ(queued.size(), 3u);
    EnableNameLookup(false, portfolio.get());
    EnableNameLookup(true, portfolio.get());
    model->UpdateRows();
    ASSERT_EQ(queued.size(), 6u);
    Settle();
    EXPECT_EQ(calls.load(), 3);
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
        EXPECT_EQ(lot->lookup_state, kLookupFound) << lot->identifier;
}

TEST_F(NameLookup, EachIdentifierAndDateIsAskedOnce) {
    // Non-adjacent lots of one identifier each queue a request; the service sees one.
    for (const char* identifier : {"AAA", "BBB", "AAA", "BBB", "AAA"}) Lot(identifier);
    model->UpdateRows();
    ASSERT_EQ(queued.size(), 5u);
    Settle();
    EXPECT_EQ(calls.load(), 2);
    // Another date is another question.
    portfolio->date = lot_fixture::D("2024-01-18");
    Unnamed();
    model->UpdateRows();
    Settle();
    EXPECT_EQ(calls.load(), 4);
}

TEST_F(NameLookup, FailedLookUpIsKeptUntilAPauseAndResumeAndForgetAsksAll) {
    // Non-adjacent lots of a failing identifier: one exchange, the other lot takes its failure.
    for (const char* identifier : {"BAD1", "AAA", "BAD1"}) Lot(identifier);
    model->UpdateRows();
    ASSERT_EQ(queued.size(), 3u);
    Settle();
    EXPECT_EQ(calls.load(), 2) << "the failed exchange answers the identifier's other lots";
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        EXPECT_EQ(lot->lookup_state,
                  std::string(lot->identifier) == "BAD1" ? kLookupFailed : kLookupFound)
            << lot->identifier;
    }
    // Checked again without a pause: still no exchange.
    Unnamed();
    model->UpdateRows();
    Settle();
    EXPECT_EQ(calls.load(), 2) << "a failure is kept until the next pause and resume";
    // A pause and resume lets the failing identifier be asked once more.
    EnableNameLookup(false, portfolio.get());
    EnableNameLookup(true, portfolio.get());
    Unnamed();
    model->UpdateRows();
    Settle();
    EXPECT_EQ(calls.load(), 3) << "asked again once after a pause and resume";
    NameLookup_Forget();
    Unnamed();
    model->UpdateRows();
    Settle();
    EXPECT_EQ(calls.load(), 5) << "a forgotten answer is asked again";
}

TEST_F(NameLookup, RequestsQueuedDuringAPauseAreDroppedNotSent) {
    EnableNameLookup(false, portfolio.get());
    Lot("ACME");
    model->UpdateRows();
    ASSERT_TRUE(WaitFinished(base + 1));
    EnableNameLookup(true, portfolio.get());
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(NameLookup, StopEndsTheThreadAndIgnoresLaterResumes) {
    EXPECT_TRUE(NameLookup_Running());
    NameLookup_Stop();
    EXPECT_FALSE(NameLookup_Running());
    EnableNameLookup(true, portfolio.get());
    EXPECT_EQ(NameLookup_Counter(), -1);
    Lot("ACME");
    model->UpdateRows();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(calls.load(), 0);
}

}  // namespace

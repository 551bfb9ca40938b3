// The background look-up of security names for the portfolio grid's Name column.
//
// The grid's lot check queues requests ("IDENTIFIER-MM/DD/YYYY", with whether the portfolio is
// a Training Mode one); one thread per process takes them at most every 250 ms, asks the tools
// host's name service (or invents a name in Training Mode) and queues the result; the grid's
// 500 ms timer writes results into the lots on the user-interface thread.
//
// Each queue has one producer and one consumer: requests go from the user-interface thread to
// the look-up thread, results back. The pause counter is 0 while the look-up runs; every pause
// takes 1 from it and every resume gives it back. Every pause and resume also ends the requests
// queued before it: the thread (the only consumer of the request queue) drops them unsent, the
// timer drops results that arrive while paused; their lots go back to idle at the resume and
// are queued once more. The thread keeps each answer of the service by identifier and date
// until the document changes (NameLookup_Forget) and asks the service once for each; a failed
// exchange ("-> LOCAL", "-> HTTP", "-> FORMAT") is kept only until the next pause or resume, so
// the other lots of a failing identifier take the failure without a request of their own.
// Stopping aborts the request in progress (the host sees the connection closed), wakes the
// thread and joins it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Portfolio;
struct PortLot;

// One request: the identifier, "-", the valuation date; training asks for an invented name.
struct NameRequest {
    std::string text;
    bool training = false;
    unsigned generation = 0;  // set by NameLookup_Queue
};

// The outcome of one name request, as the thread hands it over.
struct NameAnswer {
    int result = -1;  // 0 when the exchange completed
    long status = 0;
    std::string body;
};

// The thread's way to the name service: the default sends the request to the tools host.
using NameFetch = std::function<NameAnswer(const std::string& path)>;

// The request path of an identifier and date: the identifier and every query value escaped.
std::string NameLookup_Path(std::string_view identifier, std::string_view date);

// The result text of an answer: "ID-NAME", "ID-> LOCAL", "ID-> UNKNOWN", "ID-> HTTP" or
// "ID-> FORMAT".
std::string NameLookup_ResultText(std::string_view identifier, const NameAnswer& answer);

// The result of a Training Mode request: the invented name.
std::string NameLookup_TrainingResult(std::string_view identifier);

// Starts the thread when it is not running (the first grid set-up); the counter starts at 0.
// fetch: none for the tools host.
void NameLookup_Start(NameFetch fetch = {});
// Stops for good (the portfolio goes): later pauses and resumes change nothing until the next
// start. A request in progress is aborted and its end awaited (about a second at most).
void NameLookup_Stop();
bool NameLookup_Running();

// Pauses (false) or resumes (true). On a resume that brings the counter back to 0 or above,
// every lot of the portfolio in look-up state 1 goes back to 0 with an empty name, so the next
// check asks again (their requests were dropped); below 0 the results waiting are dropped. The
// number of lots set back to 0.
int EnableNameLookup(bool enable, Portfolio* portfolio);
int NameLookup_Counter();

// Queues a request (the lot check's sink). Nothing is queued while stopped.
void NameLookup_Queue(NameRequest request);

// Drops the kept answers: another document's names are asked again.
void NameLookup_Forget();

// What one timer tick changed.
struct NameLookupTick {
    bool refresh_all = false;    // 8 or more lots matched one result
    std::vector<PortLot*> rows;  // lots to repaint, the last matched first
};

// The timer: takes results until the queue is empty or one result matched 8 or more lots.
NameLookupTick NameLookup_OnTimer(Portfolio* portfolio);

// Requests the thread has finished (sent, invented or dropped): tests wait on it.
int NameLookup_Finished();

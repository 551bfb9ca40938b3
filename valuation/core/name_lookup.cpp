#include "valuation/core/name_lookup.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "comm/curl_setup.h"
#include "comm/http.h"
#include "comm/tools_host.h"
#include "engine/portfolio.h"
#include "engine/train.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(250);
constexpr std::size_t kResultMax = 86;
constexpr std::size_t kRefreshAllMatches = 8;

NameAnswer AskToolsHost(const std::string& path) {
    ToolsExchange ex;
    ex.path = path;
    NameAnswer answer;
    if (ToolsHost_Exchange(ex, "NAME") != kStatusOk) return answer;
    Log_Write(3, "NAME: Returned with %d/%ld (%zu bytes)", ex.result, ex.status, ex.answer.size());
    if (ex.result != 0) Log_Write(3, "NAME: Request failed: %s", ex.error.c_str());
    answer.result = ex.result;
    answer.status = ex.status;
    answer.body = std::move(ex.answer);
    return answer;
}

struct LookupService {
    moodycamel::ReaderWriterQueue<NameRequest> requests{256};
    moodycamel::ReaderWriterQueue<std::string> results{16};
    std::atomic<int> counter{0};
    std::atomic<bool> stopped{true};
    std::atomic<int> finished{0};
    // Moves on at every pause and resume; a request of an older one is dropped.
    std::atomic<unsigned> generation{0};
    NameFetch fetch;
    // Answers by request text ("IDENTIFIER-DATE"), written by the thread, emptied by the
    // user-interface thread when the document changes.
    std::mutex kept_mutex;
    std::unordered_map<std::string, std::string> kept;
    // Failed exchanges by request text, kept only until the next pause or resume: the other
    // lots of a failing identifier take the failure without asking again.
    std::unordered_map<std::string, std::string> failed;
    // Set when the look-up stops: the request in progress ends at once instead of running to
    // its time-out, so closing a document never waits on a silent host.
    std::atomic<bool> abort{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;

    ~LookupService() { Stop(); }

    void Run() {
        const HttpAbortScope abort_scope(&abort);
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (wake.wait_for(lock, kPollInterval, [this] { return stop; })) return;
            }
            // Requests answered from the kept answers cost no exchange: the next one may follow
            // at once; a request that needs the service ends this turn.
            NameRequest request;
            bool asked = false;
            while (!asked && requests.try_dequeue(request)) {
                if (counter.load() != 0 || request.generation != generation.load()) {
                    // Paused, or queued before the last pause or resume: dropped unsent; the
                    // resume queues its lot again.
                    ++finished;
                    continue;
                }
                const std::string kept = Kept(request);
                if (kept.empty()) {
                    results.enqueue(Answer(request));
                    asked = true;
                } else {
                    results.enqueue(kept);
                }
                ++finished;
            }
        }
    }

    // The answer, or the failure since the last pause or resume, kept for the request's
    // identifier and date; empty when there is none.
    std::string Kept(const NameRequest& request) {
        if (request.training) return {};
        std::lock_guard lock(kept_mutex);
        if (const auto found = kept.find(request.text); found != kept.end()) return found->second;
        if (const auto found = failed.find(request.text); found != failed.end()) {
            return found->second;
        }
        return {};
    }

    std::string Answer(const NameRequest& request) {
        const std::size_t dash = request.text.find('-');
        const std::string identifier = request.text.substr(0, dash);
        const std::string date = dash == std::string::npos ? "" : request.text.substr(dash + 1);
        if (request.training) return NameLookup_TrainingResult(identifier);
        std::string result =
            NameLookup_ResultText(identifier, fetch(NameLookup_Path(identifier, date)));
        // An answer of the service is kept for the document's life; a failed exchange until
        // the next pause or resume, and not at all when one came while it was on its way.
        std::lock_guard lock(kept_mutex);
        if (IsServiceAnswer(std::string_view(result).substr(identifier.size()))) {
            kept[request.text] = result;
        } else if (request.generation == generation.load()) {
            failed[request.text] = result;
        }
        return result;
    }

    static bool IsServiceAnswer(std::string_view rest) {
        return rest != "-> LOCAL" && rest != "-> HTTP" && rest != "-> FORMAT";
    }

    void Forget() {
        std::lock_guard lock(kept_mutex);
        kept.clear();
        failed.clear();
    }

    // A pause or resume: failed identifiers may be asked again.
    void NextGeneration() {
        std::lock_guard lock(kept_mutex);
        ++generation;
        failed.clear();
    }

    void Start(NameFetch f) {
        if (thread.joinable()) return;
        fetch = f ? std::move(f) : NameFetch(AskToolsHost);
        counter = 0;
        Forget();
        stop = false;
        abort = false;
        stopped = false;
        // libcurl (and OpenSSL under it) set up here: set up first on the look-up thread,
        // which lives as long as the process, that thread's OpenSSL state is never freed.
        (void)CurlSetup_Start();
        thread = std::thread([this] { Run(); });
    }

    void Stop() {
        stopped = true;
        counter = -1;
        abort = true;
        if (thread.joinable()) {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            wake.notify_all();
            thread.join();
        }
        // The thread is gone: this thread may empty both queues now.
        NameRequest request;
        while (requests.try_dequeue(request)) {
        }
        std::string result;
        while (results.try_dequeue(result)) {
        }
        Forget();
    }
};

LookupService& Service() {
    static LookupService service;
    return service;
}

}  // namespace

std::string NameLookup_Path(std::string_view identifier, std::string_view date) {
    return "/api/qmkoffice/name?identifier=" + Http_Escape(std::string(identifier).c_str()) +
           "&date=" + std::string(date) + "&" + ToolsHost_Query();
}

std::string NameLookup_ResultText(std::string_view identifier, const NameAnswer& answer) {
    std::string result(identifier);
    if (answer.result != 0) return result + "-> LOCAL";
    if (answer.status == 404) return result + "-> UNKNOWN";
    if (answer.status != 200) return result + "-> HTTP";
    const std::size_t open = answer.body.find("<name>");
    if (open == std::string::npos) return result + "-> FORMAT";
    const std::size_t start = open + std::strlen("<name>");
    const std::size_t end = answer.body.find('<', start);
    if (end == std::string::npos) return result + "-> FORMAT";
    const std::string name = answer.body.substr(start, end - start);
    return result + "-" + Str_ReplaceAll(name.c_str(), "&amp;", "&");
}

std::string NameLookup_TrainingResult(std::string_view identifier) {
    const std::string id(identifier);
    const std::string name = Train_MakeName(id.c_str());
    return id + "-" + Str_ReplaceAll(name.c_str(), "&amp;", "&");
}

void NameLookup_Start(NameFetch fetch) {
    Service().Start(std::move(fetch));
}

void NameLookup_Stop() {
    Service().Stop();
}

bool NameLookup_Running() {
    return !Service().stopped.load();
}

int NameLookup_Counter() {
    return Service().counter.load();
}

int NameLookup_Finished() {
    return Service().finished.load();
}

int EnableNameLookup(bool enable, Portfolio* portfolio) {
    LookupService& service = Service();
    if (service.stopped) return 0;
    service.NextGeneration();
    const int now = service.counter += enable ? 1 : -1;
    int idle = 0;
    if (now >= 0) {
        if (!portfolio) return 0;
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
            if (lot->lookup_state != kLookupQueued) continue;
            lot->lookup_state = kLookupIdle;
            lot->name[0] = '\0';
            ++idle;
        }
        return idle;
    }
    std::string result;
    while (service.results.try_dequeue(result)) {
    }
    return 0;
}

void NameLookup_Queue(NameRequest request) {
    LookupService& service = Service();
    if (service.stopped) return;
    request.generation = service.generation.load();
    service.requests.enqueue(std::move(request));
}

void NameLookup_Forget() {
    Service().Forget();
}

NameLookupTick NameLookup_OnTimer(Portfolio* portfolio) {
    LookupService& service = Service();
    NameLookupTick tick;
    std::string result;
    while (service.results.try_dequeue(result)) {
        if (service.counter.load() != 0 || !portfolio) continue;
        if (result.size() > kResultMax) result.resize(kResultMax);
        const std::size_t dash = result.find('-');
        if (dash == std::string::npos) continue;
        const std::string identifier = result.substr(0, dash);
        const std::string rest = result.substr(dash + 1);
        int state = kLookupFound;
        if (rest == "> LOCAL") {
            state = kLookupFailed;
        } else if (rest == "> UNKNOWN") {
            state = kLookupUnknownIdentifier;
        } else if (rest == "> HTTP") {
            state = kLookupHttpStatus;
        } else if (rest == "> FORMAT") {
            state = kLookupNotUnderstood;
        }
        std::vector<PortLot*> matched;
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
            if (identifier != lot->identifier) continue;
            lot->lookup_state = state;
            Str_Copy(lot->name, state == kLookupFound ? rest.c_str() : "", sizeof lot->name);
            matched.push_back(lot);
        }
        if (matched.size() >= kRefreshAllMatches) {
            tick.refresh_all = true;
            tick.rows.clear();
            return tick;
        }
        tick.rows.insert(tick.rows.end(), matched.rbegin(), matched.rend());
    }
    return tick;
}

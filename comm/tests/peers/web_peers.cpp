/*
 * Gives the web tests a scripted server, proxies, certificates and a view of what happens to
 * secrets after a request. WebServer writes its script to a temporary folder, starts a python
 * process and later learns what arrived by parsing the text file that process writes. The proxy
 * and certificate functions wrap those of qmk_test, adding a fresh folder and a test failure
 * message. SentSecrets installs an observer on SecureRequest, which fills a list shared by the
 * whole process under a mutex.
 */
#include "comm/tests/peers/web_peers.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <sstream>
#include <string_view>

#include "comm/secure_request.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace webapi_test {
namespace {

// Two digits make one byte, so "4f4b" becomes "OK". A single digit left at the end is ignored, and
// a pair that does not start with a hex digit makes stoi throw.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

}  // namespace

// Case is ignored and the first match wins. An absent header and one with an empty value both give
// an empty string; HeaderNames tells them apart.
std::string SeenRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    }
    return {};
}

std::vector<std::string> SeenRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
}

// An empty cert selects plain HTTP, and key is then not used. On failure the server's own log goes
// into the test's message, since it usually holds the reason.
bool WebServer::Start(const std::string& cert, const std::string& key, const std::string& token_key,
                      const std::vector<ScriptedAnswer>& script) {
    const std::string dir = qmk_test::MakeTempDir("webserver");
    records_ = dir + "/records.txt";
    const std::string script_file = dir + "/script.tsv";
    std::string table;
    for (const ScriptedAnswer& a : script) {
        // One row per answer with five tab-separated fields, for example "/a", 200, 0, "ok" and an
        // empty last field. Nothing is escaped, so a tab or newline inside a field would shift or
        // split the row.
        table += a.path + "\t" + std::to_string(a.status) + "\t" + std::to_string(a.delay_ms) +
                 "\t" + a.body + "\t" + a.headers + "\n";
    }
    qmk_test::WriteFile(script_file, table);
    // Created empty up front so that the records can be read before the first request has arrived.
    qmk_test::WriteFile(records_, "");
    std::vector<std::string> argv = {qmk_test::PythonPath(),
                                     qmk_test::PeersDir() + "/https_server.py",
                                     "--records",
                                     records_,
                                     "--script",
                                     script_file,
                                     "--token-key",
                                     token_key};
    if (cert.empty()) {
        argv.push_back("--plain");
    } else {
        argv.insert(argv.end(), {"--cert", cert, "--key", key});
    }
    if (!peer_.Start(argv, true, dir + "/server.log")) {
        ADD_FAILURE() << "the test web server did not come up: " << peer_.error() << "\n"
                      << qmk_test::ReadFile(dir + "/server.log");
        return false;
    }
    return true;
}

// Reads the whole file anew on each call. A request counts only once its END line is there, so one
// the server is still writing is left out.
std::vector<SeenRequest> WebServer::Requests() const {
    std::vector<SeenRequest> out;
    std::istringstream in(qmk_test::ReadFile(records_));
    SeenRequest r;
    for (std::string line; std::getline(in, line);) {
        // A line without a space, such as "END", is all tag: substr with npos takes the whole
        // line, and the value stays empty.
        const std::size_t sp = line.find(' ');
        const std::string tag = line.substr(0, sp);
        const std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (tag == "BEGIN") {
            r = SeenRequest{};
        } else if (tag == "METHOD") {
            r.method = value;
        } else if (tag == "PATH") {
            r.path = value;
        } else if (tag == "HEADER") {
            // Splits at the first ": " only, so later ones stay in the value: "X: a: b" gives the
            // name "X" and the value "a: b".
            const std::size_t colon = value.find(": ");
            r.headers.emplace_back(value.substr(0, colon),
                                   colon == std::string::npos ? "" : value.substr(colon + 2));
        } else if (tag == "BODY") {
            // The body is recorded in hex so that newlines in it cannot break the line format.
            r.body = Unhex(value);
        } else if (tag == "TOKEN") {
            // Two words, the token received and the one expected: "abc def" gives "abc" and "def".
            // With a single word the expected token stays empty.
            const std::size_t sp2 = value.find(' ');
            r.token = value.substr(0, sp2);
            r.token_expected = sp2 == std::string::npos ? "" : value.substr(sp2 + 1);
        } else if (tag == "END") {
            out.push_back(r);
        }
    }
    return out;
}

// These lines stand on their own in the same file; Requests passes over them because it knows no
// such tag.
std::vector<std::string> WebServer::HeldRequests() const {
    std::vector<std::string> out;
    std::istringstream in(qmk_test::ReadFile(records_));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("HELD ", 0) == 0) out.push_back(line.substr(5));
    }
    return out;
}

// An existing ssl folder is fine, but program_folder itself must exist, as mkdir makes one level
// only. Reading the copy back is how a failed write is noticed.
bool PlaceCaBundle(const qmk_test::TestCa& ca, const std::string& program_folder) {
    const std::string ssl = program_folder + "/ssl";
    if (mkdir(ssl.c_str(), 0700) != 0 && errno != EEXIST) return false;
    qmk_test::WriteFile(ssl + "/ca-bundle.pem", qmk_test::ReadFile(ca.ca_file));
    return qmk_test::ReadFile(ssl + "/ca-bundle.pem") == qmk_test::ReadFile(ca.ca_file);
}

bool MakeCa(const std::string& name, qmk_test::TestCa* out, const std::string& names) {
    const std::string dir = qmk_test::MakeTempDir("ca-" + name);
    const bool ok = qmk_test::MakeTestCa(dir, name, out, names);
    EXPECT_TRUE(ok) << "openssl could not make the test CA " << name;
    return ok;
}

// The name is the log's base name as the daemon's configuration sets it: "danted" or "tinyproxy".
std::string Proxy::Log(const char* name) const {
    return qmk_test::ReadFile(dir + "/" + name + ".log");
}

// The folder is stored before the start, so Log can find the daemon's output even when the start
// fails. EXPECT_TRUE does not end the test; the caller decides by the result.
bool StartTinyproxy(Proxy* proxy, const std::string& user, const std::string& password) {
    proxy->dir = qmk_test::MakeTempDir("tinyproxy");
    const bool ok = qmk_test::StartTinyproxy(&proxy->peer, proxy->dir, user, password);
    EXPECT_TRUE(ok) << "tinyproxy did not come up: " << proxy->peer.error();
    return ok;
}

bool StartDante(Proxy* proxy, bool log_requests) {
    proxy->dir = qmk_test::MakeTempDir("dante");
    const bool ok = qmk_test::StartDante(&proxy->peer, proxy->dir, log_requests);
    EXPECT_TRUE(ok) << "danted did not come up: " << proxy->peer.error();
    return ok;
}

bool StoreSecureProxy(const Proxy& proxy, const std::string& user, const std::string& password) {
    // Kept in a named string because the table below stores only its c_str pointer.
    const std::string port = std::to_string(proxy.port());
    const std::pair<const char*, const char*> settings[] = {
        {"Internet Proxy Type (Secure)", "HTTP"},
        {"Internet Proxy Host (Secure)", "127.0.0.1"},
        {"Internet Proxy Port (Secure)", port.c_str()},
        {"Internet Proxy SSPI (Secure)", "FALSE"},
        {"Internet Proxy User (Secure)", user.c_str()},
        {"Internet Proxy Pass (Secure)", password.c_str()},
    };
    bool stored = true;
    for (const auto& [key, value] : settings) {
        // The call stands before "&& stored" so that the remaining keys are still written after
        // one has failed.
        stored = Setting_SetString("Communication", key, value) == 1 && stored;
    }
    return stored;
}

namespace {

// Guards g_sent, since requests may finish on another thread than the one reading the list.
std::mutex g_sent_mutex;
std::vector<std::vector<std::string>> g_sent;

// Notes only the size of each buffer and whether it is all zero, never its content. A 16-byte
// buffer with one non-zero byte gives "16 bytes held"; an empty one counts as wiped.
void RecordSent(const SecureRequest& request) {
    std::vector<std::string> buffers;
    for (std::string_view buffer : request.SecretBuffers()) {
        const bool wiped = buffer.find_first_not_of('\0') == std::string_view::npos;
        buffers.push_back(std::to_string(buffer.size()) + (wiped ? " bytes wiped" : " bytes held"));
    }
    std::lock_guard<std::mutex> lock(g_sent_mutex);
    g_sent.push_back(std::move(buffers));
}

}  // namespace

// The list is cleared before the observer is installed, so it holds only requests sent from then
// on. List and observer are shared, so only one such object should exist at a time: a second would
// clear the first one's records.
SentSecrets::SentSecrets() {
    {
        std::lock_guard<std::mutex> lock(g_sent_mutex);
        g_sent.clear();
    }
    SecureRequest::SetSentObserver(RecordSent);
}

SentSecrets::~SentSecrets() {
    SecureRequest::SetSentObserver(nullptr);
}

// Returns a copy made under the lock, so the caller can look through it while further requests are
// recorded.
std::vector<std::vector<std::string>> SentSecrets::Requests() const {
    std::lock_guard<std::mutex> lock(g_sent_mutex);
    return g_sent;
}

}  // namespace webapi_test

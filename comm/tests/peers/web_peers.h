// The web-API tests' own peer: the python HTTPS server (https_server.py beside it) that records
// each request and recomputes its token on its own. The CA, tinyproxy and dante come from the
// transport tests' peers (test_peers.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "comm/tests/peers/test_peers.h"

namespace webapi_test {

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string body;
    std::string token;           // "none", "ok" or "bad"
    std::string token_expected;  // the server's own token when one was sent
    // The value of the first header of that name (compared without regard to case).
    std::string Header(const std::string& name) const;
    // Header names in the order received.
    std::vector<std::string> HeaderNames() const;
};

// One scripted answer of the server.
// A delay that never answers: the server holds the request until the client closes the
// connection (or 20 s pass) and records which came first.
constexpr int kHoldWithoutAnswer = -1;

struct ScriptedAnswer {
    // "METHOD path" or path: full path, path without query, or "*"; several answers of one
    // path come in sequence, the last one for every later request
    std::string path;
    int status = 200;
    int delay_ms = 0;     // kHoldWithoutAnswer: no answer until the client closes
    std::string body;     // "text:..." or "size:N"
    std::string headers;  // "Name: value|Name: value"
};

class WebServer {
public:
    // Starts the server on a free port of 127.0.0.1: HTTPS with cert and key, plain HTTP when
    // cert is empty; tokens are checked against token_key. False with a test failure when it
    // does not come up.
    bool Start(const std::string& cert, const std::string& key, const std::string& token_key,
               const std::vector<ScriptedAnswer>& script = {});
    int port() const { return peer_.port(); }
    // "127.0.0.1:<port>", the host argument of a request.
    std::string host() const { return "127.0.0.1:" + std::to_string(port()); }
    // Every request recorded so far.
    std::vector<SeenRequest> Requests() const;
    // Each held request once it ended: "<path> client-closed" or "<path> held-out".
    std::vector<std::string> HeldRequests() const;

private:
    qmk_test::PeerProcess peer_;
    std::string records_;
};

// A CA made for this run in a new temporary folder, with a server certificate for names.
// False with a test failure when openssl fails.
bool MakeCa(const std::string& name, qmk_test::TestCa* out,
            const std::string& names = "IP:127.0.0.1,DNS:localhost");

// Puts the CA's certificate where the programs look for their trusted roots: the bundle
// "ssl/ca-bundle.pem" of the program folder. False when the folder or file cannot be written.
bool PlaceCaBundle(const qmk_test::TestCa& ca, const std::string& program_folder);

// A started tinyproxy or dante and its folder (its log is "<dir>/tinyproxy.log" or
// "<dir>/danted.log").
struct Proxy {
    qmk_test::PeerProcess peer;
    std::string dir;
    int port() const { return peer.port(); }
    std::string Log(const char* name) const;
};

// Starts tinyproxy (a user requires Basic authentication) or dante (with log_requests, its log
// shows each request as it came); false with a test failure.
bool StartTinyproxy(Proxy* proxy, const std::string& user = {}, const std::string& password = {});
bool StartDante(Proxy* proxy, bool log_requests = false);

// Stores the proxy as the secure proxy of section "Communication" (HTTP on 127.0.0.1 with the
// user and password, single sign-on off); false when a setting cannot be stored.
bool StoreSecureProxy(const Proxy& proxy, const std::string& user, const std::string& password);

// While one lives, each SecureRequest sent (on any thread) is looked at once its exchange ended:
// its secret buffers as "<length> bytes wiped" when every byte is zero, else "<length> bytes
// held", one list per request in the order sent.
class SentSecrets {
public:
    SentSecrets();
    ~SentSecrets();
    SentSecrets(const SentSecrets&) = delete;
    SentSecrets& operator=(const SentSecrets&) = delete;
    std::vector<std::vector<std::string>> Requests() const;
};

}  // namespace webapi_test

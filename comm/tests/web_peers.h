// Real peers of the web-API tests, all on 127.0.0.1 and started per test: a certificate
// authority made with openssl, the python HTTPS server that records requests (https_server.py),
// tinyproxy (HTTP CONNECT) and dante (SOCKS4/5). Each is stopped by its pid.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace webapi_test {

// A child process started from an argument vector (no shell); stopped in the destructor.
class Child {
public:
    Child() = default;
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts argv with standard output into a pipe (when capture_stdout) or to out_file.
    bool Start(const std::vector<std::string>& argv, bool capture_stdout,
               const std::string& out_file);
    // The next line of the captured output, waiting at most timeout_ms; empty on time-out.
    std::string ReadLine(int timeout_ms);
    // Waits at most timeout_ms for the child to end; its exit code, or -1 (still running or
    // killed by a signal).
    int Wait(int timeout_ms);
    // True while the child runs (a child that has ended is reaped).
    bool Running();
    // SIGTERM, then SIGKILL after 3 s; reaps the child.
    void Stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::string pending_;
};

// Runs argv to its end (at most timeout_ms); its exit code, or -1.
int RunCommand(const std::vector<std::string>& argv, int timeout_ms);

// Starts a server child with output to out_file and waits (at most 10 s) until it listens on
// port. False when it ended first (the port was taken) or never listened.
bool StartListening(Child* child, const std::vector<std::string>& argv, const std::string& out_file,
                    int port);

// A free TCP port on 127.0.0.1 (bound and released at once).
int FreePort();

// True once 127.0.0.1:port accepts a connection (tried for at most timeout_ms).
bool WaitForPort(int port, int timeout_ms);

// Certificates made per run: a CA, and server certificates it signs.
struct TestCa {
    std::string dir;
    std::string ca_file;  // the CA's certificate (the "bundle")
    // Makes a new CA in a new temp folder; false (with a test failure) when openssl fails.
    bool Create(const std::string& name);
    // A server key and certificate signed by this CA with the given subjectAltName entries,
    // e.g. "DNS:localhost,IP:127.0.0.1". Returns {cert, key} paths, empty on failure.
    std::pair<std::string, std::string> Issue(const std::string& name, const std::string& san);
};

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // in order received
    std::string body;
    std::string token;           // "none", "ok" or "bad"
    std::string token_expected;  // the server's own token when one was sent
    // The value of the first header of that name (compared without regard to case).
    std::string Header(const std::string& name) const;
    // Header names in the order received.
    std::vector<std::string> HeaderNames() const;
};

// One scripted answer of the server.
struct ScriptedAnswer {
    std::string path;  // full path, path without query, or "*"
    int status = 200;
    int delay_ms = 0;
    std::string body;     // "text:..." or "size:N"
    std::string headers;  // "Name: value|Name: value"
};

class WebServer {
public:
    // Starts the server (HTTPS with cert/key, plain HTTP when cert is empty). The token is
    // checked against token_key. False with a test failure when it does not come up in 10 s.
    bool Start(const std::string& cert, const std::string& key, const std::string& token_key,
               const std::vector<ScriptedAnswer>& script = {});
    void Stop() { child_.Stop(); }
    int port() const { return port_; }
    // "127.0.0.1:<port>", the host argument of a request.
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // Every request recorded so far.
    std::vector<SeenRequest> Requests() const;

private:
    Child child_;
    std::string records_;
    int port_ = 0;
};

class Tinyproxy {
public:
    // Starts tinyproxy on a free port; with a user, only Basic-authenticated clients pass.
    bool Start(const std::string& user = {}, const std::string& password = {});
    int port() const { return port_; }
    std::string Log() const;

private:
    Child child_;
    std::string dir_;
    int port_ = 0;
};

class Dante {
public:
    // Starts danted on a free port, SOCKS4 and SOCKS5 without authentication, loopback only.
    bool Start();
    int port() const { return port_; }
    std::string Log() const;

private:
    Child child_;
    std::string dir_;
    int port_ = 0;
};

// The folder of the test scripts.
std::string TestDataDir();

}  // namespace webapi_test

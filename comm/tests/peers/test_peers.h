// Real peers for the transport tests, each a child process on a free loopback port, started
// with an argument vector and its own generated configuration in a temporary folder, and
// stopped by its pid: the protocol peer and the recording proxy (python3 scripts beside the
// tests), dante-server (SOCKS4/5), tinyproxy (HTTP CONNECT) and stunnel4 (TLS, with a test CA
// made per run). Every peer listens on 127.0.0.1 and may only reach 127.0.0.1.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct SockHandle;

namespace qmk_test {

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts argv (argv[0] a path) with stdin a pipe (its end tells the python peers to go)
    // and stderr into log_path. With want_port, reads "PORT n" from stdout (at most 5 s).
    bool Start(const std::vector<std::string>& argv, bool want_port, const std::string& log_path);

    // Signals the process (the stop signal) and reaps it, killing it after 3 s.
    void Stop();

    // Drops the pid without signalling (the caller reaped the process).
    void Forget() { pid_ = -1; }

    void set_port(int port) { port_ = port; }
    void set_stop_signal(int signal) { stop_signal_ = signal; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // True while the process lives; a process found ended is reaped and forgotten.
    bool running();
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
    int stop_signal_ = 15;
    std::string error_;
};

// A test CA and a server certificate it signed (PEM files).
struct TestCa {
    std::string ca_file;
    std::string cert_file;
    std::string key_file;
};

// The python3 interpreter and the folder of the peer scripts.
std::string PythonPath();
std::string PeersDir();

// The path of a program in the system folders, or empty.
std::string FindProgram(const char* name);

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// True once a TCP connect to 127.0.0.1:port succeeds within timeout_ms.
bool WaitListening(int port, int timeout_ms);

// Runs a program to its end (at most timeout_ms); true when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv, const std::string& log_path, int timeout_ms);

// The protocol peer in a mode (see protocol_peer.py); record is the file of mode "record".
bool StartProtocolPeer(PeerProcess* peer, const std::string& mode, const std::string& record = "");

// The protocol peer as a scripted message server (mode "session"): script holds one script per
// connection, separated by "|"; every connection and frame is recorded in record. With a port
// other than 0 it listens there (only inside a network namespace of the test's own).
bool StartSessionPeer(PeerProcess* peer, const std::string& script, const std::string& record,
                      int port = 0);

// The recording proxy running script (see record_peer.py), recording into record_path.
bool StartRecordingPeer(PeerProcess* peer, const std::string& script,
                        const std::string& record_path);

// danted with "socksmethod: none", passing only connections to 127.0.0.1; with log_requests
// its log shows each request as it came ("ATYP: 3 address: name.port" for a host name).
bool StartDante(PeerProcess* peer, const std::string& dir, bool log_requests = false);

// tinyproxy allowing CONNECT to any port of 127.0.0.1 or localhost only; with a user, Basic
// authorization is required.
bool StartTinyproxy(PeerProcess* peer, const std::string& dir, const std::string& user = "",
                    const std::string& password = "");

// Makes a CA named name and a server certificate for the subject-alternative names in dir
// with the openssl program.
bool MakeTestCa(const std::string& dir, const std::string& name, TestCa* out,
                const std::string& names = "IP:127.0.0.1,DNS:localhost");

// stunnel4 accepting TLS with the CA's server certificate and forwarding to forward_port; on
// accept_port when not 0 (only inside a network namespace of the test's own), else a free one.
bool StartStunnel(PeerProcess* peer, const std::string& dir, const TestCa& ca, int forward_port,
                  int accept_port = 0);

// Puts the socket layer back to plain direct connections with full TLS checks.
void ResetSocketLayer();

// Sends a request message on the connection and waits (10 s at most) for the echo peer's
// answer; empty when the answer carries the request's items and "ECHO", else what went wrong.
std::string EchoRoundTrip(SockHandle* handle);

}  // namespace qmk_test

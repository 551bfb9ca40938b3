/*
 * Runs the helper processes of the transport tests as children and prepares what they need:
 * loopback ports, configuration files and certificates. A PeerProcess holds one child by its pid
 * and by the write end of its stdin pipe, and the starters build an argument vector and hand it
 * over. The python peers report their port on stdout, while the daemons get a port written into
 * their configuration and are then probed until they accept a connection. Starters answer false on
 * failure, and a child still held is stopped by the next Start, by Stop or by the destructor. The
 * last functions work on the socket layer under test instead: one resets its settings, the other
 * sends a message and compares the echo.
 */
#include "comm/tests/peers/test_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "comm/connection.h"
#include "comm/mesg.h"
#include "comm/sock.h"
#include "foundation/status.h"
#include "testsupport/test_env.h"

extern char** environ;

namespace qmk_test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait without limit". Fractions are cut
// off, so 0.9 ms left already counts as expired.
int MsLeft(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A failed open leaves the stream in a failed state, so the one check at the end covers opening as
// well as writing.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Starts a daemon on a port chosen here (or on fixed_port); retries with another port when it
// does not listen.
bool StartDaemon(PeerProcess* peer, const std::string& name, const std::vector<std::string>& argv,
                 std::string (*config)(const std::string& dir, int port, const void* extra),
                 const std::string& dir, const void* extra, int fixed_port = 0) {
    // A port found free can be taken by another process before the daemon binds it, so each
    // attempt picks a new one and rewrites the configuration. With fixed_port the same port is
    // simply tried up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = fixed_port > 0 ? fixed_port : FreeLoopbackPort();
        // The arguments in argv are fixed by the caller, so the path they name must be this same
        // dir/name.conf; the port reaches the daemon only through that file.
        if (port <= 0 || !WriteText(dir + "/" + name + ".conf", config(dir, port, extra))) {
            return false;
        }
        // A spawn that fails ends the attempts at once, since another port would not change the
        // outcome.
        if (!peer->Start(argv, false, dir + "/" + name + ".stderr")) return false;
        peer->set_port(port);
        // The connect alone proves only that something listens on the port. The check that our
        // child still lives catches a daemon that exited because another process held the port and
        // answered the probe.
        if (WaitListening(port, 5000) && peer->running()) return true;
        peer->Stop();
    }
    return false;
}

}  // namespace

// The object can be used again: a child from an earlier start is stopped first. Without want_port,
// true means only that the process was spawned, not that it is ready; with it, true means port()
// holds the reported number.
bool PeerProcess::Start(const std::vector<std::string>& argv, bool want_port,
                        const std::string& log_path) {
    Stop();
    error_.clear();
    int in_pipe[2];
    int out_pipe[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends out of this child and of peers started later; only the
    // copies made by dup2 on descriptors 0 and 1 survive. A child that inherited the write end of
    // a stdin pipe would keep that pipe from ever reaching end of file.
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (want_port && pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    if (want_port) {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // Appending keeps earlier output when several runs share a log, as the restarts in StartDaemon
    // and the openssl steps of MakeTestCa do.
    posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which stay alive through the spawn call. The
    // const_cast only fits the parameter type, as posix_spawn does not modify the strings.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] has to be a path, such as FindProgram returns.
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    stdin_fd_ = in_pipe[1];
    // While a write end stayed open here, a child that died early would not give end of file on
    // the read end, and the loop below would wait out its full 5 s.
    if (want_port) close(out_pipe[1]);
    // The error number is the return value, not errno. The pid is unspecified after a failure, so
    // it is reset to keep Stop from signalling a stranger.
    if (rc != 0) {
        pid_ = -1;
        error_ = "cannot start " + argv[0] + ": " + std::strerror(rc);
        if (want_port) close(out_pipe[0]);
        return false;
    }
    if (!want_port) return true;

    std::string line;
    const auto until = Clock::now() + std::chrono::seconds(5);
    // The report may arrive in pieces, so reading goes on to the newline. A timeout, an error or
    // end of file leaves a partial line, which the prefix check below then judges.
    while (line.find('\n') == std::string::npos) {
        pollfd p{out_pipe[0], POLLIN, 0};
        if (poll(&p, 1, MsLeft(until)) <= 0) break;
        char buf[64];
        const ssize_t n = read(out_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    // From here on nobody reads the child's stdout, so a peer must print nothing more there after
    // its port line.
    close(out_pipe[0]);
    if (line.rfind("PORT ", 0) != 0) {
        error_ = argv[0] + " did not report its port: " + line;
        Stop();
        return false;
    }
    // Skips the five characters of "PORT ": "PORT 40123" gives 40123. Text without digits gives 0,
    // which counts as a failed start.
    port_ = std::atoi(line.c_str() + 5);
    return port_ > 0;
}

// With WNOHANG, waitpid gives 0 only while the child lives. Otherwise the child has just been
// reaped or is no longer ours, and the pid is dropped because the system may hand it to another
// process. The exit status is lost here, so RunProgram does its own waiting.
bool PeerProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
}

// The stdin pipe is closed before the signal, so a peer that watches it sees end of file first.
// Both members are reset, which makes a second call harmless; Start and the destructor rely on
// that.
void PeerProcess::Stop() {
    if (stdin_fd_ >= 0) close(stdin_fd_);
    stdin_fd_ = -1;
    if (pid_ <= 0) return;
    kill(pid_, stop_signal_);
    const auto until = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (MsLeft(until) == 0) {
            // SIGKILL cannot be caught or ignored, so the blocking wait after it comes to an end
            // and leaves no zombie.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

std::string PythonPath() {
    // The system interpreter starts fast; a version-manager shim on PATH may not.
    if (access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
    return FindProgram("python3");
}

std::string PeersDir() {
    return QMK_COMM_PEERS_DIR;
}

// The system folders come before PATH, so a system installation wins over another one of the same
// name. Empty entries, as in "/a::/b", are skipped instead of meaning the current folder.
std::string FindProgram(const char* name) {
    std::string dirs = "/usr/sbin:/usr/bin:/sbin:/bin";
    if (const char* path = std::getenv("PATH")) dirs += std::string(":") + path;
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        // For the last entry end is npos; the length is then still far beyond the string, and
        // substr takes all that remains.
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// Binding with port 0 lets the kernel choose a free port, which getsockname then reads back.
// Closing the socket gives up the claim, so the caller must expect to lose the port now and then.
// Gives -1 on failure.
int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        port = ntohs(sa.sin_port);
    }
    close(s);
    return port;
}

// Tries at least once, even with a timeout of 0. Each try needs a new socket, because one whose
// connect failed cannot portably be used again. The server sees the successful probe as a
// connection that closes without sending data.
bool WaitListening(int port, int timeout_ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        close(s);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (MsLeft(until) > 0);
    return false;
}

// Only a normal exit with code 0 counts; death by a signal or running out of time gives false. The
// child belongs to the local object, so an early return also stops it.
bool RunProgram(const std::vector<std::string>& argv, const std::string& log_path, int timeout_ms) {
    PeerProcess process;
    if (!process.Start(argv, false, log_path)) return false;
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(process.pid(), &status, WNOHANG);
        if (done == process.pid()) break;
        if (done < 0 || MsLeft(until) == 0) return false;  // the destructor stops it
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    process.Forget();  // reaped here: its pid is no longer ours to signal
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns once the script has reported its port, so port() is usable at once and no probing is
// needed. The peers started from this script append to one shared stderr file.
bool StartProtocolPeer(PeerProcess* peer, const std::string& mode, const std::string& record) {
    std::vector<std::string> argv = {PythonPath(), PeersDir() + "/protocol_peer.py", mode};
    if (!record.empty()) {
        argv.push_back("--record");
        argv.push_back(record);
    }
    return peer->Start(argv, true, TempRoot() + "/tmp/protocol_peer.stderr");
}

// A port of 0 leaves the option out. The peer has to report its port on stdout in either case,
// because Start waits for that line.
bool StartSessionPeer(PeerProcess* peer, const std::string& script, const std::string& record,
                      int port) {
    std::vector<std::string> argv = {
        PythonPath(), PeersDir() + "/protocol_peer.py", "session", "--script", script, "--record",
        record};
    if (port > 0) {
        argv.push_back("--port");
        argv.push_back(std::to_string(port));
    }
    return peer->Start(argv, true, TempRoot() + "/tmp/protocol_peer.stderr");
}

bool StartRecordingPeer(PeerProcess* peer, const std::string& script,
                        const std::string& record_path) {
    return peer->Start(
        {PythonPath(), PeersDir() + "/record_peer.py", "--script", script, "--record", record_path},
        true, TempRoot() + "/tmp/record_peer.stderr");
}

bool StartDante(PeerProcess* peer, const std::string& dir, bool log_requests) {
    const std::string program = FindProgram("danted");
    if (program.empty()) return false;
    // StartDaemon takes a plain function pointer, so the lambda may capture nothing and gets its
    // input through the untyped pointer. The cast must match the type whose address is passed
    // below, here bool.
    auto config = [](const std::string& d, int port, const void* extra) {
        // Debug output shows each request as it came ("ATYP: 3 address: name.port").
        std::string c = *static_cast<const bool*>(extra) ? "debug: 1\n" : "";
        c += "logoutput: " + d + "/danted.log\n" +
             "internal: 127.0.0.1 port = " + std::to_string(port) + "\n" +
             "external: 127.0.0.1\n"
             "clientmethod: none\n"
             "socksmethod: none\n";
        // Only a process started as root can switch users, so an ordinary user's configuration
        // leaves these lines out.
        if (geteuid() == 0) c += "user.privileged: root\nuser.unprivileged: nobody\n";
        c += "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
             "socks pass { from: 127.0.0.0/8 to: 127.0.0.1/32 log: connect }\n"
             "socks block { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n";
        return c;
    };
    return StartDaemon(peer, "danted", {program, "-f", dir + "/danted.conf", "-N", "1"}, config,
                       dir, &log_requests);
}

bool StartTinyproxy(PeerProcess* peer, const std::string& dir, const std::string& user,
                    const std::string& password) {
    const std::string program = FindProgram("tinyproxy");
    if (program.empty()) return false;
    if (!WriteText(dir + "/filter", "^127\\.0\\.0\\.1$\n^localhost$\n")) return false;
    const std::string login = user.empty() ? "" : "BasicAuth " + user + " " + password + "\n";
    auto config = [](const std::string& d, int port, const void* extra) {
        return "Port " + std::to_string(port) + "\n" +
               "Listen 127.0.0.1\n"
               "Timeout 30\n"
               "MaxClients 16\n"
               "Allow 127.0.0.1\n"
               "LogLevel Info\n"
               "LogFile \"" +
               d + "/tinyproxy.log\"\n" + "Filter \"" + d + "/filter\"\n" +
               "FilterType ere\n"
               "FilterDefaultDeny Yes\n" +
               *static_cast<const std::string*>(extra);
    };
    // tinyproxy keeps no state worth a clean shutdown, which takes it a second.
    peer->set_stop_signal(SIGKILL);
    // The -d option keeps tinyproxy in the foreground. If it went into the background, the pid
    // held by the peer would be that of a parent that has already exited.
    return StartDaemon(peer, "tinyproxy", {program, "-d", "-c", dir + "/tinyproxy.conf"}, config,
                       dir, &login);
}

// The file names in out are filled in before anything is made, so they are meaningful only when
// the result is true.
bool MakeTestCa(const std::string& dir, const std::string& name, TestCa* out,
                const std::string& names) {
    const std::string openssl = FindProgram("openssl");
    if (openssl.empty()) return false;
    const std::string base = dir + "/" + name;
    const std::string log = base + ".log";
    out->ca_file = base + "-ca.pem";
    out->cert_file = base + "-server.pem";
    out->key_file = base + "-server.key";
    // The names go into an extension file for the signing step, because openssl x509 -req does not
    // by default copy extensions from a request.
    if (!WriteText(base + ".ext", "subjectAltName=" + names + "\nbasicConstraints=CA:FALSE\n")) {
        return false;
    }
    // In milliseconds and for each of the three runs, so the whole can take up to a minute.
    const int limit = 20000;
    // The order matters: first the self-signed CA, then the server's key and request, then the
    // certificate the CA signs from that request. The first failure skips the rest. Without -nodes
    // openssl would ask for a passphrase that nobody types.
    return RunProgram({openssl,
                       "req",
                       "-x509",
                       "-newkey",
                       "ec",
                       "-pkeyopt",
                       "ec_paramgen_curve:P-256",
                       "-nodes",
                       "-keyout",
                       base + "-ca.key",
                       "-out",
                       out->ca_file,
                       "-days",
                       "2",
                       "-subj",
                       "/CN=" + name + " test CA",
                       "-addext",
                       "basicConstraints=critical,CA:TRUE",
                       "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"},
                      log, limit) &&
           RunProgram(
               {openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", out->key_file, "-out", base + ".csr", "-subj", "/CN=localhost"},
               log, limit) &&
           RunProgram({openssl, "x509", "-req", "-in", base + ".csr", "-CA", out->ca_file, "-CAkey",
                       base + "-ca.key", "-CAcreateserial", "-out", out->cert_file, "-days", "2",
                       "-extfile", base + ".ext"},
                      log, limit);
}

bool StartStunnel(PeerProcess* peer, const std::string& dir, const TestCa& ca, int forward_port,
                  int accept_port) {
    std::string program = FindProgram("stunnel4");
    if (program.empty()) program = FindProgram("stunnel");
    if (program.empty()) return false;
    // Bundles two values behind the single pointer StartDaemon passes on. It lives on this stack
    // frame, which is enough because the configuration is built before StartDaemon returns.
    struct Extra {
        const TestCa* ca;
        int forward;
    } extra{&ca, forward_port};
    auto config = [](const std::string&, int port, const void* p) {
        const auto* e = static_cast<const Extra*>(p);
        return "foreground = yes\n"
               "pid =\n"
               "[tls]\n"
               "accept = 127.0.0.1:" +
               std::to_string(port) + "\n" + "connect = 127.0.0.1:" + std::to_string(e->forward) +
               "\n" + "cert = " + e->ca->cert_file + "\n" + "key = " + e->ca->key_file + "\n";
    };
    // Set before the start because StartDaemon already uses it when it stops a failed attempt.
    peer->set_stop_signal(SIGKILL);
    return StartDaemon(peer, "stunnel", {program, dir + "/stunnel.conf"}, config, dir, &extra,
                       accept_port);
}

// These settings belong to no single connection, so a test that changes them would affect the next
// one. The results are deliberately ignored.
void ResetSocketLayer() {
    (void)Sock_SetProxy(kProxyNone, nullptr, nullptr, nullptr, nullptr, nullptr);
    (void)Sock_SetSecureProxy(kSecureProxyNone, nullptr, nullptr, nullptr, nullptr, nullptr);
    (void)Sock_SetTunnelUrl(nullptr);
    (void)Sock_SetCaFile(nullptr);
    (void)Sock_SetSslVerify(true, true);
}

std::string EchoRoundTrip(SockHandle* handle) {
    Mesg* request = nullptr;
    if (!Mesg_Create(&request)) return "no memory";
    const MesgPtr owned_request(request);
    // The same 38 bytes serve for sending and for the comparison at the end, where the vectors
    // must agree in length as well as content.
    const std::vector<uint8_t> want(38, 0x01);
    if (!Mesg_PutShort(request, MESG_TAG_VERSION, 1) ||
        !Mesg_PutShort(request, MESG_TAG_TYPE, MESG_TYPE_REQ_SYMBOL) ||
        !Mesg_PutLong(request, MESG_TAG_DATE, 451545) ||
        !Mesg_PutString(request, MESG_TAG_SYMBOL, "459200101") ||
        !Mesg_PutBytes(request, MESG_TAG_WANT, want.data(), 38) ||
        !Mesg_PutString(request, MESG_TAG_HILO, "Hilo")) {
        return "could not build the request";
    }
    if (const int rc = Sock_Handle_Write(handle, request); rc != 0) {
        return "write gave " + std::to_string(rc) + ": " + Status_GetText(rc);
    }
    SockHandle* from = nullptr;
    int event = 0;
    if (const int rc = Talk_Wait(&from, 10000, &event); rc != 0) {
        return "wait gave " + std::to_string(rc) + ": " + Status_GetText(rc);
    }
    // Only a message on this very handle counts. The text names just the event, so a message that
    // came in on another handle is reported with the ordinary message event number.
    if (from != handle || event != kTalkEventMessage) {
        return "wait gave event " + std::to_string(event);
    }
    Mesg* reply = nullptr;
    if (const int rc = Talk_TakeMessage(handle, &reply); rc != 0) {
        return "take gave " + std::to_string(rc);
    }
    const MesgPtr owned_reply(reply);
    const char* text = nullptr;
    const char* symbol = nullptr;
    uint16_t type = 0;
    uint32_t date = 0;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // The text is checked before the other items, so an answer with any text but "ECHO" is passed
    // on as the peer's own words rather than as a mere difference.
    if (!Mesg_GetString(reply, MESG_TAG_TEXT, &text)) return "answer without text";
    if (std::string(text) != "ECHO") return std::string("peer said: ") + text;
    // The order within each line matters: a value is looked at only after its getter has
    // succeeded, so the null pointers set above are never used.
    if (!Mesg_GetShort(reply, MESG_TAG_TYPE, &type) || type != MESG_TYPE_REQ_SYMBOL ||
        !Mesg_GetLong(reply, MESG_TAG_DATE, &date) || date != 451545 ||
        !Mesg_GetString(reply, MESG_TAG_SYMBOL, &symbol) || std::string(symbol) != "459200101" ||
        !Mesg_GetBytes(reply, MESG_TAG_WANT, &bytes, &length) ||
        std::vector<uint8_t>(bytes, bytes + length) != want) {
        return "echoed items differ";
    }
    return {};
}

}  // namespace qmk_test

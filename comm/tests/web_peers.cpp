/*
 * Runs the outside programs that the web tests talk to: openssl for certificates, a scripted
 * Python web server, tinyproxy and danted. Child owns one process and, on request, a pipe with its
 * output; the other types build on it. The web server announces its port on its first output line,
 * while the proxies are given a port and probed until it accepts a connection. What the server saw
 * comes back through a records file that Requests() parses, and the proxies' logs are read from
 * their own folders.
 */
#include "comm/tests/web_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "testsupport/test_env.h"

extern char** environ;

namespace webapi_test {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is changed, so the timeouts built on this
// stay correct.
int ElapsedMs(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The pointers borrow the strings' storage, so the vector passed in must outlive the result and
// stay unchanged. posix_spawn needs the closing null to find the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Turns two hex digits into one byte, so "4869" gives "Hi". An odd last digit is dropped, and a
// pair such as "zz" makes std::stoi throw.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

}  // namespace

std::string TestDataDir() {
    return QMK_COMM_TEST_DIR;
}

// Sends standard output to a pipe, to the given file, or to /dev/null when no file is named. The
// program must be given by path, since posix_spawn does not search PATH. The process id and pipe
// of an earlier start are overwritten, so call Stop() before starting again.
bool Child::Start(const std::vector<std::string>& argv, bool capture_stdout,
                  const std::string& out_file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (capture_stdout) {
        // Close-on-exec keeps the pipe's own descriptors out of the child. The copy made as
        // descriptor 1 does not inherit that flag and stays open.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    } else {
        // Appending keeps the output of earlier attempts when a server is started again with the
        // same file.
        posix_spawn_file_actions_addopen(&actions, 1,
                                         out_file.empty() ? "/dev/null" : out_file.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    // File actions run in the order they were added, so this must follow the setup of descriptor
    // 1. Placed earlier, it would send errors to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    auto args = Argv(argv);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capture_stdout) {
        // With the parent's write end still open, ReadLine would never see the end of the output
        // after the child exits.
        close(fds[1]);
        out_fd_ = fds[0];
    }
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Returns one line without its newline and keeps the rest in pending_: after reading "a\nb", it
// returns "a" and "b" waits for its newline. An empty result can mean a blank line, a timeout, the
// end of output or no captured output.
std::string Child::ReadLine(int timeout_ms) {
    const auto start = Clock::now();
    for (;;) {
        const std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        // The remaining time is worked out anew on each pass, so output arriving in small pieces
        // cannot stretch the limit.
        const int left = timeout_ms - ElapsedMs(start);
        if (out_fd_ < 0 || left <= 0) return {};
        pollfd p{out_fd_, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return {};
        char buf[512];
        const ssize_t n = read(out_fd_, buf, sizeof buf);
        if (n <= 0) return {};
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

// Asks the child to end, waits about three seconds, then kills it. The wait after SIGKILL may
// block because that signal cannot be ignored. Both members are set back to -1, so a second call
// does nothing.
void Child::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        const auto start = Clock::now();
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (ElapsedMs(start) > 3000) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }
    if (out_fd_ >= 0) close(out_fd_);
    out_fd_ = -1;
}

// Returns the exit code, or -1 when there is no child, the time runs out or a signal ended it.
// After a timeout pid_ is kept, so the child can still be stopped.
int Child::Wait(int timeout_ms) {
    if (pid_ <= 0) return -1;
    const auto start = Clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (done < 0 || ElapsedMs(start) > timeout_ms) return -1;  // Stop() ends it
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;  // reaped: never signal a pid that may be reused
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Finding the child ended also reaps it and discards its exit status, so a later Wait() returns
// -1.
bool Child::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
}

// Checks the process and the port in turn, in slices of about 50 ms for up to ten seconds, so a
// child that exits early ends the wait at once.
bool StartListening(Child* child, const std::vector<std::string>& argv, const std::string& out_file,
                    int port) {
    child->Stop();
    if (!child->Start(argv, false, out_file)) return false;
    const auto start = Clock::now();
    while (ElapsedMs(start) < 10000) {
        if (!child->Running()) return false;  // it could not bind: the caller tries another port
        if (WaitForPort(port, 50)) return true;
    }
    child->Stop();
    return false;
}

// The command's output is discarded. A result of -1 covers a failed start as well as a timeout, so
// callers compare with 0.
int RunCommand(const std::vector<std::string>& argv, int timeout_ms) {
    Child child;
    if (!child.Start(argv, false, {})) return -1;
    return child.Wait(timeout_ms);
}

// Binding to port 0, which the zeroed address holds, lets the kernel pick an unused port, and
// getsockname reads it back. Returns 0 on failure. The socket is closed before the return, so the
// port is not reserved.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    close(fd);
    return port;
}

// Each try uses a new socket, because one whose connect failed cannot be relied on for another. A
// successful probe is a real connection that the server sees open and close.
bool WaitForPort(int port, int timeout_ms) {
    const auto start = Clock::now();
    while (ElapsedMs(start) < timeout_ms) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Makes a self-signed CA valid for two days. Issue() reads ca_file and the ca.key beside it, so
// this must succeed first. The key is written unencrypted because openssl would otherwise ask for
// a passphrase.
bool TestCa::Create(const std::string& name) {
    dir = qmk_test::MakeTempDir(name);
    ca_file = dir + "/ca.pem";
    const int rc = RunCommand({"/usr/bin/openssl",
                               "req",
                               "-x509",
                               "-newkey",
                               "ec",
                               "-pkeyopt",
                               "ec_paramgen_curve:prime256v1",
                               "-nodes",
                               "-keyout",
                               dir + "/ca.key",
                               "-out",
                               ca_file,
                               "-days",
                               "2",
                               "-subj",
                               "/CN=" + name,
                               "-addext",
                               "basicConstraints=critical,CA:TRUE",
                               "-addext",
                               "keyUsage=critical,keyCertSign,cRLSign"},
                              20000);
    EXPECT_EQ(rc, 0) << "openssl could not make the test CA";
    return rc == 0;
}

std::pair<std::string, std::string> TestCa::Issue(const std::string& name, const std::string& san) {
    const std::string key = dir + "/" + name + ".key";
    const std::string csr = dir + "/" + name + ".csr";
    const std::string cert = dir + "/" + name + ".pem";
    const std::string ext = dir + "/" + name + ".ext";
    // The extensions are given at signing because openssl x509 does not copy them from a request
    // by default. TLS clients match the host against the subjectAltName.
    qmk_test::WriteFile(ext, "subjectAltName=" + san +
                                 "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    int rc = RunCommand(
        {"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + name},
        20000);
    if (rc == 0) {
        rc = RunCommand(
            {"/usr/bin/openssl", "x509", "-req", "-in", csr, "-CA", ca_file, "-CAkey",
             dir + "/ca.key", "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext},
            20000);
    }
    EXPECT_EQ(rc, 0) << "openssl could not issue " << name;
    if (rc != 0) return {};
    return {cert, key};
}

// Header names compare without regard to case, as HTTP requires. The first match wins, and a
// missing header looks the same as an empty one.
std::string SeenRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    }
    return {};
}

// Keeps order, spelling and duplicates, so tests can check exactly what was sent.
std::vector<std::string> SeenRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
}

// Writes the answers to a table, starts the server and waits up to ten seconds for its port. An
// empty cert selects plain HTTP.
bool WebServer::Start(const std::string& cert, const std::string& key, const std::string& token_key,
                      const std::vector<ScriptedAnswer>& script) {
    const std::string dir = qmk_test::MakeTempDir("webserver");
    records_ = dir + "/records.txt";
    const std::string script_file = dir + "/script.tsv";
    std::string table;
    for (const ScriptedAnswer& a : script) {
        // One answer per line with tabs between the columns, so no field may contain a tab or a
        // newline.
        table += a.path + "\t" + std::to_string(a.status) + "\t" + std::to_string(a.delay_ms) +
                 "\t" + a.body + "\t" + a.headers + "\n";
    }
    qmk_test::WriteFile(script_file, table);
    // Creates the records file up front, so Requests() finds an empty one before the first
    // request.
    qmk_test::WriteFile(records_, "");
    std::vector<std::string> argv = {"/usr/bin/python3", TestDataDir() + "/https_server.py",
                                     "--records",        records_,
                                     "--script",         script_file,
                                     "--token-key",      token_key};
    if (cert.empty()) {
        argv.push_back("--plain");
    } else {
        argv.insert(argv.end(), {"--cert", cert, "--key", key});
    }
    if (!child_.Start(argv, true, {})) {
        ADD_FAILURE() << "could not start the test web server";
        return false;
    }
    const std::string line = child_.ReadLine(10000);
    // A timeout gives an empty line and also fails here. Standard error shares the pipe, so a
    // startup error can appear in the message. "PORT 8443" gives 8443.
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the test web server did not come up: '" << line << "'";
        return false;
    }
    port_ = std::stoi(line.substr(5));
    return true;
}

// Reads the whole file again on each call. A request counts only once its END line is there, so
// one still being written is left out.
std::vector<SeenRequest> WebServer::Requests() const {
    std::vector<SeenRequest> out;
    std::istringstream in(qmk_test::ReadFile(records_));
    SeenRequest r;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first space only, so later spaces stay in the value. A line without a
        // space is all tag.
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
            const std::size_t colon = value.find(": ");
            r.headers.emplace_back(value.substr(0, colon),
                                   colon == std::string::npos ? "" : value.substr(colon + 2));
        } else if (tag == "BODY") {
            // The body is recorded in hex, so its own newlines cannot break the line format.
            r.body = Unhex(value);
        } else if (tag == "TOKEN") {
            // The verdict comes first, optionally followed by the expected token: "ok" leaves
            // token_expected empty, while "bad abc" sets it to "abc".
            const std::size_t sp2 = value.find(' ');
            r.token = value.substr(0, sp2);
            r.token_expected = sp2 == std::string::npos ? "" : value.substr(sp2 + 1);
        } else if (tag == "END") {
            out.push_back(r);
        }
    }
    return out;
}

// An empty user leaves out the BasicAuth line, so the proxy asks for no login. The -d option keeps
// tinyproxy in the foreground, so the child is the proxy itself and Stop() reaches it.
bool Tinyproxy::Start(const std::string& user, const std::string& password) {
    dir_ = qmk_test::MakeTempDir("tinyproxy");
    // The free port may be taken between the probe and the proxy's bind: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        std::string conf = "Port " + std::to_string(port_) +
                           "\nListen 127.0.0.1\nTimeout 10\nAllow 127.0.0.1\nMaxClients 20\n"
                           "LogFile \"" +
                           dir_ + "/tinyproxy.log\"\nLogLevel Info\n";
        if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
        // Written again on each attempt because the port is part of it.
        qmk_test::WriteFile(dir_ + "/tinyproxy.conf", conf);
        if (StartListening(&child_, {"/usr/bin/tinyproxy", "-d", "-c", dir_ + "/tinyproxy.conf"},
                           dir_ + "/stdout.txt", port_)) {
            return true;
        }
    }
    ADD_FAILURE() << "tinyproxy did not come up: " << qmk_test::ReadFile(dir_ + "/stdout.txt");
    return false;
}

std::string Tinyproxy::Log() const {
    return qmk_test::ReadFile(dir_ + "/tinyproxy.log");
}

// Starts a SOCKS server without login, trying up to three ports as the other proxy does. The rules
// admit loopback clients and let them reach loopback targets only, so test traffic stays on this
// machine.
bool Dante::Start() {
    dir_ = qmk_test::MakeTempDir("dante");
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        const std::string conf =
            "logoutput: " + dir_ + "/danted.log\n" +
            "internal: 127.0.0.1 port = " + std::to_string(port_) +
            "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
            "client pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n log: connect error\n}\n"
            "socks pass {\n from: 127.0.0.0/8 to: 127.0.0.0/8\n log: connect error\n}\n";
        qmk_test::WriteFile(dir_ + "/danted.conf", conf);
        if (StartListening(
                &child_,
                {"/usr/sbin/danted", "-f", dir_ + "/danted.conf", "-p", dir_ + "/danted.pid"},
                dir_ + "/stdout.txt", port_)) {
            return true;
        }
    }
    ADD_FAILURE() << "danted did not come up: " << qmk_test::ReadFile(dir_ + "/stdout.txt");
    return false;
}

// This is danted's own log; what it prints to its output goes to stdout.txt, which is used for the
// startup failure message.
std::string Dante::Log() const {
    return qmk_test::ReadFile(dir_ + "/danted.log");
}

}  // namespace webapi_test

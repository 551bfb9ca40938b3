#!/usr/bin/python3
"""Loopback web-API peer for the client tests.

Serves HTTPS (or plain HTTP with --plain) on 127.0.0.1, on a free port that it prints as
"PORT <n>" once it listens. Answers come from a script file, one tab-separated line per answer:

    path  status  delay_ms  body  [header lines joined by "|"]

where path is matched against the method and the full request path ("POST /a?b") first, then
the method and the path without its query, the full path, the path without its query, and "*".
Several lines of one path are answered in sequence, the last one for every later request. body is "text:<text>" (with \\n, \\t and \\\\ escapes) or "size:<n>" (n bytes of
"x"). Unscripted paths get 200 and "ok".

A delay_ms of -1 holds the request without an answer until the client closes the connection,
or for HOLD_LIMIT seconds, and then appends one line to the records file:

    HELD <path> client-closed|held-out


Every request is appended to the records file as a block:

    BEGIN
    METHOD <method>
    PATH <path>
    HEADER <name>: <value>      (one per header, in the order received)
    BODY <hex>
    TOKEN none|ok|bad <expected>
    END

The token is recomputed here from the request alone (hashlib, not the client's code):
md5("<scheme>://<Host><path>:<md5hex(body) or empty for a GET>:<key>:<nonce>").
"""

import argparse
import hashlib
import http.server
import socketserver
import ssl
import sys
import threading
import select
import time

_lock = threading.Lock()

# How long a held request waits for its client before the server gives up on it.
HOLD_LIMIT = 20


def load_script(path):
    table = {}
    if not path:
        return table
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            key, status, delay, body = fields[0], int(fields[1]), int(fields[2]), fields[3]
            headers = [h for h in fields[4].split("|") if h] if len(fields) > 4 else []
            if body.startswith("size:"):
                data = int(body[5:])  # made while answering, so start-up stays fast
            else:
                text = body[5:] if body.startswith("text:") else body
                text = text.replace("\\\\", "\0").replace("\\n", "\n").replace("\\t", "\t")
                data = text.replace("\0", "\\").encode("utf-8")
            table.setdefault(key, []).append((status, delay, data, headers))
    return table


def make_handler(args, table, scheme):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *a):
            pass

        def answer_for(self):
            bare = self.path.split("?", 1)[0]
            method = self.command + " "
            for key in (method + self.path, method + bare, self.path, bare, "*"):
                if key in table:
                    with _lock:
                        answers = table[key]
                        return answers.pop(0) if len(answers) > 1 else answers[0]
            return (200, 0, b"ok", [])

        def token_check(self, body):
            token = self.headers.get("X-QMK-Token")
            if token is None:
                return "none -"
            nonce = self.headers.get("X-QMK-Nonce", "")
            url = "%s://%s%s" % (scheme, self.headers.get("Host", ""), self.path)
            digest = hashlib.md5(body).hexdigest() if self.command == "POST" else ""
            text = "%s:%s:%s:%s" % (url, digest, args.token_key, nonce)
            expected = hashlib.md5(text.encode("latin-1")).hexdigest()
            return ("ok " if token == expected else "bad ") + expected

        def handle_any(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            lines = ["BEGIN", "METHOD " + self.command, "PATH " + self.path]
            for name, value in self.headers.items():
                lines.append("HEADER %s: %s" % (name, value))
            lines.append("BODY " + body.hex())
            lines.append("TOKEN " + self.token_check(body))
            lines.append("END")
            with _lock, open(args.records, "a", encoding="latin-1") as f:
                f.write("\n".join(lines) + "\n")
            status, delay, data, headers = self.answer_for()
            if delay < 0:
                self.hold()
                return
            if delay:
                time.sleep(delay / 1000.0)
            try:
                self.send_response(status)
                for h in headers:
                    name, value = h.split(":", 1)
                    self.send_header(name.strip(), value.strip())
                size = data if isinstance(data, int) else len(data)
                self.send_header("Content-Length", str(size))
                self.send_header("Connection", "close")
                self.end_headers()
                if self.command == "HEAD":
                    pass
                elif isinstance(data, int):
                    chunk = b"x" * 65536
                    while size > 0:
                        self.wfile.write(chunk[:size])
                        size -= min(size, len(chunk))
                else:
                    self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True

        def hold(self):
            """Waits without answering until the client drops the connection or the limit."""
            outcome = "held-out"
            deadline = time.monotonic() + HOLD_LIMIT
            while time.monotonic() < deadline:
                ready, _, _ = select.select([self.connection], [], [], 0.1)
                if not ready:
                    continue
                try:
                    if not self.connection.recv(1):
                        outcome = "client-closed"
                        break
                except (ConnectionResetError, ssl.SSLError, OSError):
                    outcome = "client-closed"
                    break
            with _lock, open(args.records, "a", encoding="latin-1") as f:
                f.write("HELD %s %s\n" % (self.path, outcome))
            self.close_connection = True

        do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = handle_any

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--records", required=True)
    parser.add_argument("--script")
    parser.add_argument("--token-key", default="")
    args = parser.parse_args()

    table = load_script(args.script)
    scheme = "http" if args.plain else "https"
    server = Server(("127.0.0.1", 0), make_handler(args, table, scheme))
    if not args.plain:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

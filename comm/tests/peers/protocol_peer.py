#!/usr/bin/env python3
"""A message-server stand-in for the transport tests, written from the wire format alone.

Listens on 127.0.0.1 (a free port, printed as "PORT n" on stdout), serves one connection at a
time and behaves by MODE:

  whole      sends one reply frame at once
  twoframes  sends two reply frames in one write
  dribble    sends the reply frame one byte every 5 ms
  closemid   sends the frame head and 3 body bytes, then closes
  badhead    sends a frame whose head begins with 0x01
  zerobody   sends a frame with an empty body, then the reply frame
  halfwait   sends the head and half the body, waits for any byte, then sends the rest
  silence    reads and never answers
  echo       answers every frame: its items decoded and encoded again, plus MESG_TAG_TEXT
             "ECHO" (or "BAD: why" when the frame or message breaks the format)
  record     appends every byte received to the file given with --record
  session    a message server by script (--script): records each connection's frames in the
             --record file and answers as the script says (see run_session)

--port binds a fixed port instead of a free one. The peer ends when its parent closes stdin or
after --lifetime seconds (default 60).
"""
import argparse
import os
import socket
import struct
import sys
import threading
import time
import urllib.parse

END_TAG = 0xFFFF


def item(tag, value):
    return struct.pack(">HI", tag, len(value)) + value


def message(items):
    return b"\0" * 8 + b"".join(item(t, v) for t, v in items) + struct.pack(">H", END_TAG)


def frame(body):
    return b"\0" + struct.pack(">H", len(body)) + b"\0" * 5 + body


def text(s):
    return s.encode("cp1252") + b"\0"


def short(n):
    return struct.pack(">H", n)


def long_(n):
    return struct.pack(">I", n)


def row(n):
    return message([(3, text("ROW%d" % n)), (2, long_(451545 + n))])


# The reply every sending mode uses: a symbol reply with texts, a date, a double and rows.
REPLY = message([
    (1, short(4)),
    (3, text("IBM")),
    (2, long_(451545)),
    (6, text("OK")),
    (151, text("1.2345")),
    (30000, row(0)),
    (30001, row(1)),
    (30003, row(3)),
])
SECOND = message([(1, short(5)), (6, text("END"))])


def decode(body):
    """The items of a message body, or raise ValueError saying what breaks the format."""
    if len(body) < 10:
        raise ValueError("shorter than an empty message")
    if body[:8] != b"\0" * 8:
        raise ValueError("header not zero")
    items, pos, seen = [], 8, set()
    while True:
        if pos + 2 > len(body):
            raise ValueError("no end tag")
        (tag,) = struct.unpack(">H", body[pos:pos + 2])
        if tag == END_TAG:
            if pos + 2 != len(body):
                raise ValueError("bytes after the end tag")
            return items
        if pos + 6 > len(body):
            raise ValueError("item head cut")
        (length,) = struct.unpack(">I", body[pos + 2:pos + 6])
        if pos + 6 + length > len(body):
            raise ValueError("item value cut")
        if tag in seen:
            raise ValueError("tag %d twice" % tag)
        seen.add(tag)
        items.append((tag, body[pos + 6:pos + 6 + length]))
        pos += 6 + length


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def serve_echo(conn):
    while True:
        head = recv_exact(conn, 8)
        if head is None:
            return
        if head[0] != 0 or head[3:] != b"\0" * 5:
            reply = [(6, text("BAD: frame head"))]
            body = b""
        else:
            (length,) = struct.unpack(">H", head[1:3])
            body = recv_exact(conn, length)
            if body is None:
                return
            try:
                reply = [(t, v) for t, v in decode(body) if t != 6] + [(6, text("ECHO"))]
            except ValueError as e:
                reply = [(6, text("BAD: %s" % e))]
        conn.sendall(frame(message(reply)))


def read_frame(conn):
    """One whole frame (head and body), or None when the client closed."""
    head = recv_exact(conn, 8)
    if head is None:
        return None
    (length,) = struct.unpack(">H", head[1:3])
    body = recv_exact(conn, length)
    if body is None:
        return None
    return head + body


def long_int(s):
    return long_(int(s) & 0xFFFFFFFF)


def research_rows(reply_type, args, fields):
    """A research reply of the type whose rows take the arguments in turn, one per field (tag
    and encoder); an argument "~" leaves its tag out of the row."""
    rows = []
    for start in range(0, len(args) - len(fields) + 1, len(fields)):
        items = [(tag, encode(value)) for (tag, encode), value
                 in zip(fields, args[start:start + len(fields)]) if value != "~"]
        rows.append((30000 + len(rows), message(items)))
    return message([(1, short(reply_type))] + rows)


def session_reply(word, args):
    """The frame a script word sends, or None for words that send nothing."""
    if word == "ok":
        return frame(message([(1, short(1)), (6, text("OK"))]))
    if word == "answer":
        return frame(message([(1, short(1)), (6, text(args[0]))]))
    if word == "notext":
        return frame(message([(1, short(1))]))
    if word == "notype":
        return frame(message([(6, text("OK"))]))
    if word == "progress":
        return frame(message([(1, short(11))] + ([(6, text(args[0]))] if args else [])))
    if word == "pref":
        items = [(1, short(12)), (12, text(args[0])), (13, text(args[1]))]
        if len(args) > 2:
            items.append((14, text(args[2])))
        return frame(message(items))
    if word == "error":
        return frame(message([(1, short(0))] + ([(6, text(args[0]))] if args else [])))
    if word == "type":
        return frame(message([(1, short(int(args[0])))]))
    if word == "rows":
        rows = [(30000 + i, message([(3, text("ROW%d" % i))])) for i in range(int(args[1]))]
        return frame(message([(1, short(int(args[0]))), (3, text("REPLY"))] + rows))
    if word == "symbols":
        return frame(research_rows(4, args, ((106, text), (107, text))))
    if word == "actions":
        return frame(research_rows(21, args, ((103, long_int), (105, long_int), (104, text))))
    if word == "details":
        return frame(message([(1, short(18))] + ([(100, text(args[0]))] if args else [])))
    if word == "untyped":
        return frame(message([(6, text("no type"))]))
    if word == "badhead":
        return b"\x01" + frame(message([(1, short(4))]))[1:]
    return None


def run_session(conn, script, record):
    """Runs one connection's script. Words, separated by ";", arguments after ":" (each
    URL-unquoted):
      read                 read one frame and record it
      ok | answer:T        a log-on answer with text "OK" or T; notext / notype leave one out
      progress[:T]         a progress reply; pref:S:K[:V] a pushed setting (no V: delete)
      error[:T]            an error reply; type:N a reply with only the type N
      rows:N:C             a reply of type N with C row messages; untyped: no type at all
      symbols[:I:N]...     a research search reply (type 4): one row per identifier I (tag
                           106) and name N (tag 107)
      actions[:R:D:T]...   a research actions reply (type 21): one row per number R (tag 103),
                           day serial D (tag 105) and text T (tag 104)
                           (in both, "~" leaves that tag out of its row)
      details[:T]          a research details reply (type 18) with the text T in tag 100
      badhead              a frame whose head begins with 0x01
      cut                  the head and 3 bytes of a frame, then close
      flood:N:C:K          K replies of type N with C row messages each
      reset                close with a reset (RST) instead of an orderly end
      sleep:MS | close
    After the script every frame that arrives is recorded until the client closes."""
    def keep(line):
        record.write(line + "\n")
        record.flush()

    keep("CONNECT")
    try:
        run_script(conn, script, keep)
    finally:
        # Also when the client reset the connection: the test waits for this line.
        keep("CLOSED")


def run_script(conn, script, keep):
    for step in [s for s in script.split(";") if s]:
        word, *args = step.split(":")
        args = [urllib.parse.unquote(a) for a in args]
        if word == "read":
            data = read_frame(conn)
            if data is None:
                return
            keep("FRAME " + data.hex())
        elif word == "sleep":
            time.sleep(int(args[0]) / 1000.0)
        elif word == "close":
            return
        elif word == "flood":
            # COUNT replies of TYPE with ROWS rows each, built once and sent again and again.
            reply = session_reply("rows", args[:2])
            for _ in range(int(args[2])):
                conn.sendall(reply)
        elif word == "reset":
            # An abortive close: the client's next read fails with "connection reset".
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        elif word == "cut":
            conn.sendall(frame(message([(1, short(4)), (3, text("CUT"))]))[:11])
            return
        else:
            reply = session_reply(word, args)
            if reply is None:
                raise SystemExit("unknown script word " + word)
            conn.sendall(reply)
    while True:
        data = read_frame(conn)
        if data is None:
            return
        keep("FRAME " + data.hex())


def serve(conn, args):
    mode = args.mode
    full = frame(REPLY)
    if mode == "whole":
        conn.sendall(full)
    elif mode == "twoframes":
        conn.sendall(full + frame(SECOND))
    elif mode == "dribble":
        for b in full:
            conn.sendall(bytes([b]))
            time.sleep(0.005)
    elif mode == "closemid":
        conn.sendall(full[:11])
        return
    elif mode == "badhead":
        conn.sendall(b"\x01" + full[1:])
    elif mode == "zerobody":
        conn.sendall(frame(b"") + full)
    elif mode == "halfwait":
        half = 8 + len(REPLY) // 2
        conn.sendall(full[:half])
        if not conn.recv(1):
            return
        conn.sendall(full[half:])
    elif mode == "echo":
        serve_echo(conn)
        return
    elif mode == "record":
        with open(args.record, "ab") as out:
            while True:
                data = conn.recv(65536)
                if not data:
                    return
                out.write(data)
                out.flush()
    # Every mode but the ones that return keeps reading until the client closes.
    while conn.recv(65536):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode")
    parser.add_argument("--record")
    parser.add_argument("--script", default="")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=60)
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(128)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    listener.settimeout(args.lifetime)
    # Session scripts, one per connection in turn ("|" between them; the last one repeats).
    scripts = args.script.split("|")
    served = 0
    try:
        while True:
            conn, _ = listener.accept()
            conn.settimeout(args.lifetime)
            with conn:
                try:
                    if args.mode == "session":
                        with open(args.record, "a") as record:
                            run_session(conn, scripts[min(served, len(scripts) - 1)], record)
                    else:
                        serve(conn, args)
                except OSError:
                    pass
            served += 1
    except OSError:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A scripted stand-in for a proxy: records what the client sends and answers as told.

Listens on 127.0.0.1 (a free port, printed as "PORT n" on stdout) and runs the script on the
first connection only. The script is a list of steps separated by ";":

  read:N         read exactly N bytes
  until:HEX      read until the bytes HEX have arrived
  send:HEX       send bytes
  sleep:MS       wait
  close          close the connection and stop
  echo           send back whatever arrives until the client closes

Every byte read is appended to the --record file at once, before the next step runs. Nothing
is ever forwarded anywhere. The peer ends when its parent closes stdin or after 60 seconds.
"""
import argparse
import os
import socket
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    listener.settimeout(60)
    conn, _ = listener.accept()
    conn.settimeout(60)
    record = open(args.record, "ab")

    def keep(data):
        record.write(data)
        record.flush()

    for step in [s for s in args.script.split(";") if s]:
        word, _, arg = step.partition(":")
        if word == "read":
            want, got = int(arg), b""
            while len(got) < want:
                chunk = conn.recv(want - len(got))
                if not chunk:
                    break
                got += chunk
            keep(got)
        elif word == "until":
            marker, got = bytes.fromhex(arg), b""
            while not got.endswith(marker):
                chunk = conn.recv(1)
                if not chunk:
                    break
                got += chunk
            keep(got)
        elif word == "send":
            conn.sendall(bytes.fromhex(arg))
        elif word == "sleep":
            time.sleep(int(arg) / 1000.0)
        elif word == "close":
            conn.close()
            return
        elif word == "echo":
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    return
                keep(chunk)
                conn.sendall(chunk)
        else:
            raise SystemExit("unknown step " + step)
    # After the script: keep recording until the client closes.
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            return
        keep(chunk)


if __name__ == "__main__":
    try:
        main()
    except OSError:
        pass

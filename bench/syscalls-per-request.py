#!/usr/bin/env python3
"""Counts the system calls a quorvix-server process makes per request: starts the given binary on a
fresh SQLite folder, signs an account in, then sends GET /api/auth/me N times on one kept-alive
connection under `strace -c -f` and prints each call's count divided by N.

    bench/syscalls-per-request.py build/server/quorvix-server [--requests 2000] [--path /api/auth/me]
"""
import argparse
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_up(port, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.1)
    return False


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("binary")
    ap.add_argument("--requests", type=int, default=2000)
    ap.add_argument("--path", default="/api/auth/me")
    args = ap.parse_args()

    port = free_port()
    with tempfile.TemporaryDirectory() as data:
        server = subprocess.Popen([args.binary, "--listen", "127.0.0.1:%d" % port, "--data-dir", data, "--quiet"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_up(port):
                print("the service did not start")
                return 1
            c = http.client.HTTPConnection("127.0.0.1", port)
            body = {"fullName": "Strace", "email": "strace-%d@example.test" % os.getpid(), "password": "Strace#Pass2025"}
            c.request("POST", "/api/auth/register", json.dumps(body), {"Content-Type": "application/json"})
            r = c.getresponse()
            token = json.loads(r.read())["token"]
            headers = {"Authorization": "Bearer " + token}
            for _ in range(50):  # warm-up
                c.request("GET", args.path, headers=headers)
                c.getresponse().read()

            out = tempfile.NamedTemporaryFile(suffix=".strace", delete=False).name
            tracer = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(server.pid)],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)  # attached to every thread
            statuses = {}
            for _ in range(args.requests):
                c.request("GET", args.path, headers=headers)
                r = c.getresponse()
                r.read()
                statuses[r.status] = statuses.get(r.status, 0) + 1
            tracer.send_signal(signal.SIGINT)
            tracer.wait()
            c.close()
            with open(out) as f:
                text = f.read()
            os.unlink(out)
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait()

    print("%d requests of GET %s, answers %s" % (args.requests, args.path, statuses))
    print("%-16s %10s %12s" % ("call", "calls", "per request"))
    for line in text.splitlines():
        m = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)\s*$", line)
        if m and int(m.group(1)) >= args.requests // 10:
            calls, name = int(m.group(1)), m.group(2)
            print("%-16s %10d %12.1f" % (name, calls, calls / args.requests))
    return 0


if __name__ == "__main__":
    sys.exit(main())

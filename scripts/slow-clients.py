#!/usr/bin/env python3
"""Replays slow clients and a connection burst against a running quorvix-server and prints how
long a legitimate request takes meanwhile.

    scripts/slow-clients.py http://127.0.0.1:8420 [--slow 100] [--burst 60] [--seconds 20]

Slow clients open connections and send one header line every few seconds without ever ending
the request. They come from 127.0.0.2 (with --addresses N from 127.0.0.2 … 127.0.0.N+1, so that a
per-address cap does not hide the case where they occupy every worker); the legitimate client
asks GET /api/auth/me from 127.0.0.1 once a second, and its slowest answer is what the run
reports. Then a burst opens many connections from 127.0.0.1 at once, each with a whole request.

With --flood N, N loops register new accounts as fast as they can (from addresses given in
X-Forwarded-For when the service runs with --trust-proxy and --spread is set) while an existing
account signs in once a second; the slowest sign-in is reported.

With --idle N, N kept-alive connections make one request each and then stay idle while --load C
loops ask GET /api/auth/me back to back on kept-alive connections of their own; every request is
expected to be answered (401), and the run reports how many were not. With --wrk, wrk (Debian's
package) makes the load instead, with --load connections from 127.0.0.1. Both come from 127.0.1.x,
at most 16 connections per address, so that a per-address cap does not refuse them.

An https:// address runs every case over TLS (the certificate is not checked).
"""
import json
import argparse
import http.client
import random
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import urlparse

stop = threading.Event()
tls = None  # an SSL context when the address is https://


def connect(host, port, timeout, source=None):
    s = socket.create_connection((host, port), timeout=timeout, source_address=(source, 0) if source else None)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return tls.wrap_socket(s, server_hostname=host) if tls else s


class Connection(http.client.HTTPConnection):
    """http.client over connect(): plain or TLS, from a chosen source address."""

    def __init__(self, host, port, timeout=60, source=None):
        super().__init__(host, port, timeout=timeout)
        self.source = source

    def connect(self):
        self.sock = connect(self.host, self.port, self.timeout, self.source)


def slow_client(host, port, source, interval, counts):
    try:
        s = connect(host, port, 10, source)
    except OSError:
        counts["refused"] += 1
        return
    counts["open"] += 1
    try:
        s.sendall(b"GET /api/auth/me HTTP/1.1\r\nHost: x\r\n")
        i = 0
        while not stop.is_set():
            if stop.wait(interval):
                break
            s.sendall(b"X-Slow-%d: %d\r\n" % (i, i))
            i += 1
    except OSError:
        counts["cut"] += 1  # the service closed it
    finally:
        s.close()


def one_request(host, port, path, timeout=60):
    start = time.monotonic()
    try:
        s = connect(host, port, timeout)
        s.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        s.close()
        status = int(data.split(b" ", 2)[1]) if data.startswith(b"HTTP/") else 0
    except (OSError, ValueError, IndexError):
        status = 0
    return status, time.monotonic() - start


def burst(host, port, n):
    results = []
    lock = threading.Lock()

    def run():
        r = one_request(host, port, "/api/auth/me", timeout=30)
        with lock:
            results.append(r)

    threads = [threading.Thread(target=run) for _ in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    by_status = {}
    for status, _ in results:
        by_status[status] = by_status.get(status, 0) + 1
    slowest = max((d for _, d in results), default=0)
    return by_status, slowest


def post_json(host, port, path, body, headers=None, timeout=60):
    start = time.monotonic()
    try:
        c = Connection(host, port, timeout=timeout)
        c.request("POST", path, json.dumps(body), dict({"Content-Type": "application/json"}, **(headers or {})))
        r = c.getresponse()
        r.read()
        c.close()
        return r.status, time.monotonic() - start
    except (OSError, http.client.HTTPException):
        return 0, time.monotonic() - start


def registration_flood(host, port, loops, seconds, spread):
    password = "Flood#2024ok"
    email = "signin-%d@example.test" % random.randrange(10**9)
    status, _ = post_json(host, port, "/api/auth/register", {"fullName": "Sign In", "email": email, "password": password})
    if status != 201:
        print("could not register the signing-in account: %d" % status)
        return False
    results = {}
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def loop(k):
        i = 0
        while time.monotonic() < end:
            i += 1
            headers = {"X-Forwarded-For": "10.%d.%d.%d" % (k, i // 250 % 250, i % 250)} if spread else {}
            body = {"fullName": "Flood", "email": "flood-%d-%d-%d@example.test" % (k, i, random.randrange(10**9)), "password": password}
            status, _ = post_json(host, port, "/api/auth/register", body, headers)
            with lock:
                results[status] = results.get(status, 0) + 1
            if status in (0, 429, 503):
                time.sleep(0.05)

    threads = [threading.Thread(target=loop, args=(k,)) for k in range(loops)]
    for t in threads:
        t.start()
    worst = 0.0
    signins = {}
    while time.monotonic() < end:
        status, took = post_json(host, port, "/api/auth/login", {"identifier": email, "password": password})
        worst = max(worst, took)
        signins[status] = signins.get(status, 0) + 1
        time.sleep(max(0.0, 1.0 - took))
    for t in threads:
        t.join()
    print("registration flood of %d loops: answers %s" % (loops, dict(sorted(results.items()))))
    print("sign-in meanwhile: answers %s, slowest %.3f s" % (dict(sorted(signins.items())), worst))
    return worst < 1.0 and set(signins) == {200}


def spread_address(i):
    return "127.0.1.%d" % (1 + i // 16)


def idle_beside_load(host, port, idle, loops, seconds):
    """Idle kept-alive connections beside back-to-back load; answers other than 401 are failures."""
    idle_open = []
    for i in range(idle):
        c = Connection(host, port, timeout=30, source=spread_address(i))
        try:
            c.request("GET", "/api/auth/me")
            c.getresponse().read()
            idle_open.append(c)
        except (OSError, http.client.HTTPException):
            c.close()
    answers = {}
    failures = {}
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def loop(k):
        c = Connection(host, port, timeout=30, source=spread_address(idle + 16 + k))
        while time.monotonic() < end:
            try:
                c.request("GET", "/api/auth/me")
                r = c.getresponse()
                r.read()
                with lock:
                    answers[r.status] = answers.get(r.status, 0) + 1
            except (OSError, http.client.HTTPException) as e:
                with lock:
                    failures[type(e).__name__] = failures.get(type(e).__name__, 0) + 1
                c.close()
                c = Connection(host, port, timeout=30, source=spread_address(idle + 16 + k))
        c.close()

    threads = [threading.Thread(target=loop, args=(k,)) for k in range(loops)]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    time.sleep(max(0.0, end - time.monotonic()))  # with --load 0 the idle ones sit beside another load (wrk)
    took = time.monotonic() - start
    for c in idle_open:
        c.close()
    total = sum(answers.values()) + sum(failures.values())
    failed = total - answers.get(401, 0)
    if not loops:
        print("%d idle kept-alive connections held for %.0f s" % (len(idle_open), took))
        return True
    print("%d idle kept-alive connections beside %d loops for %.0f s: %d requests (%.0f/s), answers %s, "
          "not answered %s: %d failed" % (len(idle_open), loops, took, total, total / took, dict(sorted(answers.items())),
                                          dict(sorted(failures.items())), failed))
    return failed == 0


WRK_COUNT = """
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) want = 0; other = {} end
function response(status, headers, body)
  if status == 401 then want = want + 1 else other[status] = (other[status] or 0) + 1 end
end
function done(summary, latency, requests)
  local a, o, by, text = 0, 0, {}, ""
  for _, t in ipairs(threads) do
    a = a + t:get("want")
    for status, n in pairs(t:get("other")) do o = o + n; by[status] = (by[status] or 0) + n end
  end
  for status, n in pairs(by) do text = text .. " " .. status .. ":" .. n end
  io.write(string.format("answers 401: %d, other: %d%s\\n", a, o, text))
end
"""


def idle_beside_wrk(url, host, port, idle, connections, seconds):
    """The idle case with wrk as the load (from 127.0.0.1: run the service without a per-address cap
    below the connection count, or behind a proxy)."""
    holder = threading.Thread(target=idle_beside_load, args=(host, port, idle, 0, seconds + 3))
    holder.start()
    time.sleep(1.5)
    with tempfile.NamedTemporaryFile("w", suffix=".lua", delete=False) as f:
        f.write(WRK_COUNT)
    try:
        out = subprocess.run(["wrk", "-t%d" % min(8, connections), "-c%d" % connections, "-d%ds" % seconds, "-s", f.name,
                              url.rstrip("/") + "/api/auth/me"], capture_output=True, text=True).stdout
    finally:
        os.unlink(f.name)
    holder.join()
    answered = re.search(r"answers 401: (\d+), other: (\d+)(.*)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    rate = re.search(r"Requests/sec:\s*([\d.]+)", out)
    if not answered:
        print(out)
        return False
    failed = int(answered.group(2)) + sum(int(n) for n in re.findall(r"\d+", errors.group(1) if errors else ""))
    print("wrk -c%d beside %d idle connections for %d s: %s answered 401 (%s req/s), %s other%s, socket errors: %s: %d failed"
          % (connections, idle, seconds, answered.group(1), rate.group(1) if rate else "?", answered.group(2), answered.group(3),
             errors.group(1) if errors else "none", failed))
    return failed == 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("url")
    ap.add_argument("--slow", type=int, default=100, help="slow connections (default 100)")
    ap.add_argument("--addresses", type=int, default=1, help="loopback source addresses for them (default 1)")
    ap.add_argument("--interval", type=float, default=4.0, help="seconds between their header lines")
    ap.add_argument("--burst", type=int, default=60, help="simultaneous connections in the burst")
    ap.add_argument("--seconds", type=float, default=20.0, help="how long the slow clients keep on")
    ap.add_argument("--flood", type=int, default=0, help="registration loops instead of slow clients and burst")
    ap.add_argument("--spread", action="store_true", help="flood from many addresses (X-Forwarded-For)")
    ap.add_argument("--idle", type=int, default=0, help="idle kept-alive connections beside --load loops instead")
    ap.add_argument("--load", type=int, default=32, help="back-to-back request loops beside --idle (default 32)")
    ap.add_argument("--wrk", action="store_true", help="with --idle: wrk makes the load, with --load connections")
    args = ap.parse_args()
    u = urlparse(args.url)
    global tls
    if u.scheme == "https":
        tls = ssl.create_default_context()
        tls.check_hostname = False
        tls.verify_mode = ssl.CERT_NONE
    host, port = u.hostname, u.port or (443 if tls else 80)
    if args.flood:
        return 0 if registration_flood(host, port, args.flood, args.seconds, args.spread) else 1
    if args.idle and args.wrk:
        return 0 if idle_beside_wrk(args.url, host, port, args.idle, args.load, int(args.seconds)) else 1
    if args.idle:
        return 0 if idle_beside_load(host, port, args.idle, args.load, args.seconds) else 1

    counts = {"open": 0, "refused": 0, "cut": 0}
    sources = ["127.0.0.%d" % (2 + i) for i in range(max(1, args.addresses))]
    slow = [threading.Thread(target=slow_client, args=(host, port, sources[i % len(sources)], args.interval, counts))
            for i in range(args.slow)]
    for t in slow:
        t.start()
    time.sleep(1)

    worst = 0.0
    failures = 0
    end = time.monotonic() + args.seconds
    while time.monotonic() < end:
        status, took = one_request(host, port, "/api/auth/me")
        worst = max(worst, took)
        failures += status != 401
        time.sleep(max(0.0, 1.0 - took))
    print("slow clients: %d opened, %d refused, %d cut off by the service" % (counts["open"], counts["refused"], counts["cut"]))
    print("legitimate request during slow clients: slowest %.3f s, %d not answered 401" % (worst, failures))
    stop.set()
    for t in slow:
        t.join()

    by_status, slowest = burst(host, port, args.burst)
    print("burst of %d: answers %s, slowest %.3f s" % (args.burst, dict(sorted(by_status.items())), slowest))
    status, took = one_request(host, port, "/api/auth/me")
    print("legitimate request after the burst: %d in %.3f s" % (status, took))
    return 0 if worst < 1.0 and failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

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
"""
import json
import argparse
import http.client
import random
import socket
import sys
import threading
import time
from urllib.parse import urlparse

stop = threading.Event()


def slow_client(host, port, source, interval, counts):
    try:
        s = socket.create_connection((host, port), timeout=10, source_address=(source, 0))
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
        s = socket.create_connection((host, port), timeout=timeout)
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
        c = http.client.HTTPConnection(host, port, timeout=timeout)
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
    args = ap.parse_args()
    u = urlparse(args.url)
    host, port = u.hostname, u.port or 80
    if args.flood:
        return 0 if registration_flood(host, port, args.flood, args.seconds, args.spread) else 1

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

#!/usr/bin/env python3
"""Replays slow clients and a connection burst against a running quorvix-server and prints how
long a legitimate request takes meanwhile.

    scripts/slow-clients.py http://127.0.0.1:8420 [--slow 100] [--burst 60] [--seconds 20]

Slow clients open connections and send one header line every few seconds without ever ending
the request. They come from 127.0.0.2 (with --addresses N from 127.0.0.2 … 127.0.0.N+1, so that a
per-address cap does not hide the case where they occupy every worker); the legitimate client
asks GET /api/auth/me from 127.0.0.1 once a second, and its slowest answer is what the run
reports. Then a burst opens many connections from 127.0.0.1 at once, each with a whole request.
"""
import argparse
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


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("url")
    ap.add_argument("--slow", type=int, default=100, help="slow connections (default 100)")
    ap.add_argument("--addresses", type=int, default=1, help="loopback source addresses for them (default 1)")
    ap.add_argument("--interval", type=float, default=4.0, help="seconds between their header lines")
    ap.add_argument("--burst", type=int, default=60, help="simultaneous connections in the burst")
    ap.add_argument("--seconds", type=float, default=20.0, help="how long the slow clients keep on")
    args = ap.parse_args()
    u = urlparse(args.url)
    host, port = u.hostname, u.port or 80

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

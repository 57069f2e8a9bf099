#!/usr/bin/env python3
"""Kill -9 durability check: saves from several clients at once, the service killed with SIGKILL in
the middle, restarted on the same data, and every save it acknowledged looked up again.

    scripts/durability.py build/server/quorvix-server                       # SQLite, fresh folder
    scripts/durability.py build/server/quorvix-server --database URL        # PostgreSQL (a throwaway database)
    options: --rounds 5 --seconds 4 --clients 8

Each client saves its own documents over and over with a rising version in the notes; a save
counts as acknowledged once the service answered 200. After the restart, each document must hold
at least the last acknowledged version. Prints the figures per round; exits 1 if anything was lost.
"""
import argparse
import http.client
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import urlparse

PASSWORD = "Durable#2024ok"


class Service:
    def __init__(self, binary, data_dir, database):
        self.args = [binary, "--listen", "127.0.0.1:0", "--quiet"]
        self.args += ["--database", database] if database else ["--data-dir", data_dir]
        self.proc = None
        self.port = 0

    def start(self):
        self.proc = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for line in self.proc.stdout:
            if "listening on " in line:
                self.port = urlparse(line.split("listening on ", 1)[1].strip()).port
                return
        raise SystemExit("the service did not start")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def call(port, method, path, body=None, token=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    c.request(method, path, json.dumps(body) if body is not None else None, headers)
    r = c.getresponse()
    data = r.read()
    c.close()
    return r.status, (json.loads(data) if data else {})


def storm(port, token, client, seconds, acked, stop):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    headers = {"Content-Type": "application/json", "Authorization": "Bearer " + token}
    version = 0
    deadline = time.monotonic() + seconds
    while not stop.is_set() and time.monotonic() < deadline:
        version += 1
        number = "D-%d-%d" % (client, version % 20)
        body = {"payload": {"invoiceNumber": number, "notes": "v%d" % version, "client": {"name": "Client %d" % client}}}
        try:
            conn.request("PUT", "/api/invoices/" + number, json.dumps(body), headers)
            r = conn.getresponse()
            r.read()
        except (OSError, http.client.HTTPException):
            return  # the service is gone
        if r.status == 200:
            acked[number] = version
            acked["#saves"] = acked.get("#saves", 0) + 1


def run_round(service, token, args):
    acked = {}
    stop = threading.Event()
    maps = [dict() for _ in range(args.clients)]
    threads = [threading.Thread(target=storm, args=(service.port, token, i, args.seconds + 5, maps[i], stop))
               for i in range(args.clients)]
    for t in threads:
        t.start()
    time.sleep(args.seconds * random.uniform(0.5, 1.0))
    service.kill()
    stop.set()
    for t in threads:
        t.join()
    saves = 0
    for m in maps:
        saves += m.pop("#saves", 0)
        acked.update(m)
    service.start()
    lost = 0
    for number, version in acked.items():
        status, body = call(service.port, "GET", "/api/invoices/" + number, token=token)
        found = int(body.get("invoice", {}).get("payload", {}).get("notes", "v0")[1:]) if status == 200 else 0
        if found < version:
            lost += 1
            print("  lost: %s acknowledged v%d, found %s" % (number, version, "v%d" % found if found else "nothing"))
    return len(acked), saves, lost


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("server")
    ap.add_argument("--database", help="postgresql://… (default: SQLite in a fresh folder)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=4.0)
    ap.add_argument("--clients", type=int, default=8)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="quorvix-durability-") as data_dir:
        service = Service(args.server, data_dir, args.database)
        service.start()
        email = "durable-%d@example.test" % random.randrange(10**9)
        status, body = call(service.port, "POST", "/api/auth/register",
                            {"fullName": "Durability", "email": email, "password": PASSWORD})
        if status != 201 or "token" not in body:
            raise SystemExit("could not register: %d %s" % (status, body))
        token = body["token"]
        total_lost = 0
        for n in range(1, args.rounds + 1):
            documents, saves, lost = run_round(service, token, args)
            total_lost += lost
            print("round %d: %d documents checked (%d acknowledged saves in all), %d lost" % (n, documents, saves, lost))
        service.stop()
    print("%s: %d lost" % ("PostgreSQL" if args.database else "SQLite", total_lost))
    return 1 if total_lost else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Network faults against the real transport: a misbehaving server on 127.0.0.1, started here,
and one update check per fault through paneforge_update_check_probe. Each must end as the failed
check (the handler once with the network-error message, the quoted failure line) within the
time-out, with bounded memory.

Usage: network_faults.py PROBE
"""
import json
import os
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TIMEOUT_MS = 3000
MIB = 1024 * 1024
NETWORK_ERROR = "<CheckUpdate.Msg.NetworkError>"
ACCEPTED = json.dumps({"code": 0, "data": {"lastest_version": "9.9"}}).encode()

_BOMB = []


def gzip_bomb():
    """1 GiB of JSON whitespace after a valid reply, about 1 MiB on the wire."""
    if not _BOMB:
        compressor = zlib.compressobj(9, zlib.DEFLATED, 31)  # 31: gzip framing
        block = b" " * (4 * MIB)
        parts = [compressor.compress(ACCEPTED)]
        for _ in range(256):
            parts.append(compressor.compress(block))
        parts.append(compressor.flush())
        _BOMB.append(b"".join(parts))
    return _BOMB[0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    plain_port = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        scenario = self.path.split("/")[1].split("?")[0]
        try:
            getattr(self, "scenario_" + scenario.replace("-", "_"))()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def head(self, status, length, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def scenario_ok(self):
        self.head(200, len(ACCEPTED))
        self.wfile.write(ACCEPTED)

    def scenario_headers_then_stall(self):
        # The headers and a valid beginning, then nothing, with the connection left open.
        self.head(200, 4096)
        self.wfile.write(ACCEPTED[:10])
        self.wfile.flush()
        time.sleep(60)

    def scenario_reset_mid_body(self):
        # A complete JSON object, but the declared body is longer: the reply was cut off, and
        # treating what arrived as the reply would report an update that was never offered.
        self.head(200, 100000)
        self.wfile.write(ACCEPTED)
        self.wfile.flush()
        time.sleep(0.1)
        # A zero linger time makes close() send a reset instead of an orderly end. The file
        # objects of the handler still refer to the socket, so the descriptor is closed here.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        os.close(self.connection.detach())
        self.close_connection = True

    def finish(self):
        try:
            super().finish()
        except OSError:
            pass  # the reset connection

    def scenario_gzip_bomb(self):
        body = gzip_bomb()
        self.head(200, len(body), [("Content-Encoding", "gzip")])
        self.wfile.write(body)

    def scenario_redirect_loop(self):
        self.send_response(302)
        self.send_header("Location", self.path)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def scenario_https_to_http(self):
        self.send_response(302)
        self.send_header("Location", "http://127.0.0.1:%d/ok/homepage/version" % self.plain_port)
        self.send_header("Content-Length", "0")
        self.end_headers()


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def make_certificate(folder):
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return key, cert


def probe(probe_path, base, ca=None):
    argv = [probe_path, base, str(TIMEOUT_MS)] + ([ca] if ca else [])
    started = time.monotonic()
    out = subprocess.run(argv, capture_output=True, text=True, timeout=TIMEOUT_MS / 1000 + 30,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    wall = (time.monotonic() - started) * 1000
    if out.returncode != 0:
        raise AssertionError("probe exited with %d: %s" % (out.returncode, out.stderr))
    result = json.loads(out.stdout.strip().splitlines()[-1])
    result["wall_ms"] = wall
    return result


def main():
    probe_path = sys.argv[1]
    work = tempfile.mkdtemp(prefix="pf-netfaults-")
    key, cert = make_certificate(work)
    gzip_bomb()  # made before any request: it takes the server a few seconds
    Handler.plain_port = serve(ThreadingHTTPServer(("127.0.0.1", 0), Handler))
    tls_server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    tls_server.socket = context.wrap_socket(tls_server.socket, server_side=True)
    tls_port = serve(tls_server)
    plain = "http://127.0.0.1:%d/" % Handler.plain_port
    tls = "https://127.0.0.1:%d/" % tls_port

    failures = []
    # The controls first: without them a fault case could pass for the wrong reason.
    controls = [("plain control", plain + "ok", None), ("https control", tls + "ok", cert)]
    baseline = None
    for name, base, ca in controls:
        r = probe(probe_path, base, ca)
        print("%-22s %s" % (name, json.dumps(r)))
        if not (r["available"] and r["text"] == "9.9" and r["handler_calls"] == 1):
            failures.append("%s: expected the offered version 9.9, got %s" % (name, r))
        baseline = max(baseline or 0, r["maxrss_kib"])

    faults = [
        ("headers then stall", plain + "headers-then-stall", None, ("timed out",)),
        ("reset mid-body", plain + "reset-mid-body", None, ("closed",)),
        # Qt's own inflation guard or the transport's size cap, whichever ends it first.
        ("gzip bomb", plain + "gzip-bomb", None, ("decompression", "larger than")),
        ("redirect loop", plain + "redirect-loop", None, ("redirect",)),
        ("https to http", tls + "https-to-http", cert, ("insecure redirect",)),
    ]
    for name, base, ca, reasons in faults:
        r = probe(probe_path, base, ca)
        print("%-22s %s" % (name, json.dumps(r)))
        problems = []
        if r["handler_calls"] != 1:
            problems.append("the handler ran %d times" % r["handler_calls"])
        if r["available"] or r["text"] != NETWORK_ERROR:
            problems.append("not the failed check: %s, %s" % (r["available"], r["text"]))
        if not r["log"].startswith('"Failed to Check update NetworkError: ') or \
                r["log"].count("\n") != 1:
            problems.append("not the one failure line: %r" % r["log"])
        if not any(reason in r["log"].lower() for reason in reasons):
            problems.append("the failure line says none of %r: %r" % (reasons, r["log"]))
        # Ends within the time-out (plus the probe's own start-up and a generous margin for a
        # loaded machine): a hang would run into the subprocess time-out instead.
        if r["elapsed_ms"] > TIMEOUT_MS + 2000:
            problems.append("outcome after %.0f ms, time-out is %d ms" %
                            (r["elapsed_ms"], TIMEOUT_MS))
        # The bomb inflates to 1 GiB; a transport that buffered it would show it here.
        if r["maxrss_kib"] > baseline + 64 * 1024:
            problems.append("peak memory %d KiB against %d KiB for a normal reply" %
                            (r["maxrss_kib"], baseline))
        failures += ["%s: %s" % (name, p) for p in problems]

    if failures:
        print("\n".join(["FAILED"] + failures))
        sys.exit(1)
    print("every fault ended as the failed check within the time-out")


if __name__ == "__main__":
    main()

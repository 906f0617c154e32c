#!/usr/bin/python3
"""A stand-in for Paneforge's web services, for tests only.

Usage: service_server.py LOG_FILE [CERT_FILE KEY_FILE]
With a certificate and key it speaks HTTPS instead of HTTP.
Listens on 127.0.0.1 on a free port and prints the port as its first line. Every request is
appended to LOG_FILE as one JSON line (method, raw path with query, headers, body) before it is
answered. The first path segment picks the answer, so a test points a base address at
http://127.0.0.1:PORT/<scenario>.
"""

import gzip
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MIB = 1024 * 1024
LOG_LOCK = threading.Lock()


def json_body(value):
    return json.dumps(value).encode()


# scenario -> (status, content type, body)
FIXED = {
    "code0": (200, "application/json", json_body({"code": 0, "data": {"lastest_version": "2.0"}})),
    "code0-nodata": (200, "application/json", json_body({"code": 0})),
    "code1": (200, "application/json", json_body({"code": 1, "msg": "already latest"})),
    "code2": (200, "application/json", json_body({"code": 2})),
    "empty-object": (200, "application/json", b"{}"),
    "status500": (500, "application/json",
                  json_body({"code": 0, "data": {"lastest_version": "3.0"}})),
    "html": (502, "text/html", b"<html><body><h1>502 Bad Gateway</h1></body></html>"),
    "empty": (200, "application/json", b""),
    "scalar": (200, "application/json", b"42"),
}


_GZIP_BOMB = []


def gzip_bomb():
    """Valid JSON once inflated: an accepted reply padded with 50 MiB of blanks."""
    if not _GZIP_BOMB:
        _GZIP_BOMB.append(gzip.compress(json_body({"code": 0}) + b" " * (50 * MIB), 6))
    return _GZIP_BOMB[0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }
        with LOG_LOCK, open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def send_fixed(self, status, content_type, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        scenario = self.path.split("/")[1].split("?")[0]
        try:
            if scenario in FIXED:
                self.send_fixed(*FIXED[scenario])
            elif scenario == "hang":
                time.sleep(120)
            elif scenario == "big":
                self.stream_big()
            elif scenario == "gzip-bomb":
                self.send_fixed(200, "application/json", gzip_bomb(),
                                [("Content-Encoding", "gzip")])
            elif scenario == "gzip-2mib":
                # Small on the wire, 2 MiB once inflated: only a cap applied after decoding sees it.
                self.send_fixed(200, "application/json",
                                gzip.compress(json_body({"code": 0}) + b" " * (2 * MIB)),
                                [("Content-Encoding", "gzip")])
            elif scenario == "gzip-small":
                # Longer on the wire than once inflated: the declared length is the encoded one.
                self.send_fixed(200, "application/json", gzip.compress(FIXED["code0"][2]),
                                [("Content-Encoding", "gzip")])
            elif scenario == "short-body":
                # A whole JSON object, but the declared body is longer and the connection ends.
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", "100000")
                self.end_headers()
                self.wfile.write(FIXED["code0"][2])
                self.close_connection = True
            elif scenario == "redirect":
                target = "/code0" + self.path[len("/redirect"):]
                self.send_fixed(302, "text/plain", b"", [("Location", target)])
            elif scenario.startswith("downgrade-"):
                # To plain http on the port named in the scenario: an https reply must not lead there.
                port = int(scenario[len("downgrade-"):])
                rest = self.path[len("/" + scenario):]
                self.send_fixed(302, "text/plain", b"",
                                [("Location", "http://127.0.0.1:%d/code0%s" % (port, rest))])
            elif scenario == "redirect-loop":
                self.send_fixed(302, "text/plain", b"", [("Location", self.path)])
            else:
                self.send_fixed(404, "text/plain", b"unknown scenario")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def stream_big(self):
        size = 50 * MIB
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        head = b'{"code":0,"pad":"'
        chunk = b"x" * (64 * 1024)
        self.wfile.write(head)
        sent = len(head)
        while sent < size - 2:
            piece = chunk[: size - 2 - sent]
            self.wfile.write(piece)
            sent += len(piece)
        self.wfile.write(b'"}')

    do_GET = answer
    do_POST = answer


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

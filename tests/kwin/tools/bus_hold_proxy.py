#!/usr/bin/python3
"""A session bus in front of the real one, for one program under test: it forwards every byte both
ways, except that while held, the program's method calls to one service wait here, in order, as
they would in the socket of a service that is stopped (SIGSTOP). On release they go on to the
real service, which answers them. KDE's shortcut service runs inside kwin_wayland (from KWin 5.27
on), so stopping its process would stop the compositor too; holding its calls stops it for the
program alone.

  bus_hold_proxy.py SOCKET SERVICE      (DBUS_SESSION_BUS_ADDRESS names the real bus)

Prints "ready" once SOCKET listens (give the program DBUS_SESSION_BUS_ADDRESS=unix:path=SOCKET).
Reads commands on stdin, one a line: "hold" (answered "holding") and "release" (answered
"released N", the number of calls let through). Prints "held MEMBER" for each call it holds.
Unix file descriptors are refused in the authentication (the program gets ERROR to
NEGOTIATE_UNIX_FD), so every message is bytes alone.
"""
import asyncio
import os
import struct
import sys
import threading

REAL_BUS = os.environ["DBUS_SESSION_BUS_ADDRESS"]
HEADER_DESTINATION, HEADER_MEMBER = 6, 3
METHOD_CALL = 1


def real_bus_path():
    for part in REAL_BUS.split(";")[0].split(":", 1)[1].split(","):
        key, _, value = part.partition("=")
        if key == "path":
            return value
    raise SystemExit("bus_hold_proxy: only a unix:path= bus is supported: " + REAL_BUS)


def align(offset, boundary):
    return (offset + boundary - 1) // boundary * boundary


def message_length(data):
    """The whole message's length once its fixed header is in data; None before."""
    if len(data) < 16:
        return None
    order = "<" if data[0:1] == b"l" else ">"
    body, _, fields = struct.unpack(order + "III", data[4:16])
    return align(16 + fields, 8) + body


def header_fields(message):
    """The string-valued header fields of a complete message, by code."""
    order = "<" if message[0:1] == b"l" else ">"
    (fields_length,) = struct.unpack(order + "I", message[12:16])
    offset, end, found = 16, 16 + fields_length, {}
    while offset < end:
        offset = align(offset, 8)
        code, signature_length = message[offset], message[offset + 1]
        signature = message[offset + 2:offset + 2 + signature_length].decode()
        offset += 3 + signature_length
        if signature in ("s", "o"):
            offset = align(offset, 4)
            (length,) = struct.unpack(order + "I", message[offset:offset + 4])
            found[code] = message[offset + 4:offset + 4 + length].decode()
            offset += 5 + length
        elif signature == "g":
            offset += 2 + message[offset]
        elif signature == "u":
            offset = align(offset, 4) + 4
        else:
            raise ValueError("unexpected header field signature " + signature)
    return found


class Proxy:
    def __init__(self, service):
        self.service = service
        self.holding = False
        self.held = []  # (writer, message), in the order the program sent them

    def hold(self):
        self.holding = True
        print("holding", flush=True)

    def release(self):
        self.holding = False
        released = len(self.held)
        for writer, message in self.held:
            if not writer.is_closing():
                writer.write(message)
        self.held = []
        print("released %d" % released, flush=True)

    async def client(self, reader, writer):
        try:
            upstream_reader, upstream_writer = await asyncio.open_unix_connection(real_bus_path())
        except OSError:
            writer.close()
            return
        downstream = asyncio.ensure_future(self.pipe(upstream_reader, writer))
        try:
            await self.from_program(reader, writer, upstream_writer)
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        finally:
            upstream_writer.close()
            await downstream
            writer.close()

    async def pipe(self, reader, writer):
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                writer.write(data)
                await writer.drain()
        except ConnectionError:
            pass
        finally:
            writer.close()

    async def from_program(self, reader, writer, upstream):
        # Authentication: a NUL byte, then lines up to BEGIN; the binary messages may follow
        # BEGIN in the same read.
        upstream.write(await reader.readexactly(1))
        while True:
            line = await reader.readuntil(b"\r\n")
            if line.startswith(b"NEGOTIATE_UNIX_FD"):
                writer.write(b"ERROR\r\n")
                continue
            upstream.write(line)
            if line.startswith(b"BEGIN"):
                break
        buffer = b""
        while True:
            length = message_length(buffer)
            while length is None or len(buffer) < length:
                data = await reader.read(65536)
                if not data:
                    return
                buffer += data
                length = message_length(buffer)
            message, buffer = buffer[:length], buffer[length:]
            if self.holding and message[1] == METHOD_CALL:
                fields = header_fields(message)
                if fields.get(HEADER_DESTINATION) == self.service:
                    self.held.append((upstream, message))
                    print("held %s" % fields.get(HEADER_MEMBER, ""), flush=True)
                    continue
            upstream.write(message)
            await upstream.drain()


def main():
    socket_path, service = sys.argv[1], sys.argv[2]
    proxy = Proxy(service)
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(asyncio.start_unix_server(proxy.client, path=socket_path))

    def commands():
        for line in sys.stdin:
            command = line.strip()
            if command == "hold":
                loop.call_soon_threadsafe(proxy.hold)
            elif command == "release":
                loop.call_soon_threadsafe(proxy.release)
        loop.call_soon_threadsafe(loop.stop)
    threading.Thread(target=commands, daemon=True).start()
    print("ready", flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()
        try:
            os.unlink(socket_path)
        except FileNotFoundError:
            pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A WebSocket client of the early drafts (75 and 76), written from their handshake rules.

Connects to 127.0.0.1, performs the handshake, checks every field of the server's answer, sends
the given messages and prints each message it receives as "RECV <text>". With --close it sends
the closing frame (0xFF 0x00) and waits for the server to close. Exits non-zero on any mismatch.
"""
import argparse
import hashlib
import random
import socket
import struct
import sys


def fail(message):
    print("FAIL " + message, flush=True)
    sys.exit(1)


def make_key():
    # Draft 76: a number times a count of spaces, with spaces and noise characters mixed in.
    spaces = random.randint(1, 12)
    number = random.randint(0, 0xFFFFFFFF // spaces)
    key = list(str(number * spaces))
    noise = [chr(c) for c in list(range(0x21, 0x30)) + list(range(0x3A, 0x7F))]
    for _ in range(random.randint(1, 12)):
        key.insert(random.randint(0, len(key)), random.choice(noise))
    for _ in range(spaces):
        key.insert(random.randint(1, len(key) - 1), " ")
    return "".join(key), number


class Reader:
    """Buffered reads off the socket."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def fill(self, what):
        chunk = self.sock.recv(65536)
        if not chunk:
            fail("connection closed during %s after %d bytes" % (what, len(self.buffer)))
        self.buffer += chunk

    def until(self, marker, limit=65536, what="handshake"):
        start = 0
        while True:
            end = self.buffer.find(marker, start)
            if end >= 0:
                data, self.buffer = self.buffer[:end + len(marker)], self.buffer[end + len(marker):]
                return data
            if len(self.buffer) > limit:
                fail("%s too long" % what)
            start = max(0, len(self.buffer) - len(marker) + 1)
            self.fill(what)

    def exact(self, count, what="message"):
        while len(self.buffer) < count:
            self.fill(what)
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def frame(self):
        kind = self.exact(1, "frame")
        if kind[0] & 0x80:
            return None
        return self.until(b"\xff", 1 << 22, "frame")[:-1].decode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--draft", type=int, choices=(75, 76), default=76)
    parser.add_argument("--path", default="/echo")
    parser.add_argument("--origin", default="http://example.com")
    parser.add_argument("--send", action="append", default=[])
    parser.add_argument("--send-size", type=int, default=0, help="send one message of this size")
    parser.add_argument("--close", action="store_true")
    parser.add_argument("--expect-status", type=int, default=101)
    args = parser.parse_args()

    sock = socket.create_connection(("127.0.0.1", args.port), timeout=20)
    host = "127.0.0.1:%d" % args.port
    head = [
        "GET %s HTTP/1.1" % args.path,
        "Upgrade: WebSocket",
        "Connection: Upgrade",
        "Host: %s" % host,
        "Origin: %s" % args.origin,
    ]
    body = b""
    if args.draft == 76:
        key1, number1 = make_key()
        key2, number2 = make_key()
        body = bytes(random.getrandbits(8) for _ in range(8))
        head += ["Sec-WebSocket-Key1: " + key1, "Sec-WebSocket-Key2: " + key2]
    sock.sendall(("\r\n".join(head) + "\r\n\r\n").encode("ascii") + body)

    reader = Reader(sock)
    response = reader.until(b"\r\n\r\n").decode("latin-1")
    lines = response.split("\r\n")
    status = int(lines[0].split(" ")[1])
    if status != args.expect_status:
        fail("status %d: %s" % (status, lines[0]))
    if status != 101:
        print("STATUS %d" % status, flush=True)
        return
    if lines[0] != "HTTP/1.1 101 Web Socket Protocol Handshake":
        fail("status line " + lines[0])
    fields = {}
    for line in lines[1:]:
        if line:
            name, _, value = line.partition(": ")
            fields[name.lower()] = value
    prefix = "sec-websocket-" if args.draft == 76 else "websocket-"
    expected = {
        "upgrade": "WebSocket",
        "connection": "Upgrade",
        prefix + "origin": args.origin,
        prefix + "location": "ws://%s%s" % (host, args.path),
    }
    for name, value in expected.items():
        if fields.get(name) != value:
            fail("field %s: %r" % (name, fields.get(name)))
    if args.draft == 76:
        challenge = struct.pack(">I", number1) + struct.pack(">I", number2) + body
        answer = reader.exact(16, "handshake answer")
        if answer != hashlib.md5(challenge).digest():
            fail("handshake answer")
    print("OPEN", flush=True)

    messages = list(args.send)
    if args.send_size:
        messages.append("m" * args.send_size)
    for message in messages:
        sock.sendall(b"\x00" + message.encode("utf-8") + b"\xff")
    for _ in messages:
        text = reader.frame()
        if text is None:
            fail("closed instead of a message")
        print("RECV " + (text if len(text) < 100 else "<%d bytes>" % len(text)), flush=True)
    if args.close:
        sock.sendall(b"\xff\x00")
        sock.settimeout(20)
        try:
            rest = sock.recv(1)
        except ConnectionResetError:
            rest = b""
        if rest:
            fail("data after close")
        print("CLOSED", flush=True)


if __name__ == "__main__":
    try:
        main()
    except OSError as error:
        fail("connection closed: %s" % error)

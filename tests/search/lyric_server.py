#!/usr/bin/python3
"""A stand-in lyrics site for the tests: HTTPS on 127.0.0.1, a free port.

lyric_server.py CERT KEY ROUTES PORTFILE LOG [--silent]

ROUTES holds one route a line: STATUS<TAB>REQUEST-TARGET<TAB>BODY-FILE.
The request target is matched exactly as sent (path and query, still
percent-encoded); "{BASE}" in a body is replaced by the server's own base
address. Every request target is appended to LOG, one a line, and its
User-Agent to LOG.agents. A body starting with "[" or "{" is sent as
JSON. A 3xx route's body is its Location. A body starting with "{GATE}"
is held back (without that mark) until the file LOG.gate exists. A body
starting with "{RETRY-AFTER:N}" is sent with that header; one starting
with "{THEN:STATUS}" answers with its status the first time and with
STATUS (no Retry-After) from then on. As the lyrics service does, a
request to /api/ with a "duration" that is not a whole number of seconds
from 1 to 3600 gets a 400. Unknown targets get a 404 page. With --silent the server accepts connections and
never says a word (not even the TLS handshake); it logs "CONNECT" for
each connection it accepts.
"""
import http.server
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse


def main():
    cert, key, routes_file, port_file, log_file = sys.argv[1:6]
    silent = "--silent" in sys.argv[6:]
    if silent:
        serve_silently(port_file, log_file)
        return
    routes = {}
    with open(routes_file, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                status, target, body = line.split("\t")
                routes[target] = (int(status), body)
    lock = threading.Lock()
    asked = {}

    def duration_refused(path):
        if not path.startswith("/api/"):
            return False
        query = urllib.parse.urlparse(path).query
        for value in urllib.parse.parse_qs(query, keep_blank_values=True).get("duration", []):
            if not value.isdigit() or not 1 <= int(value) <= 3600:
                return True
        return False

    def marks(body):
        """The body's leading {NAME:VALUE} marks and the body without them."""
        found = {}
        while body.startswith(b"{RETRY-AFTER:") or body.startswith(b"{THEN:"):
            end = body.index(b"}")
            name, value = body[1:end].split(b":", 1)
            found[name.decode()] = value.decode()
            body = body[end + 1:]
        return found, body

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            with lock, open(log_file, "a", encoding="utf-8") as log, \
                    open(log_file + ".agents", "a", encoding="utf-8") as agents:
                log.write(self.path + "\n")
                agents.write(self.headers.get("User-Agent", "") + "\n")
            status, body_file = routes.get(self.path, (404, None))
            with lock:
                times = asked.get(self.path, 0)
                asked[self.path] = times + 1
            if body_file:
                with open(body_file, "rb") as f:
                    body = f.read()
            else:
                body = b"<html><body>404 Not Found</body></html>"
            found, body = marks(body)
            headers = {}
            if "THEN" in found and times > 0:
                status = int(found["THEN"])
            elif "RETRY-AFTER" in found:
                headers["Retry-After"] = found["RETRY-AFTER"]
            if duration_refused(self.path):
                status, body = 400, b'{"code":400,"name":"ValidationError","message":"duration"}'
            if body.startswith(b"{GATE}"):
                body = body[len(b"{GATE}"):]
                while not os.path.exists(log_file + ".gate"):
                    time.sleep(0.01)
            base = "https://127.0.0.1:%d" % self.server.server_address[1]
            body = body.replace(b"{BASE}", base.encode())
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            if 300 <= status < 400:
                self.send_header("Location", body.decode().strip())
                body = b""
            json_body = body[:1] in (b"[", b"{")
            self.send_header("Content-Type", "application/json" if json_body
                             else "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    write_port(port_file, server.server_address[1])
    server.serve_forever()


def serve_silently(port_file, log_file):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    write_port(port_file, listener.getsockname()[1])
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
        with open(log_file, "a", encoding="utf-8") as log:
            log.write("CONNECT\n")


def write_port(port_file, port):
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, port_file)


if __name__ == "__main__":
    main()

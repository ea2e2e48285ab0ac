#!/usr/bin/python3
"""A stand-in for a proxy set in the system: takes HTTP CONNECT requests on
localhost, writes each request line to LOG and tunnels the bytes both ways.
A client that starts TLS at once instead (wine 8's WinHTTP does so with a
default proxy) is logged as "TLS without CONNECT" and let go.

  connect_proxy.py PORT_FILE LOG

Writes the port it listens on to PORT_FILE, then serves until it is ended."""
import socket
import sys
import threading


def pipe(src, dst):
    try:
        while data := src.recv(65536):
            dst.sendall(data)
    except OSError:
        pass
    finally:
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def record(log, line):
    with open(log, "a") as f:
        f.write(line + "\n")


def serve(client, log):
    request = b""
    while b"\r\n\r\n" not in request:
        data = client.recv(4096)
        if not data:
            return
        if not request and data[:1] == b"\x16":  # a TLS handshake record
            record(log, "TLS without CONNECT")
            client.close()
            return
        request += data
    line = request.split(b"\r\n", 1)[0].decode("latin-1")
    record(log, line)
    verb, target = line.split(" ")[:2]
    if verb != "CONNECT":
        client.sendall(b"HTTP/1.1 405 Only CONNECT\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    host, port = target.rsplit(":", 1)
    upstream = socket.create_connection((host, int(port)))
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    pipe(client, upstream)


def main():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(sys.argv[1], "w") as f:
        f.write(str(listener.getsockname()[1]))
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, sys.argv[2]), daemon=True).start()


main()

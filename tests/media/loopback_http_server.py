#!/usr/bin/env python3
"""A loopback HTTP server for the download tests. Prints its port, then serves
files of FOLDER until its standard input closes.

  /files/NAME         the file with its length
  /nolength/NAME      the file without a length (the connection closes at the end)
  /slow/NAME          the file in 64 KiB pieces, 0.1 s apart, without a length
  /redirect/N/NAME    N redirects (each answer with its own length), then /files/NAME
  /plainhttp/NAME     a redirect to an http:// address outside this machine
  anything else       404 with an HTML page
"""
import http.server
import os
import sys
import threading
import time

FOLDER = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_404(self):
        page = b"<html><body>Not Found</body></html>" * 40000
        self.send_response(404)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(page)

    def file_bytes(self, name):
        path = os.path.join(FOLDER, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def answer(self):
        parts = self.path.lstrip("/").split("/")
        kind = parts[0]
        if kind == "redirect" and len(parts) == 3:
            hops = int(parts[1])
            target = "/files/%s" % parts[2] if hops <= 1 else "/redirect/%d/%s" % (hops - 1, parts[2])
            body = b"moved" * (hops + 1)
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)
            return
        if kind == "plainhttp":
            self.send_response(302)
            self.send_header("Location", "http://example.invalid/" + parts[-1])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        data = self.file_bytes(parts[-1]) if kind in ("files", "nolength", "slow") else None
        if data is None:
            self.send_404()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if kind == "files":
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command == "HEAD":
            return
        if kind == "slow":
            for at in range(0, len(data), 65536):
                self.wfile.write(data[at:at + 65536])
                self.wfile.flush()
                time.sleep(0.1)
        else:
            self.wfile.write(data)

    do_GET = answer
    do_HEAD = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()

#!/usr/bin/env python3
"""Serves the browser build (build-web/) as it would be served for real: each file's
precompressed copy (.br, else .gz, made by `make web`) to a browser that takes it, with the
right types, and the service worker never kept stale by a cache.

  python3 scripts/serve-web.py [--dir build-web] [--host 127.0.0.1] [--port 8080]

--host 0.0.0.0 listens on every address, to try the game on a phone on the same network.
--port 0 takes a free port. The first line printed names the address it serves on.
"""
import argparse
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, fmt, *args):  # quiet: one line per request is noise for a game
        pass

    def do_HEAD(self):
        self.send(head=True)

    def do_GET(self):
        self.send(head=False)

    def send(self, head):
        path = urllib.parse.urlsplit(self.path).path
        if path.endswith("/"):
            path += "index.html"
        name = os.path.normpath(urllib.parse.unquote(path)).lstrip("/")
        file = os.path.join(self.root, name)
        # Only the build's own files, never a path outside it nor a compressed copy by name.
        inside = os.path.realpath(file).startswith(os.path.realpath(self.root) + os.sep)
        ext = os.path.splitext(name)[1]
        if not inside or ext not in TYPES or not os.path.isfile(file):
            self.send_error(404)
            return
        accepted = [e.strip().split(";")[0] for e in self.headers.get("Accept-Encoding", "").split(",")]
        body, encoding = file, None
        for enc, suffix in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(file + suffix) and \
                    os.path.getmtime(file + suffix) >= os.path.getmtime(file):
                body, encoding = file + suffix, enc
                break
        with open(body, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES[ext])
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        # The page and its worker are looked at anew each time; the worker keeps the rest.
        self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if not head:
            self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default="build-web")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve-web: no web build in {args.dir} (make web builds it)")
    Handler.root = args.dir
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    host, port = server.server_address[:2]
    shown = "localhost" if host in ("127.0.0.1", "::1") else host
    print(f"serving {args.dir} on http://{shown}:{port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

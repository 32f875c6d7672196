#!/usr/bin/python3
"""Serves the built page (build/web) on 127.0.0.1 as a web server would ship it: each file
gzip-compressed when the browser accepts it (the program, its data and the drawings are most of
what a first visit downloads, and shrink to a third or less), wasm with its own type.

  page_server.py DIR PORT      serve DIR on 127.0.0.1:PORT until interrupted

The browser tests import it (serve(directory) starts it on a free port in a thread).
"""
import functools
import gzip
import http.server
import os
import sys
import threading

# Files worth compressing; pictures that are compressed already are sent as they are.
COMPRESSED_TYPES = (".wasm", ".js", ".data", ".html", ".svg", ".css", ".json", ".txt", ".xml", ".webmanifest")


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".woff": "font/woff",
                             ".webmanifest": "application/manifest+json"})
    # (path, size, mtime) -> compressed bytes; the page's files change only with a build.
    cache = {}
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def compressed(self, path):
        st = os.stat(path)
        key = (path, st.st_size, st.st_mtime_ns)
        with self.lock:
            data = self.cache.get(key)
        if data is None:
            with open(path, "rb") as f:
                data = gzip.compress(f.read(), 6, mtime=0)
            with self.lock:
                self.cache[key] = data
        return data

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in (self.headers.get("Accept-Encoding") or "")
        if not (accepts and os.path.isfile(path) and path.endswith(COMPRESSED_TYPES)):
            return super().send_head()
        try:
            data = self.compressed(path)
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        self._body = data
        return None

    def do_GET(self):
        # The tests' server may stand in for another build by giving some files other contents
        # (its `rewrites`: a path to the bytes served for it, as they are).
        body = getattr(self.server, "rewrites", {}).get(self.path.split("?", 1)[0])
        if body is not None:
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(self.path.split("?", 1)[0]))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        self._body = None
        f = self.send_head()
        if self._body is not None:
            try:
                self.wfile.write(self._body)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif f:
            try:
                self.copyfile(f, self.wfile)
            except (BrokenPipeError, ConnectionResetError):
                pass
            finally:
                f.close()


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # the browser closing a transfer as a run ends is not a failure


def serve(directory, port=0):
    server = QuietServer(("127.0.0.1", port), functools.partial(PageHandler, directory=directory))
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    return server


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    server = QuietServer(("127.0.0.1", int(sys.argv[2])), functools.partial(PageHandler, directory=sys.argv[1]))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

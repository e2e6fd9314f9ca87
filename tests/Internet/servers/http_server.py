"""A small web server for the transfer tests, on 127.0.0.1 at a free port.

Serves the files of a folder, plus a few made-up paths:
  /slow/N      N bytes, announced, sent in 512-byte pieces 40 ms apart
  /short/N     N bytes announced, half of them sent, then the connection closes
  /unsized/N   N bytes without an announced length, ended by closing
  /headers     the request's headers as the body
and servers that misbehave, for any path below them:
  /stall/...       the request is taken and never answered
  /tricklehead/... the status line, then one header line every half second, for ever
  /trickle/...     an answer without a length, then one byte every half second, for ever
  /huge/...        10 GiB announced, sent as fast as the client takes it
  /endless/...     an answer without a length that never ends
A file of the folder beside which lies an empty "<name>.endless" or
"<name>.huge" is answered as below those paths.
With "--log FILE" after the folder, each request's path is added to FILE as a
line before it is answered.
Prints the port on the first line of its output once it listens.
"""
import http.server
import os
import sys
import time

LOG = None


def pattern(n):
    return bytes((i * 7 + 3) % 251 for i in range(n))


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, body, length=None, delay=0.0):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        for i in range(0, len(body), 512):
            self.wfile.write(body[i:i + 512])
            self.wfile.flush()
            if delay:
                time.sleep(delay)
        self.close_connection = True

    def misbehave(self, mode):
        try:
            if mode == "stall":
                while True:
                    time.sleep(1)
            if mode == "tricklehead":
                self.wfile.write(b"HTTP/1.1 200 OK\r\n")
                while True:
                    self.wfile.write(b"X-Wait: 1\r\n")
                    self.wfile.flush()
                    time.sleep(0.5)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if mode == "huge":
                self.send_header("Content-Length", str(10 * 1024 ** 3))
            self.send_header("Connection", "close")
            self.end_headers()
            if mode == "trickle":
                while True:
                    self.wfile.write(b"1")
                    self.wfile.flush()
                    time.sleep(0.5)
            block = pattern(65536)
            while True:
                self.wfile.write(block)
        except OSError:
            pass  # the client has gone
        self.close_connection = True

    def do_GET(self):
        if LOG is not None:
            with open(LOG, "a") as log:
                log.write(self.path + "\n")
        parts = self.path.split("/")
        if len(parts) > 2 and parts[1] in ("stall", "tricklehead", "trickle", "huge", "endless"):
            return self.misbehave(parts[1])
        local = self.translate_path(self.path)
        for mode in ("endless", "huge"):
            if os.path.exists(local + "." + mode):
                return self.misbehave(mode)
        if len(parts) == 3 and parts[2].isdigit():
            n = int(parts[2])
            if parts[1] == "slow":
                return self.send_body(pattern(n), n, 0.04)
            if parts[1] == "short":
                return self.send_body(pattern(n // 2), n)
            if parts[1] == "unsized":
                return self.send_body(pattern(n))
        if self.path == "/headers":
            body = str(self.headers).encode()
            return self.send_body(body, len(body))
        return super().do_GET()


def main():
    global LOG
    root = sys.argv[1]
    if len(sys.argv) > 3 and sys.argv[2] == "--log":
        LOG = sys.argv[3]
    handler = lambda *a, **k: Handler(*a, directory=root, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

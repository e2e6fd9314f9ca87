"""A small web server for the transfer tests, on 127.0.0.1 at a free port.

Serves the files of a folder, plus a few made-up paths:
  /slow/N      N bytes, announced, sent in 512-byte pieces 40 ms apart
  /short/N     N bytes announced, half of them sent, then the connection closes
  /unsized/N   N bytes without an announced length, ended by closing
  /headers     the request's headers as the body
Prints the port on the first line of its output once it listens.
"""
import http.server
import sys
import time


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

    def do_GET(self):
        parts = self.path.split("/")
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
    root = sys.argv[1]
    handler = lambda *a, **k: Handler(*a, directory=root, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

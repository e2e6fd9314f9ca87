"""An FTP server for the transfer tests, on 127.0.0.1 at a free port.

Users (password "secret"): "skipper" may do everything in the given folder
(first argument); "deckhand" may store and delete but not rename. With a
status file (second argument), the number of open control connections is
written to it at the start and after every connection and disconnection.
Options after these:
  --connections FILE  the number of connections made so far, kept in FILE
  --hold-from N       the N-th connection and every later one is taken but
                      never greeted, so its client waits for an answer
  --held FILE         "<held open> <given up by the client>" for those, in FILE
Prints the port on the first line of its output once it listens.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

STATUS = None
OPEN = 0
CONNECTIONS_FILE = None
CONNECTIONS = 0
HOLD_FROM = 0
HELD_FILE = None
HELD_OPEN = 0
GIVEN_UP = 0


def write_file(path, text):
    if path is None:
        return
    temporary = path + ".new"
    with open(temporary, "w") as out:
        out.write(text)
    os.replace(temporary, path)


def write_status():
    write_file(STATUS, str(OPEN))
    write_file(CONNECTIONS_FILE, str(CONNECTIONS))
    write_file(HELD_FILE, "%d %d" % (HELD_OPEN, GIVEN_UP))


class CountingHandler(FTPHandler):
    held = False

    def handle(self):
        global CONNECTIONS, HELD_OPEN
        CONNECTIONS += 1
        if HOLD_FROM and CONNECTIONS >= HOLD_FROM:
            self.held = True
            HELD_OPEN += 1
            write_status()
            return
        super().handle()

    def on_connect(self):
        global OPEN
        OPEN += 1
        write_status()

    def on_disconnect(self):
        global OPEN, HELD_OPEN, GIVEN_UP
        if self.held:
            HELD_OPEN -= 1
            GIVEN_UP += 1
        else:
            OPEN -= 1
        write_status()


def main():
    global STATUS, CONNECTIONS_FILE, HOLD_FROM, HELD_FILE
    arguments = sys.argv[1:]
    options = {}
    while len(arguments) >= 2 and arguments[-2].startswith("--"):
        options[arguments[-2]] = arguments[-1]
        arguments = arguments[:-2]
    root = arguments[0]
    if len(arguments) > 1:
        STATUS = arguments[1]
    CONNECTIONS_FILE = options.get("--connections")
    HOLD_FROM = int(options.get("--hold-from", "0"))
    HELD_FILE = options.get("--held")
    write_status()
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user("skipper", "secret", root, perm="elradfmwMT")
    authorizer.add_user("deckhand", "secret", root, perm="elradwMT")
    handler = CountingHandler
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    # Refused logins are answered at once rather than after the usual pause.
    handler.auth_failed_timeout = 0.05
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()

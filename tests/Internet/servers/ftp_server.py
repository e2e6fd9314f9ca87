"""An FTP server for the transfer tests, on 127.0.0.1 at a free port.

Users (password "secret"): "skipper" may do everything in the given folder
(first argument); "deckhand" may store and delete but not rename. With a
status file (second argument), the number of open control connections is
written to it at the start and after every connection and disconnection.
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


def write_status():
    if STATUS is None:
        return
    temporary = STATUS + ".new"
    with open(temporary, "w") as status:
        status.write(str(OPEN))
    os.replace(temporary, STATUS)


class CountingHandler(FTPHandler):
    def on_connect(self):
        global OPEN
        OPEN += 1
        write_status()

    def on_disconnect(self):
        global OPEN
        OPEN -= 1
        write_status()


def main():
    global STATUS
    root = sys.argv[1]
    if len(sys.argv) > 2:
        STATUS = sys.argv[2]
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

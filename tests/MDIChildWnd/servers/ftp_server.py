"""An FTP server for the chart upload tests, on 127.0.0.1 at a free port.

User "skipper" with password "secret" may do everything in the given folder.
After every login and every disconnection the number of open control
connections is written to the status file (second argument). Prints the port
on the first line of its output once it listens.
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
    STATUS = sys.argv[2]
    write_status()
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user("skipper", "secret", root, perm="elradfmwMT")
    handler = CountingHandler
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    handler.auth_failed_timeout = 0.05
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()

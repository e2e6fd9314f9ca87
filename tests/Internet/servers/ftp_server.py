"""An FTP server for the transfer tests, on 127.0.0.1 at a free port.

Users (password "secret"): "skipper" may do everything in the given folder;
"deckhand" may store and delete but not rename. Prints the port on the first
line of its output once it listens.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root = sys.argv[1]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user("skipper", "secret", root, perm="elradfmwMT")
    authorizer.add_user("deckhand", "secret", root, perm="elradwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    # Refused logins are answered at once rather than after the usual pause.
    handler.auth_failed_timeout = 0.05
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()

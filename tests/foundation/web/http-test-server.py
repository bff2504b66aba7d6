#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the download tests.

Serves the files of the folder given as the first argument (python's own
http.server handler) and a few fixed answers: /redirect/<path> answers 302 to
/<path>, a request for an absolute http address (as a client asks a proxy) is
answered as if its path had been asked for, /redirect-to-file answers 302 to a file:// address, /status/<code>
answers that status with a body. With "--tls CERT KEY" after the folder it
answers https with that certificate. Prints the port it listens on, then serves
until it is stopped.
"""
import functools
import http.server
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("http://"):
            self.path = "/" + self.path[len("http://"):].partition("/")[2]
        if self.path.startswith("/redirect/"):
            return self.answer(302, {"Location": "/" + self.path[len("/redirect/"):]})
        if self.path == "/redirect-to-file":
            return self.answer(302, {"Location": "file:///etc/hostname"})
        if self.path.startswith("/status/"):
            return self.answer(int(self.path[len("/status/"):]), {}, b"error page body")
        return super().do_GET()

    def answer(self, status, headers, body=b""):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if len(sys.argv) == 5 and sys.argv[2] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

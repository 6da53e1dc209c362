"""A time-stamp authority of the test's own: RFC 3161 over HTTP on 127.0.0.1, answered by
`openssl ts -reply` with a throwaway key.

Usage: timestamp_authority.py FOLDER

FOLDER holds the authority's certificate (tsa.pem, for time-stamping), its key (tsa.key) and the
certificate of the authority that issued it (ca.pem). The server writes its address to standard
output, one line (http://127.0.0.1:PORT/), once it listens, and serves until it is killed. Each
request it answers is noted in FOLDER/requests.log, a line each.
"""

import http.server
import pathlib
import subprocess
import sys
import tempfile

CONFIG = """\
[tsa]
default_tsa = authority

[authority]
serial = {folder}/serial
signer_cert = {folder}/tsa.pem
signer_key = {folder}/tsa.key
certs = {folder}/ca.pem
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


class Authority(http.server.BaseHTTPRequestHandler):
    folder = pathlib.Path()

    def do_POST(self):  # noqa: N802, the name http.server calls
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as work:
            request, reply = pathlib.Path(work, "request.tsq"), pathlib.Path(work, "reply.tsr")
            request.write_bytes(query)
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", str(self.folder / "openssl.cnf"),
                 "-queryfile", str(request), "-out", str(reply)], capture_output=True, text=True)
            if made.returncode != 0:
                self.send_error(400, "not a time-stamp request: " + made.stderr.strip())
                return
            answer = reply.read_bytes()
        with open(self.folder / "requests.log", "a", encoding="utf-8") as log:
            log.write(f"{self.headers.get('Content-Type')} {len(query)} bytes\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *_):
        pass  # requests.log keeps what the test reads


def main():
    folder = pathlib.Path(sys.argv[1]).resolve()
    (folder / "openssl.cnf").write_text(CONFIG.format(folder=folder), encoding="utf-8")
    (folder / "serial").write_text("01\n", encoding="utf-8")
    Authority.folder = folder
    server = http.server.HTTPServer(("127.0.0.1", 0), Authority)
    print(f"http://127.0.0.1:{server.server_port}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

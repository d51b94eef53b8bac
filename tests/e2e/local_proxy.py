"""A small HTTP proxy on 127.0.0.1 for end-to-end tests: it forwards plain HTTP requests
(absolute-form request lines) and opens CONNECT tunnels, and records what it was asked.

Each forwarded request goes out on a connection of its own with "Connection: close", and its
answer comes back with "Connection: close" too, so one answer is one upstream connection.
"""
import base64
import socket
import socketserver
import threading


class ProxyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        proxy = self.server.proxy
        self.request.settimeout(30)
        reader = self.request.makefile("rb")
        while True:
            line = reader.readline(65536)
            if not line:
                return
            method, target, _ = line.decode("latin-1").rstrip("\r\n").split(" ", 2)
            headers = []
            while True:
                h = reader.readline(65536)
                if h in (b"\r\n", b"\n", b""):
                    break
                name, _, value = h.decode("latin-1").rstrip("\r\n").partition(":")
                headers.append((name.strip(), value.strip()))
            record = {"method": method, "target": target, "headers": headers, "upstream_ports": []}
            with proxy.lock:
                proxy.requests.append(record)
            refusal = proxy.refusal(method, headers)
            if refusal:
                self._answer(refusal)
                return
            if proxy.silent:
                # Takes the request and never answers, until the client gives up.
                try:
                    while reader.read1(65536):
                        pass
                except OSError:
                    pass
                return
            if method == "CONNECT":
                self._tunnel(target, record, reader)
                return
            length = int(dict((k.lower(), v) for k, v in headers).get("content-length") or 0)
            body = reader.read(length) if length else b""
            record["body"] = body
            self._forward(method, target, headers, body, record)
            return

    def _answer(self, status):
        reason = {407: "Proxy Authentication Required", 502: "Bad Gateway", 403: "Forbidden"}.get(status, "Refused")
        extra = 'Proxy-Authenticate: Basic realm="test"\r\n' if status == 407 else ""
        self.request.sendall(("HTTP/1.1 %d %s\r\n%sContent-Length: 0\r\nConnection: close\r\n\r\n"
                              % (status, reason, extra)).encode())

    def _connect_upstream(self, host, port, record):
        upstream = socket.create_connection((host, port), timeout=30)
        with self.server.proxy.lock:
            record["upstream_ports"].append(upstream.getsockname()[1])
        return upstream

    def _forward(self, method, target, headers, body, record):
        # "http://host:port/path" -> host, port, "/path"
        rest = target.split("://", 1)[1]
        authority, slash, path = rest.partition("/")
        host, _, port = authority.rpartition(":")
        upstream = self._connect_upstream(host.strip("[]"), int(port or 80), record)
        hop = {"proxy-authorization", "proxy-connection", "connection", "keep-alive"}
        out = ["%s /%s HTTP/1.1" % (method, path)]
        out += ["%s: %s" % (k, v) for k, v in headers if k.lower() not in hop]
        out += ["Via: 1.1 test-proxy", "Connection: close", "", ""]
        upstream.sendall("\r\n".join(out).encode("latin-1") + body)
        # The answer's head with "Connection: close", then everything until the server closes.
        data = b""
        while b"\r\n\r\n" not in data:
            piece = upstream.recv(65536)
            if not piece:
                break
            data += piece
        head, sep, rest_bytes = data.partition(b"\r\n\r\n")
        lines = [l for l in head.split(b"\r\n") if not l.lower().startswith(b"connection:")]
        self.request.sendall(b"\r\n".join(lines + [b"Connection: close"]) + sep + rest_bytes)
        try:
            while True:
                piece = upstream.recv(65536)
                if not piece:
                    break
                self.request.sendall(piece)
        except OSError:
            pass
        upstream.close()

    def _tunnel(self, target, record, reader):
        host, _, port = target.rpartition(":")
        try:
            upstream = self._connect_upstream(host.strip("[]"), int(port), record)
        except OSError:
            self._answer(502)
            return
        # The client sends nothing more before this answer, so nothing waits in `reader`.
        self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")

        def pump(src, dst):
            try:
                while True:
                    piece = src.recv(65536)
                    if not piece:
                        break
                    dst.sendall(piece)
            except OSError:
                pass
            try:
                dst.shutdown(socket.SHUT_WR)
            except OSError:
                pass

        back = threading.Thread(target=pump, args=(upstream, self.request), daemon=True)
        back.start()
        pump(self.request, upstream)
        back.join(60)
        upstream.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


class LocalProxy:
    """Listens on 127.0.0.1; `requests` holds every request line it was sent, with its headers
    and the local ports of the connections it opened to the server for it.

    credentials: (user, password) that a request must carry (Basic), else 407.
    refuse_connect: a status that every CONNECT is answered with instead of a tunnel.
    refuse_forward: the same for every plain request, instead of passing it on.
    silent: take every request and never answer it."""

    def __init__(self, credentials=None, refuse_connect=None, refuse_forward=None, silent=False):
        self.lock = threading.Lock()
        self.requests = []
        self.credentials = credentials
        self.refuse_connect = refuse_connect
        self.refuse_forward = refuse_forward
        self.silent = silent
        self.server = Server(("127.0.0.1", 0), ProxyHandler)
        self.server.proxy = self
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def address(self, user=None, password=None):
        auth = "%s:%s@" % (user, password) if user is not None else ""
        return "http://%s127.0.0.1:%d" % (auth, self.port)

    def refusal(self, method, headers):
        if self.credentials:
            expected = "Basic " + base64.b64encode(("%s:%s" % self.credentials).encode()).decode()
            given = [v for k, v in headers if k.lower() == "proxy-authorization"]
            if given != [expected]:
                return 407
        if method == "CONNECT" and self.refuse_connect:
            return self.refuse_connect
        if method != "CONNECT" and self.refuse_forward:
            return self.refuse_forward
        return None

    def seen(self, method=None):
        with self.lock:
            return [r for r in self.requests if method is None or r["method"] == method]

    def upstream_ports(self):
        with self.lock:
            return {p for r in self.requests for p in r["upstream_ports"]}

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def closed_port():
    """A port on 127.0.0.1 on which nothing listens (taken and let go at once)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port

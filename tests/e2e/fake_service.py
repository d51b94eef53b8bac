"""A local stand-in for the profile feed API and the video hosts, for end-to-end tests.

It answers on 127.0.0.1 only, records every request it receives, and can misbehave in the
ways a real network or server does (ignored ranges, cut-off bodies, stalls, redirects...).
Run it as a program to serve a scenario file for tests written in other languages:
    python3 fake_service.py scenario.json      (prints the port on its first line)
"""
import gzip
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time


def video_bytes(size, seed=0):
    """Deterministic, non-repeating-looking content of `size` bytes."""
    block = bytes(((i * 131 + seed * 17 + (i >> 8) * 7) & 0xFF) for i in range(65536))
    out = bytearray()
    while len(out) < size:
        out += block
    return bytes(out[:size])


class Video:
    """One file on the video host and how the host misbehaves when serving it."""

    def __init__(self, data, **modes):
        self.data = data
        # ignore_range: answer ranged GETs with the whole file and 200
        # truncate_after: close the connection after this many body bytes
        # no_length: send no Content-Length (body ends with the connection)
        # chunked: chunked transfer encoding
        # status: answer GET with this status instead
        # answer_status: the status line of an otherwise ordinary GET answer (204 for an empty video)
        # head_status / head_length / head_no_length: what HEAD answers
        # stall_before_headers / stall_after (bytes) + stall_seconds
        # trickle_seconds: pause this long after every 64 KiB (a slow but live line)
        # wrong_content_range: 206 whose range starts elsewhere
        # length_delta: announce len+delta as Content-Length (a lying server)
        # length_header: raw Content-Length value(s) to send (list for repeats)
        # gzip: send the body gzip-encoded when the client accepts it
        # partial_from: answer every GET with 206 and the bytes from this offset on, whatever
        #   was asked (a truthful Content-Range for the wrong part)
        # head_stall: seconds HEAD waits before it answers
        # content_type: Content-Type of every GET answer
        # etag / last_modified: validators sent with every answer; a Range whose If-Range
        #   does not match them is ignored (the whole file, 200), as servers do
        # ignore_if_range: honour every Range whatever its If-Range (a cache that does so)
        # stale_ranges: bytes of another version of the video that ranged GETs are answered
        #   from, with their own Content-Range (a cache holding an old copy)
        # cap_206: a ranged answer carries at most this many bytes (a truthful Content-Range)
        # gzip_always: send the body gzip-encoded even when the client did not offer it
        # retry_after: Retry-After header sent with a `status` answer
        # script: a list of modes for the coming GETs, one taken per GET on top of the
        #   others (e.g. [{"status": 503}, {"truncate_after": 1000}]); then the others alone
        # head_script: the same for the coming HEADs
        self.modes = modes


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in separate writes; without this, Nagle's algorithm and the
    # client's delayed ACK add some 40 ms to every response.
    disable_nagle_algorithm = True
    server_version = "fake"
    sys_version = ""

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        with self.server.service.lock:
            self.server.service.connections += 1

    def _count_transfer(self, delta):
        """How many video requests are being answered at once (and the most so far)."""
        svc = self.server.service
        with svc.lock:
            svc.active += delta
            svc.max_active = max(svc.max_active, svc.active)

    def _paced(self, sent, started):
        """With a pace set, waits until `sent` body bytes are due on this connection."""
        pace = self.server.service.pace
        if pace:
            delay = started + sent / pace - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def _record(self, body=b""):
        svc = self.server.service
        with svc.lock:
            self.record = {
                "method": self.command,
                "path": self.path,
                "headers": list(self.headers.items()),
                "body": body,
                "connection": id(self.connection),
                "peer_port": self.client_address[1],  # the client's end of the connection
                "time": time.monotonic(),
                "cut_by_client": False,  # the client went away before the whole body was sent
            }
            svc.requests.append(self.record)
            if svc.record_file:
                with open(svc.record_file, "a", encoding="utf-8") as f:
                    f.write(json.dumps({"method": self.command, "path": self.path,
                                        "headers": list(self.headers.items()),
                                        "body": body.decode("utf-8", "replace")}, ensure_ascii=False) + "\n")

    def _send(self, status, headers, body=b"", close=False):
        self.send_response_only(status)
        for k, v in headers:
            self.send_header(k, v)
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)
        self.wfile.flush()

    # ---- feed -------------------------------------------------------------
    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        self._record(body)
        svc = self.server.service
        if self._redirect():
            return
        if svc.feed_stall:
            time.sleep(svc.feed_stall)
        if self.path.split("?")[0] != svc.feed_path:
            return self._send(404, [("Content-Length", "0")])
        with svc.lock:
            index = svc.feed_index
            svc.feed_index += 1
        reply = svc.feed(index, body) if callable(svc.feed) else svc.feed[min(index, len(svc.feed) - 1)]
        status, headers, data = 200, [("Content-Type", "application/json; charset=utf-8")], reply
        if isinstance(reply, tuple):
            status, data = reply[0], reply[1]
            if len(reply) > 2:
                headers = reply[2]
        if not isinstance(data, (bytes, bytearray)):
            data = json.dumps(data, ensure_ascii=False).encode()
        if svc.gzip_feed and "gzip" in (self.headers.get("Accept-Encoding") or ""):
            data = gzip.compress(data)
            headers = headers + [("Content-Encoding", "gzip")]
        try:
            if svc.feed_trickle:
                # A live but crawling line: the page comes a byte at a time.
                self._send(status, headers + [("Content-Length", str(len(data)))])
                for i in range(len(data)):
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                    time.sleep(svc.feed_trickle)
                return
            self._send(status, headers + [("Content-Length", str(len(data))), ("Set-Cookie", "session=fromserver; Path=/")], data)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the client stopped reading a body it will not take

    # ---- redirects --------------------------------------------------------
    def _redirect(self):
        status = 307 if self.command == "POST" else 302
        # A path the test sends elsewhere (another server, another scheme)
        target = self.server.service.redirects.get(self.path)
        if target:
            self._send(status, [("Location", target), ("Content-Length", "0")])
            return True
        # /away/rest -> /rest on the same server under its other name (127.0.0.1 <-> localhost)
        if self.path.startswith("/away/"):
            here = (self.headers.get("Host") or "").rsplit(":", 1)[0]
            other = "localhost" if here != "localhost" else "127.0.0.1"
            target = "%s://%s:%d%s" % (self.server.service.scheme, other, self.server.service.port, self.path[len("/away"):])
            self._send(status, [("Location", target), ("Content-Length", "0")])
            return True
        # /share/N/ID -> N hops, the last to the service's own profile address of ID (a share
        # link); that address is on another host, which a test never reaches
        if self.path.startswith("/share/"):
            _, _, n, user = self.path.split("/", 3)
            n = int(n)
            target = ("https://www.kuaishou.com/profile/%s?source=share" % user if n <= 1
                      else "/share/%d/%s" % (n - 1, user))
            self._send(status, [("Location", target), ("Content-Length", "0")])
            return True
        # /redirect/N/rest -> N hops, then /rest
        parts = self.path.split("/", 3)
        if len(parts) < 4 or parts[1] != "redirect":
            return False
        n = int(parts[2])
        target = "/" + parts[3] if n <= 1 else "/redirect/%d/%s" % (n - 1, parts[3])
        self._send(status, [("Location", target), ("Content-Length", "0")])
        return True

    # ---- videos -----------------------------------------------------------
    def _video(self):
        svc = self.server.service
        name = self.path.split("?")[0].rsplit("/", 1)[-1]
        return svc.videos.get(name)

    def do_HEAD(self):
        self._count_transfer(1)
        try:
            self._head()
        finally:
            self._count_transfer(-1)

    def _scripted(self, video, script):
        """The video's modes for this request, with the next step of `script` on top."""
        m = video.modes
        if m.get(script):
            with self.server.service.lock:
                step = m[script].pop(0) if m[script] else {}
            m = dict(m, **step)
        return m

    def _head(self):
        self._record()
        if self._redirect():
            return
        video = self._video()
        if video is None:
            return self._send(404, [("Content-Length", "0")])
        m = self._scripted(video, "head_script")
        if m.get("head_stall"):
            time.sleep(m["head_stall"])
        headers = self._validators(m)
        if "head_length" in m:
            headers.append(("Content-Length", str(m["head_length"])))
        elif not m.get("head_no_length"):
            headers.append(("Content-Length", str(len(video.data))))
        self._send(m.get("head_status", 200), headers)

    @staticmethod
    def _validators(m):
        out = []
        if "etag" in m:
            out.append(("ETag", m["etag"]))
        if "last_modified" in m:
            out.append(("Last-Modified", m["last_modified"]))
        return out

    def do_GET(self):
        self._count_transfer(1)
        try:
            self._get()
        finally:
            self._count_transfer(-1)

    def _get(self):
        self._record()
        if self._redirect():
            return
        video = self._video()
        if video is None:
            return self._send(404, [("Content-Length", "9")], b"not found")
        m = self._scripted(video, "script")
        if m.get("stall_before_headers"):
            time.sleep(m.get("stall_seconds", 5))
        if "status" in m:
            extra = [("Retry-After", m["retry_after"])] if "retry_after" in m else []
            return self._send(m["status"], extra + [("Content-Length", "5")], b"error")
        data, status, headers = video.data, m.get("answer_status", 200), self._validators(m)
        if "content_type" in m:
            headers.append(("Content-Type", m["content_type"]))
        rng = self.headers.get("Range")
        if_range = self.headers.get("If-Range")
        if (rng and if_range is not None and if_range not in (m.get("etag"), m.get("last_modified"))
                and not m.get("ignore_if_range")):
            rng = None
        if rng and "stale_ranges" in m:
            data = m["stale_ranges"]
        if "partial_from" in m:
            start = m["partial_from"]
            headers.append(("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data))))
            data, status = data[start:], 206
        elif rng and not m.get("ignore_range"):
            start = int(rng.split("=")[1].split("-")[0])
            if start >= len(data):
                return self._send(416, [("Content-Range", "bytes */%d" % len(data)), ("Content-Length", "0")])
            shown = start + 1 if m.get("wrong_content_range") else start
            end = len(data) if "cap_206" not in m else min(len(data), start + m["cap_206"])
            headers.append(("Content-Range", "bytes %d-%d/%d" % (shown, end - 1, len(data))))
            data, status = data[start:end], 206
        if m.get("gzip_always") or (m.get("gzip") and "gzip" in (self.headers.get("Accept-Encoding") or "")):
            data = gzip.compress(data)
            headers.append(("Content-Encoding", "gzip"))
        if m.get("chunked"):
            headers.append(("Transfer-Encoding", "chunked"))
            self._send(status, headers)
            limit = m.get("truncate_after", len(data))
            try:
                for i in range(0, min(len(data), limit), 65536):
                    piece = data[i:min(i + 65536, limit)]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    if m.get("trickle_seconds"):
                        self.wfile.flush()
                        time.sleep(m["trickle_seconds"])
                if limit >= len(data):
                    self.wfile.write(b"0\r\n\r\n")
                else:
                    self.close_connection = True
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True  # the client went away mid-body
                self.record["cut_by_client"] = True
            return
        close = False
        if m.get("no_length"):
            close = True
        elif "length_header" in m:
            values = m["length_header"]
            for v in values if isinstance(values, list) else [values]:
                headers.append(("Content-Length", v))
            close = True
        else:
            headers.append(("Content-Length", str(len(data) + m.get("length_delta", 0))))
            close = m.get("length_delta", 0) != 0
        limit = min(m.get("truncate_after", len(data)), len(data))
        if m.get("length_delta", 0) < 0:
            limit = min(limit, len(data) + m["length_delta"])
        self._send(status, headers, close=close or limit < len(data))
        stall_at = m.get("stall_after")
        sent = 0
        started = time.monotonic()
        try:
            while sent < limit:
                self._paced(sent, started)
                end = min(limit, sent + 65536)
                if stall_at is not None and sent <= stall_at < end:
                    self.wfile.write(data[sent:stall_at])
                    self.wfile.flush()
                    time.sleep(m.get("stall_seconds", 5))
                    sent = stall_at
                    stall_at = None
                    continue
                self.wfile.write(data[sent:end])
                sent = end
                if m.get("trickle_seconds"):
                    self.wfile.flush()
                    time.sleep(m["trickle_seconds"])
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.record["cut_by_client"] = True
            return
        if limit < len(data):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that ends with a kept-alive connection open resets it (a Windows program
        # does so at every exit): nothing went wrong on this side.
        if isinstance(sys.exc_info()[1], ConnectionResetError):
            return
        super().handle_error(request, client_address)


class FakeService:
    """Feed endpoint at /feed plus a video host at /v/<name>, on one port."""

    def __init__(self, tls_dir=None):
        self.lock = threading.Lock()
        self.requests = []
        self.connections = 0
        self.feed = [{"result": 1, "feeds": []}]
        self.feed_index = 0
        self.feed_path = "/feed"
        self.gzip_feed = False
        self.feed_stall = 0  # seconds the feed waits before it answers
        self.feed_trickle = 0  # seconds the feed waits after each byte of its body
        self.videos = {}
        self.pace = 0  # bytes per second each connection's video bodies are held to (0: no limit)
        self.active = self.max_active = 0  # video requests being answered now, and the most at once
        self.record_file = None  # when set, every request is also appended here as a JSON line
        self.redirects = {}  # path -> the address it is redirected to
        self.httpd = Server(("127.0.0.1", 0), Handler)
        self.httpd.service = self
        self.scheme = "http"
        if tls_dir:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(os.path.join(tls_dir, "server.pem"), os.path.join(tls_dir, "server.key"))
            self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
            self.scheme = "https"
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        host = "localhost" if self.scheme == "https" else "127.0.0.1"
        return "%s://%s:%d%s" % (self.scheme, host, self.port, path)

    def add_video(self, name, data, **modes):
        self.videos[name] = Video(data, **modes)
        return self.url("/v/" + name)

    def requests_for(self, method=None, prefix=""):
        with self.lock:
            return [r for r in self.requests if (method is None or r["method"] == method) and r["path"].startswith(prefix)]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def library_fields(svc, element, vid, timestamp_ms=None, cover=None, duration_ms=None, author=None):
    """Adds to a feed element what the service may say beyond a download's needs: the publish
    time (ms), a cover (served here as `cover` = (bytes, content type), at /v/<vid>.cover),
    the duration (ms), counts, and `author` = (id, name, avatar address or None)."""
    photo = element.setdefault("photo", {})
    if timestamp_ms is not None:
        photo["timestamp"] = timestamp_ms
    if cover is not None:
        data, content_type = cover
        photo["coverUrls"] = [{"url": svc.add_video(vid + ".cover", data, content_type=content_type)}]
    if duration_ms is not None:
        photo["duration"] = duration_ms
    photo.setdefault("viewCount", 1200)
    photo.setdefault("likeCount", 34)
    if author is not None:
        element["author"] = {"id": author[0], "name": author[1]}
        if author[2]:
            element["author"]["headerUrl"] = author[2]
    return element


def make_test_ca(folder):
    """A throw-away CA and a server certificate for localhost/127.0.0.1, made with openssl."""
    def run(*args):
        subprocess.run(["openssl"] + list(args), cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "2", "-subj", "/CN=test CA")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=localhost")
    with open(os.path.join(folder, "ext.cnf"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf")
    return os.path.join(folder, "ca.pem")


def serve_scenario(path, record_file=None):
    """Serves a scenario: {"pages": [feed responses], "videos": {name: {"size": n, ...modes}}}.
    "pages_by_cursor": {cursor: response} answers each request by the cursor it sends, so that
    crawls running side by side each walk the whole feed; "pages_by_user": {user_id: {cursor:
    response}} gives some users a feed of their own (the others get "pages_by_cursor"); a page
    with "stall_seconds" is answered that much later. Video addresses in the pages may use the
    text {base} for this server's address. With
    `record_file`, every request is appended to it as a JSON line."""
    with open(path, encoding="utf-8") as f:
        scenario = json.load(f)
    svc = FakeService()
    svc.record_file = record_file
    for name, modes in scenario.get("videos", {}).items():
        modes = dict(modes)
        size = modes.pop("size")
        svc.add_video(name, video_bytes(size, seed=len(name)), **modes)
    base = svc.url("")
    svc.feed = json.loads(json.dumps(scenario.get("pages", [])).replace("{base}", base)) or svc.feed
    if "pages_by_cursor" in scenario or "pages_by_user" in scenario:
        by_cursor = json.loads(json.dumps(scenario.get("pages_by_cursor", {})).replace("{base}", base))
        by_user = json.loads(json.dumps(scenario.get("pages_by_user", {})).replace("{base}", base))

        def answer(index, body):
            request = json.loads(body)
            page = by_user.get(str(request["user_id"]), by_cursor)[str(request["pcursor"])]
            time.sleep(page.get("stall_seconds", 0))
            return page
        svc.feed = answer
    print(svc.port, flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    serve_scenario(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)

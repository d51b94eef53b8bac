"""Proxies as the system has them: the proxy variables (read by libcurl, on every system), and
under Wine the current user's Windows proxy setting; a proxy that refuses or cannot be
reached; credentials that never show."""
import http.server
import os
import re
import shutil
import struct
import tempfile
import threading
import unittest

import wine
from fake_service import FakeService, make_test_ca, video_bytes
from harness import ProgramTest, config_text
from local_proxy import LocalProxy, closed_port

BANNER = "===== 第 1 页请求 ===== pcursor="
# What a proxy changes in a forwarded request: it adds its Via and closes the connection.
HOP_BY_HOP = {"via", "connection"}


def feed_of(*urls):
    return [{"result": 1, "feeds": [{"photo": {"caption": "视频", "id": "v%d" % i, "photoUrls": [{"url": u}]}}
                                     for i, u in enumerate(urls, 1)], "pcursor": ""}]


def end_to_end_headers(record):
    return [(k, v) for k, v in record["headers"] if k.lower() not in HOP_BY_HOP]


class ProxyTestCase(ProgramTest):
    def serve(self, svc, *names, video_host=None):
        """Videos of 300 kB each on `svc`, listed in its feed (at `video_host` when given)."""
        self.data = {}
        urls = []
        for n, name in enumerate(names):
            self.data[name] = video_bytes(300000, seed=n + 5)
            url = svc.add_video(name, self.data[name])
            if video_host:
                url = re.sub(r"//[^/]+/", "//%s:%d/" % (video_host, svc.port), url, count=1)
            urls.append(url)
        svc.feed = feed_of(*urls)
        svc.feed_index = 0
        return urls

    def proxy(self, **kw):
        proxy = LocalProxy(**kw)
        self.addCleanup(proxy.close)
        return proxy

    def assert_saved(self, count):
        for i in range(1, count + 1):
            with open(self.path("视频_v%d.mp4" % i), "rb") as f:
                self.assertEqual(f.read(), list(self.data.values())[i - 1])

    def assert_through(self, svc, proxy, requests):
        """Each of `requests` reached `svc` on a connection that `proxy` opened."""
        self.assertTrue(requests)
        ports = proxy.upstream_ports()
        for r in requests:
            self.assertIn(r["peer_port"], ports, "%s %s came direct" % (r["method"], r["path"]))

    def assert_direct(self, svc, proxy, requests):
        self.assertTrue(requests)
        ports = proxy.upstream_ports()
        for r in requests:
            self.assertNotIn(r["peer_port"], ports, "%s %s came through the proxy" % (r["method"], r["path"]))

    def shown_nowhere(self, run, secret):
        for where, text in (("stdout", run.stdout), ("stderr", run.stderr), ("log", run.log_text)):
            self.assertNotIn(secret, text, where)


class EnvironmentProxy(ProxyTestCase):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed"), timeout=5))

    def test_http_proxy_carries_the_feed_and_the_videos_and_changes_nothing_else(self):
        self.serve(self.svc, "a.mp4", "b.mp4")
        proxy = self.proxy()
        run = self.crawl(env=self.env(http_proxy=proxy.address()))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(2)
        through = list(self.svc.requests)
        self.assertEqual([(r["method"], r["target"]) for r in proxy.seen()],
                         [("POST", self.svc.url("/feed")), ("GET", self.svc.url("/v/a.mp4")),
                          ("GET", self.svc.url("/v/b.mp4"))])
        self.assert_through(self.svc, proxy, through)
        for r in through:
            self.assertIn(("Via", "1.1 test-proxy"), r["headers"])

        # The same crawl direct: the same lines but the one naming the proxy, and the service
        # sees the same requests, Cookie and all.
        shutil.rmtree(self.save_dir())
        self.svc.requests.clear()
        self.svc.feed_index = 0
        direct = self.crawl()
        self.assertEqual(direct.returncode, 0)
        self.assert_direct(self.svc, proxy, self.svc.requests)
        expected = list(direct.messages())
        # The page banner begins with a line end of its own.
        expected.insert(expected.index(BANNER) - 1, "[INFO] 使用代理服务器：%s（来自环境变量 http_proxy）" % proxy.address())
        self.assertEqual(run.messages(), expected)
        self.assertEqual([(r["method"], r["path"], end_to_end_headers(r), r["body"]) for r in through],
                         [(r["method"], r["path"], end_to_end_headers(r), r["body"]) for r in self.svc.requests])
        self.assertIn(("Cookie", "did=web_test; kpn=KUAISHOU_VISION"), through[0]["headers"])

    def test_no_proxy_exempts_a_host(self):
        # The feed on 127.0.0.1, the videos on localhost.
        self.serve(self.svc, "a.mp4", video_host="localhost")
        proxy = self.proxy()
        run = self.crawl(env=self.env(http_proxy=proxy.address(), no_proxy="localhost"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertEqual([r["method"] for r in proxy.seen()], ["POST"])
        self.assert_through(self.svc, proxy, self.svc.requests_for("POST"))
        self.assert_direct(self.svc, proxy, self.svc.requests_for("GET") + self.svc.requests_for("HEAD"))
        self.assertIn("[INFO] 使用代理服务器：%s（来自环境变量 http_proxy）" % proxy.address(), run.messages())

        # The feed exempt: nothing to name, although the videos go through the proxy.
        shutil.rmtree(self.save_dir())
        self.svc.requests.clear()
        self.svc.feed_index = 0
        run = self.crawl(env=self.env(http_proxy=proxy.address(), NO_PROXY="example.org, 127.0.0.1"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertFalse([m for m in run.messages() if "代理" in m], run.messages())
        self.assert_direct(self.svc, proxy, self.svc.requests_for("POST"))
        self.assert_through(self.svc, proxy, self.svc.requests_for("GET") + self.svc.requests_for("HEAD"))

    def test_credentials_in_the_address_are_sent_to_the_proxy_and_never_shown(self):
        self.serve(self.svc, "a.mp4")
        proxy = self.proxy(credentials=("kuser", "s3cr3t-pw"))
        run = self.crawl(env=self.env(http_proxy=proxy.address("kuser", "s3cr3t-pw")))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertIn("[INFO] 使用代理服务器：%s（来自环境变量 http_proxy）" % proxy.address(), run.messages())
        self.shown_nowhere(run, "s3cr3t-pw")
        # The proxy takes its credentials off; the service never sees them.
        for r in self.svc.requests:
            self.assertFalse([k for k, _ in r["headers"] if k.lower().startswith("proxy-")], r["headers"])

        # Refused (a wrong password), unreachable, or an address libcurl cannot read and quotes.
        for address, line in (
                (proxy.address("kuser", "wrong-s3cr3t-pw"),
                 "代理服务器 %s 要求身份验证（HTTP 407），代理地址中的用户名或密码未被接受" % proxy.address()),
                ("http://kuser:s3cr3t-pw@127.0.0.1:%d" % closed_port(), "无法连接代理服务器 http://127.0.0.1:"),
                ("http://kuser:s3cr3t-pw@127.0.0.1:notaport", "代理地址无法识别 http://127.0.0.1:notaport：")):
            run = self.crawl("again", env=self.env(http_proxy=address))
            self.assertEqual(run.returncode, 3, run.stdout)
            self.assertTrue([m for m in run.messages() if m.startswith("[ERR] 第 1 页请求失败：" + line)],
                            run.messages())
            self.shown_nowhere(run, "s3cr3t-pw")

    def test_a_password_holding_a_scheme_separator_is_never_shown(self):
        self.serve(self.svc, "a.mp4")
        proxy = self.proxy()
        for address in ("kuser:pa://s3cr3t@127.0.0.1:%d" % proxy.port,
                        "http://kuser:pa://s3cr3t@127.0.0.1:%d" % proxy.port):
            run = self.crawl(env=self.env(http_proxy=address))
            self.assertEqual(run.returncode, 3, run.stdout)
            self.assertIn("[INFO] 使用代理服务器：%s（来自环境变量 http_proxy）" % proxy.address(), run.messages())
            self.assertTrue([m for m in run.messages()
                             if m.startswith("[ERR] 第 1 页请求失败：代理地址无法识别 %s：" % proxy.address())],
                            run.messages())
            for part in ("s3cr3t", "kuser", "pa:"):
                self.shown_nowhere(run, part)
        self.assertEqual(self.svc.requests, [])

    def test_credentials_that_decode_to_a_control_character_fail_every_request_and_never_go_direct(self):
        self.serve(self.svc, "a.mp4")
        proxy = self.proxy()
        for scheme in ("http", "socks5h"):
            for credentials in ("kuser:%0A", "kuser:pw%00", "ku%09ser:pw", "kuser:%0D"):
                address = "%s://%s@127.0.0.1:%d" % (scheme, credentials, proxy.port)
                shown = "%s://127.0.0.1:%d" % (scheme, proxy.port)
                self.svc.feed_index = 0
                run = self.crawl(env=self.env(http_proxy=address))
                self.assertEqual(run.returncode, 3, (address, run.stdout))
                self.assertIn("[INFO] 使用代理服务器：%s（来自环境变量 http_proxy）" % shown, run.messages())
                self.assertIn("[ERR] 第 1 页请求失败：代理地址无法识别 %s：用户名或密码解码后含有控制字符" % shown,
                              run.messages())
                self.assertEqual(self.svc.requests, [], address)
                self.assertEqual(proxy.seen(), [], address)

    def test_a_proxy_that_answers_an_error_or_nothing_is_named(self):
        self.serve(self.svc, "a.mp4")
        refusing = self.proxy(refuse_forward=502)
        run = self.crawl(env=self.env(http_proxy=refusing.address()))
        self.assertEqual(run.returncode, 3, run.stdout)
        self.assertIn("[ERR] 第 1 页请求失败：HTTP状态码 502（代理服务器：%s）" % refusing.address(), run.messages())
        self.assertEqual(self.svc.requests, [])

        # One that takes the request and never answers: the time-out names it too.
        self.write_config(config_text(self.svc.url("/feed"), timeout=1))
        silent = self.proxy(silent=True)
        run = self.crawl(env=self.env(http_proxy=silent.address()))
        self.assertEqual(run.returncode, 3, run.stdout)
        self.assertIn("[ERR] 第 1 页请求失败：等待服务器数据超时（超过 1 秒）（代理服务器：%s）" % silent.address(),
                      run.messages())
        self.assertEqual([r["method"] for r in silent.seen()], ["POST"])

        # A video through a proxy that refuses it names the proxy as well (the feed's host exempt).
        self.write_config(config_text(self.svc.url("/feed"), timeout=5))
        self.serve(self.svc, "a.mp4", video_host="localhost")
        run = self.crawl(env=self.env(http_proxy=refusing.address(), no_proxy="127.0.0.1"))
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertTrue([m for m in run.messages() if "HTTP状态码 502（代理服务器：%s）" % refusing.address() in m],
                        run.messages())

    def test_a_proxy_that_cannot_be_reached_fails_the_request_and_names_the_proxy(self):
        self.serve(self.svc, "a.mp4", video_host="localhost")
        port = closed_port()
        run = self.crawl(env=self.env(http_proxy="127.0.0.1:%d" % port))
        self.assertEqual(run.returncode, 3, run.stdout)
        failed = [m for m in run.messages() if m.startswith("[ERR] 第 1 页请求失败：")]
        self.assertEqual(len(failed), 1, run.messages())
        self.assertTrue(failed[0].startswith("[ERR] 第 1 页请求失败：无法连接代理服务器 http://127.0.0.1:%d：" % port),
                        failed)
        self.assertEqual(self.svc.requests, [])

        # A video whose proxy fails (the feed's host exempt): an ordinary failed download.
        self.svc.feed_index = 0
        run = self.crawl(env=self.env(http_proxy="http://127.0.0.1:%d" % port, no_proxy="127.0.0.1"))
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertTrue([m for m in run.messages() if "无法连接代理服务器 http://127.0.0.1:%d：" % port in m
                         and m.startswith(("[WARN] 解析视频失败：", "[ERR] 下载失败："))], run.messages())


class TunnelledProxy(ProxyTestCase):
    """HTTPS through a proxy: the proxy sees a CONNECT and nothing else; the certificate is
    still checked against the service's name."""

    def setUp(self):
        super().setUp()
        self.ca = make_test_ca(self.root)
        self.svc = FakeService(tls_dir=self.root)
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed"), timeout=5))

    def test_https_proxy_sees_only_the_tunnel(self):
        self.serve(self.svc, "a.mp4")
        proxy = self.proxy()
        run = self.crawl(env=self.env(https_proxy=proxy.address(), CURL_CA_BUNDLE=self.ca))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertIn("[INFO] 使用代理服务器：%s（来自环境变量 https_proxy）" % proxy.address(), run.messages())
        seen = proxy.seen()
        self.assertEqual({(r["method"], r["target"]) for r in seen}, {("CONNECT", "localhost:%d" % self.svc.port)})
        for r in seen:
            self.assertFalse([k for k, _ in r["headers"] if k.lower() in ("cookie", "referer", "user-agent")],
                             r["headers"])
        self.assert_through(self.svc, proxy, self.svc.requests)
        self.assertIn(("Cookie", "did=web_test; kpn=KUAISHOU_VISION"), self.svc.requests_for("POST")[0]["headers"])

        # Without the test's CA the service's certificate is refused, proxy or not.
        run = self.crawl("other", env=self.env(HTTPS_PROXY=proxy.address()))
        self.assertEqual(run.returncode, 3)
        failed = [m for m in run.messages() if m.startswith("[ERR] 第 1 页请求失败：TLS证书校验失败：")]
        self.assertEqual(len(failed), 1, run.messages())
        self.assertTrue(failed[0].endswith("（代理服务器：%s）" % proxy.address()), failed)

    def test_a_redirect_to_an_address_whose_proxy_cannot_be_used_goes_nowhere(self):
        # The feed's first address is plain http, which no variable sends through a proxy; it
        # redirects to https, whose proxy is named with a password libcurl would drop it for.
        self.serve(self.svc, "a.mp4")
        plain = FakeService()
        self.addCleanup(plain.close)
        plain.redirects["/feed"] = self.svc.url("/feed")
        self.write_config(config_text(plain.url("/feed"), timeout=5))
        proxy = self.proxy()
        address = "http://kuser:%%0A@127.0.0.1:%d" % proxy.port
        run = self.crawl(env=self.env(https_proxy=address, CURL_CA_BUNDLE=self.ca))
        self.assertEqual(run.returncode, 3, run.stdout)
        self.assertIn("[ERR] 第 1 页请求失败：代理地址无法识别 %s：用户名或密码解码后含有控制字符" % proxy.address(),
                      run.messages())
        self.assertEqual([r["method"] for r in plain.requests], ["POST"])
        self.assertEqual(self.svc.requests, [])
        self.assertEqual(proxy.seen(), [])

    def test_a_refused_tunnel_names_the_proxy(self):
        self.serve(self.svc, "a.mp4")
        for status, said in ((407, "要求身份验证（HTTP 407），请在代理地址中写明用户名和密码"),
                             (502, "拒绝转发请求（HTTP 502）"), (403, "拒绝转发请求（HTTP 403）")):
            proxy = self.proxy(refuse_connect=status)
            run = self.crawl(env=self.env(https_proxy=proxy.address(), CURL_CA_BUNDLE=self.ca))
            self.assertEqual(run.returncode, 3, run.stdout)
            self.assertIn("[ERR] 第 1 页请求失败：代理服务器 %s %s" % (proxy.address(), said), run.messages())
            self.assertEqual(self.svc.requests, [])


INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
# DefaultConnectionSettings' flags: direct, a fixed proxy, an auto-config script, auto-detection.
DIRECT, FIXED, SCRIPT, DETECT = 1, 2, 4, 8


def connection_settings(flags, proxy="", bypass="", script=""):
    """The binary value in which Windows keeps a connection's proxy setting, and the only one that
    WinHTTP reads under Wine: a version, a counter, the flags, then the proxy, bypass and script
    addresses, each after its length (real Windows writes more behind; Wine reads no further)."""
    data = struct.pack("<III", 0x46, 1, flags)
    for text in (proxy, bypass, script):
        raw = text.encode("ascii")
        data += struct.pack("<I", len(raw)) + raw
    return (data + bytes(32)).hex()


class PacServer:
    """Serves one auto-config script at /proxy.pac."""

    def __init__(self, script):
        body = script.encode()

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/proxy.pac" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


@unittest.skipUnless(wine.LOADER, "the Windows system proxy: only the Windows program under Wine has one")
class WindowsSystemProxy(ProxyTestCase):
    """The current user's proxy setting, written into the registry of a Wine prefix of this
    class's own (the other tests' programs must not see it). Both forms are written: the
    named values that the Settings app and Internet Options keep (ProxyEnable, ProxyServer,
    ProxyOverride, AutoConfigURL) and the binary DefaultConnectionSettings beside them, which is
    what WinHTTP actually reads under Wine."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="ksdl-wine-proxy-")
        try:
            cls.prefix_env = wine.own_prefix(cls.prefix)
        except BaseException:
            shutil.rmtree(cls.prefix, True)
            raise

    @classmethod
    def tearDownClass(cls):
        wine.remove_prefix(cls.prefix)

    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed"), timeout=5))

    def env(self, **extra):
        return super().env(**dict(self.prefix_env, **extra))

    def reg(self, *args):
        wine.reg(self.env(), *args)

    def system_setting(self, enable, server="", bypass="", script=""):
        """The user's setting as the Settings app leaves it: a server and bypass list kept
        while the proxy is switched off."""
        self.reg("add", INTERNET_SETTINGS, "/v", "ProxyEnable", "/t", "REG_DWORD", "/d", "1" if enable else "0")
        self.reg("add", INTERNET_SETTINGS, "/v", "ProxyServer", "/t", "REG_SZ", "/d", server)
        self.reg("add", INTERNET_SETTINGS, "/v", "ProxyOverride", "/t", "REG_SZ", "/d", bypass)
        if script:
            self.reg("add", INTERNET_SETTINGS, "/v", "AutoConfigURL", "/t", "REG_SZ", "/d", script)
        else:
            wine.reg(self.env(), "delete", INTERNET_SETTINGS, "/v", "AutoConfigURL", check=False)
        flags = DIRECT | (FIXED if enable else 0) | (SCRIPT if script else 0)
        self.reg("add", INTERNET_SETTINGS + r"\Connections", "/v", "DefaultConnectionSettings", "/t", "REG_BINARY",
                 "/d", connection_settings(flags, server, bypass, script))

    def test_the_feed_and_the_videos_reach_the_system_proxy(self):
        self.serve(self.svc, "a.mp4", "b.mp4")
        proxy = self.proxy()
        self.system_setting(True, "127.0.0.1:%d" % proxy.port)
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(2)
        self.assertIn("[INFO] 使用代理服务器：http://127.0.0.1:%d（来自系统代理设置）" % proxy.port, run.messages())
        self.assertEqual([r["method"] for r in proxy.seen()], ["POST", "GET", "GET"])
        self.assert_through(self.svc, proxy, self.svc.requests)

    def test_a_host_in_the_bypass_list_goes_direct(self):
        # The feed on 127.0.0.1 through the proxy named for http; the videos on localhost, a
        # name without a dot, which "<local>" exempts.
        self.serve(self.svc, "a.mp4", video_host="localhost")
        proxy = self.proxy()
        self.system_setting(True, "https=127.0.0.1:%d;http=127.0.0.1:%d" % (closed_port(), proxy.port),
                            "*.example.org;<local>")
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertIn("[INFO] 使用代理服务器：http://127.0.0.1:%d（来自系统代理设置）" % proxy.port, run.messages())
        self.assert_through(self.svc, proxy, self.svc.requests_for("POST"))
        self.assert_direct(self.svc, proxy, self.svc.requests_for("GET"))

        # The feed's own host listed: nothing to name, although the videos go through the proxy.
        shutil.rmtree(self.save_dir())
        self.svc.requests.clear()
        self.svc.feed_index = 0
        self.system_setting(True, "127.0.0.1:%d" % proxy.port, "127.0.0.*")
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertFalse([m for m in run.messages() if "代理" in m], run.messages())
        self.assert_direct(self.svc, proxy, self.svc.requests_for("POST"))
        self.assert_through(self.svc, proxy, self.svc.requests_for("GET"))

    def test_with_the_setting_off_every_request_goes_direct(self):
        self.serve(self.svc, "a.mp4")
        proxy = self.proxy()
        self.system_setting(False, "127.0.0.1:%d" % proxy.port)
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertFalse([m for m in run.messages() if "代理" in m], run.messages())
        self.assertEqual(proxy.seen(), [])

    def test_a_variable_wins_over_the_system_setting(self):
        self.serve(self.svc, "a.mp4")
        system, named = self.proxy(), self.proxy()
        self.system_setting(True, "127.0.0.1:%d" % system.port)
        run = self.crawl(env=self.env(http_proxy=named.address()))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("[INFO] 使用代理服务器：%s（来自环境变量 http_proxy）" % named.address(), run.messages())
        self.assertEqual(system.seen(), [])
        self.assert_through(self.svc, named, self.svc.requests)

        # no_proxy exempts a host from the system's proxy too.
        shutil.rmtree(self.save_dir())
        self.svc.requests.clear()
        self.svc.feed_index = 0
        run = self.crawl(env=self.env(no_proxy="127.0.0.1"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertFalse([m for m in run.messages() if "代理" in m], run.messages())
        self.assertEqual(system.seen(), [])

    def test_an_auto_config_script_chooses_per_address(self):
        self.serve(self.svc, "a.mp4", video_host="localhost")
        proxy = self.proxy()
        pac = PacServer('function FindProxyForURL(url, host) {\n'
                        '  if (host == "localhost") return "DIRECT";\n'
                        '  return "PROXY 127.0.0.1:%d; DIRECT";\n}\n' % proxy.port)
        self.addCleanup(pac.close)
        # A fixed proxy that refuses, which the script's answers must win over.
        self.system_setting(False, "127.0.0.1:%d" % closed_port(), script=pac.url)
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assert_saved(1)
        self.assertIn("[INFO] 使用代理服务器：http://127.0.0.1:%d（来自系统代理设置的自动配置脚本 %s）"
                      % (proxy.port, pac.url), run.messages())
        self.assert_through(self.svc, proxy, self.svc.requests_for("POST"))
        self.assert_direct(self.svc, proxy, self.svc.requests_for("GET"))

    def test_a_script_that_names_a_proxy_of_another_kind_fails_the_request(self):
        # The program speaks to a system proxy in plain HTTP only; an answer naming another
        # kind must not turn into a direct connection.
        self.serve(self.svc, "a.mp4")
        pac = PacServer('function FindProxyForURL(url, host) {\n'
                        '  return "PROXY socks://127.0.0.1:%d";\n}\n' % closed_port())
        self.addCleanup(pac.close)
        self.system_setting(False, script=pac.url)
        run = self.crawl()
        self.assertEqual(run.returncode, 3, run.stdout)
        shown = [m for m in run.messages() if m.startswith("[INFO] 使用代理服务器：socks://127.0.0.1:")]
        self.assertEqual(len(shown), 1, run.messages())
        self.assertTrue(shown[0].endswith("（来自系统代理设置的自动配置脚本 %s）" % pac.url), shown)
        self.assertTrue([m for m in run.messages() if m.startswith("[ERR] 第 1 页请求失败：代理地址无法识别 socks://127.0.0.1:")
                         and m.endswith("：系统代理设置只支持HTTP代理")], run.messages())
        self.assertEqual(self.svc.requests, [])


if __name__ == "__main__":
    unittest.main()

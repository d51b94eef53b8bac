"""Cookies from a cookies.txt file or a Firefox profile, through the real executable: which
feed requests carry them, which requests never do, what the run says, and when it does not
start at all."""
import os
import sqlite3
import time
import unittest

import wine
from fake_service import FakeService, video_bytes
from harness import ProgramTest, config_text

SECRET = "s3cr3t-"  # every cookie value below begins with this; it must never be printed or logged
FAR = int(time.time()) + 90 * 86400


def txt_line(domain, name, value, expiry=FAR, sub_domains=False, path="/", secure=False):
    return "\t".join([domain, "TRUE" if sub_domains else "FALSE", path, "TRUE" if secure else "FALSE",
                      str(expiry), name, SECRET + value]) + "\n"


def page(feeds, pcursor=""):
    return {"result": 1, "feeds": feeds, "pcursor": pcursor}


def item(vid, url):
    return {"photo": {"caption": "v" + vid, "id": vid, "photoUrls": [{"url": url}]}}


class CookiesTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        u1 = self.svc.add_video("1.mp4", video_bytes(2000, 1))
        u2 = self.svc.add_video("2.mp4", video_bytes(2000, 2))
        self.svc.feed = [page([item("1", u1)], "next"), page([item("2", u2)])]
        # Placed so that the second page finds the first video there and probes it.
        self.cookies = os.path.join(self.root, "cookies.txt")
        self.write_cookies(
            "# Netscape HTTP Cookie File\r\n"
            + txt_line("127.0.0.1", "did", "one")
            + txt_line("127.0.0.1", "deep", "two", path="/feed")
            + txt_line("127.0.0.1", "other_path", "x", path="/elsewhere")
            + txt_line("127.0.0.1", "https_only", "x", secure=True)
            + txt_line("127.0.0.1", "stale", "x", expiry=1000)
            + txt_line(".kuaishou.com", "foreign", "x", sub_domains=True)
            + "#HttpOnly_" + txt_line("127.0.0.1", "userId", "three")
            + "not a cookie line\r\n")

    @staticmethod
    def shown(path):
        """A path as the program is given it and names it (under Wine: its Windows name)."""
        return wine.windows_path(path) if wine.LOADER else path

    def write_cookies(self, text, path=None):
        with open(path or self.cookies, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        os.chmod(path or self.cookies, 0o600)

    def config(self, api_path="/feed", cookie="did=typed-by-hand", extra=""):
        headers = {"User-Agent": "TestAgent/1.0", "Referer": "r/{user_id}", "profile_referer": "p", "Cookie": cookie,
                   "Content-Type": "application/json"}
        self.write_config(config_text(self.svc.url(api_path), headers=headers, extra=extra))

    def feed_cookies(self):
        return [dict(r["headers"]).get("Cookie") for r in self.svc.requests_for("POST")]

    def assert_no_secret(self, run):
        for where, text in (("log file", run.log_text), ("stdout", run.stdout), ("stderr", run.stderr)):
            self.assertNotIn(SECRET, text, where)

    def test_the_files_cookies_go_with_every_feed_request_and_with_nothing_else(self):
        self.config()
        run = self.crawl("3x9k", "--cookies", self.shown(self.cookies))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_no_secret(run)
        messages = run.messages()
        self.assertEqual(messages[:3], [
            "配置加载成功",
            "[INFO] 已从 %s 读取 Cookie 7 个（1 个已过期，1 行无法识别）" % self.shown(self.cookies),
            "[INFO] 使用 %s 中的 Cookie，不再发送配置项 headers.Cookie" % self.shown(self.cookies),
        ])
        self.assertEqual(messages[-1], "[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：videos/3x9k")
        # Longer paths first, then the file's order; the typed header is gone.
        self.assertEqual(self.feed_cookies(), ["deep=%stwo; did=%sone; userId=%sthree" % (SECRET, SECRET, SECRET)] * 2)
        videos = self.svc.requests_for(None, "/v/")
        self.assertTrue(videos)
        for r in videos:
            self.assertNotIn("cookie", [k.lower() for k, _ in r["headers"]], r["method"])

    def test_a_browser_extensions_json_export_is_read_as_cookies_txt_is(self):
        import json
        exported = os.path.join(self.root, "cookies.json")
        cookies = [
            {"domain": "127.0.0.1", "expirationDate": FAR + 0.5, "hostOnly": True, "httpOnly": False, "name": "did",
             "path": "/", "sameSite": "unspecified", "secure": False, "session": False, "storeId": "0",
             "value": SECRET + "one", "id": 1},
            {"domain": "127.0.0.1", "hostOnly": True, "httpOnly": True, "name": "userId", "path": "/",
             "sameSite": "no_restriction", "secure": False, "session": True, "storeId": "0", "value": SECRET + "two", "id": 2},
            {"domain": ".kuaishou.com", "expirationDate": FAR, "hostOnly": False, "name": "foreign", "path": "/",
             "secure": False, "session": False, "value": SECRET + "x"},
        ]
        self.write_cookies(json.dumps(cookies), exported)
        self.config()
        run = self.crawl("3x9k", "--cookies", self.shown(exported))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_no_secret(run)
        self.assertEqual(run.messages()[1], "[INFO] 已从 %s 读取 Cookie 3 个" % self.shown(exported))
        self.assertEqual(self.feed_cookies(), ["did=%sone; userId=%stwo" % (SECRET, SECRET)] * 2)
        videos = self.svc.requests_for(None, "/v/")
        self.assertTrue(videos)
        for r in videos:
            self.assertNotIn("cookie", [k.lower() for k, _ in r["headers"]], r["method"])

    def test_without_a_source_the_typed_cookie_goes_out_as_before(self):
        self.config(extra="cookies_file: null\n")
        run = self.crawl("3x9k")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.feed_cookies(), ["did=typed-by-hand"] * 2)
        self.assertFalse(any("Cookie" in m for m in run.messages()), run.messages())

    def test_no_cookie_follows_a_redirect_to_another_host(self):
        self.config(api_path="/away/feed")
        run = self.crawl("3x9k", "-p", "1", "--cookies", self.shown(self.cookies))
        self.assertEqual(run.returncode, 0, run.stderr)
        posts = self.svc.requests_for("POST")
        self.assertEqual([(r["path"], dict(r["headers"])["Host"].split(":")[0]) for r in posts],
                         [("/away/feed", "127.0.0.1"), ("/feed", "localhost")])
        self.assertEqual(dict(posts[0]["headers"]).get("Cookie"), "did=%sone; userId=%sthree" % (SECRET, SECRET))
        self.assertNotIn("cookie", [k.lower() for k, _ in posts[1]["headers"]])

    def test_the_key_is_read_afresh_at_every_run_beside_config_yaml(self):
        beside = os.path.join(self.program_dir, "my cookies.txt")
        self.config(cookie=None, extra="cookies_file: my cookies.txt\n")
        self.write_cookies(txt_line("127.0.0.1", "did", "first"), beside)
        first = self.crawl("3x9k", "-p", "1")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("[INFO] 已从 %s 读取 Cookie 1 个" % self.shown(beside), first.messages())
        self.write_cookies(txt_line("127.0.0.1", "did", "refreshed"), beside)
        self.svc.feed_index = 0
        second = self.crawl("3x9k", "-p", "1")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(self.feed_cookies(), ["did=%sfirst" % SECRET, "did=%srefreshed" % SECRET])
        # The option wins over the key.
        self.svc.feed_index = 0
        third = self.crawl("3x9k", "-p", "1", "--cookies", self.shown(self.cookies))
        self.assertEqual(third.returncode, 0, third.stderr)
        self.assertEqual(self.feed_cookies()[-1], "deep=%stwo; did=%sone; userId=%sthree" % (SECRET, SECRET, SECRET))

    def test_an_expired_set_stops_the_crawl_before_it_starts(self):
        self.config()
        self.write_cookies(txt_line("127.0.0.1", "did", "old", expiry=int(time.time()) - 3600)
                           + txt_line("127.0.0.1", "userId", "older", expiry=int(time.time()) - 7200)
                           + txt_line("other.example", "fresh", "x"))
        run = self.crawl("3x9k", "--cookies", self.shown(self.cookies))
        self.assertEqual(run.returncode, 4, run.stderr)  # the crawl could not start
        self.assert_no_secret(run)
        messages = run.messages()
        self.assertEqual(len(messages), 4, messages)
        self.assertEqual(messages[1], "[INFO] 已从 %s 读取 Cookie 3 个（2 个已过期）" % self.shown(self.cookies))
        self.assertTrue(messages[3].startswith("[ERR] Cookie 已过期：%s 中适用于 127.0.0.1 的 2 个 Cookie 已全部过期" % self.shown(self.cookies)),
                        messages[3])
        self.assertIn("爬取未开始", messages[3])
        self.assertEqual(run.stdout_messages(), messages)
        self.assertEqual(self.svc.requests, [])
        self.assertFalse(os.path.exists(self.save_dir()))

    def test_a_cookie_expiring_within_a_day_is_warned_about(self):
        self.config()
        self.write_cookies(txt_line("127.0.0.1", "did", "soon", expiry=int(time.time()) + 3 * 3600))
        run = self.crawl("3x9k", "-p", "1", "--cookies", self.shown(self.cookies))
        warnings = [m for m in run.messages() if m.startswith("[WARN]")]
        self.assertEqual(len(warnings), 1, run.messages())
        self.assertRegex(warnings[0], r"^\[WARN\] 适用于 127\.0\.0\.1 的 Cookie 将于 \d{4}-\d\d-\d\d \d\d:\d\d:\d\d 过期（24 小时内）")
        self.assertEqual(self.feed_cookies(), ["did=%ssoon" % SECRET])

    def test_sources_that_cannot_be_used_stop_the_crawl_with_one_line(self):
        folder = os.path.join(self.root, "a folder")
        os.makedirs(folder)
        json_file = os.path.join(self.root, "cookies.json")
        # JSON, but not what a cookie export extension writes.
        self.write_cookies('{"did": "%sx"}' % SECRET, json_file)
        cases = [
            (os.path.join(self.root, "missing.txt"), "找不到 Cookie 文件"),
            (folder, "是一个文件夹"),
            (json_file, "JSON 格式"),
        ]
        self.config()
        for path, expected in cases:
            with self.subTest(expected):
                run = self.crawl("3x9k", "--cookies", self.shown(path))
                self.assertEqual(run.returncode, 4, run.stderr)
                self.assert_no_secret(run)
                messages = run.messages()
                self.assertEqual(len(messages), 2, messages)
                self.assertTrue(messages[1].startswith("[ERR] Cookie 读取失败："), messages[1])
                self.assertIn(expected, messages[1])
        self.assertEqual(self.svc.requests, [])

    def test_option_errors(self):
        for args, expected in ((["--cookies-from-browser", "chrome"], "Chromium"),
                               (["--cookies-from-browser", "firefox", "--cookies", self.shown(self.cookies)], "excludes"),
                               (["--cookies"], "")):
            with self.subTest(args):
                run = self.crawl("3x9k", *args)
                self.assertEqual(run.returncode, 2)
                self.assertIn(expected, run.stderr)

    @unittest.skipIf(wine.LOADER, "file permission bits say nothing about who can read a file on Windows")
    def test_a_file_others_can_read_gets_one_warning(self):
        self.config()
        os.chmod(self.cookies, 0o644)
        run = self.crawl("3x9k", "-p", "1", "--cookies", self.shown(self.cookies))
        self.assertEqual([m for m in run.messages() if m.startswith("[WARN]")],
                         ["[WARN] Cookie 文件 %s 其他用户也能读取，建议执行：chmod 600 %s" % (self.cookies, self.cookies)])

    def test_a_typed_cookie_that_could_not_be_sent_is_not_checked_when_a_source_replaces_it(self):
        # Outside Latin-1: as a header it cannot be sent, and without a source every page fails.
        self.config(cookie="did=快手")
        plain = self.crawl("3x9k", "-p", "1")
        self.assertEqual(plain.returncode, 3, plain.stderr)
        self.assertIn("[ERR] 第 1 页请求失败：请求头 Cookie 的值含有Latin-1以外的字符，无法发送", plain.messages())
        self.assertEqual(self.svc.requests_for("POST"), [])
        # With a source the typed value is never sent, so it is not what the pages are checked on.
        run = self.crawl("3x9k", "--cookies", self.shown(self.cookies))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse([m for m in run.messages() if m.startswith("[ERR]")], run.messages())
        self.assertEqual(self.feed_cookies(), ["deep=%stwo; did=%sone; userId=%sthree" % (SECRET, SECRET, SECRET)] * 2)

    def test_a_line_for_a_public_suffix_is_named_and_its_cookie_never_sent(self):
        self.config()
        self.write_cookies(txt_line("127.0.0.1", "did", "one")
                           + txt_line(".com", "everywhere", "x", sub_domains=True)
                           + "# a comment\n"
                           + txt_line("co.uk", "everywhere_uk", "x"))
        run = self.crawl("3x9k", "-p", "1", "--cookies", self.shown(self.cookies))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([m for m in run.messages() if m.startswith("[WARN]")],
                         ["[WARN] Cookie 文件 %s 第 2 行（com）、第 4 行（co.uk）的域名是公共后缀，这些行的 Cookie 不会发送"
                          % self.shown(self.cookies)])
        self.assertEqual(self.feed_cookies(), ["did=%sone" % SECRET])


@unittest.skipIf(wine.LOADER, "the profile is looked for in %APPDATA% there; the places are checked as paths by the unit tests")
class FirefoxTest(ProgramTest):
    """A Firefox profile made at test time under a home folder of its own, held open the way a
    running Firefox holds it."""

    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.svc.feed = [page([])]
        self.home = os.path.join(self.root, "home")
        self.firefox = os.path.join(self.home, "snap", "firefox", "common", ".mozilla", "firefox")
        self.profile = os.path.join(self.firefox, "x1y2.default-release")
        os.makedirs(self.profile)
        with open(os.path.join(self.firefox, "profiles.ini"), "w") as f:
            f.write("[Install4F96D1932A9F858E]\nDefault=x1y2.default-release\nLocked=1\n\n"
                    "[Profile0]\nName=default-release\nIsRelative=1\nPath=x1y2.default-release\n\n"
                    "[General]\nStartWithLastProfile=1\nVersion=2\n")
        self.write_config(config_text(self.svc.url("/feed")))

    def env_home(self):
        return self.env(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"))

    def make_db(self, version):
        db = sqlite3.connect(os.path.join(self.profile, "cookies.sqlite"), isolation_level=None)
        db.execute("PRAGMA journal_mode=WAL")
        db.execute("CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL DEFAULT '', "
                   "name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER, "
                   "creationTime INTEGER, isSecure INTEGER, isHttpOnly INTEGER)")
        db.execute("PRAGMA user_version=%d" % version)
        return db

    @staticmethod
    def add(db, host, name, value, expiry, origin="", created=0):
        db.execute("INSERT INTO moz_cookies (originAttributes, name, value, host, path, expiry, lastAccessed, "
                   "creationTime, isSecure, isHttpOnly) VALUES (?, ?, ?, ?, '/', ?, 0, ?, 0, 1)",
                   (origin, name, SECRET + value, host, expiry, created))

    def test_the_default_profile_of_a_running_firefox(self):
        db = self.make_db(16)
        self.add(db, "127.0.0.1", "did", "checkpointed", FAR * 1000, created=1)
        db.close()
        running = self.make_db_connection()
        running.execute("PRAGMA wal_autocheckpoint=0")
        self.add(running, "127.0.0.1", "userId", "only-in-wal", FAR * 1000, created=2)
        self.add(running, "127.0.0.1", "did", "container", FAR * 1000, origin="^userContextId=1", created=3)
        self.assertGreater(os.path.getsize(os.path.join(self.profile, "cookies.sqlite-wal")), 0)

        temp = os.path.join(self.root, "temp")
        os.makedirs(temp)
        run = self.crawl("3x9k", "--cookies-from-browser", "firefox", env=dict(self.env_home(), TMPDIR=temp))
        running.close()
        self.assertEqual(os.listdir(temp), [])  # the private copy of the database is gone
        self.assertEqual(run.returncode, 0, run.stderr)
        for text in (run.log_text, run.stdout, run.stderr):
            self.assertNotIn(SECRET, text)
        self.assertEqual(run.messages()[1], "[INFO] 已从 Firefox 配置文件 %s 读取 Cookie 2 个（1 个属于容器标签页，未使用）"
                         % self.profile)
        self.assertEqual([dict(r["headers"]).get("Cookie") for r in self.svc.requests_for("POST")],
                         ["did=%scheckpointed; userId=%sonly-in-wal" % (SECRET, SECRET)])

    def make_db_connection(self):
        return sqlite3.connect(os.path.join(self.profile, "cookies.sqlite"), isolation_level=None)

    def test_seconds_before_version_16_and_a_named_profile_that_is_missing(self):
        db = self.make_db(15)
        self.add(db, "127.0.0.1", "did", "seconds", FAR)  # read as milliseconds, this would be 1970
        db.close()
        run = self.crawl("3x9k", "--cookies-from-browser", "Firefox:default-release", env=self.env_home())
        self.assertEqual(run.messages()[1], "[INFO] 已从 Firefox 配置文件 %s 读取 Cookie 1 个" % self.profile)
        self.assertEqual([dict(r["headers"]).get("Cookie") for r in self.svc.requests_for("POST")], ["did=%sseconds" % SECRET])

        missing = self.crawl("3x9k", "--cookies-from-browser", "firefox:work", env=self.env_home())
        self.assertTrue(missing.messages()[-1].startswith("[ERR] Cookie 读取失败：找不到 Firefox 配置文件 work（已查找："),
                        missing.messages()[-1])
        self.assertIn(self.firefox, missing.messages()[-1])
        self.assertEqual(len(self.svc.requests_for("POST")), 1)

    def test_the_database_is_read_without_writing_anything(self):
        db = self.make_db(16)
        self.add(db, "127.0.0.1", "did", "checkpointed", FAR * 1000, created=1)
        db.close()
        running = self.make_db_connection()
        running.execute("PRAGMA wal_autocheckpoint=0")
        self.add(running, "127.0.0.1", "userId", "only-in-wal", FAR * 1000, created=2)
        # No temporary folder to be had: a copy of the database could not even begin.
        not_a_folder = os.path.join(self.root, "tmp-is-a-file")
        with open(not_a_folder, "w") as f:
            f.write("x")
        before = sorted(os.listdir(self.profile))
        run = self.crawl("3x9k", "--cookies-from-browser", "firefox", env=dict(self.env_home(), TMPDIR=not_a_folder))
        after = sorted(os.listdir(self.profile))
        running.close()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.messages()[1], "[INFO] 已从 Firefox 配置文件 %s 读取 Cookie 2 个" % self.profile)
        self.assertEqual([dict(r["headers"]).get("Cookie") for r in self.svc.requests_for("POST")],
                         ["did=%scheckpointed; userId=%sonly-in-wal" % (SECRET, SECRET)])
        self.assertEqual(after, before)

if __name__ == "__main__":
    unittest.main()

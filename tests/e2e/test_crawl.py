"""Whole crawls through the real executable in command-line mode, against the local fake
of the feed API and video host: the lines it logs, the files it saves and what it sends."""
import json
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from fake_service import FakeService, video_bytes
from harness import SAVED, ProgramTest, RawYaml, config_text

MiB = 1024 * 1024


def item(caption, vid=None, urls=None, h265=None, **photo):
    p = {"caption": caption}
    if vid is not None:
        p["id"] = vid
    if urls is not None:
        p["photoUrls"] = [{"url": u} for u in urls]
    if h265 is not None:
        p["photoH265Urls"] = [{"url": u} for u in h265]
    p.update(photo)
    return {"photo": p}


EMPTY_WITH_CURSOR = "[WARN] 本页没有视频，却仍有下一页游标，视频列表未结束，爬取结束："


def page(feeds, pcursor="", result=1):
    return {"result": result, "feeds": feeds, "pcursor": pcursor}


class CrawlTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))

    def video(self, name, size=3000, **modes):
        data = video_bytes(size, seed=len(name))
        return self.svc.add_video(name, data, **modes), data

    def saved(self, name, user="3x9k"):
        with open(os.path.join(self.save_dir(user), name), "rb") as f:
            return f.read()

    def feed_bodies(self):
        return [r["body"] for r in self.svc.requests_for("POST", "/feed")]

    def test_two_pages_with_a_page_limit(self):
        u1, d1 = self.video("1.mp4")
        u2, d2 = self.video("2.mp4")
        u3, d3 = self.video("3.mp4")
        self.svc.feed = [page([item("第一个 视频", "1", [u1]), item("second", 2, [u2])], "cursor-2"),
                         page([item("third/3", "3", [u3])], 1234),
                         page([item("never", "4", [u1])], "c4")]
        self.write_config(config_text(self.svc.url("/feed"), interval=0.4))
        started = time.monotonic()
        run = self.crawl("3x9k", "-p", "2")
        elapsed = time.monotonic() - started
        self.assertEqual(run.returncode, 0, run.stderr)
        expected = [
            "配置加载成功",
            "[OK] 保存目录创建成功：videos/3x9k",
            "", "===== 第 1 页请求 ===== pcursor=",
            "[DOWN] 开始下载：第一个 视频_1.mp4", "[OK] 下载完成：" + SAVED + "第一个 视频_1.mp4",
            "[DOWN] 开始下载：second_2.mp4", "[OK] 下载完成：" + SAVED + "second_2.mp4",
            "", "===== 第 2 页请求 ===== pcursor=cursor-2",
            "[DOWN] 开始下载：third3_3.mp4", "[OK] 下载完成：" + SAVED + "third3_3.mp4",
            "[INFO] 已达到最大页数 2，爬取结束",
            "", "[DONE] 爬取完成！累计完整下载视频 3 个，保存路径：videos/3x9k",
        ]
        self.assertEqual(run.messages(), expected)
        self.assertEqual(run.stdout_messages(), expected)
        self.assertEqual(len(run.log_files), 1)
        self.assertRegex(run.log_text.split("\n")[0], r"^【快手下载工具日志】启动时间：\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertEqual(self.saved("第一个 视频_1.mp4"), d1)
        self.assertEqual(self.saved("second_2.mp4"), d2)
        self.assertEqual(self.saved("third3_3.mp4"), d3)
        self.assertEqual(self.feed_bodies(), [
            b'{"user_id": "3x9k", "pcursor": "", "page": "profile"}',
            b'{"user_id": "3x9k", "pcursor": "cursor-2", "page": "profile"}'])
        # one pause between the two pages, none after the last
        posts = self.svc.requests_for("POST", "/feed")
        gap = posts[1]["time"] - self.svc.requests_for("GET", "/v/2.mp4")[0]["time"]
        self.assertGreaterEqual(gap, 0.4)
        self.assertLess(elapsed, 5)

    def test_feed_request_headers(self):
        extra_headers = {
            "User-Agent": "TestAgent/1.0",
            "Referer": "https://www.kuaishou.com/profile/{user_id}",
            "profile_referer": "https://live.kuaishou.com/profile/{user_id}?{{x}}",
            "Cookie": "did=web_1; userId=5",
            "X-Null": None,
            "X-Latin": "café",
        }
        self.write_config(config_text(self.svc.url("/feed"), headers=extra_headers))
        self.svc.feed = [page([], "")]
        self.crawl("3x9k")
        self.svc.feed_index = 0
        self.svc.feed = [page([], "next"), page([], "")]
        self.crawl("3x9k")
        posts = self.svc.requests_for("POST", "/feed")
        for post in posts:
            headers = post["headers"]
            names = [k for k, _ in headers]
            h = dict(headers)
            self.assertEqual(h["Referer"], "https://www.kuaishou.com/profile/3x9k")
            self.assertEqual(h["profile_referer"], "https://live.kuaishou.com/profile/3x9k?{x}")
            self.assertEqual(h["X-Latin"], "café")  # sent as the single Latin-1 byte
            self.assertEqual(h["Cookie"], "did=web_1; userId=5")  # the server's Set-Cookie never comes back
            self.assertNotIn("X-Null", names)
            self.assertNotIn("Content-Type", names)
            self.assertNotIn("Expect", names)
            self.assertEqual(sorted(n.lower() for n in names),
                             sorted(["host", "user-agent", "referer", "profile_referer", "cookie", "x-latin",
                                     "accept-encoding", "content-length"]))

    def test_content_type_only_when_configured(self):
        self.write_config(config_text(self.svc.url("/feed")))  # the default test config has one
        self.svc.feed = [page([], "")]
        self.crawl()
        self.assertEqual(dict(self.svc.requests_for("POST")[0]["headers"])["Content-Type"], "application/json")

    def test_request_body_escapes_and_cursor_types(self):
        # An id may hold neither a path separator nor a control character (refused before any
        # request); the escapes of those in the body are the request body's unit test.
        user_id = 'a"b é中😀 '
        self.write_config(config_text(self.svc.url("/feed"), save_dir_prefix=os.path.join(self.root, "s"),
                                      headers={"User-Agent": "t", "Referer": "r", "profile_referer": "p"}))
        # every page needs an item, or the empty feed would end the crawl before the cursor counts
        one = [item("no address")]
        self.svc.feed = [page(one, 12), page(one, 1.5), page(one, {"k": ["v", 1]}), page(one, True), page(one, "")]
        run = self.crawl(user_id)
        bodies = self.feed_bodies()
        self.assertEqual(bodies[0], b'{"user_id": "a\\"b \\u00e9\\u4e2d\\ud83d\\ude00 ", '
                                    b'"pcursor": "", "page": "profile"}')
        self.assertEqual([b[b.index(b'"pcursor"'):] for b in bodies[1:]], [
            b'"pcursor": 12, "page": "profile"}',
            b'"pcursor": 1.5, "page": "profile"}',
            b'"pcursor": {"k": ["v", 1]}, "page": "profile"}',
            b'"pcursor": true, "page": "profile"}'])
        for b in bodies:
            self.assertEqual(json.loads(b)["user_id"], user_id)
        self.assertIn("===== 第 2 页请求 ===== pcursor=12", run.messages())

    def test_how_the_loop_ends(self):
        u, _ = self.video("a.mp4")
        cases = [
            ("empty feeds", [page([], "x")], [EMPTY_WITH_CURSOR + "x"], 0),
            ("feeds missing", [{"result": 1, "pcursor": "x"}], [EMPTY_WITH_CURSOR + "x"], 0),
            ("empty feeds, no cursor", [page([], "")], ["[INFO] 已无更多视频，爬取结束"], 0),
            ("feeds missing, cursor null", [{"result": 1, "pcursor": None}], ["[INFO] 已无更多视频，爬取结束"], 0),
            ("result 0", [{"result": 0, "error_msg": "需要登录"}], ['[ERR] 接口返回异常：{"result":0,"error_msg":"需要登录"}'], 0),
            ("result absent", [{"feeds": []}], ['[ERR] 接口返回异常：{"feeds":[]}'], 0),
            ("result text", [{"result": "1", "feeds": []}], ['[ERR] 接口返回异常：{"result":"1","feeds":[]}'], 0),
            ("result 1.0", [{"result": 1.0, "feeds": []}], ["[INFO] 已无更多视频，爬取结束"], 0),
            ("result true", [{"result": True, "feeds": []}], ["[INFO] 已无更多视频，爬取结束"], 0),
            ("no cursor", [{"result": 1, "feeds": [item("t", "1", [u])]}],
             ["[DOWN] 开始下载：t_1.mp4", "[OK] 下载完成：" + SAVED + "t_1.mp4", "[INFO] 无下一页游标，爬取结束"], 1),
            ("cursor blank at the limit", [page([item("t", "2", [u])], "")],
             ["[DOWN] 开始下载：t_2.mp4", "[OK] 下载完成：" + SAVED + "t_2.mp4", "[INFO] 无下一页游标，爬取结束"], 1),
            ("cursor zero", [page([item("t", "3", [u])], 0)],
             ["[DOWN] 开始下载：t_3.mp4", "[OK] 下载完成：" + SAVED + "t_3.mp4", "[INFO] 无下一页游标，爬取结束"], 1),
        ]
        for name, pages, lines, count in cases:
            with self.subTest(name):
                self.svc.feed, self.svc.feed_index = pages, 0
                run = self.crawl("3x9k", "-p", "1")
                msgs = run.messages()
                self.assertEqual(msgs[4:], lines + ["", "[DONE] 爬取完成！累计完整下载视频 %d 个，保存路径：videos/3x9k" % count])

    def test_a_feed_that_stops_without_ending_fails_the_crawl(self):
        # A cursor that comes back, or an empty page that still names a next page: the feed
        # went round or was cut short (throttled, broken), which is no end of it.
        u, _ = self.video("a.mp4")
        cases = [
            ("a cursor that comes back", [page([item("t", "1", [u])], "A"), page([item("t", "2", [u])], "A")],
             "[WARN] 下一页游标已请求过，为避免无限循环，爬取结束：A", 3),
            ("an empty page that names a next page", [page([item("t", "1", [u])], "A"), page([], "B")],
             EMPTY_WITH_CURSOR + "B", 3),
            ("an empty page at the end", [page([item("t", "1", [u])], "A"), page([], "")],
             "[INFO] 已无更多视频，爬取结束", 0),
            ("no next cursor", [page([item("t", "1", [u])], "A"), page([item("t", "2", [u])], "")],
             "[INFO] 无下一页游标，爬取结束", 0),
        ]
        for name, pages, end_line, status in cases:
            with self.subTest(name):
                shutil.rmtree(self.save_dir(), ignore_errors=True)
                self.svc.feed, self.svc.feed_index = pages, 0
                run = self.crawl()
                self.assertEqual(run.messages()[-3:-1], [end_line, ""])
                self.assertTrue(run.messages()[-1].startswith("[DONE] 爬取完成！"), run.messages())
                self.assertEqual(run.returncode, status, run.messages())

    def test_control_characters_from_the_service_are_shown_escaped(self):
        # A cursor that would retitle the terminal and clear the screen, a NUL that would cut
        # the window's line short, a line end that would start a line of its own: each is
        # shown as an escape, on the console and in the log alike.
        u, _ = self.video("a.mp4")
        bad = "\x1b]0;pwned\x07\x1b[2J\x00\n[OK] x\x7f\u009b"
        shown = "\\x1b]0;pwned\\x07\\x1b[2J\\x00\\x0a[OK] x\\x7f\\u009b"
        cases = [
            ("the next cursor", [page([item("t", "1", [u])], bad), page([], "")],
             "===== 第 2 页请求 ===== pcursor=" + shown),
            ("a cursor that comes back", [page([item("t", "1", [u])], bad), page([item("t", "2", [u])], bad)],
             "[WARN] 下一页游标已请求过，为避免无限循环，爬取结束：" + shown),
            ("an empty page's cursor", [page([], bad)], EMPTY_WITH_CURSOR + shown),
            ("the unusual response", [{"result": 0, "error_msg": bad}],
             '[ERR] 接口返回异常：{"result":0,"error_msg":"\\u001b]0;pwned\\u0007\\u001b[2J\\u0000\\n[OK] x\\x7f\\u009b"}'),
        ]
        for name, pages, line in cases:
            with self.subTest(name):
                shutil.rmtree(self.save_dir(), ignore_errors=True)
                self.svc.feed, self.svc.feed_index = pages, 0
                run = self.crawl()
                self.assertIn(line, run.messages())
                self.assertIn(line, run.stdout_messages())
                for where, text in (("log", run.log_text), ("console", re.sub(r"[\r\n]", "", run.stdout))):
                    self.assertFalse(re.search("[\x00-\x08\x0b-\x1f\x7f\x80-\x9f]", text), where)

    def test_a_file_at_the_save_folder_path_is_a_save_folder_failure(self):
        # Every video would fail inside it: the crawl does not start, and the file stays.
        os.makedirs(os.path.dirname(self.save_dir()))
        with open(self.save_dir(), "wb") as f:
            f.write(b"not a folder")
        self.svc.feed = [page([], "")]
        run = self.crawl()
        self.assertEqual(run.returncode, 4, run.messages())
        self.assertEqual(run.messages(), ["配置加载成功", "[ERR] 保存目录创建失败：videos/3x9k（该路径已存在，但不是文件夹）"])
        with open(self.save_dir(), "rb") as f:
            self.assertEqual(f.read(), b"not a folder")
        self.assertEqual(self.svc.requests, [])

    def test_page_failures(self):
        url = self.svc.url("/feed")
        cases = [
            ("status 500", config_text(url), [(500, b"{}")], "HTTP状态码 500"),
            ("not json", config_text(url), [(200, b"<html>")], "JSON"),
            ("top level array", config_text(url), [(200, b"[1]")], "对象"),
            ("feeds an object", config_text(url), [{"result": 1, "feeds": {"a": 1}}], "feeds"),
            ("no api_url", config_text(url).replace("api_url:", "other:"), [page([])], "api_url"),
            ("timeout 0", config_text(url, timeout=0), [page([])], "timeout"),
            ("timeout quoted", config_text(url, timeout="'5'"), [page([])], "timeout"),
            ("timeout bool", config_text(url, timeout="true"), [page([])], "timeout"),
            ("refused", config_text("http://127.0.0.1:1/feed"), [page([])], "连接"),
            ("too many redirects", config_text(self.svc.url("/redirect/31/feed")), [page([])], "重定向"),
            ("header not text", config_text(url, headers={"Referer": "{user_id}", "profile_referer": "p", "X-N": 5}),
             [page([])], "X-N"),
            ("header line break", config_text(url, headers={"Referer": "{user_id}", "profile_referer": "p", "X-N": RawYaml('"a\\nb"')}),
             [page([])], "X-N"),
            ("header leading space", config_text(url, headers={"Referer": "{user_id}", "profile_referer": "p", "X-N": " a"}),
             [page([])], "X-N"),
        ]
        for name, cfg, pages, needle in cases:
            with self.subTest(name):
                self.write_config(cfg)
                self.svc.feed, self.svc.feed_index = pages, 0
                run = self.crawl()
                msgs = run.messages()
                self.assertEqual(msgs[:4], ["配置加载成功", msgs[1], "", "===== 第 1 页请求 ===== pcursor="])
                self.assertEqual(len(msgs), 7, msgs)
                self.assertTrue(msgs[4].startswith("[ERR] 第 1 页请求失败："), msgs)
                self.assertIn(needle, msgs[4])
                self.assertEqual(msgs[5:], ["", "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k"])

    def test_a_header_value_that_is_not_text_is_named_by_its_type_never_shown(self):
        url = self.svc.url("/feed")
        cases = [("number", "88123456", "88123456", "数字"),
                 ("list", "['did=web_73aa91']", "web_73aa91", "列表"),
                 ("mapping", "{did: web_51bc02}", "web_51bc02", "映射"),
                 ("true", "true", "true", "布尔值"),
                 ("a fraction", "0.73512", "73512", "数字")]
        for name, yaml_value, secret, kind in cases:
            with self.subTest(name):
                self.write_config(config_text(url, headers={"User-Agent": "a", "Referer": "{user_id}", "profile_referer": "p",
                                                            "Cookie": RawYaml(yaml_value)}))
                self.svc.feed, self.svc.feed_index = [page([])], 0
                run = self.crawl()
                self.assertEqual(run.messages()[4], "[ERR] 第 1 页请求失败：请求头 Cookie 的值必须是文本，实际是" + kind)
                for where, text in [("log", run.log_text), ("stdout", run.stdout), ("stderr", run.stderr)]:
                    self.assertNotIn(secret, text, where)

    def test_a_cursor_that_comes_back_ends_the_crawl(self):
        # The fake answers at most 12 pages and then fails, so that a crawl that never notices
        # the loop still ends.
        u, _ = self.video("a.mp4")
        cases = [
            ("the same cursor again", {'""': "A", '"A"': "A"}, ["", "A"], "A"),
            ("a loop of two", {'""': "A", '"A"': "B", '"B"': "A"}, ["", "A", "B"], "A"),
            ("a number and its text are two cursors", {'""': 7, "7": "7", '"7"': "7"}, ["", 7, "7"], "7"),
        ]
        for name, next_of, asked, repeated in cases:
            with self.subTest(name):
                def feed(index, body, next_of=next_of):
                    if index >= 12:
                        return (500, b"{}")
                    return page([item("t", "1", [u])], next_of[json.dumps(json.loads(body)["pcursor"])])
                self.svc.feed, self.svc.feed_index = feed, 0
                with self.svc.lock:
                    self.svc.requests.clear()
                shutil.rmtree(self.save_dir(), ignore_errors=True)
                run = self.crawl()
                self.assertEqual([json.loads(b)["pcursor"] for b in self.feed_bodies()], asked)
                self.assertEqual(run.messages()[-3:], ["[WARN] 下一页游标已请求过，为避免无限循环，爬取结束：" + repeated, "",
                                                       run.messages()[-1]])
                self.assertTrue(run.messages()[-1].startswith("[DONE] 爬取完成！"))
                self.assertEqual(len(self.svc.requests_for("HEAD")), len(asked) - 1)

    def test_two_videos_never_share_a_file(self):
        # "x:1" and "x1" clean to one name; null and empty ids are no ids at all, so their
        # files are named by their place. One at a time and four at once name them alike.
        ua, da = self.video("a.mp4", 3000)
        ub, db = self.video("b.mp4", 4000)
        uc, dc = self.video("c.mp4", 5000)
        ud, dd = self.video("d.mp4", 6000)
        ue, de = self.video("e.mp4", 7000)
        feeds = [item("同名", "x:1", [ua]), item("同名", "x1", [ub]), item("无号", urls=[uc], id=None),
                 item("无号", urls=[ud], id=None), item("无号", "", [ue]), item("同名", "x:1", [ua])]
        renamed = re.compile(r"^同名_x1_[0-9a-f]{8}\.mp4$")
        names = {}
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                shutil.rmtree(self.save_dir(), ignore_errors=True)
                self.svc.feed, self.svc.feed_index = [page(feeds)], 0
                run = self.crawl("3x9k", "-j", jobs)
                msgs = run.messages()
                self.assertEqual(msgs[-1], "[DONE] 爬取完成！累计完整下载视频 5 个，保存路径：videos/3x9k")
                files = sorted(os.listdir(self.save_dir()))
                other = [n for n in files if renamed.match(n)]
                self.assertEqual(len(other), 1, files)
                self.assertEqual(files, sorted(["同名_x1.mp4", other[0], "无号_video_1_2.mp4", "无号_video_1_3.mp4",
                                                "无号_video_1_4.mp4"]))
                for name, data in [("同名_x1.mp4", da), (other[0], db), ("无号_video_1_2.mp4", dc),
                                   ("无号_video_1_3.mp4", dd), ("无号_video_1_4.mp4", de)]:
                    self.assertEqual(self.saved(name), data, name)
                self.assertEqual([m for m in msgs if "改存为" in m], ["[INFO] 文件名与另一个视频重复，改存为：" + other[0]])
                self.assertIn("[OK] 已完整下载，跳过：同名_x1.mp4", msgs)  # the same id again: its own file
                names[jobs] = other[0]
                # The new name is stable: a second crawl finds every file whole.
                with self.svc.lock:
                    self.svc.requests.clear()
                self.svc.feed_index = 0
                run = self.crawl("3x9k", "-j", jobs)
                self.assertEqual(run.messages()[-1], "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k")
                self.assertEqual(self.svc.requests_for("GET"), [])
        self.assertEqual(names["1"], names["4"])

    def test_redirected_feed_keeps_its_post(self):
        self.write_config(config_text(self.svc.url("/redirect/3/feed")))
        self.svc.feed = [page([], "")]
        run = self.crawl()
        self.assertIn("[INFO] 已无更多视频，爬取结束", run.messages())
        self.assertEqual(self.feed_bodies()[-1], b'{"user_id": "3x9k", "pcursor": "", "page": "profile"}')

    def test_compressed_feed_is_decoded(self):
        self.svc.gzip_feed = True
        self.svc.feed = [page([], "")]
        run = self.crawl()
        self.assertIn("[INFO] 已无更多视频，爬取结束", run.messages())

    def test_user_id_outside_latin1_fails_every_feed_request(self):
        self.svc.feed = [page([], "")]
        run = self.crawl("用户")
        msgs = run.messages()
        self.assertTrue(msgs[4].startswith("[ERR] 第 1 页请求失败："), msgs)
        self.assertEqual(self.svc.requests_for("POST"), [])

    def test_negative_interval_fails_at_the_first_pause(self):
        u, d = self.video("a.mp4")
        self.write_config(config_text(self.svc.url("/feed"), interval=-1))
        self.svc.feed = [page([item("t", "1", [u])], "more"), page([], "")]
        run = self.crawl()
        msgs = run.messages()
        self.assertEqual(msgs[4:], ["[DOWN] 开始下载：t_1.mp4", "[OK] 下载完成：" + SAVED + "t_1.mp4",
                                    msgs[6], "", "[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k"])
        self.assertTrue(msgs[6].startswith("[ERR] 第 1 页请求失败：") and "interval" in msgs[6], msgs)

    def test_configuration_failure_logs_only_its_message(self):
        os.remove(os.path.join(self.program_dir, "config.yaml"))
        run = self.crawl()
        msgs = run.messages()
        self.assertEqual(len(msgs), 1)
        self.assertTrue(msgs[0].startswith("配置加载失败：") and msgs[0].endswith("（请确保config.yaml在程序目录）"))
        self.assertEqual(run.returncode, 4)  # the crawl could not start
        self.assertFalse(os.path.exists(os.path.join(self.work_dir, "videos")))

    def test_items(self):
        u1, d1 = self.video("1.mp4")
        u2, d2 = self.video("2.mp4")
        self.svc.feed = [
            page([item("x", "0", [u1])], "p2"),
            page([
                item("坏条目", "9", [u1], caption_extra=1) | {"photo": 5},
                "not an object",
                item(None, None, [u2]),
                item("无地址", "7"),
                item("空地址", "8", []),
                item("h265", "5", [], [u2]),
                {"photo": {"caption": "no url", "id": "6", "photoUrls": [{"size": 1}]}},
                {"photo": {"caption": 12, "id": "6"}},
                item("../../逃逸", "../../../etc/passwd", [u1]),
                item("num", 123456789012, [u1]),
                item("nul\x00ctl\x07", "a\\b\x00c", [u1]),
            ], ""),
        ]
        run = self.crawl()
        msgs = run.messages()
        page2 = msgs[msgs.index("===== 第 2 页请求 ===== pcursor=p2") + 1:]
        self.assertEqual(page2, [
            "[WARN] 解析视频失败：photo 不是JSON对象",
            "[WARN] 解析视频失败：视频条目不是JSON对象",
            "[WARN] 解析视频失败：caption 不是文本",
            "[WARN] 无视频链接，跳过：无地址",
            "[WARN] 无视频链接，跳过：空地址",
            "[DOWN] 开始下载：h265_5.mp4", "[OK] 下载完成：" + SAVED + "h265_5.mp4",
            "[WARN] 解析视频失败：caption 不是文本",
            "[DOWN] 开始下载：.. .. 逃逸_......etcpasswd.mp4".replace(".. .. ", "....") if False else page2[8],
            page2[9],
            "[DOWN] 开始下载：num_123456789012.mp4", "[OK] 下载完成：" + SAVED + "num_123456789012.mp4",
            "[DOWN] 开始下载：nulctl_abc.mp4", "[OK] 下载完成：" + SAVED + "nulctl_abc.mp4",
            "[INFO] 无下一页游标，爬取结束", "",
            "[DONE] 爬取完成！累计完整下载视频 5 个，保存路径：videos/3x9k"])
        self.assertEqual(page2[8], "[DOWN] 开始下载：....逃逸_......etcpasswd.mp4")
        self.assertEqual(sorted(os.listdir(self.save_dir())),
                         sorted(["x_0.mp4", "h265_5.mp4", "....逃逸_......etcpasswd.mp4", "num_123456789012.mp4",
                                 "nulctl_abc.mp4"]))
        self.assertEqual(self.saved("h265_5.mp4"), d2)
        self.assertEqual(sorted(os.listdir(self.work_dir)), ["videos"])

    def test_missing_id_uses_the_page_and_position(self):
        u, d = self.video("a.mp4")
        self.svc.feed = [page([item("p1", "1", [u])], "p2"),
                         page([item("a", "2", [u]), item("b", "3", [u]), item("标题", None, [u])], "")]
        self.crawl()
        self.assertEqual(self.saved("标题_video_2_2.mp4"), d)

    def test_existing_files(self):
        u, d = self.video("a.mp4", 5000)
        nolen, dn = self.video("nolen.mp4", 5000, head_no_length=True)
        redirect_probe = self.svc.url("/redirect/1/v/a.mp4")
        os.makedirs(self.save_dir())
        for name, data in [("complete_1.mp4", d), ("partial_2.mp4", d[:1000]), ("unknown_3.mp4", dn[:10]),
                           ("redirected_4.mp4", d[:7]), ("empty_5.mp4", b""), ("larger_6.mp4", d + b"xx")]:
            with open(os.path.join(self.save_dir(), name), "wb") as f:
                f.write(data)
        self.svc.feed = [page([item("complete", "1", [u]), item("partial", "2", [u]), item("unknown", "3", [nolen]),
                               item("redirected", "4", [redirect_probe]), item("empty", "5", [u]),
                               item("larger", "6", [u]), item("complete", "1", [u])], "")]
        run = self.crawl()
        msgs = run.messages()
        self.assertEqual(msgs[1], "[OK] 保存目录已存在：videos/3x9k")
        # A probe that cannot tell the size (no Content-Length, or a redirect) leaves the
        # decision to the ranged request, which resumes the partial files.
        self.assertEqual(msgs[4:18], [
            "[OK] 已完整下载，跳过：complete_1.mp4",
            "[DOWN] 发现已下载部分文件，开始断点续传：partial_2.mp4", "[OK] 下载完成：" + SAVED + "partial_2.mp4",
            "[DOWN] 发现已下载部分文件，开始断点续传：unknown_3.mp4", "[OK] 下载完成：" + SAVED + "unknown_3.mp4",
            "[DOWN] 发现已下载部分文件，开始断点续传：redirected_4.mp4", "[OK] 下载完成：" + SAVED + "redirected_4.mp4",
            "[DOWN] 发现已下载部分文件，开始断点续传：empty_5.mp4", "[OK] 下载完成：" + SAVED + "empty_5.mp4",
            "[DOWN] 发现已下载部分文件，开始断点续传：larger_6.mp4",
            "[WARN] 已有文件比服务器上的视频大，无法续传，重新下载：larger_6.mp4",
            "[OK] 下载完成：" + SAVED + "larger_6.mp4",
            "[OK] 已完整下载，跳过：complete_1.mp4",
            "[INFO] 无下一页游标，爬取结束"])
        self.assertEqual(msgs[-1], "[DONE] 爬取完成！累计完整下载视频 5 个，保存路径：videos/3x9k")
        self.assertEqual(self.saved("partial_2.mp4"), d)
        self.assertEqual(self.saved("unknown_3.mp4"), dn)
        self.assertEqual(self.saved("redirected_4.mp4"), d)
        self.assertEqual(self.saved("empty_5.mp4"), d)
        self.assertEqual(self.saved("larger_6.mp4"), d)
        heads = self.svc.requests_for("HEAD")
        self.assertEqual(len(heads), 7)
        for h in heads:
            self.assertEqual([k for k, _ in h["headers"] if k.lower() not in ("host",)], ["User-Agent"])

    def test_the_ranged_request_decides_when_the_probe_cannot(self):
        # Hosts that redirect HEAD elsewhere or refuse it: a partial file is completed, a
        # complete one is skipped after a 416 that names its size, without a body.
        hosts = [("redirect", {}, True), ("forbidden", {"head_status": 403, "head_no_length": True}, False),
                 ("not_allowed", {"head_status": 405, "head_no_length": True}, False)]
        feeds = []
        os.makedirs(self.save_dir())
        expected = {}
        for n, (name, modes, via_redirect) in enumerate(hosts):
            url, data = self.video(name + ".mp4", 300000, **modes)
            if via_redirect:
                url = self.svc.url("/redirect/1/v/%s.mp4" % name)
            for kind, content in (("partial", data[:70000]), ("complete", data)):
                file_name = "%s_%s%d.mp4" % (kind, name, n)
                with open(os.path.join(self.save_dir(), file_name), "wb") as f:
                    f.write(content)
                feeds.append(item(kind, "%s%d" % (name, n), [url]))
                expected[file_name] = data
        self.svc.feed = [page(feeds, "")]
        run = self.crawl()
        msgs = run.messages()
        for name, _, _ in hosts:
            n = [h[0] for h in hosts].index(name)
            partial, complete = "partial_%s%d.mp4" % (name, n), "complete_%s%d.mp4" % (name, n)
            self.assertIn("[DOWN] 发现已下载部分文件，开始断点续传：" + partial, msgs)
            self.assertIn("[OK] 下载完成：" + SAVED + partial, msgs)
            self.assertEqual(msgs.count("[OK] 已完整下载，跳过：" + complete), 1)
            self.assertNotIn("[DOWN] 发现已下载部分文件，开始断点续传：" + complete, msgs)
        for file_name, data in expected.items():
            self.assertEqual(self.saved(file_name), data, file_name)
        self.assertEqual(msgs[-1], "[DONE] 爬取完成！累计完整下载视频 3 个，保存路径：videos/3x9k")
        ranges = [dict(r["headers"]).get("Range") for r in self.svc.requests_for("GET", "/v/")]
        self.assertEqual(sorted(ranges), sorted(["bytes=70000-"] * 3 + ["bytes=300000-"] * 3))

    def test_a_web_page_is_never_saved_as_a_video(self):
        cases = [("text/html; charset=utf-8", False), ("application/json", False), ("text/plain", False),
                 ("application/problem+json", False), ("application/octet-stream", True),
                 ("binary/octet-stream", True), ("video/mp4", True)]
        os.makedirs(self.save_dir())
        feeds = []
        for n, (ctype, _) in enumerate(cases):
            url, data = self.video("page%d.mp4" % n, 200000, content_type=ctype)
            feeds.append(item("fresh", "%d" % n, [url]))
            feeds.append(item("resume", "%d" % n, [url]))
            with open(os.path.join(self.save_dir(), "resume_%d.mp4" % n), "wb") as f:
                f.write(data[:5000])
        self.svc.feed = [page(feeds, "")]
        msgs = self.crawl().messages()
        for n, (ctype, accepted) in enumerate(cases):
            url = self.svc.url("/v/page%d.mp4" % n)
            data = self.svc.videos["page%d.mp4" % n].data
            fresh, resume = os.path.join(self.save_dir(), "fresh_%d.mp4" % n), "resume_%d.mp4" % n
            if accepted:
                self.assertEqual(self.saved("fresh_%d.mp4" % n), data, ctype)
                self.assertEqual(self.saved(resume), data, ctype)
            else:
                self.assertFalse(os.path.exists(fresh), ctype)
                self.assertEqual(self.saved(resume), data[:5000], ctype)
                self.assertEqual(msgs.count("[ERR] 下载失败：%s | 错误：不是视频内容：%s" % (url, ctype)), 2, ctype)

    def test_probe_failures_are_item_failures(self):
        bad, _ = self.video("bad.mp4", head_length="12abc")
        good, d = self.video("good.mp4")
        os.makedirs(self.save_dir())
        open(os.path.join(self.save_dir(), "b_1.mp4"), "wb").close()
        self.svc.feed = [page([item("b", "1", [bad]), item("g", "2", [good])], "")]
        run = self.crawl()
        msgs = run.messages()
        self.assertTrue(msgs[4].startswith("[WARN] 解析视频失败：") and "Content-Length" in msgs[4], msgs)
        self.assertEqual(msgs[5], "[DOWN] 开始下载：g_2.mp4")

    def test_missing_user_agent(self):
        u, d = self.video("a.mp4")
        self.write_config(config_text(self.svc.url("/feed"), headers={"Referer": "r", "profile_referer": "p"}))
        os.makedirs(self.save_dir())
        with open(os.path.join(self.save_dir(), "old_1.mp4"), "wb") as f:
            f.write(d[:5])
        self.svc.feed = [page([item("old", "1", [u]), item("new", "2", [u])], "")]
        msgs = self.crawl().messages()
        self.assertTrue(msgs[4].startswith("[WARN] 解析视频失败：") and "User-Agent" in msgs[4], msgs)
        self.assertTrue(msgs[5].startswith("[ERR] 下载失败：" + u + " | 错误：") and "User-Agent" in msgs[5], msgs)
        self.assertFalse(os.path.exists(os.path.join(self.save_dir(), "new_2.mp4")))

    def test_null_user_agent_is_left_out(self):
        u, d = self.video("a.mp4")
        self.write_config(config_text(self.svc.url("/feed"), headers={"User-Agent": None, "Referer": "r",
                                                                       "profile_referer": "p"}))
        self.svc.feed = [page([item("t", "1", [u])], "")]
        self.crawl()
        self.assertEqual(self.saved("t_1.mp4"), d)
        for r in self.svc.requests:
            self.assertNotIn("User-Agent", dict(r["headers"]))

    def test_long_titles_fit_the_file_system(self):
        u, d = self.video("a.mp4")
        chinese = "长" * 150
        fits = "a" * 150
        self.svc.feed = [page([item(chinese, "5209876543", [u]), item(fits, "7", [u])], "")]
        run = self.crawl()
        names = sorted(os.listdir(self.save_dir()))
        self.assertIn("a" * 100 + "_7.mp4", names)  # a name that fits keeps the whole cleaned title
        long_name = [n for n in names if n.startswith("长")][0]
        self.assertLessEqual(len(long_name.encode()), 255)
        self.assertEqual(long_name, "长" * ((255 - len("_5209876543.mp4")) // 3) + "_5209876543.mp4")
        self.assertEqual(self.saved(long_name), d)

    def test_connections_are_reused(self):
        urls = [self.video("%d.mp4" % i)[0] for i in range(6)]
        self.svc.feed = [page([item("v", str(i), [urls[i]]) for i in range(3)], "2"),
                         page([item("v", str(i), [urls[i]]) for i in range(3, 6)], "")]
        self.crawl()
        self.svc.feed_index = 0
        self.crawl()  # second run probes every file and skips it
        self.assertEqual(len(self.svc.requests), 2 + 6 + 2 + 6)
        self.assertLessEqual(self.svc.connections, 2)

    def test_relative_save_dir_is_under_the_working_folder(self):
        self.svc.feed = [page([], "")]
        run = self.crawl("abc")
        self.assertTrue(os.path.isdir(os.path.join(self.work_dir, "videos", "abc")))
        self.assertFalse(os.path.exists(os.path.join(self.program_dir, "videos")))

    def test_interrupt_ends_at_once_and_the_next_run_resumes(self):
        u, d = self.video("big.mp4", 8 * MiB, stall_after=3 * MiB, stall_seconds=30)
        self.svc.feed = [page([item("big", "1", [u])], "")]
        p = subprocess.Popen(self.command("-u", "3x9k", "-n"), cwd=self.work_dir, env=self.env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        target = os.path.join(self.save_dir(), "big_1.mp4")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not (os.path.exists(target) and os.path.getsize(target) >= 3 * MiB):
            time.sleep(0.05)
        p.send_signal(signal.SIGINT)
        p.wait(timeout=5)
        out = p.stdout.read().decode()
        self.assertNotIn("[DONE]", out)
        partial = self.saved("big_1.mp4")
        self.assertEqual(partial, d[:len(partial)])
        self.assertGreater(len(partial), 0)
        del self.svc.videos["big.mp4"].modes["stall_after"]
        self.svc.feed_index = 0
        run = self.crawl()
        self.assertIn("[DOWN] 发现已下载部分文件，开始断点续传：big_1.mp4", run.messages())
        self.assertEqual(self.saved("big_1.mp4"), d)


if __name__ == "__main__":
    unittest.main()

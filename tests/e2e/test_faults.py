"""Faults from every side, through the real executable: connections cut anywhere, the process
killed mid-download, servers that lie about ranges and lengths, a disk that refuses writes,
servers that stall, hostile feed pages, answers that are hardly HTTP, and hostile
configuration files.

What must hold whatever happens: a video on disk is a prefix of its source or the whole
source, never a mix; every failure has its line and the crawl goes on; nothing is written
outside the save folder and the program's own files; the program never crashes.

Random choices come from one seed, printed when the module loads; set KSDL_FAULT_SEED to the
printed value to replay a run."""
import gzip
import os
import random
import re
import resource
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

import wine
from fake_service import FakeService, video_bytes
from harness import SAVED, SANITIZER_REPORT, STAMP, ProgramTest, config_text

MiB = 1024 * 1024
SEED = int(os.environ.get("KSDL_FAULT_SEED") or random.SystemRandom().randrange(2 ** 32))
print("test_faults: KSDL_FAULT_SEED=%d" % SEED, file=sys.stderr, flush=True)

CONFIG_FAILURE = re.compile(r"^配置加载失败：.+（请确保config\.yaml在程序目录）$", re.S)
LOG_NAME = re.compile(r"^prog/快手下载日志_\d{8}_\d{6}(_\d+)?\.log$")


def item(url, caption="视频", vid="v1"):
    return {"photo": {"caption": caption, "id": vid, "photoUrls": [{"url": url}]}}


def page(*items, pcursor=""):
    return {"result": 1, "feeds": list(items), "pcursor": pcursor}


class FaultTest(ProgramTest):
    """A fake service, a random stream of its own for each test, and the checks every fault
    shares."""

    timeout = 2

    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.rnd = random.Random("%d:%s" % (SEED, self.id()))
        self.write_config(config_text(self.svc.url("/feed"), timeout=self.timeout))

    def serve_page(self, *items, pcursor=""):
        self.svc.feed = [page(*items, pcursor=pcursor)]
        self.svc.feed_index = 0

    def assert_prefix(self, name, data, note=""):
        """The file, where there is one, is a prefix of `data` or all of it."""
        if not os.path.exists(self.path(name)):
            return 0
        on_disk = self.read(name)
        self.assertLessEqual(len(on_disk), len(data), "%s %s" % (name, note))
        self.assertEqual(on_disk, data[:len(on_disk)], "%s is not a prefix of its source %s" % (name, note))
        return len(on_disk)

    def assert_no_crash(self, returncode, stderr, status=0):
        """For runs started without the harness: ended by itself with `status`, the status of how
        the crawl went (1: a video failed, 3: a feed page failed)."""
        self.assertEqual(returncode, status, stderr[-3000:])
        self.assertIsNone(SANITIZER_REPORT.search(stderr), stderr[-3000:])

    def tree(self):
        """Every folder and file under the test's temporary root, as paths relative to it."""
        out = set()
        for folder, dirs, files in os.walk(self.root):
            rel = os.path.relpath(folder, self.root)
            for name in dirs:
                out.add(os.path.normpath(os.path.join(rel, name)) + "/")
            for name in files:
                out.add(os.path.normpath(os.path.join(rel, name)))
        return out

    def assert_written_only_where_allowed(self, before, user_id="3x9k"):
        """New entries are the save folder (and its parents), files directly inside it, and
        the run's log files; nothing was removed (but old log files, which the harness clears
        before each run)."""
        after = self.tree()
        self.assertEqual({e for e in before - after if not LOG_NAME.match(e)}, set(), "entries disappeared")
        save = os.path.relpath(self.save_dir(user_id), self.root)
        allowed_folders = {"work/videos/", save + "/"}
        for entry in sorted(after - before):
            if entry in allowed_folders or LOG_NAME.match(entry):
                continue
            self.assertEqual(os.path.dirname(entry), save, "written outside the save folder: %r" % entry)
            self.assertFalse(entry.endswith("/"), "a folder inside the save folder: %r" % entry)

    def spawn(self, *args, preexec_fn=None):
        return subprocess.Popen(self.command(*args), cwd=self.work_dir, env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec_fn)

    def checked_crawl(self, user_id="3x9k", *args, status=0):
        """A crawl that ends by itself with `status` (or one of several), the status of how it
        went: 1 when a video failed, 3 when a feed page failed."""
        run = self.crawl(user_id, *args)  # the harness fails the test on any sanitizer report
        self.assertIn(run.returncode, status if isinstance(status, tuple) else (status,),
                      [m for m in run.messages() if m.startswith(("[ERR]", "[WARN]"))] + [run.stderr[-3000:]])
        self.assertTrue(run.messages()[-1].startswith("[DONE] 爬取完成！"), run.messages()[-5:])
        return run


class ResumeAcrossCuts(FaultTest):
    def test_cut_at_twenty_random_offsets_then_whole(self):
        size = 4 * MiB + self.rnd.randrange(MiB)
        data = video_bytes(size, seed=self.rnd.randrange(1000))
        url = self.svc.add_video("cut.mp4", data)
        self.serve_page(item(url))
        cuts = sorted(self.rnd.sample(range(1, size), 20))
        kept = 0
        for cut in cuts:
            chunked = self.rnd.random() < 0.5
            self.svc.videos["cut.mp4"].modes = {"truncate_after": cut - kept, "chunked": chunked}
            run = self.checked_crawl(status=1)
            note = "(cut at %d, %s)" % (cut, "chunked" if chunked else "Content-Length")
            # Every byte that arrived before the cut is kept, and nothing else.
            self.assertEqual(self.read("视频_v1.mp4"), data[:cut], note)
            errors = [m for m in run.messages() if m.startswith("[ERR] 下载失败：" + url + " | 错误：")]
            self.assertEqual(len(errors), 1, "%s %s" % (note, run.messages()))
            kept = cut
        self.svc.videos["cut.mp4"].modes = {}
        run = self.checked_crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_v1.mp4", run.messages())
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())


@wine.not_under_wine("kills the program with SIGKILL, a POSIX signal; under Wine a run started right after a kill "
                     "can end early (9 of 10 kills landed in a running crawl), so the test says nothing about "
                     "Windows")
class KilledMidDownload(FaultTest):
    ARGS = ()  # of every run

    def test_sigkill_at_random_moments_then_rerun_until_complete(self):
        # Four slow videos (2 MB/s), each served a different way; the process is killed ten
        # times, 0.3 to 2.5 s after its start, then run until done. The last video restarts
        # from empty on every resume and takes about 3 s, so every kill lands mid-crawl.
        # Servers that keep validators, cap their ranges or encode unasked must keep it too.
        kinds = [{}, {"chunked": True}, {"no_length": True}, {"ignore_range": True},
                 {"etag": '"k4"', "cap_206": 700000}, {"gzip_always": True}]
        videos = {}
        items = []
        for i, kind in enumerate(kinds):
            name = "k%d.mp4" % i
            size = 6 * MiB if kind.get("ignore_range") else self.rnd.randrange(2 * MiB, 3 * MiB)
            data = video_bytes(size, seed=100 + i)
            url = self.svc.add_video(name, data, trickle_seconds=0.03, **kind)
            videos["视频_k%d.mp4" % i] = data
            items.append(item(url, vid="k%d" % i))
        self.serve_page(*items)
        before = self.tree()

        killed_running = partial_seen = 0
        for attempt in range(10):
            delay = self.rnd.uniform(0.3, 2.5)
            p = self.spawn("-u", "3x9k", "-n", *self.ARGS)
            time.sleep(delay)
            killed_running += p.poll() is None
            p.send_signal(signal.SIGKILL)
            p.communicate()
            for name, data in videos.items():
                kept = self.assert_prefix(name, data, "(after the kill at %.2f s)" % delay)
                partial_seen += 0 < kept < len(data)
        self.assertEqual(killed_running, 10, "every kill should land while the crawl runs")
        self.assertGreater(partial_seen, 0, "no kill left a partial file")

        # A rerun may have a video fail (a two-second silence on a loaded machine is a time-out)
        # and then says so with status 1; the run that completes the folder says 0.
        for attempt in range(5):
            run = self.checked_crawl("3x9k", *self.ARGS, status=(0, 1))
            if all(self.assert_prefix(name, data) == len(data) for name, data in videos.items()):
                break
        self.assertEqual(run.returncode, 0, run.messages()[-5:])
        for name, data in videos.items():
            self.assertEqual(self.read(name), data, name)
        self.assert_written_only_where_allowed(before)


class KilledDuringFourAtOnce(KilledMidDownload):
    ARGS = ("-j", "4")


class LyingServers(FaultTest):
    SIZE = 600000

    # (what the server does, modes while it lies, bytes on disk before, what the lying run
    # does: "fail", "fail, unchanged" or "ok")
    CASES = [
        ("a 206 from the wrong offset to a fresh request", {"partial_from": 1000}, None, "fail, unchanged"),
        ("a 206 from the wrong offset to an empty file", {"partial_from": 1000}, 0, "fail, unchanged"),
        ("a 206 from the wrong offset to a partial file", {"partial_from": 1000}, 5000, "fail, unchanged"),
        ("a Content-Length too long, fresh", {"length_delta": 5000}, None, "fail"),
        ("a Content-Length too long, resumed", {"length_delta": 5000}, 300000, "fail"),
        ("a Content-Length too short, fresh", {"length_delta": -5000}, None, "ok"),
        # The partial answer's Content-Range names the whole size: short of it is never complete.
        ("a Content-Length too short, resumed", {"length_delta": -5000}, 300000, "incomplete"),
        ("a ranged request answered with 203", {"status": 203}, 300000, "fail, unchanged"),
        ("a ranged request answered with 300", {"status": 300}, 300000, "fail, unchanged"),
    ]

    def test_lies_never_corrupt_the_file_and_honesty_completes_it(self):
        for n, (what, modes, existing, outcome) in enumerate(self.CASES):
            with self.subTest(what):
                data = video_bytes(self.SIZE, seed=n)
                url = self.svc.add_video("lie%d.mp4" % n, data, **modes)
                name = "视频_lie%d.mp4" % n
                self.serve_page(item(url, vid="lie%d" % n))
                if existing is not None:
                    self.place(name, data[:existing])
                run = self.checked_crawl(status=0 if outcome == "ok" else 1)
                errors = [m for m in run.messages() if m.startswith("[ERR] 下载失败：" + url + " | 错误：")]
                if outcome.startswith("fail"):
                    self.assertEqual(len(errors), 1, run.messages())
                elif outcome == "incomplete":
                    self.assertEqual(errors, [])
                    self.assertIn("[WARN] 续传未完成，下次可继续下载：" + SAVED + name, run.messages())
                else:
                    self.assertEqual(errors, [])
                    self.assertIn("[OK] 下载完成：" + SAVED + name, run.messages())
                if outcome.endswith("unchanged"):
                    if existing is None:
                        self.assertFalse(os.path.exists(self.path(name)))
                    else:
                        self.assertEqual(self.read(name), data[:existing])
                self.assert_prefix(name, data)

                self.svc.videos["lie%d.mp4" % n].modes = {}
                for attempt in range(3):
                    self.checked_crawl(status=(0, 1))
                    if self.assert_prefix(name, data) == len(data):
                        break
                self.assertEqual(self.read(name), data)


class DiskRefusesWrites(FaultTest):
    def test_file_size_limit_fails_one_download_and_the_crawl_goes_on(self):
        limit = MiB + 4096
        small1, big, small2 = video_bytes(300000, seed=1), video_bytes(3 * MiB, seed=2), video_bytes(200000, seed=3)
        urls = [self.svc.add_video(n, d) for n, d in (("s1.mp4", small1), ("big.mp4", big), ("s2.mp4", small2))]
        self.serve_page(item(urls[0], vid="s1"), item(urls[1], vid="big"), item(urls[2], vid="s2"))

        def refuse_big_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        p = self.spawn("-u", "3x9k", "-n", preexec_fn=refuse_big_files)
        out, err = p.communicate(timeout=120)
        self.assert_no_crash(p.returncode, err.decode("utf-8", "replace"), status=1)
        lines = [STAMP.sub("", l) for l in re.sub(r"\r[^\r\n]*", "", out.decode()).split("\n")]
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_s1.mp4", lines)
        failures = [l for l in lines if l.startswith("[ERR] 下载失败：" + urls[1] + " | 错误：写入文件失败：")]
        self.assertEqual(len(failures), 1, lines)
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_s2.mp4", lines)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：videos/3x9k", lines)
        self.assertLessEqual(self.assert_prefix("视频_big.mp4", big), limit)

        run = self.checked_crawl()
        self.assertEqual(self.read("视频_big.mp4"), big)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())


class Stalls(FaultTest):
    timeout = 1.5
    # libcurl looks at an idle transfer about once a second; the rest is start-up, which
    # takes Wine a second more.
    MARGIN = 3.5 if wine.LOADER else 2.5

    def test_each_wait_fails_within_the_timeout(self):
        data = video_bytes(2 * MiB, seed=9)
        cases = [
            ("the feed, before its headers", "[ERR] 第 1 页请求失败：", None, {}),
            ("the size probe, before its headers", "[WARN] 解析视频失败：文件大小探测失败：", 1000, {"head_stall": 30}),
            ("the video, before its headers", "[ERR] 下载失败：", None,
             {"stall_before_headers": True, "stall_seconds": 30}),
            ("the video, mid-body", "[ERR] 下载失败：", None, {"stall_after": 300000, "stall_seconds": 30}),
        ]
        for n, (where, line, existing, modes) in enumerate(cases):
            with self.subTest(where):
                name = "stall%d.mp4" % n
                url = self.svc.add_video(name, data, **modes)
                self.serve_page(item(url, vid="stall%d" % n))
                self.svc.feed_stall = 30 if n == 0 else 0
                if existing is not None:
                    self.place("视频_stall%d.mp4" % n, data[:existing])
                started = time.monotonic()
                run = self.checked_crawl(status=3 if n == 0 else 1)
                elapsed = time.monotonic() - started
                print("\nstall in %s: timeout %.1f s, the run ended after %.2f s" % (where, self.timeout, elapsed),
                      file=sys.stderr)
                failures = [m for m in run.messages() if m.startswith(line) and "超时" in m]
                self.assertEqual(len(failures), 1, run.messages())
                self.assertGreaterEqual(elapsed, self.timeout)
                self.assertLess(elapsed, self.timeout + self.MARGIN)
                if "mid-body" in where:
                    self.assertEqual(self.read("视频_stall%d.mp4" % n), data[:300000])
                else:
                    self.assert_prefix("视频_stall%d.mp4" % n, data)

    def test_a_feed_page_that_trickles_fails_at_its_deadline(self):
        # A byte every 0.4 s never lets the wait for more data run out, yet the page would
        # take most of a minute; a feed page gets four times the timeout in all.
        url = self.svc.add_video("trickle.mp4", video_bytes(1000, seed=3))
        self.serve_page(item(url, vid="trickle"))
        self.svc.feed_trickle = 0.4
        started = time.monotonic()
        run = self.checked_crawl(status=3)
        elapsed = time.monotonic() - started
        print("\ntrickling feed page: timeout %.1f s, the run ended after %.2f s" % (self.timeout, elapsed),
              file=sys.stderr)
        self.assertEqual(run.messages()[4:], ["[ERR] 第 1 页请求失败：响应未能在 6 秒内接收完整", "",
                                              "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k"])
        self.assertGreaterEqual(elapsed, 4 * self.timeout)
        self.assertLess(elapsed, 4 * self.timeout + self.MARGIN)
        self.assertEqual(self.svc.requests_for("GET"), [])


class HostileFeed(FaultTest):
    def run_hostile(self, reply, expected_line, status=3):
        self.svc.feed = [reply] if not isinstance(reply, list) else reply
        self.svc.feed_index = 0
        before = self.tree()
        run = self.checked_crawl(status=status)
        self.assertTrue(any(m.startswith(expected_line) for m in run.messages()), run.messages())
        self.assert_written_only_where_allowed(before)
        return run

    def test_pages_that_fail_the_page(self):
        big_string = b'{"result": 1, "x": "' + b"a" * (200 * 1000 * 1000) + b'"}'
        cases = [
            ("100,000 levels of arrays", b'{"result": 1, "feeds": ' + b"[" * 100000 + b"]" * 100000 + b"}",
             "[ERR] 第 1 页请求失败：响应的JSON嵌套超过 512 层"),
            ("100,000 levels of objects", b'{"a": ' * 100000 + b"1" + b"}" * 100000,
             "[ERR] 第 1 页请求失败：响应的JSON嵌套超过 512 层"),
            ("a 200 MB body", big_string, "[ERR] 第 1 页请求失败：响应过大（超过 64 MiB）"),
            ("bytes that are not UTF-8", b'{"result": 1, "feeds": [{"photo": {"caption": "\xff\xfe\xc0\xaf", "id": "1"}}]}',
             "[ERR] 第 1 页请求失败：响应不是有效的JSON："),
            ("a number too big for a double", b'{"result": 1e400, "feeds": []}', "[ERR] 第 1 页请求失败：响应不是有效的JSON："),
            ("feeds that is an object", b'{"result": 1, "feeds": {"0": {"photo": {"id": "1"}}}}',
             "[ERR] 第 1 页请求失败：feeds 不是数组"),
        ]
        for what, body, line in cases:
            with self.subTest(what):
                run = self.run_hostile((200, body), line)
                # The page fails as a whole: no item is looked at, nothing else goes wrong.
                self.assertEqual([m for m in run.messages() if m.startswith(("[ERR]", "[WARN]"))],
                                 [m for m in run.messages() if m.startswith(line)])
        with self.subTest("a small gzip body that inflates to 200 MB"):
            # Compressed before the run: compressing on each request can outlast the time-out
            # on a busy machine.
            bomb = gzip.compress(big_string, compresslevel=1)
            headers = [("Content-Type", "application/json"), ("Content-Encoding", "gzip")]
            self.run_hostile((200, bomb, headers), "[ERR] 第 1 页请求失败：响应过大（超过 64 MiB）")

    def test_numbers_past_64_bits(self):
        data = video_bytes(1000, seed=4)
        url = self.svc.add_video("n.mp4", data)
        first = (200, b'{"result": 1, "feeds": [{"photo": {"caption": "big", "id": 123456789012345678901234567890, '
                      b'"photoUrls": [{"url": "' + url.encode() + b'"}]}}], "pcursor": 18446744073709551616}')
        second = (200, b'{"result": 18446744073709551617, "feeds": []}')
        run = self.run_hostile([first, second], "[ERR] 接口返回异常：")
        self.assertEqual(self.read("big_1.2345678901234568e+29.mp4"), data)
        # The cursor goes back as the number it was, not as text.
        body = self.svc.requests_for("POST", "/feed")[1]["body"].decode("ascii")
        self.assertRegex(body, r'"pcursor": 1\.8446744073709552e\+19, "page"')

    def test_ids_and_captions_cannot_leave_the_save_folder(self):
        cases = [
            # (caption, id, file name expected, or None when the item fails)
            ("../../../../escape", "../../../x", "........escape_......x.mp4"),
            ("..\\..\\win", "..\\..\\y", "....win_....y.mp4"),
            ("a\u0000b", "\u0000z", "ab_z.mp4"),
            ("\u0001\u0002\u001f ctl\u007f", "c\u007fd\n", "ctl_cd.mp4"),
            ("é" * 150, "long", "é" * 100 + "_long.mp4"),
            ("长" * 150, "cjk", "长" * 82 + "_cjk.mp4"),
            (".", "..", "._...mp4"),
            ("..", ".", ".._..mp4"),
            ("x", "z" * 300, None),
            ("/", "/slash/", re.compile(r"^无标题_\d+_slash\.mp4$")),
        ]
        items, sources = [], {}
        for n, (caption, vid, expected) in enumerate(cases):
            data = video_bytes(2000 + n, seed=n)
            items.append(item(self.svc.add_video("h%d.mp4" % n, data), caption=caption, vid=vid))
            sources[n] = (expected, data)
        run = self.run_hostile(page(*items), "[DONE]", status=1)  # the id too long fails its element
        self.assertEqual(len([m for m in run.messages() if m.startswith("[WARN] 解析视频失败：视频ID过长")]), 1)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 9 个，保存路径：videos/3x9k", run.messages())
        on_disk = sorted(os.listdir(self.save_dir()))
        self.assertEqual(len(on_disk), 9, on_disk)
        for n, (expected, data) in sources.items():
            if expected is None:
                continue
            if isinstance(expected, str):
                self.assertIn(expected, on_disk)
                self.assertEqual(self.read(expected), data)
            else:
                self.assertEqual(len([f for f in on_disk if expected.match(f)]), 1, on_disk)
        for name in on_disk:
            self.assertLessEqual(len(name.encode()), 255, name)


class RawServer:
    """Answers every connection with scripted bytes, whatever was asked: for answers that
    are hardly HTTP at all."""

    def __init__(self, reply):
        self.reply = reply  # bytes, or a function(socket) that writes its own answer
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(conn,), daemon=True).start()

    def _answer(self, conn):
        try:
            conn.settimeout(10)
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(65536)
                if not chunk:
                    return
                data += chunk
            length = re.search(rb"(?im)^content-length:\s*(\d+)", data)
            rest = int(length.group(1)) - len(data.partition(b"\r\n\r\n")[2]) if length else 0
            while rest > 0:
                chunk = conn.recv(rest)
                if not chunk:
                    return
                rest -= len(chunk)
            if callable(self.reply):
                self.reply(conn)
            else:
                conn.sendall(self.reply)
        except OSError:
            pass
        finally:
            conn.close()

    def close(self):
        self.sock.close()


def endless_headers(conn):
    conn.sendall(b"HTTP/1.1 200 OK\r\n")
    line = b"X-Filler: " + b"a" * 1000 + b"\r\n"
    for _ in range(200000):
        conn.sendall(line)


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))


class HardlyHttp(FaultTest):
    """Whatever comes back, for the feed request and for a video: its failure line, no file,
    no crash, and the crawl ends with its done line."""

    # (what the server sends, the answer, and a text the error must hold where it is sure)
    ANSWERS = [
        ("endless header lines", endless_headers, None),
        ("one 2 MB header line", b"HTTP/1.1 200 OK\r\nX-Big: " + b"b" * 2000000 + b"\r\nContent-Length: 3\r\n\r\nabc",
         "响应头过长或内存不足："),
        ("no status line", b"SPDY/9 200 OK\r\nContent-Length: 3\r\n\r\nabc", "服务器的响应不是有效的HTTP："),
        ("bytes without any head", b"just some bytes without any head", "服务器的响应不是有效的HTTP："),
        ("a Content-Length past 64 bits", b"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n{}", None),
        ("a Content-Length that is not Latin digits", b"HTTP/1.1 200 OK\r\nContent-Length: 1\xff2\r\n\r\n{}", None),
        ("a chunk size that is not hexadecimal", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzzzz\r\n{}", None),
        ("a chunk size past 64 bits", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n{}", None),
        ("status 2000000", b"HTTP/1.1 2000000 OK\r\nContent-Length: 2\r\n\r\n{}", "服务器的响应不是有效的HTTP："),
        ("status -1", b"HTTP/1.1 -1 X\r\nContent-Length: 2\r\n\r\n{}", "服务器的响应不是有效的HTTP："),
        ("a NUL in a header", b"HTTP/1.1 200 OK\r\nX-A: a\x00b\r\nContent-Length: 2\r\n\r\n{}", None),
        ("a header without a colon", b"HTTP/1.1 200 OK\r\nNoColonHere\r\nContent-Length: 2\r\n\r\n{}", None),
        ("a redirect to a local file", b"HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
         "不支持的地址协议"),
        ("a 206 for a range past 64 bits",
         b"HTTP/1.1 206 Partial\r\nContent-Range: bytes 18446744073709551616-1/2\r\nContent-Length: 2\r\n\r\n{}", None),
        ("nothing at all", b"", None),
        ("a reset connection", reset, None),
        ("an interim 100 and nothing after", b"HTTP/1.1 100 Continue\r\n\r\n", None),
    ]

    def answer_with(self, reply):
        raw = RawServer(reply)
        self.addCleanup(raw.close)
        return raw

    def test_feed_answers(self):
        answers = self.ANSWERS + [
            ("a gzip body that is not gzip", b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n0123456789",
             "响应内容无法解码：")]
        for what, reply, needle in answers:
            with self.subTest(what):
                raw = self.answer_with(reply)
                self.write_config(config_text(raw.url("/feed"), timeout=3))
                started = time.monotonic()
                run = self.checked_crawl(status=3)
                self.assertLess(time.monotonic() - started, 30)
                # A page failure; or, where libcurl lets a bad length pass and the body is the
                # "{}" that followed it, the unusual-response line.
                failures = [m for m in run.messages() if m.startswith(("[ERR] 第 1 页请求失败：", "[ERR] 接口返回异常："))]
                self.assertEqual(len(failures), 1, run.messages())
                if needle:
                    self.assertIn(needle, failures[0])

    def test_video_answers(self):
        for n, (what, reply, needle) in enumerate(self.ANSWERS):
            with self.subTest(what):
                raw = self.answer_with(reply)
                url = raw.url("/v/raw%d.mp4" % n)
                self.serve_page(item(url, vid="raw%d" % n))
                before = self.tree()
                run = self.checked_crawl(status=1)
                failures = [m for m in run.messages() if m.startswith("[ERR] 下载失败：" + url + " | 错误：")]
                self.assertEqual(len(failures), 1, run.messages())
                if needle:
                    self.assertIn(needle, failures[0])
                self.assertFalse(os.path.exists(self.path("视频_raw%d.mp4" % n)))
                self.assert_written_only_where_allowed(before)


class HostileConfig(ProgramTest):
    """A config.yaml written to hurt: the one failure line, quickly, and nothing else done."""

    HEAD = ("api_url: http://127.0.0.1:9/feed\ntimeout: 1\ninterval: 0\nsave_dir_prefix: videos/{user_id}\n"
            "headers:\n  User-Agent: a\n  Referer: r/{user_id}\n  profile_referer: p/{user_id}\n")

    @classmethod
    def cases(cls):
        laughs = "a0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n"
        for k in range(1, 10):
            laughs += "a%d: &a%d [%s]\n" % (k, k, ", ".join(["*a%d" % (k - 1)] * 9))
        anchored_levels = "v: " + "".join("&l%d [%s" % (k, "1, " * 4000) for k in range(200)) + "x" + "]" * 200 + "\n"
        deep_aliases = "".join("k%d: &d%d %s%s%s\n" % (k, k, "[" * 250, "x" if k == 0 else "*d%d" % (k - 1), "]" * 250)
                               for k in range(300))
        block = "".join("  " * k + "k:\n" for k in range(300)) + "  " * 300 + "k: v\n"
        return [
            ("an alias bomb", cls.HEAD + laughs),
            ("an anchor on every level of a wide nest", cls.HEAD + anchored_levels),
            ("aliases of aliases, 75,000 levels deep if expanded", cls.HEAD + deep_aliases),
            ("100,000 levels of flow sequences", cls.HEAD + "v: " + "[" * 100000 + "]" * 100000 + "\n"),
            ("100,000 levels of flow mappings", cls.HEAD + "v: " + "{a: " * 100000 + "b" + "}" * 100000 + "\n"),
            ("300 levels of block mappings", cls.HEAD + block),
            ("a tag that runs a command", cls.HEAD + "x: !!python/object/apply:os.system ['touch PWNED']\n"),
            ("a tag that builds an object", cls.HEAD + "x: !!python/object/new:subprocess.Popen [['touch', 'PWNED']]\n"),
            ("a verbatim tag", cls.HEAD + "x: !<tag:yaml.org,2002:python/name:os.system> ''\n"),
            ("a tagged mapping", cls.HEAD + "x: !!set {a, b}\n"),
            ("a local tag", cls.HEAD + "x: !custom value\n"),
            ("a tag shorthand", "%TAG !e! tag:example.com,2000:app/\n---\n" + cls.HEAD + "x: !e!thing v\n"),
            ("binary data", cls.HEAD + "x: !!binary aGVsbG8=\n"),
            ("a byte that is not UTF-8", cls.HEAD.encode() + b"x: \xff\n"),
            ("an overlong slash", cls.HEAD.encode() + b"x: \xc0\xaf\n"),
            ("an encoded surrogate", cls.HEAD.encode() + b"x: \xed\xa0\x80\n"),
            ("a sequence cut at the end", cls.HEAD.encode() + b"x: \xe4\xb8"),
            ("UTF-16 with its byte-order mark", "\ufeff".encode("utf-16-le") + cls.HEAD.encode("utf-16-le")),
        ]

    def test_every_hostile_file_fails_the_load_cleanly(self):
        for what, text in self.cases():
            with self.subTest(what):
                with open(os.path.join(self.program_dir, "config.yaml"), "wb") as f:
                    f.write(text if isinstance(text, bytes) else text.encode())
                before = set(os.listdir(self.work_dir))
                started = time.monotonic()
                run = self.crawl()
                elapsed = time.monotonic() - started
                self.assertEqual(run.returncode, 4, run.stderr[-3000:])  # could not start
                msgs = run.messages()
                self.assertEqual(len(msgs), 1, msgs)
                self.assertRegex(msgs[0], CONFIG_FAILURE)
                self.assertLess(elapsed, 30)
                self.assertEqual(set(os.listdir(self.work_dir)), before, "a crawl went on past the load")
                self.assertFalse(any("PWNED" in files for _, _, files in os.walk(self.root)))

    def test_extreme_but_plain_data_still_loads(self):
        # Long runs of digits are numbers, however long, and never a crash.
        svc = FakeService()
        self.addCleanup(svc.close)
        text = config_text(svc.url("/feed"), timeout=2) + "big: " + "7" * 300000 + "\nfrac: 0." + "5" * 300000 + "\n"
        self.write_config(text)
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stderr[-3000:])
        self.assertEqual(run.messages()[0], "配置加载成功")
        self.assertIn("[INFO] 已无更多视频，爬取结束", run.messages())


if __name__ == "__main__":
    unittest.main()

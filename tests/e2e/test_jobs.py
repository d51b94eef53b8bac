"""Several videos at once (-j, concurrent_downloads) and retries that wait (--retries,
retries), through the real executable against the local fake service, which paces each
connection, counts the transfers it serves at once, and fails on script."""
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

import wine
from fake_service import FakeService, video_bytes
from harness import SAVED, ProgramTest, config_text

MiB = 1024 * 1024
RETRY_LINE = re.compile(r"^\[WARN\] (.+?)（(.+)），(\d+(?:\.\d)?) 秒后第 (\d+) 次重试(?:：(.*))?$")


def item(url, vid, caption="视频"):
    return {"photo": {"caption": caption, "id": vid, "photoUrls": [{"url": url}]}}


def page(*items, pcursor=""):
    return {"result": 1, "feeds": list(items), "pcursor": pcursor}


def console_text(stdout):
    """Standard output as a terminal leaves it: each line is what follows its last carriage
    return; the status line, erased at the end, is gone."""
    shown = [line.rsplit("\r", 1)[-1] for line in stdout.split("\n")]
    while shown and not shown[-1].strip(" "):
        shown.pop()
    return "\n".join(shown) + "\n"


def element_lines(messages, name):
    """The lines that name one element's file, in their order."""
    return [m for m in messages if name in m and not m.startswith("=====")]


class JobsTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed"), timeout=3))

    def serve(self, *pages):
        self.svc.feed = list(pages)
        self.svc.feed_index = 0


class SeveralAtOnce(JobsTest):
    """Two pages of videos in every state a crawl meets, crawled one at a time and then four
    at a time from the same start: the same files, the same lines (in another order), and
    never more than four transfers at once."""

    def build(self):
        self.sources = {}
        items = []
        for n in range(14):
            data = video_bytes(300000 + 150000 * (n % 5), seed=n)
            url = self.svc.add_video("v%d.mp4" % n, data)
            self.sources["视频_v%d.mp4" % n] = data
            items.append(item(url, "v%d" % n))
        self.start = {"视频_v3.mp4": self.sources["视频_v3.mp4"],              # complete: skipped
                      "视频_v5.mp4": self.sources["视频_v5.mp4"][:100000]}    # partial: resumed
        # a second element for v1's file (skipped once v1 is done), one without an address
        # and one that is not an element at all
        items[8:8] = [item(self.svc.url("/v/v1.mp4"), "v1"), {"photo": {"caption": "空", "id": "x"}}, "bad"]
        self.serve(page(*items[:9], pcursor="p2"), page(*items[9:]))

    def crawl_from_start(self, *args):
        shutil.rmtree(self.save_dir(), ignore_errors=True)
        for name, data in self.start.items():
            self.place(name, data)
        self.svc.feed_index = 0
        self.svc.max_active = 0
        self.svc.pace = 4 * MiB
        with self.svc.lock:
            self.svc.requests.clear()
        run = self.crawl("3x9k", *args)
        # The element that is not an element at all fails ("[WARN] 解析视频失败"): status 1.
        self.assertEqual(run.returncode, 1, run.stderr[-3000:])
        for name, data in self.sources.items():
            self.assertEqual(self.read(name), data, name)
        return run

    def pages(self, messages):
        """The lines of each page, as a sorted list per page."""
        out, current = [], None
        for m in messages:
            if m.startswith("===== 第 "):
                current = []
                out.append(current)
            elif current is not None and m:
                current.append(m)
        return [sorted(p) for p in out]

    def test_four_at_once_does_what_one_at_a_time_does(self):
        self.build()
        one = self.crawl_from_start()
        self.assertEqual(self.svc.max_active, 1)
        four = self.crawl_from_start("-j", "4")
        self.assertGreater(self.svc.max_active, 1, "nothing ran at once")
        self.assertLessEqual(self.svc.max_active, 4)

        # Every line of the one-at-a-time run, each on the same page; the same done line.
        self.assertEqual(self.pages(four.messages()), self.pages(one.messages()))
        self.assertEqual(four.messages()[-1], "[DONE] 爬取完成！累计完整下载视频 13 个，保存路径：videos/3x9k")
        self.assertEqual(four.messages()[-1], one.messages()[-1])
        # Each element's lines in their order.
        for name in self.sources:
            self.assertEqual(element_lines(four.messages(), name), element_lines(one.messages(), name), name)
        self.assertEqual(dict(self.svc.requests_for("GET", "/v/v5.mp4")[0]["headers"])["Range"], "bytes=100000-")

        # The console: one summary line drawn in place, never a download's own progress line;
        # the log lines come out whole, as in the log file.
        self.assertNotIn("[PROG] 进度", four.stdout)
        summaries = re.findall(r"\[PROG\] 同时下载 (\d) 个：(\d+\.\d\d)MB/(\d+\.\d\d)MB，(\d+\.\d\d)MB/s", four.stdout)
        self.assertTrue(summaries, four.stdout[-2000:])
        self.assertTrue(all(1 <= int(n) <= 4 and float(done) <= float(total) for n, done, total, _ in summaries))
        self.assertEqual(four.messages(console_text(four.stdout)), four.messages())
        self.assertNotIn("[PROG]", four.log_text)

    def test_the_option_wins_over_the_key(self):
        self.build()
        self.write_config(config_text(self.svc.url("/feed"), timeout=3, extra="concurrent_downloads: 3\n"))
        self.crawl_from_start()
        self.assertEqual(self.svc.max_active, 3)
        self.crawl_from_start("-j", "1")
        self.assertEqual(self.svc.max_active, 1)


class BadSettings(JobsTest):
    def test_option_values_out_of_range_end_with_status_2(self):
        for args in (["-j", "0"], ["-j", "9"], ["--jobs", "x"], ["--retries", "-1"], ["--retries", "101"],
                     ["--retries", "2.5"]):
            with self.subTest(args):
                run = self.crawl("3x9k", *args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn("错误：", run.stderr)
                self.assertEqual(run.log_text, "")

    def test_key_values_out_of_range_fail_the_load(self):
        for extra in ("concurrent_downloads: 0\n", "concurrent_downloads: 9\n", "concurrent_downloads: '2'\n",
                      "retries: 101\n", "retries: 1.5\n"):
            with self.subTest(extra):
                self.write_config(config_text(self.svc.url("/feed"), extra=extra))
                run = self.crawl()
                self.assertEqual(run.returncode, 4, run.stderr)
                self.assertEqual(len(run.messages()), 1, run.messages())
                self.assertRegex(run.messages()[0], r"^配置加载失败：配置项 (concurrent_downloads|retries) 必须是 .+"
                                                    r"（请确保config\.yaml在程序目录）$")
                self.assertEqual(self.svc.requests_for(), [])


class Interrupted(JobsTest):
    def test_ctrl_c_ends_four_downloads_at_once_and_the_rerun_completes(self):
        sources = {}
        for n in range(4):
            sources["视频_s%d.mp4" % n] = data = video_bytes(2 * MiB, seed=40 + n)
            self.svc.add_video("s%d.mp4" % n, data)
        self.serve(page(*(item(self.svc.url("/v/s%d.mp4" % n), "s%d" % n) for n in range(4))))
        self.svc.pace = MiB // 4
        p = subprocess.Popen(self.command("-u", "3x9k", "-n", "-j", "4"), cwd=self.work_dir, env=self.env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Each download takes about eight seconds at this pace: wait until all four are under way.
        deadline = time.monotonic() + 10
        while self.svc.active < 4 and p.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.3)
        self.assertEqual(self.svc.active, 4)
        interrupted = time.monotonic()
        p.send_signal(signal.SIGINT)
        p.communicate(timeout=10)
        # Far less than the seven seconds the downloads still need, with room for a loaded machine or Wine.
        self.assertLess(time.monotonic() - interrupted, 3.0)
        if not wine.LOADER:  # Wine ends a program on Ctrl+C with status 0
            self.assertNotEqual(p.returncode, 0)
        for name, data in sources.items():
            on_disk = self.read(name)
            self.assertLess(len(on_disk), len(data), name)
            self.assertEqual(on_disk, data[:len(on_disk)], name)

        self.svc.pace = 0
        run = self.crawl("3x9k", "-j", "4")
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 4 个，保存路径：videos/3x9k", run.messages())
        for name, data in sources.items():
            self.assertEqual(self.read(name), data, name)


class Retries(JobsTest):
    def retry_lines(self, run):
        return [RETRY_LINE.match(m) for m in run.messages() if RETRY_LINE.match(m)]

    def test_503_then_200_is_one_retry_and_a_whole_file(self):
        data = video_bytes(500000, seed=1)
        url = self.svc.add_video("a.mp4", data, script=[{"status": 503}])
        self.serve(page(item(url, "a")))
        run = self.crawl("3x9k", "--retries", "2")
        retries = self.retry_lines(run)
        self.assertEqual(len(retries), 1, run.messages())
        self.assertEqual(retries[0].group(1, 2, 4, 5), ("下载失败", "HTTP状态码 503", "1", url))
        self.assertTrue(0.8 <= float(retries[0].group(3)) <= 1.2, retries[0].group(0))
        gets = self.svc.requests_for("GET", "/v/")
        self.assertEqual(len(gets), 2)
        self.assertGreaterEqual(gets[1]["time"] - gets[0]["time"], 0.75)
        self.assertEqual(self.read("视频_a.mp4"), data)
        self.assertEqual(element_lines(run.messages(), "视频_a.mp4"),
                         ["[DOWN] 开始下载：视频_a.mp4", "[DOWN] 开始下载：视频_a.mp4", "[OK] 下载完成：" + SAVED + "视频_a.mp4"])
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())

    def test_without_retries_a_503_fails_once(self):
        url = self.svc.add_video("a.mp4", video_bytes(1000), script=[{"status": 503}])
        self.serve(page(item(url, "a")))
        run = self.crawl()
        self.assertEqual(self.retry_lines(run), [])
        self.assertIn("[ERR] 下载失败：%s | 错误：HTTP状态码 503" % url, run.messages())
        self.assertEqual(len(self.svc.requests_for("GET", "/v/")), 1)

    def test_a_video_cut_twice_resumes_twice_from_the_bytes_on_disk(self):
        data = video_bytes(3 * MiB, seed=2)
        url = self.svc.add_video("cut.mp4", data, script=[{"truncate_after": 1000000}, {"truncate_after": 777777}])
        self.serve(page(item(url, "cut")))
        run = self.crawl("3x9k", "--retries", "3")
        self.assertEqual(self.read("视频_cut.mp4"), data)
        ranges = [dict(r["headers"]).get("Range") for r in self.svc.requests_for("GET", "/v/")]
        self.assertEqual(ranges, [None, "bytes=1000000-", "bytes=1777777-"])
        retries = self.retry_lines(run)
        self.assertEqual([(m.group(1), m.group(4)) for m in retries], [("下载失败", "1"), ("下载失败", "2")])
        self.assertFalse([m for m in retries if m.group(2).startswith("HTTP")], run.messages())
        self.assertEqual(len([m for m in run.messages() if m == "[DOWN] 发现已下载部分文件，开始断点续传：视频_cut.mp4"]), 2)
        self.assertFalse([m for m in run.messages() if m.startswith("[ERR]")], run.messages())

    def test_which_answers_are_tried_again(self):
        # (status, tried again): Retry-After 0 so that the retries need not wait
        cases = [(408, True), (429, True), (500, True), (502, True), (503, True), (504, True),
                 (400, False), (403, False), (404, False), (410, False), (501, False)]
        items, urls = [], {}
        for status, _ in cases:
            data = video_bytes(20000, seed=status)
            urls[status] = self.svc.add_video("s%d.mp4" % status, data,
                                              script=[{"status": status, "retry_after": "0"}] * 2)
            items.append(item(urls[status], "s%d" % status))
        self.serve(page(*items))
        run = self.crawl("3x9k", "--retries", "1", "-j", "4")
        for status, retried in cases:
            with self.subTest(status):
                gets = self.svc.requests_for("GET", "/v/s%d.mp4" % status)
                retry = [m for m in self.retry_lines(run) if m.group(5) == urls[status]]
                self.assertEqual(len(gets), 2 if retried else 1)
                self.assertEqual(len(retry), 1 if retried else 0)
                if retried:
                    self.assertEqual(retry[0].group(2, 3), ("HTTP状态码 %d" % status, "0"))
                # The attempts used up (or none allowed): the failure line, as without retries.
                self.assertIn("[ERR] 下载失败：%s | 错误：HTTP状态码 %d" % (urls[status], status), run.messages())

    def test_a_feed_page_and_a_size_probe_are_tried_again(self):
        data = video_bytes(400000, seed=5)
        # The stall check looks about once a second: a stall well past the 1 s timeout is
        # seen as one however the checks fall.
        url = self.svc.add_video("p.mp4", data, head_script=[{"head_stall": 4}])
        self.place("视频_p.mp4", data[:1000])
        self.write_config(config_text(self.svc.url("/feed"), timeout=1))
        self.svc.feed = [(503, b"busy", [("Retry-After", "1")]), page(item(url, "p"))]
        run = self.crawl("3x9k", "--retries", "1")
        retries = self.retry_lines(run)
        self.assertEqual([m.group(1, 3, 4, 5) for m in retries[:1]], [("第 1 页请求失败", "1", "1", None)])
        self.assertEqual(retries[0].group(2), "HTTP状态码 503")
        self.assertEqual([m.group(1, 4, 5) for m in retries[1:]], [("文件大小探测失败", "1", url)])
        self.assertEqual(len(self.svc.requests_for("HEAD", "/v/")), 2)
        self.assertEqual(self.read("视频_p.mp4"), data)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())

    def test_429_with_retry_after_holds_every_worker_back(self):
        sources = {}
        items = []
        for n in range(10):
            sources[n] = data = video_bytes(300000, seed=60 + n)
            script = [{"status": 429, "retry_after": "2"}] if n == 0 else []
            items.append(item(self.svc.add_video("h%d.mp4" % n, data, script=script), "h%d" % n))
        self.serve(page(*items))
        self.svc.pace = MiB
        run = self.crawl("3x9k", "-j", "4", "--retries", "2")
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 10 个，保存路径：videos/3x9k", run.messages())
        for n, data in sources.items():
            self.assertEqual(self.read("视频_h%d.mp4" % n), data)
        told = self.svc.requests_for("GET", "/v/h0.mp4")[0]["time"]
        later = [r["time"] - told for r in self.svc.requests_for() if r["time"] > told]
        # Requests sent before the 429 arrived may still land just after it; none after that
        # until the wait is over.
        self.assertEqual([t for t in later if 0.1 < t < 2.0], [], later)
        self.assertGreaterEqual(len([t for t in later if t >= 2.0]), 7)
        retry = self.retry_lines(run)
        self.assertEqual([m.group(2, 3) for m in retry], [("HTTP状态码 429", "2")])


if __name__ == "__main__":
    unittest.main()

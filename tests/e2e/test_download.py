"""One video through the real executable: fresh, resumed, and every way a server can
misbehave. The file on disk must always be a prefix of the source or the whole source."""
import os
import re
import shutil
import sqlite3
import time
import unittest

from fake_service import FakeService, make_test_ca, video_bytes
from harness import SAVED, ProgramTest, config_text

MiB = 1024 * 1024


def feed_with(url, caption="视频", vid="v1"):
    return [{"result": 1, "feeds": [{"photo": {"caption": caption, "id": vid, "photoUrls": [{"url": url}]}}],
             "pcursor": ""}]


class DownloadTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed"), timeout=2))

    def serve(self, size, **modes):
        data = video_bytes(size, seed=3)
        url = self.svc.add_video("a.mp4", data, **modes)
        self.svc.feed = feed_with(url)
        self.svc.feed_index = 0
        return data, url

    def target(self):
        return os.path.join(self.save_dir(), "视频_v1.mp4")

    # as the log shows it: the save folder as configured, joined with the file name
    SHOWN = SAVED + "视频_v1.mp4"

    def existing(self, data):
        os.makedirs(self.save_dir(), exist_ok=True)
        with open(self.target(), "wb") as f:
            f.write(data)

    def on_disk(self):
        with open(self.target(), "rb") as f:
            return f.read()

    def item_lines(self, run):
        """The lines between the page banner and the no-next-cursor line."""
        msgs = run.messages()
        start = msgs.index("===== 第 1 页请求 ===== pcursor=") + 1
        return msgs[start:msgs.index("[INFO] 无下一页游标，爬取结束")]

    def test_fresh_download_of_3_mib(self):
        data, url = self.serve(3 * MiB)
        run = self.crawl()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.on_disk(), data)
        self.assertEqual(self.item_lines(run), ["[DOWN] 开始下载：视频_v1.mp4", "[OK] 下载完成：" + self.SHOWN])
        progress = run.progress()
        self.assertEqual(len(progress), 3)
        self.assertTrue(progress[-1].endswith("] [PROG] 进度：100.0% (3.00MB/3.00MB)"), progress)
        self.assertTrue(progress[0].endswith("] [PROG] 进度：33.3% (1.00MB/3.00MB)"), progress)
        # The progress line is ended by one line end before the next log line; it never
        # reaches the log file.
        self.assertRegex(run.stdout, r"\r\[[^\]]+\] \[PROG\] 进度：100\.0% \(3\.00MB/3\.00MB\)\n\[[^\]]+\] \[OK\] 下载完成")
        self.assertNotIn("[PROG]", run.log_text)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())
        get = self.svc.requests_for("GET", "/v/")[0]
        names = [k.lower() for k, _ in get["headers"]]
        self.assertNotIn("range", names)
        self.assertEqual(dict(get["headers"])["User-Agent"], "TestAgent/1.0")
        self.assertNotIn("cookie", names)
        self.assertNotIn("referer", names)
        self.assertNotIn("accept-encoding", names)

    def test_resume_from_one_of_three_mib(self):
        data, url = self.serve(3 * MiB)
        self.existing(data[:MiB])
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertEqual(self.item_lines(run),
                         ["[DOWN] 发现已下载部分文件，开始断点续传：视频_v1.mp4", "[OK] 下载完成：" + self.SHOWN])
        get = self.svc.requests_for("GET", "/v/")[0]
        self.assertEqual(dict(get["headers"])["Range"], "bytes=1048576-")
        progress = run.progress()
        self.assertTrue(progress[0].endswith("[PROG] 进度：66.7% (2.00MB/3.00MB)"), progress)
        self.assertTrue(progress[-1].endswith("[PROG] 进度：100.0% (3.00MB/3.00MB)"), progress)
        head = self.svc.requests_for("HEAD", "/v/")
        self.assertEqual(len(head), 1)
        self.assertEqual([k for k, _ in head[0]["headers"] if k.lower() not in ("host", "connection")], ["User-Agent"])

    def test_existing_empty_file_asks_from_byte_zero(self):
        data, url = self.serve(100000)
        self.existing(b"")
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertEqual(dict(self.svc.requests_for("GET", "/v/")[0]["headers"])["Range"], "bytes=0-")
        self.assertIn("[DOWN] 发现已下载部分文件，开始断点续传：视频_v1.mp4", run.messages())

    def test_no_content_length(self):
        data, url = self.serve(1500000, no_length=True)
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertTrue(run.progress()[-1].endswith("[PROG] 进度：0.0% (1.43MB/0.00MB)"), run.progress())
        self.assertIn("[OK] 下载完成：" + self.SHOWN, run.messages())

    def test_resume_without_content_length_ends_incomplete(self):
        data, url = self.serve(2 * MiB, no_length=True)
        self.existing(data[:MiB])
        self.svc.videos["a.mp4"].modes["head_length"] = 2 * MiB
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertTrue(run.progress()[-1].endswith("[PROG] 进度：200.0% (2.00MB/1.00MB)"), run.progress())
        self.assertIn("[WARN] 续传未完成，下次可继续下载：" + self.SHOWN, run.messages())
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k", run.messages())

    def test_truncated_body_then_second_run_completes(self):
        data, url = self.serve(3 * MiB + 12345, truncate_after=MiB + 777)
        run = self.crawl()
        msgs = self.item_lines(run)
        self.assertEqual(msgs[0], "[DOWN] 开始下载：视频_v1.mp4")
        self.assertTrue(msgs[1].startswith("[ERR] 下载失败：" + url + " | 错误："), msgs)
        self.assertEqual(len(msgs), 2)
        partial = self.on_disk()
        self.assertGreater(len(partial), 0)
        self.assertEqual(partial, data[:len(partial)])
        # the failure line starts on a line of its own after the open progress line
        self.assertRegex(run.stdout, r"\[PROG\][^\n]*\n\[[^\]]+\] \[ERR\] 下载失败")
        del self.svc.videos["a.mp4"].modes["truncate_after"]
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertIn("[OK] 下载完成：" + self.SHOWN, run.messages())

    def test_truncated_chunked_body_is_a_failure(self):
        data, url = self.serve(2 * MiB, chunked=True, truncate_after=MiB + 5)
        run = self.crawl()
        self.assertTrue(any(m.startswith("[ERR] 下载失败：") for m in run.messages()), run.messages())
        partial = self.on_disk()
        self.assertEqual(partial, data[:len(partial)])

    def test_server_ignoring_range_restarts_the_file(self):
        data, url = self.serve(2 * MiB, ignore_range=True)
        self.existing(data[:700000])
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertIn("[OK] 下载完成：" + self.SHOWN, run.messages())

    def test_wrong_content_range_leaves_file_unchanged(self):
        data, url = self.serve(2 * MiB, wrong_content_range=True)
        self.existing(data[:700000])
        run = self.crawl()
        self.assertEqual(self.on_disk(), data[:700000])
        self.assertTrue(any(m.startswith("[ERR] 下载失败：" + url) for m in run.messages()))

    def test_a_file_larger_than_the_video_is_downloaded_again(self):
        # The 416 names a smaller video: the file cannot be a prefix of it. Downloading it
        # again is the only way out; failing would repeat on every run.
        data, url = self.serve(1000)
        self.existing(data + b"extra")
        self.svc.videos["a.mp4"].modes["head_length"] = 999999
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertEqual(self.item_lines(run), [
            "[DOWN] 发现已下载部分文件，开始断点续传：视频_v1.mp4",
            "[WARN] 已有文件比服务器上的视频大，无法续传，重新下载：视频_v1.mp4",
            "[OK] 下载完成：" + self.SHOWN])
        self.assertEqual([dict(r["headers"]).get("Range") for r in self.svc.requests_for("GET")], ["bytes=1005-", None])

    def test_a_416_that_names_no_size_is_still_a_failure(self):
        data, url = self.serve(1000, status=416)
        self.existing(data[:10])
        run = self.crawl()
        self.assertEqual(self.on_disk(), data[:10])
        self.assertIn("[ERR] 下载失败：%s | 错误：HTTP状态码 416" % url, run.messages())

    def test_an_empty_answer_is_never_a_finished_video(self):
        # No video is empty: an answer without a byte of it fails the video, whether it says
        # so (Content-Length: 0, 204) or the body simply ends at once, and leaves nothing a
        # later run would take for a whole file; a part already on disk stays as it was.
        empty = "服务器返回的视频为空（0 字节）"
        prefix = video_bytes(1000, seed=4)
        cases = [
            ("200 with Content-Length 0", {}, None),
            ("204", {"answer_status": 204}, None),
            ("200 without a length, no byte", {"no_length": True}, None),
            ("a resume answered 200 with Content-Length 0", {"ignore_range": True}, prefix),
            ("a resume answered 200 without a length, no byte", {"ignore_range": True, "no_length": True}, b""),
            ("an empty file and a 416 naming size 0", {}, b""),
        ]
        for sync in ((), ("--sync",)):
            for name, modes, before in cases:
                with self.subTest(name, sync=bool(sync)):
                    shutil.rmtree(self.save_dir(), ignore_errors=True)
                    data, url = self.serve(0, **modes)
                    if before is not None:
                        self.existing(before)
                    run = self.crawl("3x9k", *sync)
                    self.assertEqual(run.returncode, 1, run.messages())
                    self.assertIn("[ERR] 下载失败：%s | 错误：%s" % (url, empty), run.messages())
                    self.assertNotIn("[OK] 下载完成：" + self.SHOWN, run.messages())
                    self.assertIn("[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k", run.messages())
                    if before is None:
                        self.assertFalse(os.path.exists(self.target()))
                    else:
                        self.assertEqual(self.on_disk(), before)
                    if sync:
                        db = sqlite3.connect(os.path.join(self.save_dir(), ".kuaishou-dl.sqlite3"))
                        self.addCleanup(db.close)
                        self.assertEqual(db.execute("SELECT COUNT(*) FROM videos").fetchone(), (0,))
                        self.assertEqual(db.execute("SELECT clean FROM runs").fetchall(), [(0,)])
                    # The video on the server now: the next run fetches it whole.
                    data, url = self.serve(5000, **{k: v for k, v in modes.items() if k != "answer_status"})
                    run = self.crawl("3x9k", *sync)
                    self.assertEqual(self.on_disk(), data, name)
                    self.assertEqual(run.returncode, 0, run.messages())

    def test_error_status_creates_no_file(self):
        for status in (404, 500, 599):
            with self.subTest(status=status):
                data, url = self.serve(1000, status=status)
                run = self.crawl()
                self.assertFalse(os.path.exists(self.target()))
                self.assertIn("[ERR] 下载失败：%s | 错误：HTTP状态码 %d" % (url, status), run.messages())

    def test_bad_content_length_values_fail_without_writing(self):
        for value in (["-5"], ["+5"], ["abc"], ["10", "20"]):
            with self.subTest(value=value):
                data, url = self.serve(10, length_header=value)
                run = self.crawl()
                self.assertFalse(os.path.exists(self.target()))
                self.assertTrue(any(m.startswith("[ERR] 下载失败：" + url) for m in run.messages()), run.messages())

    def test_redirects_up_to_thirty(self):
        data = video_bytes(5000)
        self.svc.add_video("a.mp4", data)
        self.svc.feed = feed_with(self.svc.url("/redirect/30/v/a.mp4"))
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        os.remove(self.target())
        self.svc.feed = feed_with(self.svc.url("/redirect/31/v/a.mp4"))
        self.svc.feed_index = 0
        run = self.crawl()
        self.assertFalse(os.path.exists(self.target()))
        self.assertTrue(any(m.startswith("[ERR] 下载失败：") and "重定向" in m for m in run.messages()), run.messages())

    def test_stall_mid_body_fails_within_the_timeout(self):
        data, url = self.serve(2 * MiB, stall_after=MiB + 10, stall_seconds=8)
        started = time.monotonic()
        run = self.crawl()
        elapsed = time.monotonic() - started
        self.assertTrue(any(m.startswith("[ERR] 下载失败：") and "超时" in m for m in run.messages()), run.messages())
        self.assertLess(elapsed, 6)  # timeout is 2 s; the server would stall for 8
        partial = self.on_disk()
        self.assertEqual(partial, data[:len(partial)])

    def test_slow_but_live_line_outlasts_the_timeout(self):
        # 8 pieces 0.4 s apart: the whole transfer takes longer than the 2 s time-out, but no
        # single wait does.
        data, url = self.serve(8 * 65536, trickle_seconds=0.4)
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)
        self.assertIn("[OK] 下载完成：" + self.SHOWN, run.messages())

    def test_only_http_addresses_are_fetched(self):
        # An address from the feed must never read local files or speak other protocols.
        for url in ("file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"):
            with self.subTest(url=url):
                self.svc.feed, self.svc.feed_index = feed_with(url), 0
                run = self.crawl()
                self.assertFalse(os.path.exists(self.target()))
                self.assertTrue(any(m.startswith("[ERR] 下载失败：" + url + " | 错误：") for m in run.messages()),
                                run.messages())

    def test_compressed_video_is_stored_as_sent(self):
        # A video is asked for without compression; bytes and sizes are the server's own.
        data, url = self.serve(50000, gzip=True)
        run = self.crawl()
        self.assertEqual(self.on_disk(), data)

    def test_write_failure_is_a_download_failure(self):
        data, url = self.serve(3 * MiB)
        env = self.env()
        import resource
        import signal

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (MiB + 4096, MiB + 4096))
        import subprocess
        p = subprocess.run(self.command("-u", "3x9k", "-n"), cwd=self.work_dir, env=env, capture_output=True,
                           timeout=60, preexec_fn=limit)
        out = p.stdout.decode()
        self.assertEqual(p.returncode, 1)  # a video failed
        self.assertRegex(out, r"\[ERR\] 下载失败：%s \| 错误：写入文件失败：" % re.escape(url))
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 0 个", out)
        partial = self.on_disk()
        self.assertEqual(partial, data[:len(partial)])


class HttpsTest(ProgramTest):
    def test_verified_with_added_ca_and_refused_without(self):
        ca = make_test_ca(self.root)
        svc = FakeService(tls_dir=self.root)
        self.addCleanup(svc.close)
        data = video_bytes(200000)
        svc.feed = feed_with(svc.add_video("a.mp4", data))
        self.write_config(config_text(svc.url("/feed"), timeout=5))
        # A folder of certificates named as well is read where the TLS library reads folders
        # (OpenSSL) and left aside where it does not (Schannel on Windows).
        run = self.crawl(env=self.env(CURL_CA_BUNDLE=ca, SSL_CERT_DIR=self.root))
        with open(os.path.join(self.save_dir(), "视频_v1.mp4"), "rb") as f:
            self.assertEqual(f.read(), data)
        run = self.crawl("other")
        self.assertTrue(any(m.startswith("[ERR] 第 1 页请求失败：") and "证书" in m for m in run.messages()),
                        run.messages())
        self.assertFalse(os.path.exists(os.path.join(self.save_dir("other"), "视频_v1.mp4")))


if __name__ == "__main__":
    unittest.main()

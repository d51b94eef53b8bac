"""Sync mode through the real executable: a profile crawled again and again into one folder,
against the local fake, counting every request the fake receives. The archive is read with
Python's own sqlite3, as any other program would read it."""
import json
import os
import shutil
import sqlite3
import subprocess
import time
import unittest

import wine
from fake_service import FakeService, video_bytes
from harness import SAVED, ProgramTest, config_text

ARCHIVE = ".kuaishou-dl.sqlite3"
SKIP = "[OK] 已完整下载，跳过："
EARLY_STOP = "[INFO] 本页视频均已下载，同步结束"
HELD_BACK = "[INFO] 上次同步未完整结束，本次检查全部页面"
OUT_OF_STEP = "[INFO] 已记录的视频文件缺失或不完整，本次检查全部页面"


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Profile:
    """A creator's profile on the fake: videos newest first with the pinned ones on top,
    `per_page` to a feed page, the cursor being the position of the page's first video."""

    def __init__(self, svc, per_page=4):
        self.svc = svc
        self.per_page = per_page
        self.videos = []  # newest first
        self.pinned = []
        self.captions = {}
        self.serial = 0
        svc.feed = self.page

    def upload(self, count, size=3000, **modes):
        new = []
        for _ in range(count):
            self.serial += 1
            vid = "v%03d" % self.serial
            self.svc.add_video(vid + ".mp4", video_bytes(size, seed=self.serial), **modes)
            new.append(vid)
        self.videos[:0] = reversed(new)
        return new

    def order(self):
        return self.pinned + [v for v in self.videos if v not in self.pinned]

    def pages(self):
        return -(-len(self.order()) // self.per_page)

    def element(self, vid):
        return {"photo": {"id": vid, "caption": self.captions.get(vid, "视频 " + vid),
                          "photoUrls": [{"url": self.svc.url("/v/%s.mp4" % vid)}]}}

    def page(self, index, body):
        cursor = json.loads(body)["pcursor"]
        start = int(cursor) if cursor else 0
        ids = self.order()[start:start + self.per_page]
        end = start + self.per_page
        return {"result": 1, "feeds": [self.element(v) for v in ids],
                "pcursor": str(end) if end < len(self.order()) else ""}

    def data(self, vid):
        return self.svc.videos[vid + ".mp4"].data

    @staticmethod
    def file_name(vid):
        return "视频 %s_%s.mp4" % (vid, vid)


class SyncTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))
        self.profile = Profile(self.svc)

    def sync(self, *extra, status=0, **kw):
        """A sync crawl that ends with `status` (1: a video failed, 3: a page failed)."""
        self.take_requests()
        run = self.crawl("3x9k", "--sync", *extra, **kw)
        self.assertEqual(run.returncode, status, run.stderr)
        return run

    def take_requests(self):
        with self.svc.lock:
            taken = [(r["method"], r["path"]) for r in self.svc.requests]
            self.svc.requests.clear()
        return taken

    def video_requests(self, requests):
        return [r for r in requests if r[0] != "POST"]

    def archive_path(self):
        return os.path.join(self.save_dir(), ARCHIVE)

    def query(self, sql):
        db = sqlite3.connect("file:%s?mode=rw" % self.archive_path(), uri=True)  # never makes one
        try:
            return db.execute(sql).fetchall()
        finally:
            db.close()

    def records(self):
        return {vid: (name, size) for vid, name, size in self.query("SELECT video_id, file_name, size FROM videos")}

    def assert_folder_holds(self, vids, archive=True):
        """Every video complete on disk, and every record names a complete file."""
        for vid in vids:
            with open(os.path.join(self.save_dir(), Profile.file_name(vid)), "rb") as f:
                self.assertEqual(f.read(), self.profile.data(vid), vid)
        for vid, (name, size) in (self.records() if archive else {}).items():
            self.assertEqual(os.path.getsize(os.path.join(self.save_dir(), name)), size, name)
            self.assertEqual(size, len(self.profile.data(vid)), name)

    def assert_rerun_asks_one_page(self):
        run = self.sync()
        requests = self.take_requests()
        self.assertEqual(requests, [("POST", "/feed")])
        msgs = run.messages()
        self.assertEqual(msgs[-3:], [EARLY_STOP, "", "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k"])
        self.assertEqual(msgs[4:-3], [SKIP + Profile.file_name(v) for v in self.profile.order()[:self.profile.per_page]])

    # ---- the archive and the early stop --------------------------------------------------

    def test_first_run_records_every_video_and_a_rerun_asks_for_one_page(self):
        vids = self.profile.upload(11)
        run = self.sync()
        self.assertEqual(run.messages()[-1], "[DONE] 爬取完成！累计完整下载视频 11 个，保存路径：videos/3x9k")
        self.assertNotIn(HELD_BACK, run.messages())
        requests = self.take_requests()
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), 3)
        self.assertEqual(sorted(self.video_requests(requests)), sorted(("GET", "/v/%s.mp4" % v) for v in vids))
        rows = self.query("SELECT video_id, file_name, size, caption, feed_item, saved_at FROM videos ORDER BY video_id")
        self.assertEqual([r[0] for r in rows], sorted(vids))
        for vid, name, size, caption, feed_item, saved_at in rows:
            self.assertEqual((name, size, caption), (Profile.file_name(vid), 3000, "视频 " + vid))
            self.assertEqual(json.loads(feed_item), self.profile.element(vid))
            self.assertRegex(saved_at, r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertEqual(self.query("SELECT clean FROM runs"), [(1,)])
        self.assert_folder_holds(vids)
        self.assertEqual(sorted(n for n in os.listdir(self.save_dir()) if not n.endswith(".mp4")), [ARCHIVE])

        self.assert_rerun_asks_one_page()
        self.assert_rerun_asks_one_page()

    def test_new_videos_on_top_are_fetched_and_the_run_stops_at_the_next_page(self):
        self.profile.upload(10)
        self.sync()
        new = self.profile.upload(3)
        run = self.sync()
        requests = self.take_requests()
        self.assertEqual([r for r in requests if r[0] == "POST"], [("POST", "/feed")] * 2)
        self.assertEqual(self.video_requests(requests), [("GET", "/v/%s.mp4" % v) for v in reversed(new)])
        msgs = run.messages()
        self.assertEqual(msgs[-9:], ["", "===== 第 2 页请求 ===== pcursor=4"] +
                         [SKIP + Profile.file_name(v) for v in self.profile.order()[4:8]] +
                         [EARLY_STOP, "", "[DONE] 爬取完成！累计完整下载视频 3 个，保存路径：videos/3x9k"])
        self.assert_folder_holds(self.profile.order())
        self.assert_rerun_asks_one_page()

    def test_pinned_old_videos_on_top_do_not_end_the_sync(self):
        old = self.profile.upload(12)
        self.sync()
        # Two old videos pinned above four new ones: page 1 starts with known videos, and the
        # new ones reach into page 2; only page 3 holds nothing new.
        self.profile.pinned = [old[0], old[5]]
        new = self.profile.upload(4)
        run = self.sync()
        requests = self.take_requests()
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), 3)
        self.assertEqual(sorted(self.video_requests(requests)), sorted(("GET", "/v/%s.mp4" % v) for v in new))
        msgs = run.messages()
        self.assertEqual(msgs[-3:], [EARLY_STOP, "", "[DONE] 爬取完成！累计完整下载视频 4 个，保存路径：videos/3x9k"])
        self.assertEqual(msgs[4:6], [SKIP + Profile.file_name(old[0]), SKIP + Profile.file_name(old[5])])
        self.assert_folder_holds(self.profile.order())
        self.assert_rerun_asks_one_page()

    # ---- no gap behind a run that did not end cleanly -----------------------------------

    def walk_after_a_broken_run(self, break_run):
        """A clean first run, then six new videos and a run broken by `break_run` on the fifth
        of them (the first one on page 2, after page 1 was recorded), then the next runs."""
        self.profile.upload(8)
        self.sync()
        new = self.profile.upload(6)
        fifth = new[-5]
        break_run(fifth)
        recorded = self.records()
        self.assertNotIn(fifth, recorded)  # never a record of a file that is not complete
        self.assertEqual(self.query("SELECT clean FROM runs ORDER BY id"), [(1,), (0,) if self._broken_cleanly else (None,)])

        run = self.sync()
        requests = self.take_requests()
        msgs = run.messages()
        self.assertEqual(msgs[2], HELD_BACK)
        self.assertNotIn(EARLY_STOP, msgs)
        # Every page walked, and no request for any video recorded whole before.
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), self.profile.pages())
        for method, path in self.video_requests(requests):
            self.assertNotIn(path[3:-4], recorded, (method, path))
        self.assertIn(("GET", "/v/%s.mp4" % fifth), requests)
        self.assert_folder_holds(self.profile.order())
        self.assertEqual(self.query("SELECT clean FROM runs ORDER BY id DESC LIMIT 1"), [(1,)])
        self.assert_rerun_asks_one_page()

    @wine.not_under_wine("kills the program with SIGKILL, a POSIX signal; under Wine a run started right after a "
                         "kill can end early, so the test says nothing about Windows")
    def test_a_killed_run_is_followed_by_a_walk_of_every_page(self):
        self._broken_cleanly = False

        def kill_during(vid):
            video = self.svc.videos[vid + ".mp4"]
            video.modes.update(stall_after=1000, stall_seconds=30)
            self.take_requests()
            p = subprocess.Popen(self.command("-u", "3x9k", "-n", "--sync"), cwd=self.work_dir, env=self.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The file is opened when the answer's head arrives; its body stalls after 1000 bytes.
            target = os.path.join(self.save_dir(), Profile.file_name(vid))
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and not os.path.exists(target):
                time.sleep(0.02)
            time.sleep(0.2)
            p.kill()
            p.wait(timeout=5)
            self.assertLess(os.path.getsize(target), len(video.data))
            del video.modes["stall_after"]

        self.walk_after_a_broken_run(kill_during)

    def test_a_failed_video_is_followed_by_a_walk_of_every_page(self):
        self._broken_cleanly = True

        def fail(vid):
            video = self.svc.videos[vid + ".mp4"]
            video.modes["status"] = 500
            run = self.sync(status=1)
            self.assertIn("[ERR] 下载失败：%s | 错误：HTTP状态码 500" % self.svc.url("/v/%s.mp4" % vid), run.messages())
            self.assertIn(EARLY_STOP, run.messages())  # the page after it holds nothing new
            del video.modes["status"]

        self.walk_after_a_broken_run(fail)

    def test_a_page_limit_or_a_page_failure_holds_the_next_early_stop_back(self):
        self.profile.upload(8)
        self.sync()

        def second_page_fails(index, body):
            return (500, b"{}") if json.loads(body)["pcursor"] else self.profile.page(index, body)

        cases = [("page limit", ["-p", "1"], self.profile.page, "[INFO] 已达到最大页数 1，爬取结束", 0),
                 ("page failure", [], second_page_fails, "[ERR] 第 2 页请求失败：HTTP状态码 500", 3)]
        for name, args, feed, end, status in cases:
            with self.subTest(name):
                # One new video keeps page 1 from ending the run early, so that it ends on
                # the page limit or the failure instead.
                self.profile.upload(1)
                self.svc.feed = feed
                self.assertIn(end, self.sync(*args, status=status).messages())
                self.svc.feed = self.profile.page
                run = self.sync()
                self.assertEqual(run.messages()[2], HELD_BACK)
                self.assertEqual(len([r for r in self.take_requests() if r[0] == "POST"]), self.profile.pages())
                self.assertNotIn(EARLY_STOP, run.messages())
                self.assertIn("[INFO] 无下一页游标，爬取结束", run.messages())
                self.assert_folder_holds(self.profile.order())

    def test_several_videos_at_once(self):
        # Workers of one page share the crawl's archive: every video recorded, the early stop
        # and its hold-back as with one video at a time.
        self.profile.per_page = 8
        vids = self.profile.upload(20)
        run = self.sync("-j", "4")
        self.assertEqual(run.messages()[-1], "[DONE] 爬取完成！累计完整下载视频 20 个，保存路径：videos/3x9k")
        self.assertEqual(sorted(self.records()), sorted(vids))
        self.assertEqual(self.query("SELECT clean FROM runs"), [(1,)])
        new = self.profile.upload(10)  # page 1 and two of page 2
        failing = new[0]
        self.svc.videos[failing + ".mp4"].modes["status"] = 404
        run = self.sync("-j", "4", status=1)
        requests = self.take_requests()
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), 3)
        self.assertEqual(sorted(self.video_requests(requests)), sorted(("GET", "/v/%s.mp4" % v) for v in new))
        self.assertEqual(run.messages()[-3:], [EARLY_STOP, "", "[DONE] 爬取完成！累计完整下载视频 9 个，保存路径：videos/3x9k"])
        del self.svc.videos[failing + ".mp4"].modes["status"]
        run = self.sync("-j", "4")
        self.assertEqual(run.messages()[2], HELD_BACK)
        requests = self.take_requests()
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), self.profile.pages())
        self.assertEqual(self.video_requests(requests), [("GET", "/v/%s.mp4" % failing)])
        self.assert_folder_holds(self.profile.order())
        self.assert_rerun_asks_one_page()

    # ---- files the archive knows of, and files it does not -------------------------------

    def test_a_deleted_or_changed_file_is_handled_as_without_sync(self):
        vids = self.profile.upload(8)
        self.sync()
        deleted, cut, renamed = vids[7], vids[6], vids[5]  # all on page 1
        os.remove(os.path.join(self.save_dir(), Profile.file_name(deleted)))
        with open(os.path.join(self.save_dir(), Profile.file_name(cut)), "r+b") as f:
            f.truncate(1200)
        # The creator edits a caption: the video stays saved under its first name.
        self.profile.captions[renamed] = "新的标题"
        run = self.sync()
        requests = self.video_requests(self.take_requests())
        self.assertEqual(requests, [("GET", "/v/%s.mp4" % deleted), ("HEAD", "/v/%s.mp4" % cut),
                                    ("GET", "/v/%s.mp4" % cut)])
        msgs = run.messages()
        self.assertEqual(msgs[4:11], [
            OUT_OF_STEP,
            "[DOWN] 开始下载：" + Profile.file_name(deleted), "[OK] 下载完成：" + SAVED + Profile.file_name(deleted),
            "[DOWN] 发现已下载部分文件，开始断点续传：" + Profile.file_name(cut),
            "[OK] 下载完成：" + SAVED + Profile.file_name(cut),
            SKIP + Profile.file_name(renamed), SKIP + Profile.file_name(vids[4])])
        # The folder and the archive were out of step on page 1: the run walks on to the end
        # of the feed (page 2, whose videos are skipped without a request).
        self.assertEqual(msgs[-7:-3], [SKIP + Profile.file_name(v) for v in vids[3::-1]])
        self.assertEqual(msgs[-3], "[INFO] 无下一页游标，爬取结束")
        self.assertFalse(os.path.exists(os.path.join(self.save_dir(), "新的标题_%s.mp4" % renamed)))
        self.assert_folder_holds(vids)
        self.assert_rerun_asks_one_page()

    def test_files_deleted_from_the_folder_are_fetched_again_on_every_page(self):
        # The archive says all twelve are saved, the folder holds none: the first page shows
        # that the two are out of step, so the run walks to the end of the feed.
        vids = self.profile.upload(12)
        self.sync()
        for vid in vids:
            os.remove(os.path.join(self.save_dir(), Profile.file_name(vid)))
        run = self.sync()
        requests = self.take_requests()
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), 3)
        self.assertEqual(sorted(self.video_requests(requests)), sorted(("GET", "/v/%s.mp4" % v) for v in vids))
        msgs = run.messages()
        self.assertNotIn(EARLY_STOP, msgs)
        self.assertEqual(msgs.count(OUT_OF_STEP), 1)
        self.assertEqual(msgs[-3:], ["[INFO] 无下一页游标，爬取结束", "",
                                     "[DONE] 爬取完成！累计完整下载视频 12 个，保存路径：videos/3x9k"])
        self.assert_folder_holds(vids)
        self.assertEqual(self.query("SELECT clean FROM runs ORDER BY id DESC LIMIT 1"), [(1,)])
        self.assert_rerun_asks_one_page()

        # The archive copied into a new folder, and one file of page 3 cut short: the cut
        # file's page is reached only because the first page is out of step.
        other = os.path.join(self.work_dir, "videos", "copy")
        os.makedirs(other)
        shutil.copy(self.archive_path(), os.path.join(other, ARCHIVE))
        for vid in vids[:-1]:
            shutil.copy(os.path.join(self.save_dir(), Profile.file_name(vid)), other)
        with open(os.path.join(other, Profile.file_name(vids[0])), "r+b") as f:
            f.truncate(1000)
        shutil.rmtree(self.save_dir())
        os.rename(other, self.save_dir())
        run = self.sync()
        requests = self.video_requests(self.take_requests())
        self.assertEqual(requests, [("GET", "/v/%s.mp4" % vids[-1]), ("HEAD", "/v/%s.mp4" % vids[0]),
                                    ("GET", "/v/%s.mp4" % vids[0])])
        self.assertNotIn(EARLY_STOP, run.messages())
        self.assert_folder_holds(vids)
        self.assert_rerun_asks_one_page()

    def test_an_empty_page_with_a_next_cursor_is_not_the_end(self):
        # A throttled answer in the middle of the feed: no videos, but a cursor. The crawl
        # ends there as always; the run is not clean, so the next one walks every page.
        vids = self.profile.upload(12)

        def second_page_empty(index, body):
            answer = self.profile.page(index, body)
            return dict(answer, feeds=[]) if json.loads(body)["pcursor"] == "4" else answer

        self.svc.feed = second_page_empty
        run = self.sync(status=3)
        self.assertEqual(run.messages()[-3:], ["[WARN] 本页没有视频，却仍有下一页游标，视频列表未结束，爬取结束：8", "",
                                               "[DONE] 爬取完成！累计完整下载视频 4 个，保存路径：videos/3x9k"])
        self.assertEqual(self.query("SELECT clean FROM runs"), [(0,)])
        self.svc.feed = self.profile.page
        run = self.sync()
        self.assertEqual(run.messages()[2], HELD_BACK)
        requests = self.take_requests()
        self.assertEqual(len([r for r in requests if r[0] == "POST"]), 3)
        self.assertEqual(sorted(self.video_requests(requests)), sorted(("GET", "/v/%s.mp4" % v) for v in vids[:8]))
        self.assert_folder_holds(vids)
        self.assert_rerun_asks_one_page()

        # At the true end of the feed (no cursor) an empty page still ends a clean run.
        self.svc.feed = lambda index, body: {"result": 1, "feeds": []}
        self.sync()
        self.assertEqual(self.query("SELECT clean FROM runs ORDER BY id DESC LIMIT 1"), [(1,)])

    def test_a_cursor_that_comes_back_leaves_the_run_unclean(self):
        vids = self.profile.upload(8)

        def looping(index, body):
            if index >= 12:
                return (500, b"{}")
            answer = self.profile.page(index, body)
            return dict(answer, pcursor="4")  # page 2 names itself as the next page

        self.svc.feed = looping
        run = self.sync(status=3)
        self.assertEqual(len([r for r in self.take_requests() if r[0] == "POST"]), 2)
        self.assertEqual(run.messages()[-3], "[WARN] 下一页游标已请求过，为避免无限循环，爬取结束：4")
        self.assertEqual(self.query("SELECT clean FROM runs"), [(0,)])
        self.svc.feed = self.profile.page
        self.assertEqual(self.sync().messages()[2], HELD_BACK)
        self.assert_folder_holds(vids)

    @wine.not_under_wine("makes its link with a POSIX symbolic link, which Wine shows to a Windows program as a "
                         "plain file")
    def test_a_link_at_a_recorded_name_is_never_taken_for_the_video(self):
        vids = self.profile.upload(4)
        self.sync()
        # Any file of the same size, outside the save folder, linked in at a recorded name.
        outside = os.path.join(self.root, "outside.bin")
        with open(outside, "wb") as f:
            f.write(b"x" * 3000)
        target = os.path.join(self.save_dir(), Profile.file_name(vids[2]))
        os.remove(target)
        os.symlink(outside, target)
        run = self.sync(status=1)  # the video at the link is one that failed
        msgs = run.messages()
        self.assertIn("[WARN] 解析视频失败：文件名处是符号链接，为安全起见不写入：" + Profile.file_name(vids[2]), msgs)
        self.assertNotIn(SKIP + Profile.file_name(vids[2]), msgs)
        self.assertNotIn(EARLY_STOP, msgs)
        with open(outside, "rb") as f:
            self.assertEqual(f.read(), b"x" * 3000)
        self.assertEqual(self.query("SELECT clean FROM runs ORDER BY id DESC LIMIT 1"), [(0,)])

    def test_a_name_recorded_for_another_id_is_never_written_over(self):
        # "x:1" is saved first; later "x1", whose name cleans to the same, appears above it.
        self.svc.add_video("a.mp4", video_bytes(3000, seed=1))
        self.svc.add_video("b.mp4", video_bytes(5000, seed=2))

        def element(vid, name):
            return {"photo": {"id": vid, "caption": "同名", "photoUrls": [{"url": self.svc.url("/v/" + name)}]}}

        self.svc.feed = [{"result": 1, "feeds": [element("x:1", "a.mp4")]}]
        self.sync()
        self.svc.feed, self.svc.feed_index = [{"result": 1, "feeds": [element("x1", "b.mp4"), element("x:1", "a.mp4")]}], 0
        run = self.sync()
        records = self.records()
        self.assertEqual(records["x:1"], ("同名_x1.mp4", 3000))
        self.assertRegex(records["x1"][0], r"^同名_x1_[0-9a-f]{8}\.mp4$")
        self.assertIn("[INFO] 文件名与另一个视频重复，改存为：" + records["x1"][0], run.messages())
        self.assertEqual(read_bytes(os.path.join(self.save_dir(), "同名_x1.mp4")), video_bytes(3000, seed=1))
        self.assertEqual(read_bytes(os.path.join(self.save_dir(), records["x1"][0])), video_bytes(5000, seed=2))
        self.assertEqual(self.video_requests(self.take_requests()), [("GET", "/v/b.mp4")])

    def test_one_id_twice_on_a_page_counts_the_same_at_any_jobs(self):
        # The same video listed twice with two captions: saved once, counted once, whatever -j.
        self.svc.pace = 1_000_000  # each transfer lasts long enough for the two to meet
        vids = self.profile.upload(3, size=300_000)
        twice = self.profile.upload(1, size=300_000)[0]
        self.profile.captions[twice] = "第一个标题"
        base = self.profile.page

        def listed_twice(index, body):
            answer = base(index, body)
            second = dict(self.profile.element(twice))
            second["photo"] = dict(second["photo"], caption="第二个标题")
            return dict(answer, feeds=answer["feeds"][:1] + [second] + answer["feeds"][1:])

        self.svc.feed = listed_twice
        outcomes = {}
        for jobs in ("1", "4"):
            shutil.rmtree(self.save_dir(), ignore_errors=True)
            run = self.sync("-j", jobs)
            outcomes[jobs] = (run.messages()[-1], sorted(os.listdir(self.save_dir())),
                              sorted(self.video_requests(self.take_requests())))
        self.assertEqual(outcomes["1"], outcomes["4"])
        self.assertEqual(outcomes["1"][0], "[DONE] 爬取完成！累计完整下载视频 4 个，保存路径：videos/3x9k")
        self.assertEqual(outcomes["1"][2], sorted(("GET", "/v/%s.mp4" % v) for v in vids + [twice]))

    def test_a_folder_filled_without_sync_is_adopted(self):
        vids = self.profile.upload(9)
        self.crawl()  # without sync mode: no archive is made
        self.assertNotIn(ARCHIVE, os.listdir(self.save_dir()))
        with open(os.path.join(self.save_dir(), Profile.file_name(vids[3])), "r+b") as f:
            f.truncate(10)
        run = self.sync()
        requests = self.video_requests(self.take_requests())
        # Each file is probed, as without sync; only the cut one is fetched.
        self.assertEqual(sorted(r for r in requests if r[0] == "HEAD"), sorted(("HEAD", "/v/%s.mp4" % v) for v in vids))
        self.assertEqual([r for r in requests if r[0] == "GET"], [("GET", "/v/%s.mp4" % vids[3])])
        self.assertNotIn(HELD_BACK, run.messages())
        self.assertEqual(sorted(self.records()), sorted(vids))
        self.assert_folder_holds(vids)
        self.assert_rerun_asks_one_page()

    def test_two_sync_crawls_of_one_user_at_once(self):
        # Both walk the same feed side by side: half of the videos are there already (both
        # probe and record them), half are new (one downloads each, the other passes it over
        # while it is being written). Both write the archive all the time.
        self.profile.per_page = 20
        vids = self.profile.upload(100, size=2000)
        self.crawl()
        for vid in vids[::2]:
            os.remove(os.path.join(self.save_dir(), Profile.file_name(vid)))
        self.take_requests()
        procs = [subprocess.Popen(self.command("-u", "3x9k", "-n", "--sync"), cwd=self.work_dir, env=self.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(2)]
        outs = [p.communicate(timeout=120) for p in procs]
        for p, (out, err) in zip(procs, outs):
            lines = out.decode()
            # A run that passed a video over while the other wrote it says so in its status.
            self.assertEqual(p.returncode, 1 if "正在由另一个任务下载" in lines else 0, err)
            self.assertNotIn("下载记录无法使用", lines)
            self.assertNotIn("[ERR]", lines)
            self.assertIn("[DONE] 爬取完成！", lines)
        self.assertEqual(self.query("PRAGMA integrity_check"), [("ok",)])
        self.assertEqual(sorted(self.records()), sorted(vids))
        self.assertEqual(len(self.query("SELECT id FROM runs")), 2)
        self.assert_folder_holds(vids)
        # A video passed over by one of them keeps that run from ending cleanly; the next run
        # then walks every page once, without a request for any video.
        run = self.sync()
        self.assertEqual(self.video_requests(self.take_requests()), [])
        self.assertEqual(run.messages()[-1], "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k")
        self.assert_rerun_asks_one_page()

    # ---- an archive that cannot be used ---------------------------------------------------

    def test_an_archive_that_cannot_be_used_leaves_the_crawl_as_without_sync(self):
        vids = self.profile.upload(6)

        def newer_version(path):
            db = sqlite3.connect(path)
            db.executescript("CREATE TABLE videos (x); PRAGMA user_version = 99;")
            db.close()

        def garbage(path):
            with open(path, "wb") as f:
                f.write(b"SQLite format 3\x00" + b"\xff" * 3000)

        def text(path):
            with open(path, "w") as f:
                f.write("not an archive\n")

        cases = [("damaged", garbage, "file is not a database"), ("text", text, "file is not a database"),
                 ("newer version", newer_version, "由更新版本的程序创建"),
                 ("a folder in its place", os.mkdir, "")]
        for name, make, reason in cases:
            with self.subTest(name):
                # the same folder twice: once without sync mode, once with the unusable archive
                runs = []
                for with_sync in (False, True):
                    shutil.rmtree(self.save_dir(), ignore_errors=True)
                    os.makedirs(self.save_dir())
                    for vid in vids[:3]:
                        with open(os.path.join(self.save_dir(), Profile.file_name(vid)), "wb") as f:
                            f.write(self.profile.data(vid)[:1500 if vid == vids[1] else None])
                    make(self.archive_path())
                    before = read_bytes(self.archive_path()) if os.path.isfile(self.archive_path()) else None
                    self.take_requests()
                    run = self.crawl("3x9k", "--sync") if with_sync else self.crawl()
                    runs.append((run.messages(), self.take_requests()))
                    if before is not None:
                        self.assertEqual(read_bytes(self.archive_path()), before)
                    self.assertEqual(sorted(n for n in os.listdir(self.save_dir()) if n.endswith(".mp4")),
                                     sorted(Profile.file_name(v) for v in vids), run.messages())
                (plain, plain_requests), (synced, synced_requests) = runs
                warn = synced[2]
                self.assertTrue(warn.startswith("[WARN] 下载记录无法使用：" + SAVED + ARCHIVE + "（"), warn)
                self.assertIn(reason, warn)
                self.assertTrue(warn.endswith("），本次按普通模式继续"), warn)
                self.assertEqual(synced[:2] + synced[3:], plain)
                self.assertEqual(synced_requests, plain_requests)
                self.assert_folder_holds(vids, archive=False)

    @unittest.skipIf(os.geteuid() == 0, "root writes into read-only folders")
    def test_a_read_only_folder_leaves_the_crawl_as_without_sync(self):
        vids = self.profile.upload(3)
        self.crawl()
        os.chmod(self.save_dir(), 0o555)
        self.addCleanup(os.chmod, self.save_dir(), 0o755)
        run = self.sync()
        msgs = run.messages()
        self.assertTrue(msgs[2].startswith("[WARN] 下载记录无法使用：" + SAVED + ARCHIVE + "（"), msgs)
        self.assertEqual(msgs[5:8], [SKIP + Profile.file_name(v) for v in self.profile.order()])
        self.assertEqual(sorted(r[0] for r in self.video_requests(self.take_requests())), ["HEAD"] * 3)
        self.assertNotIn(ARCHIVE, os.listdir(self.save_dir()))
        self.assert_folder_holds(vids, archive=False)

    # ---- switching it on -------------------------------------------------------------------

    def test_the_option_or_the_config_key_switches_sync_on(self):
        self.profile.upload(2)
        cases = [
            ("neither", "", [], False, None),
            ("config key", "sync: true\n", [], True, None),
            ("option over false", "sync: false\n", ["--sync"], True, None),
            ("false", "sync: false\n", [], False, None),
            ("null", "sync: null\n", [], False, None),
            ("text", "sync: 'yes'\n", [], False, '[WARN] 配置项 sync 应为 true 或 false，实际是："yes"，本次不使用同步模式'),
            ("number", "sync: 1\n", [], False, "[WARN] 配置项 sync 应为 true 或 false，实际是：1，本次不使用同步模式"),
            ("option over text", "sync: 'yes'\n", ["--sync"], True, None),
        ]
        for name, extra, args, synced, warning in cases:
            with self.subTest(name):
                shutil.rmtree(self.save_dir(), ignore_errors=True)
                self.write_config(config_text(self.svc.url("/feed"), extra=extra))
                run = self.crawl("3x9k", *args)
                self.assertEqual(os.path.exists(self.archive_path()), synced)
                msgs = run.messages()
                if warning:
                    self.assertEqual(msgs[2], warning)
                self.assertEqual(len([m for m in msgs if m.startswith("[WARN]")]), 1 if warning else 0, msgs)
                self.assertEqual(msgs[-1], "[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：videos/3x9k")

    def test_help_names_the_option(self):
        run = self.run_program("--help")
        self.assertEqual(run.returncode, 0)
        self.assertIn("--sync", run.stdout)


if __name__ == "__main__":
    unittest.main()

"""Never a wrong video: servers that behave like real ones (validators, caches that ignore
If-Range or hold an old copy, capped ranges, bodies encoded unasked or cut short without a
length, a probe that says 0, videos replaced or shrunk between runs), links planted at a
video's name, a reader that goes away, videos without a caption, and a video recorded only once
its bytes are on the disk. Each run ends with the right bytes on disk, or a correct prefix and
an honest line, and the next run completes or skips."""
import os
import random
import shutil
import sqlite3
import subprocess
import time
import unittest

from fake_service import FakeService, video_bytes
import wine
from harness import SAVED, ProgramTest, config_text

MiB = 1024 * 1024


def page(*items):
    return {"result": 1, "feeds": list(items), "pcursor": ""}


def item(url, caption="视频", vid="v1"):
    return {"photo": {"caption": caption, "id": vid, "photoUrls": [{"url": url}]}}


class IntegrityTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))

    def serve(self, *items):
        self.svc.feed = [page(*items)]
        self.svc.feed_index = 0

    def gets(self):
        return [dict(r["headers"]) for r in self.svc.requests_for("GET", "/v/")]


class ValidatedResumes(IntegrityTest):
    @wine.not_under_wine("the kept validator lives in an NTFS alternate data stream of the video, which Wine "
                         "stores as a file of its own beside the video")
    def test_a_video_replaced_between_runs_is_fetched_whole_never_mixed(self):
        for validator in ({"etag": '"v1"'}, {"last_modified": "Tue, 01 Dec 2026 10:00:00 GMT"}):
            with self.subTest(validator=validator):
                old, new = video_bytes(3 * MiB, seed=1), video_bytes(4 * MiB, seed=2)
                vid = "v%d" % len(self.svc.videos)
                name = vid + ".mp4"
                url = self.svc.add_video(name, old, truncate_after=MiB, **validator)
                self.serve(item(url, vid=vid))
                self.crawl()
                self.assertEqual(self.read("视频_%s" % name), old[:MiB])
                # Only the video: the validator is kept with the file, not beside it.
                self.assertEqual([n for n in os.listdir(self.save_dir()) if n.startswith("视频_" + name)],
                                 ["视频_" + name])

                changed = {k: (v.replace("v1", "v2") if k == "etag" else "Wed, 02 Dec 2026 10:00:00 GMT")
                           for k, v in validator.items()}
                self.svc.add_video(name, new, **changed)
                requests_before = len(self.gets())
                run = self.crawl()
                self.assertEqual(self.read("视频_%s" % name), new)
                sent = self.gets()[requests_before:]
                self.assertEqual(sent[-1].get("Range"), "bytes=%d-" % MiB)
                self.assertEqual(sent[-1].get("If-Range"), list(validator.values())[0])
                self.assertIn("[WARN] 服务器未按断点续传响应，重新下载完整文件：视频_%s" % name, run.messages())
                self.assertIn("[OK] 下载完成：" + SAVED + "视频_%s" % name, run.messages())

    @wine.not_under_wine("the kept validator lives in an NTFS alternate data stream of the video, which Wine "
                         "stores as a file of its own beside the video")
    def test_a_cache_that_ignores_if_range_never_mixes_two_videos(self):
        # Both versions have the same size: only the validator tells them apart.
        old, new = video_bytes(3 * MiB, seed=21), video_bytes(3 * MiB, seed=22)
        url = self.svc.add_video("c.mp4", old, truncate_after=MiB, etag='"v1"')
        self.serve(item(url))
        self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), old[:MiB])
        self.svc.add_video("c.mp4", new, etag='"v2"', ignore_if_range=True)
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), new)
        sent = self.gets()[-2:]
        self.assertEqual([(g.get("Range"), g.get("If-Range")) for g in sent], [("bytes=%d-" % MiB, '"v1"'), (None, None)])
        self.assertIn("[WARN] 服务器未按断点续传响应，重新下载完整文件：视频_v1.mp4", run.messages())
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_v1.mp4", run.messages())

    def test_a_partial_answer_of_another_size_than_probed_is_never_appended(self):
        # A cache holds an older copy of another size and answers ranges from it.
        new, stale = video_bytes(3 * MiB, seed=23), video_bytes(2 * MiB, seed=24)
        url = self.svc.add_video("s.mp4", new, stale_ranges=stale)
        self.serve(item(url))
        self.place("视频_v1.mp4", new[:500000])
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), new)
        self.assertEqual([g.get("Range") for g in self.gets()], ["bytes=500000-", None])
        self.assertIn("[WARN] 服务器未按断点续传响应，重新下载完整文件：视频_v1.mp4", run.messages())

    def test_the_same_video_resumes_with_its_validator(self):
        data = video_bytes(3 * MiB, seed=3)
        url = self.svc.add_video("same.mp4", data, truncate_after=MiB + 5, etag='"same"')
        self.serve(item(url))
        self.crawl()
        self.svc.videos["same.mp4"].modes = {"etag": '"same"'}
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        self.assertEqual(self.gets()[-1].get("If-Range"), '"same"')
        self.assertNotIn("[WARN] 服务器未按断点续传响应，重新下载完整文件：视频_v1.mp4", run.messages())

    def test_without_a_validator_the_resume_asks_as_before(self):
        data = video_bytes(2 * MiB, seed=4)
        url = self.svc.add_video("plain.mp4", data, truncate_after=MiB)
        self.serve(item(url))
        self.crawl()
        self.svc.videos["plain.mp4"].modes = {}
        self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        last = self.gets()[-1]
        self.assertEqual(last.get("Range"), "bytes=%d-" % MiB)
        self.assertNotIn("If-Range", last)


class ProbesAndLengths(IntegrityTest):
    def test_a_probe_that_says_0_lets_the_ranged_request_decide(self):
        data = video_bytes(2 * MiB, seed=20)
        url = self.svc.add_video("zero.mp4", data, head_length=0)
        self.serve(item(url))
        self.place("视频_v1.mp4", data[:500000])
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        self.assertEqual([g.get("Range") for g in self.gets()], ["bytes=500000-"])
        self.assertIn("[DOWN] 发现已下载部分文件，开始断点续传：视频_v1.mp4", run.messages())
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_v1.mp4", run.messages())
        # The complete file is still known for one: its ranged request is answered with 416.
        run = self.crawl()
        self.assertIn("[OK] 已完整下载，跳过：视频_v1.mp4", run.messages())
        self.assertEqual(self.read("视频_v1.mp4"), data)

    def test_a_body_cut_short_without_a_length_is_not_complete(self):
        # The probe announced 2 MiB; the whole-file answer to the resume has no length and ends
        # after 1 MiB.
        data = video_bytes(2 * MiB, seed=25)
        url = self.svc.add_video("cut.mp4", data, ignore_range=True, no_length=True, truncate_after=MiB)
        self.serve(item(url))
        self.place("视频_v1.mp4", data[:500000])
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data[:MiB])
        self.assertIn("[WARN] 续传未完成，下次可继续下载：" + SAVED + "视频_v1.mp4", run.messages())
        self.assertNotIn("[OK] 下载完成：" + SAVED + "视频_v1.mp4", run.messages())
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k", run.messages())
        self.svc.videos["cut.mp4"].modes = {}
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())


class CappedRanges(IntegrityTest):
    def test_a_capped_partial_answer_is_followed_by_the_next_range(self):
        data = video_bytes(3 * MiB, seed=5)
        url = self.svc.add_video("cap.mp4", data, cap_206=MiB)
        self.serve(item(url))
        self.place("视频_v1.mp4", data[:100000])
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        self.assertEqual([g.get("Range") for g in self.gets()],
                         ["bytes=100000-", "bytes=1148576-", "bytes=2197152-"])
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_v1.mp4", run.messages())
        self.assertTrue(run.progress()[-1].endswith("[PROG] 进度：100.0% (3.00MB/3.00MB)"), run.progress()[-3:])
        # The next run finds it complete.
        run = self.crawl()
        self.assertIn("[OK] 已完整下载，跳过：视频_v1.mp4", run.messages())


class EncodedBodies(IntegrityTest):
    def test_an_encoded_video_is_saved_decoded_and_never_resumed_by_offset(self):
        data = video_bytes(2 * MiB, seed=6)
        url = self.svc.add_video("gz.mp4", data, gzip_always=True)
        self.serve(item(url, vid="fresh"), item(url, vid="partial"))
        self.place("视频_partial.mp4", data[:300000])
        run = self.crawl()
        self.assertEqual(self.read("视频_fresh.mp4"), data)
        self.assertEqual(self.read("视频_partial.mp4"), data)
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_fresh.mp4", run.messages())
        self.assertIn("[OK] 下载完成：" + SAVED + "视频_partial.mp4", run.messages())
        # The partial file's ranged answer came encoded: it was asked for again, whole.
        self.assertEqual([g.get("Range") for g in self.gets()], [None, "bytes=300000-", None])
        for g in self.gets():
            self.assertNotIn("Accept-Encoding", g)


    @wine.not_under_wine("seen under Wine: the video fetched again after the broken-off answer ends short of its "
                         "source (open fault)")
    def test_an_encoded_partial_answer_is_ended_at_once(self):
        # Bytes that gzip cannot shrink, sent slowly: the rest of the encoded answer is not
        # waited for before the whole video is asked for.
        data = random.Random(26).randbytes(3 * MiB)
        url = self.svc.add_video("gz2.mp4", data, script=[{"gzip_always": True, "trickle_seconds": 0.05}])
        self.serve(item(url))
        self.place("视频_v1.mp4", data[:500000])
        run = self.crawl()
        self.assertEqual(self.read("视频_v1.mp4"), data)
        ranged, whole = self.svc.requests_for("GET", "/v/")
        self.assertEqual((dict(ranged["headers"]).get("Range"), dict(whole["headers"]).get("Range")),
                         ("bytes=500000-", None))
        # The fake notices the client gone at its next write.
        deadline = time.monotonic() + 10
        while not ranged["cut_by_client"] and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(ranged["cut_by_client"], "the encoded answer was received to its end")
        self.assertFalse(whole["cut_by_client"])
        self.assertIn("[WARN] 服务器未按断点续传响应，重新下载完整文件：视频_v1.mp4", run.messages())


@unittest.skipUnless(shutil.which("strace") and not wine.LOADER, "watches the program's system calls with strace")
class FlushedBeforeRecorded(IntegrityTest):
    def command(self, *args):
        # LeakSanitizer cannot run under ptrace: in a sanitizer build the traced program looks
        # for leaks no more (every other test still does).
        env = []
        if "ASAN_OPTIONS" in os.environ:
            env = ["env", "ASAN_OPTIONS=" + os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"]
        return ["strace", "-f", "-qq", "-y", "-e", "trace=write,pwrite64,fsync,fdatasync", "-o", self.trace] + \
            env + super().command(*args)

    def traced_run(self, *options, whole_before=False, **modes):
        """The run's system calls on files (each without its process id), and the indexes of
        those on the video file."""
        self.trace = os.path.join(self.root, "trace.txt")
        data = video_bytes(300000, seed=27)
        self.serve(item(self.svc.add_video("f.mp4", data, **modes), caption="video"))
        if whole_before:
            self.place("video_v1.mp4", data)
        run = self.crawl("3x9k", *options)
        self.assertEqual(self.read("video_v1.mp4"), data)
        with open(self.trace, encoding="utf-8", errors="replace") as f:
            calls = [line.split(None, 1)[1] for line in f if len(line.split(None, 1)) == 2]
        return run, calls, [i for i, c in enumerate(calls) if "video_v1.mp4>" in c.split(",")[0]]

    def test_a_video_reaches_the_disk_before_it_is_recorded(self):
        run, calls, video = self.traced_run("--sync")
        last_write = max(i for i in video if calls[i].startswith("write("))
        flushed = [i for i in video if calls[i].startswith(("fsync(", "fdatasync("))]
        archive = [i for i, c in enumerate(calls) if ".kuaishou-dl.sqlite3" in c.split(",")[0] and i > last_write]
        self.assertTrue(flushed, "the video file was never flushed to the disk")
        self.assertTrue(archive, run.messages())
        self.assertLess(last_write, flushed[0])
        self.assertLess(flushed[0], archive[0])

    def test_a_file_found_whole_reaches_the_disk_before_it_is_recorded(self):
        # A file left by a run that never flushed it (stopped by a power cut before the disk
        # had it) is recorded by this one: it is flushed first, whichever check found it whole.
        for name, modes in (("by the size check", {}), ("by a 416", {"head_no_length": True})):
            with self.subTest(name):
                shutil.rmtree(self.save_dir(), ignore_errors=True)
                run, calls, video = self.traced_run("--sync", whole_before=True, **modes)
                self.assertIn("[OK] 已完整下载，跳过：video_v1.mp4", run.messages())
                self.assertFalse([calls[i] for i in video if calls[i].startswith("write(")])
                flushed = [i for i in video if calls[i].startswith(("fsync(", "fdatasync("))]
                self.assertTrue(flushed, "the video file was never flushed to the disk")
                archive = [i for i, c in enumerate(calls) if ".kuaishou-dl.sqlite3" in c.split(",")[0]]
                self.assertTrue([i for i in archive if i > flushed[0]], "nothing was recorded after the flush")
                db = sqlite3.connect(os.path.join(self.save_dir(), ".kuaishou-dl.sqlite3"))
                self.addCleanup(db.close)
                self.assertEqual(db.execute("SELECT file_name, size FROM videos").fetchall(),
                                 [("video_v1.mp4", 300000)])

    def test_a_run_that_records_nothing_does_not_wait_for_the_disk(self):
        _, calls, video = self.traced_run()
        self.assertTrue(any(calls[i].startswith("write(") for i in video))
        self.assertFalse([calls[i] for i in video if calls[i].startswith(("fsync(", "fdatasync("))])


@wine.not_under_wine("makes its links with POSIX symbolic links, which Wine shows to a Windows program as plain "
                     "files and folders")
class LinksAtTheName(IntegrityTest):
    def tree(self):
        out = {}
        for folder, dirs, files in os.walk(self.root):
            for n in files:
                p = os.path.join(folder, n)
                out[os.path.relpath(p, self.root)] = os.lstat(p).st_size
        return out

    def test_a_link_at_a_video_name_is_never_written_through(self):
        data = video_bytes(200000, seed=7)
        url = self.svc.add_video("l.mp4", data)
        outside = os.path.join(self.root, "outside.txt")
        with open(outside, "wb") as f:
            f.write(b"precious")
        os.makedirs(self.save_dir())
        os.symlink(outside, self.path("视频_to-file.mp4"))
        os.symlink(os.path.join(self.root, "created-by-link.mp4"), self.path("视频_dangling.mp4"))
        self.serve(item(url, vid="to-file"), item(url, vid="dangling"), item(url, vid="normal"))
        before = self.tree()
        run = self.crawl()
        for vid in ("to-file", "dangling"):
            self.assertIn("[WARN] 解析视频失败：文件名处是符号链接，为安全起见不写入：视频_%s.mp4" % vid, run.messages())
        after = self.tree()
        self.assertEqual({k: v for k, v in after.items() if not k.startswith("prog/")},
                         dict({k: v for k, v in before.items() if not k.startswith("prog/")},
                              **{"work/" + SAVED + "视频_normal.mp4": len(data)}))
        with open(outside, "rb") as f:
            self.assertEqual(f.read(), b"precious")
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：videos/3x9k", run.messages())

    def test_a_save_folder_that_is_a_link_keeps_working(self):
        data = video_bytes(100000, seed=8)
        url = self.svc.add_video("f.mp4", data)
        real = os.path.join(self.root, "real-folder")
        os.makedirs(real)
        os.makedirs(os.path.dirname(self.save_dir()))
        os.symlink(real, self.save_dir())
        self.serve(item(url))
        self.crawl()
        with open(os.path.join(real, "视频_v1.mp4"), "rb") as f:
            self.assertEqual(f.read(), data)


class ClosedReader(IntegrityTest):
    def test_a_reader_that_goes_away_does_not_end_the_crawl(self):
        videos = [video_bytes(400000, seed=10 + i) for i in range(3)]
        self.serve(*[item(self.svc.add_video("r%d.mp4" % i, d), vid="r%d" % i) for i, d in enumerate(videos)])
        producer = subprocess.Popen(self.command("-u", "3x9k", "-n"), cwd=self.work_dir, env=self.env(),
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        first = producer.stdout.readline()  # `| head -1`
        producer.stdout.close()
        _, err = producer.communicate(timeout=120)
        self.assertTrue(first)
        self.assertEqual(producer.returncode, 0, err[-2000:])
        for i, d in enumerate(videos):
            self.assertEqual(self.read("视频_r%d.mp4" % i), d)
        log = [f for f in os.listdir(self.program_dir) if f.endswith(".log")]
        with open(os.path.join(self.program_dir, log[0]), encoding="utf-8") as f:
            self.assertTrue(f.read().rstrip("\r\n").endswith("[DONE] 爬取完成！累计完整下载视频 3 个，保存路径：videos/3x9k"))


class UntitledVideos(IntegrityTest):
    def test_a_caption_less_video_keeps_its_first_name(self):
        data = video_bytes(2 * MiB, seed=11)
        url = self.svc.add_video("u.mp4", data)
        self.place("无标题_1700000200_u1.mp4", data[:MiB])
        self.place("无标题_1700000100_u1.mp4", data[:1000])  # the earliest of two is the one
        self.place("无标题_1700000000_other.mp4", b"x")
        self.serve(item(url, caption="  \n ", vid="u1"))
        run = self.crawl()
        self.assertEqual(self.read("无标题_1700000100_u1.mp4"), data)
        self.assertIn("[DOWN] 发现已下载部分文件，开始断点续传：无标题_1700000100_u1.mp4", run.messages())
        self.assertEqual(sorted(os.listdir(self.save_dir())),
                         ["无标题_1700000000_other.mp4", "无标题_1700000100_u1.mp4", "无标题_1700000200_u1.mp4"])
        time.sleep(1.1)
        run = self.crawl()
        self.assertIn("[OK] 已完整下载，跳过：无标题_1700000100_u1.mp4", run.messages())
        self.assertEqual(len(os.listdir(self.save_dir())), 3)

    def test_a_new_caption_less_video_gets_the_time_of_its_run(self):
        data = video_bytes(1000, seed=12)
        url = self.svc.add_video("n.mp4", data)
        self.serve(item(url, caption="", vid="n1"))
        started = int(time.time())
        self.crawl()
        names = os.listdir(self.save_dir())
        self.assertEqual(len(names), 1)
        stamp = int(names[0][len("无标题_"):-len("_n1.mp4")])
        self.assertTrue(started <= stamp <= int(time.time()), names)

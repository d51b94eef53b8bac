"""A folder kept as a library, through the real executable against the local fake: files that
carry their publish time, names from the file_name template, and the files made beside each
whole video (the feed's element as JSON, the cover, a Kodi-style NFO, the creator's avatar)."""
import json
import os
import signal
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

import wine
from fake_service import FakeService, library_fields, video_bytes
from harness import SAVED, ProgramTest, config_text

# 2024-03-05 12:34:56 UTC and two days later: noon, so that the local date is the same in the
# zones of whole hours from -11 to +11.
T1, T2, T3 = 1709642096000, 1709814896000, 1709901296000
JPEG = b"\xff\xd8\xff\xe0" + b"jpeg" * 100
PNG = b"\x89PNG\r\n\x1a\n" + b"png" * 100
WEBP = b"RIFF\x00\x00\x00\x00WEBP" + b"webp" * 100
AVATAR = b"\xff\xd8\xff\xe0" + b"avatar" * 50
ALL = ("--metadata", "info_json,cover,nfo")
SIDECAR_SUFFIXES = (".info.json", ".nfo", ".jpg", ".png", ".webp")


class LibraryTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))
        self.data = {}

    def element(self, vid, caption, size=3000, **fields):
        self.data[vid] = video_bytes(size, seed=len(self.data) + 1)
        url = self.svc.add_video(vid + ".mp4", self.data[vid], **fields.pop("modes", {}))
        element = {"photo": {"id": vid, "caption": caption, "photoUrls": [{"url": url}]}}
        return library_fields(self.svc, element, vid, **fields) if fields else element

    def page(self, elements):
        self.svc.feed = [{"result": 1, "feeds": elements, "pcursor": ""}]

    def rich_page(self):
        avatar = self.svc.add_video("avatar.jpg", AVATAR, content_type="image/jpeg")
        author = ("3x9k", "作者 <名>", avatar)
        elements = [
            self.element("v1", "第一行 <b>&\n第二行 😀", timestamp_ms=T1, cover=(JPEG, "image/jpeg"), duration_ms=95000,
                         author=author),
            self.element("v2", "二", timestamp_ms=T2, cover=(PNG, "image/png; charset=binary"), author=author),
            self.element("v3", "三", timestamp_ms=T3, cover=(WEBP, "image/webp"), author=author),
        ]
        self.page(elements)
        return elements

    def requests(self):
        with self.svc.lock:
            taken = [(r["method"], r["path"].rsplit("/", 1)[-1], r["connection"]) for r in self.svc.requests]
            self.svc.requests.clear()
        return taken

    def run_ok(self, *extra, status=0):
        self.requests()
        run = self.crawl("3x9k", *extra)
        self.assertEqual(run.returncode, status, run.messages()[-8:] + [run.stderr[-2000:]])
        return run

    def mtime(self, name):
        return int(os.stat(self.path(name)).st_mtime)

    def listing(self):
        return sorted(n for n in os.listdir(self.save_dir()) if not n.startswith(".kuaishou-dl"))


class FileTimeAndDefaultRun(LibraryTest):
    def test_default_run_has_todays_lines_and_files_and_the_publish_time(self):
        plain = [self.element("v1", "一"), self.element("v2", "二")]
        self.page(plain)
        before = self.run_ok().messages()
        before_files = self.listing()
        os.rename(self.save_dir(), self.save_dir() + ".plain")
        rich = [library_fields(self.svc, json.loads(json.dumps(e)), e["photo"]["id"], timestamp_ms=t,
                               cover=(JPEG, "image/jpeg"), duration_ms=1000, author=("3x9k", "作者", None))
                for e, t in zip(plain, (T1, T2))]
        self.page(rich)
        run = self.run_ok()
        self.assertEqual(run.messages(), before)
        self.assertEqual(self.listing(), before_files)
        self.assertEqual(self.listing(), ["一_v1.mp4", "二_v2.mp4"])
        self.assertEqual(self.mtime("一_v1.mp4"), T1 // 1000)
        self.assertEqual(self.mtime("二_v2.mp4"), T2 // 1000)
        # Only the videos were asked for: no cover without --metadata.
        self.assertEqual(sorted(r[1] for r in self.requests() if r[0] == "GET"), ["v1.mp4", "v2.mp4"])

    def test_file_time_download_keeps_the_time_of_writing(self):
        self.write_config(config_text(self.svc.url("/feed"), extra="file_time: download\n"))
        self.page([self.element("v1", "一", timestamp_ms=T1)])
        started = time.time()
        self.run_ok()
        self.assertGreaterEqual(self.mtime("一_v1.mp4"), int(started) - 2)

    def test_a_skipped_complete_file_gets_its_time_without_a_video_request(self):
        self.page([self.element("v1", "一", timestamp_ms=T1)])
        self.place("一_v1.mp4", self.data["v1"])
        run = self.run_ok()
        self.assertIn("[OK] 已完整下载，跳过：一_v1.mp4", run.messages())
        self.assertEqual(self.mtime("一_v1.mp4"), T1 // 1000)
        self.assertEqual([r[0] for r in self.requests()], ["POST", "HEAD"])

    def test_a_partial_file_keeps_its_own_time(self):
        self.page([self.element("v1", "一", timestamp_ms=T1, modes={"truncate_after": 1000})])
        started = time.time()
        self.run_ok(status=1)
        self.assertEqual(os.path.getsize(self.path("一_v1.mp4")), 1000)
        self.assertGreaterEqual(self.mtime("一_v1.mp4"), int(started) - 2)

    def test_a_malformed_field_is_named_once_and_the_video_is_saved(self):
        elements = [self.element("v1", "一"), self.element("v2", "二")]
        for e in elements:
            e["photo"]["timestamp"] = "昨天"
        elements[1]["author"] = "作者"
        self.page(elements)
        run = self.run_ok("-j", "2")
        warnings = [m for m in run.messages() if m.startswith("[WARN]")]
        self.assertEqual(warnings, ["[WARN] 视频信息字段 photo.timestamp 格式不对，已忽略（本次爬取不再提示）",
                                    "[WARN] 视频信息字段 author 格式不对，已忽略（本次爬取不再提示）"])
        self.assertEqual(self.listing(), ["一_v1.mp4", "二_v2.mp4"])


class NamesFromTheTemplate(LibraryTest):
    def test_date_first_names_and_a_missing_publish_time(self):
        self.write_config(config_text(self.svc.url("/feed"), extra="file_name: '{date}_{title}_{id} {{{author}}}'\n"))
        self.page([self.element("v1", "一", timestamp_ms=T1, author=("3x9k", "作/者", None)),
                   self.element("v2", "二")])
        run = self.run_ok()
        self.assertEqual(self.listing(), ["0000-00-00_二_v2 {}.mp4", "2024-03-05_一_v1 {作者}.mp4"])
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：videos/3x9k", run.messages())
        # The archive and the skip rules go by id: a second run skips both.
        run = self.run_ok()
        self.assertIn("[OK] 已完整下载，跳过：2024-03-05_一_v1 {作者}.mp4", run.messages())

    def test_a_template_that_cannot_name_files_fails_the_load(self):
        for value, error in [("'{date}_{title}'", "配置项 file_name 模板错误：必须含有 {id}，否则不同视频会得到同一个文件名"),
                             ("'{title}_{id}_{views}'", "配置项 file_name 模板错误：不支持的占位符 {views}，"
                                                         "只能使用 {title} {id} {date} {time} {user_id} {author}"),
                             ("'{title_{id}'", "配置项 file_name 模板错误：不支持的占位符 {title_{id}，"
                                               "只能使用 {title} {id} {date} {time} {user_id} {author}"),
                             ("'{id}}'", "配置项 file_name 模板错误：单独的右花括号 '}'（位置 4）")]:
            self.write_config(config_text(self.svc.url("/feed"), extra="file_name: %s\n" % value))
            run = self.crawl()
            self.assertEqual(run.returncode, 4, value)
            self.assertEqual(run.messages()[0], "配置加载失败：" + error + "（请确保config.yaml在程序目录）")


class Sidecars(LibraryTest):
    def assert_sidecars(self, elements):
        names = {"v1": "第一行 b& 第二行 😀_v1", "v2": "二_v2", "v3": "三_v3"}
        covers = {"v1": (".jpg", JPEG), "v2": (".png", PNG), "v3": (".webp", WEBP)}
        for element, stamp in zip(elements, (T1, T2, T3)):
            vid = element["photo"]["id"]
            stem = names[vid]
            with open(self.path(stem + ".info.json"), encoding="utf-8") as f:
                self.assertEqual(json.load(f), element)
            extension, data = covers[vid]
            self.assertEqual(self.read(stem + extension), data)
            nfo = ElementTree.parse(self.path(stem + ".nfo")).getroot()
            self.assertEqual(nfo.tag, "movie")
            caption = element["photo"]["caption"]
            self.assertEqual(nfo.findtext("title"), caption.split("\n")[0].strip())
            self.assertEqual(nfo.findtext("plot"), caption)
            self.assertEqual(nfo.findtext("premiered"), time.strftime("%Y-%m-%d", time.localtime(stamp // 1000)))
            self.assertRegex(nfo.findtext("dateadded"), r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
            self.assertEqual(nfo.findtext("studio"), "作者 <名>")
            unique = nfo.find("uniqueid")
            self.assertEqual((unique.text, unique.get("type"), unique.get("default")), (vid, "kuaishou", "true"))
            self.assertEqual(nfo.findtext("runtime"), "2" if vid == "v1" else None)
            for name in (stem + ".mp4", stem + ".info.json", stem + extension, stem + ".nfo"):
                self.assertEqual(self.mtime(name), stamp // 1000, name)
        self.assertEqual(self.read("poster.jpg"), AVATAR)

    def test_three_sidecars_for_a_page_of_videos(self):
        elements = self.rich_page()
        run = self.run_ok(*ALL, "-j", "3")
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 3 个，保存路径：videos/3x9k", run.messages())
        self.assertEqual([m for m in run.messages() if m.startswith("[WARN]")], [])
        self.assert_sidecars(elements)
        self.assertEqual(len(self.listing()), 3 * 4 + 1)
        # One request per cover (and one for the avatar), each on its video's connection while
        # three videos download at once.
        requests = self.requests()
        gets = [r for r in requests if r[0] == "GET"]
        self.assertEqual(sorted(r[1] for r in gets),
                         ["avatar.jpg", "v1.cover", "v1.mp4", "v2.cover", "v2.mp4", "v3.cover", "v3.mp4"])
        connection = {name: conn for _, name, conn in gets}
        for vid in ("v1", "v2", "v3"):
            self.assertEqual(connection[vid + ".cover"], connection[vid + ".mp4"], vid)

    def test_the_key_asks_for_them_and_the_option_wins(self):
        self.rich_page()
        self.write_config(config_text(self.svc.url("/feed"), extra="metadata: [nfo]\n"))
        self.run_ok("-j", "3")
        self.assertEqual(self.listing(), sorted(["poster.jpg", "二_v2.mp4", "二_v2.nfo", "三_v3.mp4", "三_v3.nfo",
                                                 "第一行 b& 第二行 😀_v1.mp4", "第一行 b& 第二行 😀_v1.nfo"]))
        os.remove(self.path("二_v2.nfo"))
        self.run_ok("--metadata", "info_json", "-j", "3")
        self.assertFalse(os.path.exists(self.path("二_v2.nfo")))
        self.assertTrue(os.path.exists(self.path("二_v2.info.json")))

    def test_a_cover_that_fails_gives_its_line_and_status_one_with_the_video_saved(self):
        self.rich_page()
        self.svc.videos["v2.cover"].modes = {"status": 404}
        run = self.run_ok(*ALL, status=1)
        self.assertIn("[WARN] 封面下载失败：二_v2（HTTP状态码 404）", run.messages())
        self.assertEqual(self.read("二_v2.mp4"), self.data["v2"])
        self.assertTrue(os.path.exists(self.path("二_v2.nfo")))
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 3 个，保存路径：videos/3x9k", run.messages())
        # The next run makes the missing cover alone: the videos are only probed.
        self.svc.videos["v2.cover"].modes = {"content_type": "image/png"}
        run = self.run_ok(*ALL)
        self.assertEqual(self.read("二_v2.png"), PNG)
        self.assertEqual(sorted(r[1] for r in self.requests() if r[0] == "GET"), ["v2.cover"])

    def test_a_second_run_makes_a_deleted_sidecar_again_without_a_video_request(self):
        elements = self.rich_page()
        self.run_ok(*ALL)
        for name in ("二_v2.nfo", "三_v3.webp", "第一行 b& 第二行 😀_v1.info.json", "poster.jpg"):
            os.remove(self.path(name))
        run = self.run_ok(*ALL)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3x9k", run.messages())
        self.assert_sidecars(elements)
        self.assertEqual(sorted(r[1] for r in self.requests() if r[0] == "GET"), ["avatar.jpg", "v3.cover"])

    def test_sync_rerun_with_every_sidecar_present_is_one_feed_request(self):
        elements = self.rich_page()
        self.run_ok("--sync", *ALL)
        self.assertEqual(len(self.listing()), 13)
        self.run_ok("--sync", *ALL)
        self.assertEqual([r[0] for r in self.requests()], ["POST"])
        # A sidecar deleted since: made again from the folder, still without a video request.
        os.remove(self.path("三_v3.nfo"))
        os.remove(self.path("二_v2.png"))
        self.run_ok("--sync", *ALL)
        self.assertEqual([r[:2] for r in self.requests()], [("POST", "feed"), ("GET", "v2.cover")])
        self.assert_sidecars(elements)

    def test_a_sidecar_at_a_link_is_never_written_through(self):
        if wine.LOADER:
            self.skipTest("symbolic links of the Linux side")
        self.rich_page()
        os.makedirs(self.save_dir())
        outside = os.path.join(self.root, "outside.nfo")
        with open(outside, "w") as f:
            f.write("mine")
        os.symlink(outside, self.path("二_v2.nfo"))
        self.run_ok(*ALL)
        with open(outside) as f:
            self.assertEqual(f.read(), "mine")
        self.assertTrue(os.path.islink(self.path("二_v2.nfo")))


@wine.not_under_wine("kills the program with SIGKILL, a POSIX signal")
class KilledRun(LibraryTest):
    def test_a_killed_run_leaves_no_sidecar_of_a_partial_video(self):
        self.page([self.element("v1", "一", size=4 * 1024 * 1024, timestamp_ms=T1, cover=(JPEG, "image/jpeg"),
                                author=("3x9k", "作者", self.svc.add_video("avatar.jpg", AVATAR)),
                                modes={"trickle_seconds": 0.05})])
        p = subprocess.Popen(self.command("-u", "3x9k", "-n", *ALL), cwd=self.work_dir, env=self.env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while time.time() < deadline and not (os.path.exists(self.path("一_v1.mp4"))
                                              and os.path.getsize(self.path("一_v1.mp4")) > 0):
            time.sleep(0.05)
        p.send_signal(signal.SIGKILL)
        p.communicate()
        size = os.path.getsize(self.path("一_v1.mp4"))
        self.assertLess(size, len(self.data["v1"]))
        self.assertEqual(self.listing(), ["一_v1.mp4"])
        self.assertNotEqual(self.mtime("一_v1.mp4"), T1 // 1000)


if __name__ == "__main__":
    unittest.main()

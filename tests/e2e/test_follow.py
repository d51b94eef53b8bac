"""Following several creators through the real executable: the follow list, -u given more than
once, --all, the summary of a run of several creators, the exit status of every outcome, the
connections kept from one creator to the next, Ctrl+C, and two runs of one list at once."""
import json
import os
import signal
import subprocess
import time
import unittest

import wine
from fake_service import FakeService, make_test_ca, video_bytes
from harness import ProgramTest, config_text


def shown(path):
    """A path as the program names it (under Wine, as a Windows program sees it)."""
    return wine.windows_path(path) if wine.LOADER else path

KiB = 1024
MiB = 1024 * 1024


class Creators:
    """Every creator's profile on the fake, answered by the user id and cursor of each feed
    request: `pages[user]` is a list of pages, each a list of video names on the host (or a
    whole answer: a dict, or a (status, body) tuple). The cursor is the next page's index."""

    def __init__(self, svc):
        self.svc = svc
        self.pages = {}
        svc.feed = self.answer

    def add(self, user, *pages, size=2000):
        made = []
        for videos in pages:
            if isinstance(videos, list):
                for name in videos:
                    if name not in self.svc.videos:
                        self.svc.add_video(name, video_bytes(size, seed=len(self.svc.videos) + 1))
            made.append(videos)
        self.pages[user] = made

    def answer(self, index, body):
        request = json.loads(body)
        pages = self.pages.get(request["user_id"], [[]])
        at = int(request["pcursor"] or 0)
        videos = pages[at]
        if not isinstance(videos, list):
            return videos
        feeds = [{"photo": {"id": name[:-4], "caption": "视频",
                            "photoUrls": [{"url": self.svc.url("/v/" + name)}]}} for name in videos]
        return {"result": 1, "feeds": feeds, "pcursor": str(at + 1) if at + 1 < len(pages) else ""}

    def feed_users(self):
        return [json.loads(r["body"])["user_id"] for r in self.svc.requests_for("POST")]


def banner(k, n, label):
    return "[INFO] ===== 用户 %d/%d：%s" % (k, n, label)


class FollowTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.creators = Creators(self.svc)
        self.write_config(config_text(self.svc.url("/feed")))

    def write_follow(self, text, name="follow.txt", folder=None):
        path = os.path.join(folder or self.program_dir, name)
        with open(path, "wb") as f:
            f.write(text.encode("utf-8") if isinstance(text, str) else text)
        return path

    def saved_equal(self, user, name):
        with open(self.path("视频_%s" % name, user), "rb") as f:
            return f.read() == self.svc.videos[name].data

    def summary(self, run):
        messages = run.messages()
        start = [k for k, m in enumerate(messages) if m.startswith("[INFO] ===== 汇总：")]
        return messages[start[-1]:] if start else []


class FollowList(FollowTest):
    def test_a_list_with_bom_crlf_comments_names_and_a_repeat_runs_in_file_order(self):
        self.creators.add("3xa", ["a1.mp4", "a2.mp4"])
        self.creators.add("3xb", ["b1.mp4"], ["b2.mp4"])
        self.creators.add("3xc", [])
        self.write_follow(b"\xef\xbb\xbf# \xe6\x88\x91\xe5\x85\xb3\xe6\xb3\xa8\xe7\x9a\x84\r\n"
                          + "3xb   小明 的频道 # 美食\r\n\r\n3xa\r\n  # 3xz\r\n3xb 又一次\r\n3xc\t阿丙".encode())
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 0, run.stdout)
        messages = run.messages()
        self.assertEqual(messages[0], "[WARN] 关注列表第 6 行的用户ID重复，已忽略：3xb")
        self.assertEqual([m for m in messages if m.startswith("[INFO] ===== 用户")],
                         [banner(1, 3, "小明 的频道（3xb）====="), banner(2, 3, "3xa ====="),
                          banner(3, 3, "阿丙（3xc）=====")])
        self.assertEqual(self.creators.feed_users(), ["3xb", "3xb", "3xa", "3xc"])
        for user, name in (("3xa", "a1.mp4"), ("3xa", "a2.mp4"), ("3xb", "b1.mp4"), ("3xb", "b2.mp4")):
            self.assertTrue(self.saved_equal(user, name), name)
        self.assertEqual(self.summary(run), [
            "[INFO] ===== 汇总：3 个用户 =====",
            "[INFO] 用户 1/3 小明 的频道（3xb）：新下载 2 个，失败或未完成 0 个，已无更多视频",
            "[INFO] 用户 2/3 3xa：新下载 2 个，失败或未完成 0 个，已无更多视频",
            "[INFO] 用户 3/3 阿丙（3xc）：新下载 0 个，失败或未完成 0 个，已无更多视频",
            "[DONE] 全部用户处理完毕：新下载 4 个，失败或未完成 0 个，未完整结束的用户 0 个",
        ])
        # Each creator's crawl is today's crawl, with its own load, folder and done line.
        self.assertEqual(messages.count("配置加载成功"), 3)
        self.assertIn("[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：videos/3xb", messages)
        # The summary is in the log file and on standard output alike.
        self.assertEqual(self.summary(run), run.stdout_messages()[-5:])

    def test_repeated_u_runs_in_the_order_given_and_one_u_is_todays_run(self):
        self.creators.add("3xa", ["a1.mp4"])
        self.creators.add("3xb", ["b1.mp4"])
        run = self.crawl("3xb", "-u", "3xa")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(self.creators.feed_users(), ["3xb", "3xa"])
        self.assertIn(banner(2, 2, "3xa ====="), run.messages())
        self.assertEqual(self.summary(run)[-1], "[DONE] 全部用户处理完毕：新下载 2 个，失败或未完成 0 个，未完整结束的用户 0 个")

        self.svc.requests.clear()
        single = self.crawl("3xa")
        self.assertEqual(single.returncode, 0)
        self.assertEqual(single.messages(), [
            "配置加载成功", "[OK] 保存目录已存在：videos/3xa", "",
            "===== 第 1 页请求 ===== pcursor=", "[OK] 已完整下载，跳过：视频_a1.mp4",
            "[INFO] 无下一页游标，爬取结束", "",
            "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：videos/3xa"])
        self.assertEqual([r["method"] for r in self.svc.requests], ["POST", "HEAD"])

    def test_follow_file_reads_another_list_from_the_working_folder(self):
        self.creators.add("3xa", ["a1.mp4"])
        self.write_follow("3xa\n", name="mine.txt", folder=self.work_dir)
        run = self.run_program("--follow-file", "mine.txt")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(self.saved_equal("3xa", "a1.mp4"))

    def test_an_empty_list_runs_nobody(self):
        path = self.write_follow("# 还没有关注\n")
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.messages(), ["[WARN] 关注列表中没有用户：" + shown(path)])
        self.assertEqual(self.svc.requests, [])

    def test_all_with_u_is_an_option_error(self):
        run = self.run_program("--all", "-u", "3xa")
        self.assertEqual(run.returncode, 2)
        self.assertIn("错误：", run.stderr)


class ExitStatus(FollowTest):
    """Outcome -> status, for one -u (today's run) and for the same outcome inside a list."""

    def prepare(self, outcome):
        good = ["ok.mp4"]
        self.creators.add("3xok", good)
        if outcome == "complete":
            self.creators.add("3xa", ["a1.mp4"], ["a2.mp4"])
        elif outcome == "page limit":
            self.creators.add("3xa", ["a1.mp4"], ["a2.mp4"])
            return ["-p", "1"]
        elif outcome == "failed video":
            self.creators.add("3xa", ["a1.mp4", "bad.mp4"])
            self.svc.videos["bad.mp4"].modes["status"] = 404
        elif outcome == "incomplete video":
            self.creators.add("3xa", ["cut.mp4"], size=300 * KiB)
            self.svc.videos["cut.mp4"].modes["truncate_after"] = 1000
        elif outcome == "page failure":
            self.creators.add("3xa", ["a1.mp4"], (500, b"busy"))
        elif outcome == "service error":
            self.creators.add("3xa", {"result": 2, "error_msg": "need login"})
        elif outcome == "save folder":
            with open(os.path.join(self.work_dir, "videos"), "w") as f:
                f.write("a file where the folder should be")
        elif outcome == "a file at the save folder":
            os.makedirs(os.path.join(self.work_dir, "videos"))
            with open(os.path.join(self.work_dir, "videos", "3xa"), "w") as f:
                f.write("a file where the folder should be")
        elif outcome == "a cursor that comes back":
            self.creators.add("3xa", ["a1.mp4"], self.page_naming("1", "a2.mp4"))
        elif outcome == "an empty page naming a next page":
            self.creators.add("3xa", ["a1.mp4"], self.page_naming("2"), ["a2.mp4"])
        elif outcome == "config":
            self.write_config("api_url: [unclosed\n")
        return []

    def page_naming(self, cursor, *videos):
        """A whole feed answer with these videos and this next cursor, whatever page it is."""
        for name in videos:
            self.svc.add_video(name, video_bytes(2000, seed=len(self.svc.videos) + 1))
        return {"result": 1, "pcursor": cursor,
                "feeds": [{"photo": {"id": n[:-4], "caption": "视频", "photoUrls": [{"url": self.svc.url("/v/" + n)}]}}
                          for n in videos]}

    CASES = [("complete", 0), ("page limit", 0), ("failed video", 1), ("incomplete video", 1),
             ("page failure", 3), ("service error", 3), ("a cursor that comes back", 3),
             ("an empty page naming a next page", 3), ("save folder", 4), ("a file at the save folder", 4),
             ("config", 4)]

    def test_one_creator(self):
        for outcome, status in self.CASES:
            with self.subTest(outcome):
                self.setUp()
                extra = self.prepare(outcome)
                run = self.crawl("3xa", *extra)
                self.assertEqual(run.returncode, status, run.stdout)
                self.assertFalse(any(m.startswith("[INFO] ===== ") for m in run.messages()))

    def test_in_a_list_the_most_serious_outcome_decides(self):
        for outcome, status in self.CASES:
            with self.subTest(outcome):
                self.setUp()
                extra = self.prepare(outcome)
                self.write_follow("3xa\n3xok\n")
                run = self.run_program("--all", *extra)
                self.assertEqual(run.returncode, status, run.stdout)
                if outcome != "config":  # a configuration that cannot be loaded ends the run
                    self.assertTrue(outcome == "save folder" or self.saved_equal("3xok", "ok.mp4"))
                ends = {"a cursor that comes back": (2, "下一页游标重复"),
                        "an empty page naming a next page": (1, "空页仍有下一页游标"),
                        "a file at the save folder": (0, "保存目录创建失败")}
                if outcome in ends:
                    self.assertEqual(self.summary(run)[1], "[INFO] 用户 1/2 3xa：新下载 %d 个，失败或未完成 0 个，%s"
                                     % ends[outcome])

    def test_a_missing_list_names_where_it_was_looked_for(self):
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 4)
        path = os.path.join(self.program_dir, "follow.txt")
        self.assertEqual(run.messages(), ["[ERR] 关注列表加载失败：找不到关注列表 " + shown(path) +
                                          "（请在config.yaml所在目录创建follow.txt，每行一个用户ID）"])
        missing = self.run_program("--follow-file", os.path.join(self.work_dir, "nope.txt"))
        self.assertEqual(missing.returncode, 4)
        # Named as it was given on the command line.
        self.assertIn(os.path.join(self.work_dir, "nope.txt"), missing.messages()[0])
        self.assertEqual(self.svc.requests, [])

    def test_help_lists_the_new_options_and_every_status(self):
        run = self.run_program("--help")
        self.assertEqual(run.returncode, 0)
        for text in ("--all", "--follow-file", "退出状态", "\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  130 "):
            self.assertIn(text, run.stdout)

    def test_option_errors_stay_2(self):
        for args in (("-u", "3xa", "-n", "-p", "x"), ("--follow-file",), ("--all", "extra")):
            with self.subTest(args):
                self.assertEqual(self.run_program(*args).returncode, 2)


class SeveralCreators(FollowTest):
    def test_a_page_failure_does_not_stop_the_next_creator(self):
        self.creators.add("3xa", ["a1.mp4"], (500, b"rate limited"))
        self.creators.add("3xb", ["b1.mp4"])
        self.write_follow("3xa 甲\n3xb 乙\n")
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 3)
        self.assertTrue(self.saved_equal("3xb", "b1.mp4"))
        self.assertEqual(self.summary(run)[1:], [
            "[INFO] 用户 1/2 甲（3xa）：新下载 1 个，失败或未完成 0 个，第 2 页请求失败",
            "[INFO] 用户 2/2 乙（3xb）：新下载 1 个，失败或未完成 0 个，已无更多视频",
            "[DONE] 全部用户处理完毕：新下载 2 个，失败或未完成 0 个，未完整结束的用户 1 个",
        ])

    def test_a_configuration_that_cannot_be_loaded_ends_the_run_after_its_line(self):
        self.write_config("save_dir_prefix: 'videos/{uid}'\n")
        self.write_follow("3xa\n3xb\n")
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 4)
        messages = run.messages()
        self.assertEqual(messages[0], banner(1, 2, "3xa ====="))
        self.assertTrue(messages[1].startswith("配置加载失败："), messages[1])
        self.assertNotIn(banner(2, 2, "3xb ====="), messages)
        self.assertIn("[INFO] 用户 2/2 3xb：未运行", messages)
        self.assertEqual(self.svc.requests, [])

    def test_the_interval_lies_between_creators_as_between_pages(self):
        self.write_config(config_text(self.svc.url("/feed"), interval=0.6))
        self.creators.add("3xa", [])
        self.creators.add("3xb", [])
        self.write_follow("3xa\n3xb\n")
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 0)
        first, second = self.svc.requests_for("POST")
        self.assertGreaterEqual(second["time"] - first["time"], 0.6)

    def test_connections_are_kept_from_one_creator_to_the_next_over_https(self):
        ca = make_test_ca(self.root)
        svc = FakeService(tls_dir=self.root)
        self.addCleanup(svc.close)
        creators = Creators(svc)
        for user in ("3xa", "3xb", "3xc"):
            creators.add(user, [user + "1.mp4"], [user + "2.mp4"])
        self.write_config(config_text(svc.url("/feed")))
        self.write_follow("3xa\n3xb\n3xc\n")
        env = self.env(CURL_CA_BUNDLE=ca, SSL_CERT_DIR=self.root)
        run = self.run_program("--all", env=env)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(len(svc.requests_for("POST")), 6)
        self.assertEqual(svc.connections, 1)
        # With several workers, each keeps its connection across creators as well.
        svc.connections = 0
        svc.requests.clear()
        for user in ("3xa", "3xb", "3xc"):
            for n in (1, 2):
                os.remove(self.path("视频_%s%d.mp4" % (user, n), user))
        run = self.run_program("--all", "-j", "2", env=env)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertLessEqual(svc.connections, 2)


class Interrupted(FollowTest):
    @unittest.skipIf(wine.LOADER, "Wine ends a program on Ctrl+C with status 0")
    def test_ctrl_c_in_the_second_creator_ends_the_whole_run_at_once(self):
        self.creators.add("3xa", ["a1.mp4"])
        self.creators.add("3xb", ["big.mp4"], size=4 * MiB)
        self.creators.add("3xc", ["c1.mp4"])
        self.svc.videos["big.mp4"].modes.update(stall_after=MiB, stall_seconds=30)
        self.write_follow("3xa\n3xb\n3xc\n")
        p = subprocess.Popen(self.command("--all"), cwd=self.work_dir, env=self.env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        target = self.path("视频_big.mp4", "3xb")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not (os.path.exists(target) and os.path.getsize(target) >= MiB):
            time.sleep(0.05)
        interrupted = time.monotonic()
        p.send_signal(signal.SIGINT)
        out, _ = p.communicate(timeout=10)
        # The stalled download would hold the run for 30 s; the room is for a loaded machine.
        self.assertLess(time.monotonic() - interrupted, 3.0)
        # Ended by the interrupt itself: a shell reports 130 (128 + SIGINT).
        self.assertEqual(p.returncode, -signal.SIGINT)
        out = out.decode()
        self.assertNotIn("汇总", out)
        self.assertNotIn("用户 3/3", out)
        self.assertTrue(self.saved_equal("3xa", "a1.mp4"))
        self.assertEqual(self.creators.feed_users(), ["3xa", "3xb"])


class TwoRunsAtOnce(FollowTest):
    def test_two_all_runs_over_the_same_folders_leave_every_file_whole(self):
        names = {}
        for user in ("3xa", "3xb", "3xc"):
            names[user] = ["%s%d.mp4" % (user, n) for n in range(4)]
            self.creators.add(user, names[user][:2], names[user][2:], size=300 * KiB)
        self.svc.pace = 2 * MiB
        self.write_follow("3xa\n3xb\n3xc\n")
        runs = [subprocess.Popen(self.command("--all", "-j", "2"), cwd=self.work_dir, env=self.env(),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(2)]
        outs = [p.communicate(timeout=120) for p in runs]
        for p, (out, err) in zip(runs, outs):
            # A video passed over because the other run held it makes a run end with 1.
            self.assertIn(p.returncode, (0, 1), err.decode())
        for user, files in names.items():
            for name in files:
                self.assertTrue(self.saved_equal(user, name), name)
        again = self.run_program("--all")
        self.assertEqual(again.returncode, 0, again.stdout)


if __name__ == "__main__":
    unittest.main()

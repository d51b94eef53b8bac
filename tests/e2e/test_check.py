"""--check through the real executable: one feed request for page 1 per creator with the saved
configuration and cookie source, one line per creator, nothing downloaded or written to a save
folder, and the exit status of each outcome."""
import json
import os
import unittest

from fake_service import FakeService, video_bytes
from harness import ProgramTest, config_text


class CheckTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        url = self.svc.add_video("1.mp4", video_bytes(2000, 1))
        self.answers = {}
        self.svc.feed = self.answer
        self.page = {"result": 1, "pcursor": "next", "feeds": [
            {"photo": {"id": str(i), "caption": "v", "photoUrls": [{"url": url}]}} for i in range(3)]}
        self.write_config(config_text(self.svc.url("/feed")))

    def answer(self, index, body):
        return self.answers.get(json.loads(body)["user_id"], self.page)

    def check(self, *args):
        return self.run_program("--check", *args)

    def assert_only_feed_requests(self, users):
        self.assertEqual([r["method"] for r in self.svc.requests], ["POST"] * len(users))
        self.assertEqual([json.loads(r["body"])["user_id"] for r in self.svc.requests], users)
        self.assertEqual([json.loads(r["body"])["pcursor"] for r in self.svc.requests], [""] * len(users))
        self.assertFalse(os.path.exists(os.path.join(self.work_dir, "videos")))

    def test_every_creator_answering_result_1(self):
        run = self.check("-u", "aaa", "-u", "bbb")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.messages(), ["[OK] 登录有效：aaa 第 1 页有 3 个视频", "[OK] 登录有效：bbb 第 1 页有 3 个视频"])
        self.assert_only_feed_requests(["aaa", "bbb"])

    def test_a_creator_whose_answer_is_not_result_1(self):
        self.answers["bbb"] = {"result": 2, "error_msg": "need login"}
        self.answers["ccc"] = (500, b"busy")
        run = self.check("-u", "aaa", "-u", "bbb", "-u", "ccc")
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertEqual(run.messages(), [
            "[OK] 登录有效：aaa 第 1 页有 3 个视频",
            "[ERR] 接口返回异常（result=2），Cookie 可能已过期或未登录：bbb",
            "[ERR] 第 1 页请求失败：HTTP状态码 500",
        ])
        self.assert_only_feed_requests(["aaa", "bbb", "ccc"])

    def test_the_follow_list(self):
        with open(os.path.join(self.program_dir, "follow.txt"), "w", encoding="utf-8") as f:
            f.write("aaa 甲\nhttps://www.kuaishou.com/profile/bbb 乙\n")
        run = self.check("--all")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.messages(), ["[OK] 登录有效：aaa 第 1 页有 3 个视频", "[INFO] 链接对应的用户ID：bbb",
                                          "[OK] 登录有效：bbb 第 1 页有 3 个视频"])
        self.assert_only_feed_requests(["aaa", "bbb"])

    def test_a_configuration_or_cookie_source_that_cannot_be_used(self):
        run = self.check("-u", "aaa", "--cookies", os.path.join(self.root, "missing.txt"))
        self.assertEqual(run.returncode, 4, run.stderr)
        self.assertEqual(len(run.messages()), 1, run.messages())
        self.assertTrue(run.messages()[0].startswith("[ERR] Cookie 读取失败：找不到 Cookie 文件"), run.messages())
        os.remove(os.path.join(self.program_dir, "config.yaml"))
        run = self.check("-u", "aaa", "-u", "bbb")
        self.assertEqual(run.returncode, 4, run.stderr)
        self.assertEqual(len(run.messages()), 1, run.messages())
        self.assertTrue(run.messages()[0].startswith("配置加载失败：找不到配置文件"), run.messages())
        self.assertEqual(self.svc.requests, [])

    def test_nothing_to_check_is_an_option_error(self):
        run = self.check()
        self.assertEqual(run.returncode, 2)
        self.assertIn("--check", run.stderr)
        self.assertEqual(self.svc.requests, [])


if __name__ == "__main__":
    unittest.main()

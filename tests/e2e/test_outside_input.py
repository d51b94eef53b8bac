"""What comes from outside and cannot be trusted, through the real executable: a user id that
would name a folder outside the save folder (from -u and from the follow list), files that never
end (a device named as the follow list, a cookies file or Firefox's profiles.ini), and a follow
list saved as "Unicode" by Notepad or in another encoding."""
import os
import unittest

import wine
from harness import config_text
from test_follow import FollowTest, shown

ENDLESS = "/dev/zero"


class UserIds(FollowTest):
    def everything_under_root(self):
        found = []
        for folder, _, files in os.walk(self.root):
            found += [os.path.relpath(os.path.join(folder, f), self.root) for f in files]
            found.append(os.path.relpath(folder, self.root))
        return found

    def test_an_id_that_names_another_folder_is_an_option_error(self):
        for user_id, problem in (("../x", "不能含 / 或 \\"), ("..", "不能是 . 或 .."), ("..\\..\\x", "不能含 / 或 \\"),
                                 ("3x\x1b]0;t\x07", "不能含控制字符")):
            with self.subTest(user_id):
                before = sorted(self.everything_under_root())
                run = self.crawl(user_id)
                self.assertEqual(run.returncode, 2, run.stdout)
                escaped = user_id.replace("\x1b", "\\x1b").replace("\x07", "\\x07")
                self.assertIn("用户ID无效（%s）：%s" % (problem, escaped), run.stderr)
                self.assertNotIn("\x1b", run.stderr)
                self.assertEqual(self.svc.requests, [])
                after = [p for p in self.everything_under_root() if not os.path.basename(p).startswith("快手下载日志_")]
                self.assertEqual(sorted(after), [p for p in before if not os.path.basename(p).startswith("快手下载日志_")])

    def test_a_list_line_that_names_another_folder_is_skipped_with_its_line(self):
        self.creators.add("3xa", ["a1.mp4"])
        self.creators.add("../../ESCAPED", ["e1.mp4"])
        self.write_follow("# 列表\n../../ESCAPED 逃逸\n3xa\n..\n")
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 0, run.stdout)
        messages = run.messages()
        self.assertEqual(messages[:2], ["[WARN] 关注列表第 2 行的用户ID无效（不能含 / 或 \\），已忽略：../../ESCAPED",
                                        "[WARN] 关注列表第 4 行的用户ID无效（不能是 . 或 ..），已忽略：.."])
        self.assertEqual(self.creators.feed_users(), ["3xa"])
        self.assertTrue(self.saved_equal("3xa", "a1.mp4"))
        self.assertFalse([p for p in self.everything_under_root() if "ESCAPED" in p or "e1" in p])


@unittest.skipIf(wine.LOADER, "Windows has no endless device at a path")
class EndlessFiles(FollowTest):
    """Each stops after a few MiB with one line and status 4, instead of reading for ever."""

    def test_a_follow_list_that_never_ends(self):
        run = self.run_program("--follow-file", ENDLESS, timeout=60)
        self.assertEqual(run.returncode, 4, run.stdout)
        self.assertEqual(run.messages(), ["[ERR] 关注列表加载失败：无法读取 /dev/zero（文件过大，超过 4 MiB）"])
        self.assertEqual(self.svc.requests, [])

    def test_a_cookies_file_that_never_ends(self):
        run = self.crawl("3xa", "--cookies", ENDLESS, timeout=60)
        self.assertEqual(run.returncode, 4, run.stdout)
        self.assertEqual(run.messages(), ["配置加载成功",
                                          "[ERR] Cookie 读取失败：无法读取 Cookie 文件 /dev/zero（文件过大，超过 4 MiB），爬取未开始"])
        self.assertEqual(self.svc.requests, [])

    def test_a_profiles_ini_that_never_ends(self):
        home = os.path.join(self.root, "home")
        firefox = os.path.join(home, ".mozilla", "firefox")
        os.makedirs(firefox)
        os.symlink(ENDLESS, os.path.join(firefox, "profiles.ini"))
        run = self.crawl("3xa", "--cookies-from-browser", "firefox", timeout=60,
                         env=self.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config")))
        self.assertEqual(run.returncode, 4, run.stdout)
        self.assertIn("无法读取 %s（文件过大，超过 4 MiB）" % os.path.join(firefox, "profiles.ini"),
                      "\n".join(run.messages()))
        self.assertEqual(self.svc.requests, [])


class ListEncodings(FollowTest):
    def test_a_list_saved_as_unicode_by_notepad_is_read(self):
        for codec in ("utf-16-le", "utf-16-be"):
            with self.subTest(codec):
                self.setUp()
                self.creators.add("3xa", ["a1.mp4"])
                bom = b"\xff\xfe" if codec.endswith("le") else b"\xfe\xff"
                self.write_follow(bom + "# 关注\r\n3xa 甲\r\n".encode(codec))
                run = self.run_program("--all")
                self.assertEqual(run.returncode, 0, run.stdout)
                self.assertIn("[INFO] ===== 用户 1/1：甲（3xa）=====", run.messages())
                self.assertTrue(self.saved_equal("3xa", "a1.mp4"))

    def test_a_list_in_another_encoding_is_refused_with_one_line(self):
        path = self.write_follow("3xa 甲\n".encode("gbk"))
        run = self.run_program("--all")
        self.assertEqual(run.returncode, 4, run.stdout)
        self.assertEqual(run.messages(), ["[ERR] 关注列表加载失败：无法读取 %s（不是UTF-8文本，也不是带BOM的UTF-16文本；请另存为UTF-8）"
                                          % shown(path)])
        self.assertEqual(self.svc.requests, [])
        self.assertFalse(os.path.exists(os.path.join(self.work_dir, "videos")))


if __name__ == "__main__":
    unittest.main()

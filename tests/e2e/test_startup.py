"""Start-up through the real executable: options, exit codes, the choice of mode and
where the program looks for its files."""
import os
import re
import subprocess
import unittest

import wine
from fake_service import FakeService
from harness import ProgramTest, config_text

HINT = "提示：你可以通过 --add-path 参数将程序添加到系统PATH，方便任意目录执行\n"
NO_WINDOW = "[ERR] 无法启动图形界面："


class OptionsTest(ProgramTest):
    def test_help(self):
        for flag in ("-h", "--help"):
            run = self.run_program(flag)
            self.assertEqual(run.returncode, 0)
            self.assertEqual(run.stderr, "")
            for text in ("快手视频下载工具（支持命令行+图形化）", "Usage", "--user-id", "-u", "--max-pages", "-p",
                         "--no-gui", "-n", "--add-path", "-a", "-V,--version",
                         "快手用户ID（必填，若不指定则启动图形界面）", "最大下载页数（默认0=全部）",
                         "纯命令行运行，不启动图形界面", "自动将程序目录添加到系统PATH"):
                self.assertIn(text, run.stdout)
            self.assertEqual(run.log_files, [])

    def test_version(self):
        with open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt"), encoding="utf-8") as f:
            version = re.search(r"project\(kuaishou-dl VERSION (\d+\.\d+\.\d+)", f.read()).group(1)
        # KSDL_BUILD_GUI (set by CMake): whether the Qt window, and with it Qt, is built in.
        gui = os.environ.get("KSDL_BUILD_GUI")
        # --version ends the run before anything else: no crawl, no configuration, no log file.
        for args in (["--version"], ["-V"], ["-u", "3x9k", "-n", "--version"]):
            with self.subTest(args=args):
                run = self.run_program(*args)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                lines = run.stdout.splitlines()
                self.assertEqual(lines[0], "kuaishou-dl " + version)
                # libcurl with the TLS library it was built with: OpenSSL/3.0.11, Schannel, ...
                self.assertRegex(lines[1], r"^libcurl \d+\.\d+\.\d+ \([A-Za-z][\w-]*(/[\w.-]+)?\)$")
                self.assertRegex(lines[2], r"^SQLite 3\.\d+\.\d+$")
                if gui == "1":
                    self.assertRegex(lines[3], r"^Qt 6\.\d+\.\d+$")
                if gui is not None:
                    self.assertEqual(len(lines), 4 if gui == "1" else 3, lines)
                self.assertEqual(run.log_files, [])
                self.assertEqual(os.listdir(self.work_dir), [])

    def test_option_errors_exit_with_2(self):
        cases = [
            ["-p", "abc"], ["-p", "1.5"], ["--max-pages", "0x10"], ["-p", ""], ["--bogus"], ["stray"],
            ["-u", "x", "-n", "extra"], ["-u"], ["-p"], ["--user-id"], ["-n", "-p", "1e3"],
        ]
        for args in cases:
            with self.subTest(args=args):
                run = self.run_program(*args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(run.stdout, "")
                lines = run.stderr.splitlines()
                self.assertTrue(lines[0].startswith("Usage: "), run.stderr)
                self.assertTrue(any(l.startswith("错误：") for l in lines), run.stderr)
                self.assertEqual(run.log_files, [])

    def test_value_forms(self):
        svc = FakeService()
        self.addCleanup(svc.close)
        # Each page names a new next page: a cursor that came back would end the crawl.
        svc.feed = [{"result": 1, "feeds": [{"photo": {}}], "pcursor": "more%d" % n} for n in range(1, 9)]
        self.write_config(config_text(svc.url("/feed"), save_dir_prefix="videos/[{user_id}]"))
        cases = [
            (["-u", "a", "-n", "-p", "2"], "[INFO] 已达到最大页数 2，爬取结束"),
            (["--user-id=a", "--no-gui", "--max-pages=+3"], "[INFO] 已达到最大页数 3，爬取结束"),
            (["-ua", "-n", "-p", " 1 "], "[INFO] 已达到最大页数 1，爬取结束"),
        ]
        for args, last in cases:
            with self.subTest(args=args):
                svc.feed_index = 0
                run = self.run_program(*args)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.messages()[-3], last)
        # 0, negative and huge limits mean no limit: the crawl goes on until the feed ends
        for limit in ("0", "-3", "-99999999999999999999"):
            with self.subTest(limit=limit):
                svc.feed = [{"result": 1, "feeds": [{"photo": {}}], "pcursor": "more%d" % n} for n in range(1, 5)] + \
                    [{"result": 1, "feeds": []}]
                svc.feed_index = 0
                run = self.run_program("-u", "a", "-n", "--max-pages", limit)
                self.assertEqual(run.returncode, 0)
                self.assertIn("===== 第 5 页请求 ===== pcursor=more4", run.messages())
                self.assertIn("[INFO] 已无更多视频，爬取结束", run.messages())


class ModeTest(ProgramTest):
    def test_command_line_mode_passes_the_id_unchanged(self):
        self.write_config(config_text("http://127.0.0.1:1/feed", save_dir_prefix="videos/[{user_id}]"))
        run = self.run_program("-u", "  ", "-n")
        self.assertEqual(run.returncode, 3)  # nothing answers on port 1: the first page fails
        self.assertEqual(run.messages()[:2], ["配置加载成功", "[OK] 保存目录创建成功：videos/[  ]"])
        self.assertTrue(os.path.isdir(os.path.join(self.work_dir, "videos", "[  ]")))
        self.assertEqual(len([l for l in run.log_text.split("\n") if l.startswith("【快手下载工具日志】")]), 1)

    def test_window_mode_choices(self):
        # No display here: window mode ends with the no-window error, which shows it was chosen.
        for args in (["-u", "abc"], ["-n"], ["-u", "", "-n"], []):
            with self.subTest(args=args):
                run = self.run_program(*args)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout, HINT)
                self.assertIn(NO_WINDOW, run.stderr)
                self.assertIn("--no-gui -u", run.stderr)
                header = [l for l in run.log_text.split("\n") if l]
                self.assertEqual(len(header), 1)
                self.assertRegex(header[0], r"^【快手下载工具日志】启动时间：")
                self.assertFalse(os.path.exists(os.path.join(self.work_dir, "videos")))

    def test_no_hint_when_the_program_folder_is_on_path(self):
        if wine.LOADER:
            folder = wine.windows_path(self.program_dir)
            entries = (folder, folder + "\\", folder.upper().replace("\\", "/") + "//.")
        else:
            entries = (self.program_dir, self.program_dir + "/", self.program_dir + "//.")
        for entry in entries:
            with self.subTest(entry=entry):
                run = self.run_program(env=self.env(**wine.search_path(entry)))
                self.assertEqual(run.stdout, "")
                self.assertIn(NO_WINDOW, run.stderr)

    def test_add_path_then_crawl_keeps_the_result_line_in_the_log(self):
        self.write_config(config_text("http://127.0.0.1:1/feed"))
        run = self.run_program("-a", "-u", "x", "-n")
        self.assertEqual(run.returncode, 3)  # nothing answers on port 1: the first page fails
        lines = run.log_text.split("\n")
        self.assertRegex(lines[0], r"^【快手下载工具日志】启动时间：")
        self.assertEqual(run.messages()[:2], ["PATH添加结果：非交互式终端，跳过自动添加PATH", "配置加载成功"])
        self.assertEqual(run.stdout_messages()[:2], run.messages()[:2])

    def test_add_path_with_an_empty_id_goes_on_to_the_window(self):
        run = self.run_program("-a", "-u", "", "-n")
        self.assertEqual(run.returncode, 1)
        self.assertTrue(run.stdout.startswith("[") and "PATH添加结果：非交互式终端，跳过自动添加PATH\n" + HINT in run.stdout,
                        run.stdout)
        self.assertIn(NO_WINDOW, run.stderr)

    def test_started_by_bare_name_finds_its_own_folder(self):
        self.write_config(config_text("http://127.0.0.1:1/feed"))
        folder = wine.windows_path(self.program_dir) if wine.LOADER else self.program_dir
        p = subprocess.run(wine.command("kuaishou-dl", ["-u", "x", "-n"]), cwd=self.work_dir, capture_output=True,
                           timeout=60, env=self.env(**wine.search_path(folder)))
        out = p.stdout.decode()
        self.assertIn("配置加载成功", out)
        logs = [f for f in os.listdir(self.program_dir) if f.startswith("快手下载日志_")]
        self.assertEqual(len(logs), 1)
        self.assertRegex(logs[0], r"^快手下载日志_\d{8}_\d{6}\.log$")
        self.assertEqual([f for f in os.listdir(self.work_dir) if f.endswith(".log")], [])

    def test_runs_in_the_same_second_keep_their_own_logs(self):
        self.write_config(config_text("http://127.0.0.1:1/feed"))
        procs = [subprocess.Popen(self.command("-u", "u%d" % i, "-n"), cwd=self.work_dir, env=self.env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(4)]
        for p in procs:
            p.wait(timeout=60)
        logs = sorted(f for f in os.listdir(self.program_dir) if f.startswith("快手下载日志_"))
        self.assertEqual(len(logs), 4)
        users = set()
        for name in logs:
            with open(os.path.join(self.program_dir, name), encoding="utf-8") as f:
                text = f.read()
            self.assertEqual(text.count("【快手下载工具日志】"), 1)
            users.update(re.findall(r"保存路径：videos/(u\d)", text))
        self.assertEqual(users, {"u0", "u1", "u2", "u3"})


if __name__ == "__main__":
    unittest.main()

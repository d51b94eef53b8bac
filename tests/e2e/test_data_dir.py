"""Where config.yaml and the log files live: beside the program while its folder can be
written, else in the user's own folder ($XDG_CONFIG_HOME/kuaishou-dl, or ~/.config/kuaishou-dl),
the way an installed program in /usr/bin runs."""
import glob
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import wine
from harness import EXE, HEADER, Run, config_text

NOBODY = 65534
INFO = "[INFO] 程序目录不可写，配置和日志位于："
TAIL = "（请确保config.yaml在程序目录）"


def logs_in(folder):
    return sorted(glob.glob(os.path.join(glob.escape(folder), "快手下载日志_*.log")))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


@wine.not_under_wine("closes the program folder by running as another user (Wine refuses a prefix it does not "
                     "own) and reads $XDG_CONFIG_HOME and $HOME; the Windows folder, %APPDATA%\\kuaishou-dl, "
                     "is checked by windows.core under Wine")
class DataDirTest(unittest.TestCase):
    """The program folder is closed to the user who runs the program: as root the program
    runs as nobody, anyone else gets a program folder without write permission."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ksdl-datadir-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)
        self.program_dir = os.path.join(self.root, "prog")
        self.home = os.path.join(self.root, "home")
        self.xdg = os.path.join(self.root, "xdg")
        self.work = os.path.join(self.root, "work")
        for d in (self.program_dir, self.home, self.xdg, self.work):
            os.makedirs(d)
        self.exe = os.path.join(self.program_dir, "kuaishou-dl")
        shutil.copy2(EXE, self.exe)
        if os.geteuid() == 0:
            self.as_user = {"user": NOBODY, "group": NOBODY, "extra_groups": []}
            for d in (self.home, self.xdg, self.work):
                os.chown(d, NOBODY, NOBODY)
        else:
            self.as_user = {}
            os.chmod(self.program_dir, 0o555)
            self.addCleanup(os.chmod, self.program_dir, 0o755)

    def run_program(self, *args, as_user=True, **env):
        full_env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": self.home}
        full_env.update(env)
        p = subprocess.run([self.exe] + list(args), cwd=self.work, env=full_env, capture_output=True, timeout=60,
                           **(self.as_user if as_user else {}))
        return Run(p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"), "", [])

    def assert_program_dir_untouched(self):
        self.assertEqual(os.listdir(self.program_dir), ["kuaishou-dl"])

    def test_first_run_names_the_per_user_file_then_reads_it(self):
        folder = os.path.join(self.xdg, "kuaishou-dl")
        run = self.run_program("-u", "3x9k", "-n", XDG_CONFIG_HOME=self.xdg)
        self.assertEqual(run.returncode, 4, run.stderr)  # no configuration: the crawl could not start
        self.assertEqual(run.stderr, "")
        expected = [INFO + folder, "配置加载失败：找不到配置文件 " + os.path.join(folder, "config.yaml") + TAIL]
        self.assertEqual(run.stdout_messages(), expected)
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        (log,) = logs_in(folder)
        text = read(log)
        self.assertRegex(text.split("\n")[0], HEADER)
        self.assertEqual(run.messages(text), expected)
        self.assert_program_dir_untouched()

        # The fix the failure asks for: the example configuration copied into that folder.
        with open(os.path.join(folder, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(config_text("http://127.0.0.1:1/feed"))
        run = self.run_program("-u", "3x9k", "-n", XDG_CONFIG_HOME=self.xdg)
        self.assertEqual(run.returncode, 3, run.stderr)  # nothing answers on port 1: the first page fails
        self.assertEqual(run.stdout_messages()[:3], [INFO + folder, "配置加载成功", "[OK] 保存目录创建成功：videos/3x9k"])
        self.assertTrue(os.path.isdir(os.path.join(self.work, "videos", "3x9k")))
        self.assertEqual(len(logs_in(folder)), 2)
        self.assert_program_dir_untouched()

    def test_without_xdg_config_home_the_folder_is_under_home(self):
        for xdg in (None, "", "relative/xdg"):
            with self.subTest(XDG_CONFIG_HOME=xdg):
                env = {} if xdg is None else {"XDG_CONFIG_HOME": xdg}
                run = self.run_program("-u", "3x9k", "-n", **env)
                folder = os.path.join(self.home, ".config", "kuaishou-dl")
                self.assertEqual(run.stdout_messages()[0], INFO + folder)
                self.assertTrue(logs_in(folder))
                self.assertFalse(os.path.exists(os.path.join(self.work, "relative")))
        self.assert_program_dir_untouched()

    def test_started_by_the_start_up_entry_it_works_where_it_keeps_its_files(self):
        # A folder of the user's own: the folder it was started in stays the working folder.
        folder = os.path.join(self.xdg, "kuaishou-dl")
        os.makedirs(folder, mode=0o700)
        with open(os.path.join(folder, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(config_text("http://127.0.0.1:1/feed"))
        if self.as_user:
            os.chown(folder, NOBODY, NOBODY)
            os.chown(os.path.join(folder, "config.yaml"), NOBODY, NOBODY)
        run = self.run_program("-u", "3x9k", "-n", "--minimized", XDG_CONFIG_HOME=self.xdg)
        self.assertIn("[OK] 保存目录创建成功：videos/3x9k", run.stdout_messages())
        self.assertTrue(os.path.isdir(os.path.join(self.work, "videos", "3x9k")))
        self.assert_program_dir_untouched()

        # An unpacked folder that keeps everything beside the program: it works there, as when
        # it is double-clicked; without --minimized, where it was started.
        os.chmod(self.program_dir, 0o755)
        shutil.copy(os.path.join(folder, "config.yaml"), self.program_dir)
        for extra, place in ((["--minimized"], self.program_dir), ([], self.work)):
            shutil.rmtree(os.path.join(self.work, "videos"), ignore_errors=True)
            run = self.run_program("-u", "3x9k", "-n", *extra, as_user=False, XDG_CONFIG_HOME=self.xdg)
            self.assertIn("[OK] 保存目录创建成功：videos/3x9k", run.stdout_messages(), extra)
            self.assertTrue(os.path.isdir(os.path.join(place, "videos", "3x9k")), extra)

    def test_writable_program_folder_keeps_everything_beside_the_program(self):
        if self.as_user:
            as_user = False
        else:
            os.chmod(self.program_dir, 0o755)
            as_user = True
        with open(os.path.join(self.program_dir, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(config_text("http://127.0.0.1:1/feed"))
        run = self.run_program("-u", "3x9k", "-n", as_user=as_user, XDG_CONFIG_HOME=self.xdg)
        self.assertEqual(run.returncode, 3, run.stderr)  # nothing answers on port 1: the first page fails
        messages = run.stdout_messages()
        self.assertEqual(messages[0], "配置加载成功")
        self.assertFalse([m for m in messages if m.startswith("[INFO] 程序目录")])
        self.assertEqual(len(logs_in(self.program_dir)), 1)
        self.assertEqual(os.listdir(self.xdg), [])
        # The probe that found the folder writable left nothing there.
        self.assertEqual(sorted(os.listdir(self.program_dir)), ["config.yaml", "kuaishou-dl", os.path.basename(
            logs_in(self.program_dir)[0])])

    def test_help_and_option_errors_say_nothing_about_the_folder(self):
        for args, status in ((["--help"], 0), (["-p", "x"], 2)):
            with self.subTest(args=args):
                run = self.run_program(*args, XDG_CONFIG_HOME=self.xdg)
                self.assertEqual(run.returncode, status)
                self.assertNotIn("程序目录不可写", run.stdout + run.stderr)
                self.assertEqual(logs_in(os.path.join(self.xdg, "kuaishou-dl")), [])


if __name__ == "__main__":
    unittest.main()

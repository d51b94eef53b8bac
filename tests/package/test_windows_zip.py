"""The Windows ZIP of a MinGW-w64 build, as a user gets it: what it holds, that the program
needs no DLL beyond Windows' own, and the first run of the unpacked program under Wine."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import wine  # noqa: E402

BUILD = os.environ["KSDL_BUILD_DIR"]
OBJDUMP = os.environ["KSDL_OBJDUMP"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
STAMP = re.compile(r"^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] ")
# What every Windows since 7 has in System32; nothing of the compiler's or a library's own.
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "advapi32.dll", "bcrypt.dll", "crypt32.dll", "shell32.dll",
                "ws2_32.dll", "user32.dll", "secur32.dll", "normaliz.dll", "iphlpapi.dll", "gdi32.dll", "comctl32.dll",
                "winhttp.dll", "comdlg32.dll", "ole32.dll"}
PROGRAMS = ("快手视频下载.exe", "kuaishou-dl.exe")


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ksdl-winzip-")
        subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "ZIP", "-B", cls.tmp],
                       check=True, capture_output=True, cwd=cls.tmp)
        (cls.archive,) = glob.glob(os.path.join(cls.tmp, "kuaishou-dl-*.zip"))
        cls.top = os.path.basename(cls.archive)[:-len(".zip")]
        with zipfile.ZipFile(cls.archive) as z:
            cls.names = {n for n in z.namelist() if not n.endswith("/")}
            z.extractall(os.path.join(cls.tmp, "unpacked"))
        cls.folder = os.path.join(cls.tmp, "unpacked", cls.top)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def test_one_folder_with_the_program_the_example_the_guide_and_the_licences(self):
        self.assertRegex(self.top, r"^kuaishou-dl-\d+\.\d+\.\d+-win64$")
        licences = {self.top + "/licenses/%s.txt" % name
                    for name in ("kuaishou-dl", "curl", "libyaml", "sqlite", "zlib", "libiconv", "CLI11", "nlohmann-json",
                                 "mingw-w64", "gcc-runtime")}
        self.assertEqual(self.names, {self.top + "/" + p for p in PROGRAMS}
                         | {self.top + "/config.example.yaml", self.top + "/使用说明.txt"} | licences)
        # Each is the licence of what it names, not an empty or misplaced file.
        for name, words in (("kuaishou-dl", "MIT License"), ("kuaishou-dl", "kuaishou-dl contributors"),
                            ("CLI11", "Henry Schreiner"), ("nlohmann-json", "Niels Lohmann"), ("curl", "Daniel Stenberg"), ("libyaml", "Kirill Simonov"), ("sqlite", "public domain"),
                            ("zlib", "Jean-loup Gailly"), ("libiconv", "GNU LIBRARY GENERAL PUBLIC LICENSE"),
                            ("mingw-w64", "MinGW-w64"), ("gcc-runtime", "GCC RUNTIME LIBRARY EXCEPTION")):
            with open(os.path.join(self.folder, "licenses", name + ".txt"), encoding="utf-8") as f:
                self.assertIn(words, f.read(), name)
        with open(os.path.join(self.folder, "config.example.yaml"), "rb") as f, \
                open(os.path.join(SOURCE, "config.example.yaml"), "rb") as g:
            self.assertEqual(f.read(), g.read())

    def test_guide_opens_in_notepad_as_chinese_text(self):
        with open(os.path.join(self.folder, "使用说明.txt"), "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no UTF-8 byte-order mark")
        self.assertIsNone(re.search(rb"(?<!\r)\n", data), "a line end without \\r")
        text = data.decode("utf-8")
        # What a user does first comes first.
        self.assertTrue(text.startswith("\ufeff双击“快手视频下载.exe”即可打开窗口。"), text[:80])
        self.assertNotIn("@", text)  # every placeholder filled in
        for needed in ("config.yaml", "Cookie", "kuaishou-dl.exe -u 用户ID -n", "快手下载日志_", "%APPDATA%\\kuaishou-dl"):
            self.assertIn(needed, text)

    def test_programs_need_only_windows_own_dlls(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                dump = subprocess.run([OBJDUMP, "-p", os.path.join(self.folder, program)], check=True,
                                      capture_output=True, text=True).stdout
                dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
                self.assertIn("kernel32.dll", dlls)
                self.assertEqual(dlls - WINDOWS_DLLS, set())

    def test_one_program_opens_a_window_without_a_console_the_other_is_the_console_program(self):
        for program, subsystem in (("快手视频下载.exe", "Windows GUI"), ("kuaishou-dl.exe", "Windows CUI")):
            with self.subTest(program=program):
                dump = subprocess.run([OBJDUMP, "-p", os.path.join(self.folder, program)], check=True,
                                      capture_output=True, text=True).stdout
                self.assertRegex(dump, r"Subsystem\s+0000000[23]\s+\(%s\)" % subsystem)
                with open(os.path.join(self.folder, program), "rb") as f:
                    data = f.read()
                # The manifest (common controls 6, per-monitor DPI), the version resource in
                # Chinese with the package's version, and the icon's largest image.
                self.assertIn(b"Microsoft.Windows.Common-Controls", data)
                self.assertIn(b"PerMonitorV2", data)
                version = re.search(r"-(\d+\.\d+\.\d+)-win64", self.top).group(1)
                for text in ("快手视频下载工具", program, version):
                    self.assertIn(text.encode("utf-16-le"), data, text)
                self.assertIn(b"\x89PNG", data)

    @unittest.skipUnless(wine.LOADER, "needs Wine (KSDL_WINE)")
    def test_first_run_names_the_missing_file_then_runs_with_the_copied_example(self):
        work = os.path.join(self.tmp, "work")
        os.makedirs(work)
        env = dict(os.environ, **wine.environment())
        command = wine.command(os.path.join(self.folder, "kuaishou-dl.exe"), ["-u", "3x9k", "-n"])

        def lines(status):
            run = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=120)
            self.assertEqual(run.returncode, status, run.stderr)
            text = wine.unix_line_ends(self, run.stdout.decode("utf-8"), "standard output")
            return [STAMP.sub("", line) for line in text.splitlines()]

        expected = wine.windows_path(os.path.join(self.folder, "config.yaml"))
        self.assertEqual(lines(4), ["配置加载失败：找不到配置文件 " + expected + "（请确保config.yaml在程序目录）"])
        # The fix the guide gives: the example copied to config.yaml. The feed address points
        # at a closed local port, so nothing leaves this machine.
        with open(os.path.join(self.folder, "config.example.yaml"), encoding="utf-8") as f:
            config, n = re.subn(r"(?m)^api_url: .*$", 'api_url: "http://127.0.0.1:1/feed"', f.read())
        self.assertEqual(n, 1)
        with open(os.path.join(self.folder, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(config)
        messages = lines(3)  # the closed port fails the first page
        self.assertEqual(messages[:2], ["配置加载成功", "[OK] 保存目录创建成功：kuaishou_videos/3x9k"])
        self.assertTrue(messages[4].startswith("[ERR] 第 1 页请求失败："), messages)
        self.assertTrue(os.path.isdir(os.path.join(work, "kuaishou_videos", "3x9k")))
        self.assertEqual(len(glob.glob(os.path.join(self.folder, "快手下载日志_*.log"))), 2)


if __name__ == "__main__":
    unittest.main()

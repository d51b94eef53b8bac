"""What a user or a package manager gets from this build: the tree `cmake --install` lays out,
the desktop entry and icon in it, and the portable archive made by cpack, unpacked and run."""
import configparser
import glob
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest
import xml.etree.ElementTree as ET

BUILD = os.environ["KSDL_BUILD_DIR"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
STAMP = re.compile(r"^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] ")


def files_under(top):
    out = set()
    for folder, _, names in os.walk(top):
        for name in names:
            out.add(os.path.relpath(os.path.join(folder, name), top))
    return out


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ksdl-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def test_the_usual_places_and_nothing_of_the_portable_folder(self):
        self.assertEqual(files_under(self.prefix), {
            "bin/kuaishou-dl",
            "share/kuaishou-dl/config.example.yaml",
            "share/applications/kuaishou-dl.desktop",
            "share/icons/hicolor/scalable/apps/kuaishou-dl.svg",
        })
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "kuaishou-dl"), os.X_OK))
        self.assertEqual(read_bytes(os.path.join(self.prefix, "share/kuaishou-dl/config.example.yaml")),
                         read_bytes(os.path.join(SOURCE, "config.example.yaml")))

    def test_desktop_entry(self):
        path = os.path.join(self.prefix, "share/applications/kuaishou-dl.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path, encoding="utf-8")
        d = entry["Desktop Entry"]
        for key, value in (("Type", "Application"), ("Exec", "kuaishou-dl"), ("Icon", "kuaishou-dl"),
                           ("Terminal", "false"), ("Categories", "Network;"),
                           ("Name[zh_CN]", "快手视频下载工具")):
            with self.subTest(key=key):
                self.assertEqual(d.get(key), value)
        # An English name and comment for every other language, a Chinese comment for Chinese.
        for key in ("Name", "Comment"):
            with self.subTest(key=key):
                self.assertRegex(d.get(key, ""), r"^[ -~]+$")
        self.assertRegex(d.get("Comment[zh_CN]", ""), r"[\u4e00-\u9fff]")
        validator = shutil.which("desktop-file-validate")
        if validator:
            run = subprocess.run([validator, path], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout + run.stderr), (0, ""))

    def test_icon_is_a_square_svg(self):
        root = ET.parse(os.path.join(self.prefix, "share/icons/hicolor/scalable/apps/kuaishou-dl.svg")).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        _, _, width, height = (float(v) for v in root.get("viewBox").split())
        self.assertEqual(width, height)
        self.assertTrue(list(root.iter("{http://www.w3.org/2000/svg}path")))


class PortableArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ksdl-portable-")
        subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "TGZ", "-B", cls.tmp],
                       check=True, capture_output=True, cwd=cls.tmp)
        (cls.archive,) = glob.glob(os.path.join(cls.tmp, "kuaishou-dl-*.tar.gz"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def test_one_folder_with_the_program_and_the_example_beside_it(self):
        with tarfile.open(self.archive) as tar:
            files = {m.name for m in tar.getmembers() if not m.isdir()}
        top = os.path.basename(self.archive)[:-len(".tar.gz")]
        self.assertEqual(files, {top + "/kuaishou-dl", top + "/config.example.yaml"})

    def test_unpacked_folder_runs_with_the_copied_example_beside_the_program(self):
        unpacked = os.path.join(self.tmp, "unpacked")
        with tarfile.open(self.archive) as tar:
            tar.extractall(unpacked, **({"filter": "data"} if hasattr(tarfile, "data_filter") else {}))
        (folder,) = glob.glob(os.path.join(unpacked, "kuaishou-dl-*"))
        work = os.path.join(self.tmp, "work")
        os.makedirs(work)
        # The first-run fix the README gives: copy the example to config.yaml and fill it in.
        # The feed address points at a closed local port, so nothing leaves this machine.
        with open(os.path.join(folder, "config.example.yaml"), encoding="utf-8") as f:
            example = f.read()
        config, n = re.subn(r"(?m)^api_url: .*$", 'api_url: "http://127.0.0.1:1/feed"', example)
        self.assertEqual(n, 1)
        with open(os.path.join(folder, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(config)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": work, "XDG_CONFIG_HOME": os.path.join(work, "xdg")}
        run = subprocess.run([os.path.join(folder, "kuaishou-dl"), "-u", "3x9k", "-n"], cwd=work, env=env,
                             capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        messages = [STAMP.sub("", line) for line in run.stdout.decode("utf-8").splitlines()]
        self.assertEqual(messages[:2], ["配置加载成功", "[OK] 保存目录创建成功：kuaishou_videos/3x9k"])
        self.assertTrue(messages[4].startswith("[ERR] 第 1 页请求失败："), messages)
        self.assertEqual(len(glob.glob(os.path.join(folder, "快手下载日志_*.log"))), 1)
        self.assertFalse(os.path.exists(os.path.join(work, "xdg")))


if __name__ == "__main__":
    unittest.main()

"""What a user or a package manager gets from this build: the tree `cmake --install` lays out,
the desktop entry, icon and changelog in it, and the portable archive made by cpack, unpacked
and run."""
import configparser
import glob
import gzip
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
            "share/man/man1/kuaishou-dl.1.gz",
            "share/bash-completion/completions/kuaishou-dl",
            "share/zsh/vendor-completions/_kuaishou-dl",
            "share/fish/vendor_completions.d/kuaishou-dl.fish",
            "share/doc/kuaishou-dl/copyright",
            "share/doc/kuaishou-dl/changelog.gz",
        })
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "kuaishou-dl"), os.X_OK))
        self.assertEqual(read_bytes(os.path.join(self.prefix, "share/kuaishou-dl/config.example.yaml")),
                         read_bytes(os.path.join(SOURCE, "config.example.yaml")))

    def test_changelog_is_a_debian_changelog_whose_newest_entry_is_this_version(self):
        path = os.path.join(self.prefix, "share/doc/kuaishou-dl/changelog.gz")
        with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
            version = re.search(r"project\(kuaishou-dl VERSION ([\d.]+)", f.read()).group(1)
        with gzip.open(path, "rt", encoding="utf-8") as f:
            first = f.readline()
        self.assertRegex(first, r"^kuaishou-dl \(%s\) \w+; urgency=\w+$" % re.escape(version))
        parser = shutil.which("dpkg-parsechangelog")
        if parser:
            with gzip.open(path) as f, tempfile.NamedTemporaryFile() as plain:
                plain.write(f.read())
                plain.flush()
                run = subprocess.run([parser, "-l", plain.name, "-S", "Version"], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout.strip(), run.stderr), (0, version, ""))

    def test_copyright_names_the_programs_licence_and_the_libraries_compiled_in(self):
        with open(os.path.join(self.prefix, "share/doc/kuaishou-dl/copyright"), encoding="utf-8") as f:
            text = f.read()
        paragraphs = {p.split("\n", 1)[0]: p for p in text.split("\n\n")}
        self.assertIn("Copyright: 2026 kuaishou-dl contributors\nLicense: Expat\n", paragraphs["Files: *"])
        self.assertIn("License: BSD-3-clause", paragraphs["Files: CLI/*"])
        self.assertIn("License: Expat", paragraphs["Files: nlohmann/*"])
        # Every licence named has its text, and the program's is the text of LICENSE.
        self.assertIn("License: BSD-3-clause\n Redistribution and use", text)
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
            mit = f.read()
        self.assertIn("MIT License", mit)
        body = mit.split("\n\n", 2)[2].split()
        self.assertEqual([w for w in paragraphs["License: Expat"].split()[2:] if w != "."], body)

    def test_compressed_files_carry_no_time_stamp(self):
        # gzip -n: the same sources make the same package, whenever they are built.
        for name in ("share/man/man1/kuaishou-dl.1.gz", "share/doc/kuaishou-dl/changelog.gz"):
            with self.subTest(name=name):
                header = read_bytes(os.path.join(self.prefix, name))[:10]
                self.assertEqual(header[:3], b"\x1f\x8b\x08")
                self.assertEqual(header[4:8], b"\0\0\0\0")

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
        self.assertEqual(run.returncode, 3, run.stderr)  # the closed port fails the first page
        messages = [STAMP.sub("", line) for line in run.stdout.decode("utf-8").splitlines()]
        self.assertEqual(messages[:2], ["配置加载成功", "[OK] 保存目录创建成功：kuaishou_videos/3x9k"])
        self.assertTrue(messages[4].startswith("[ERR] 第 1 页请求失败："), messages)
        self.assertEqual(len(glob.glob(os.path.join(folder, "快手下载日志_*.log"))), 1)
        self.assertFalse(os.path.exists(os.path.join(work, "xdg")))


if __name__ == "__main__":
    unittest.main()

"""Runs the real executable the way a user does: from its own program folder, with a
config.yaml beside it, and gives back what it printed and what its log file holds."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import wine

EXE_NAME = "kuaishou-dl.exe" if wine.LOADER else "kuaishou-dl"
EXE = os.environ.get("KSDL_EXE", os.path.join(os.path.dirname(__file__), "..", "..", "build", EXE_NAME))
# How the log shows a saved file: the save folder as configured ("videos/{user_id}" in the
# tests' config), the platform's separator, the file name.
SAVED = "videos/3x9k" + ("\\" if wine.LOADER else "/")
STAMP = re.compile(r"^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] ")
HEADER = re.compile(r"^【快手下载工具日志】启动时间：\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$")
# What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer print (sanitizer builds).
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak|Thread)Sanitizer|runtime error: ")


class RawYaml(str):
    """A value written into config.yaml exactly as given (e.g. a double-quoted YAML string)."""


def yaml_quote(text):
    return "'" + text.replace("'", "''") + "'"


def config_text(api_url, timeout=5, interval=0, save_dir_prefix="videos/{user_id}", headers=None, extra=""):
    headers = headers if headers is not None else {
        "User-Agent": "TestAgent/1.0",
        "Referer": "https://www.kuaishou.com/profile/{user_id}",
        "profile_referer": "https://www.kuaishou.com/profile/{user_id}",
        "Cookie": "did=web_test; kpn=KUAISHOU_VISION",
        "Content-Type": "application/json",
    }
    lines = ["api_url: " + yaml_quote(api_url), "timeout: %s" % timeout, "interval: %s" % interval,
             "save_dir_prefix: " + yaml_quote(save_dir_prefix), "headers:"]
    for k, v in headers.items():
        if v is None:
            v = "null"
        elif isinstance(v, str) and not isinstance(v, RawYaml):
            v = yaml_quote(v)
        lines.append("  %s: %s" % (k, v))
    return "\n".join(lines) + "\n" + extra


class Run:
    def __init__(self, returncode, stdout, stderr, log_text, log_files):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.log_text = log_text
        self.log_files = log_files

    def messages(self, text=None):
        """Log lines with their stamps checked and removed; header lines dropped."""
        out = []
        for line in (self.log_text if text is None else text).split("\n"):
            if HEADER.match(line):
                continue
            m = STAMP.match(line)
            out.append(line[m.end():] if m else line)
        while out and out[-1] == "":
            out.pop()
        return out

    def stdout_messages(self):
        """Standard output without the progress lines (each begins with a carriage return)."""
        text = re.sub(r"(?:\r[^\r\n]*)+\n", "", self.stdout)
        return self.messages(text)

    def progress(self):
        return re.findall(r"\r(\[[^\]]+\] \[PROG\][^\r\n]*)", self.stdout)


class ProgramTest(unittest.TestCase):
    """Each test gets its own program folder (with the executable) and working folder."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ksdl-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.program_dir = os.path.join(self.root, "prog")
        self.work_dir = os.path.join(self.root, "work")
        os.makedirs(self.program_dir)
        os.makedirs(self.work_dir)
        self.exe = os.path.join(self.program_dir, EXE_NAME)
        try:
            os.link(EXE, self.exe)
        except OSError:
            shutil.copy2(EXE, self.exe)

    def write_config(self, text):
        with open(os.path.join(self.program_dir, "config.yaml"), "w", encoding="utf-8", newline="") as f:
            f.write(text)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env.update({"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        if wine.LOADER:
            env.update(wine.environment())
        env.update(extra)
        return env

    def command(self, *args):
        """The command line that starts the program with `args` (under Wine: wine64 first)."""
        return wine.command(self.exe, args)

    def run_program(self, *args, timeout=120, env=None, input=None):
        for old in glob.glob(os.path.join(self.program_dir, "*.log")):
            os.remove(old)
        p = subprocess.run(self.command(*args), cwd=self.work_dir, env=env or self.env(),
                           input=input, capture_output=True, timeout=timeout)
        logs = sorted(glob.glob(os.path.join(self.program_dir, "快手下载日志_*.log")))
        log_text = ""
        for path in logs:
            with open(path, "rb") as f:
                log_text += f.read().decode("utf-8")
        stdout = p.stdout.decode("utf-8", "replace")
        stderr = p.stderr.decode("utf-8", "replace")
        if wine.LOADER:
            # Windows line ends everywhere: in the log file, and on the console, whose output
            # the C library turns into "\r\n" line by line.
            log_text = wine.unix_line_ends(self, log_text, "log file")
            stdout = wine.unix_line_ends(self, stdout, "standard output")
            stderr = wine.unix_line_ends(self, stderr, "standard error")
        # In a sanitizer build a report is a defect, whatever the test itself looks at.
        if SANITIZER_REPORT.search(stderr):
            self.fail("sanitizer report from %s:\n%s" % (" ".join(args), stderr[-5000:]))
        return Run(p.returncode, stdout, stderr, log_text, logs)

    def crawl(self, user_id="3x9k", *extra, **kw):
        return self.run_program("-u", user_id, "-n", *extra, **kw)

    def save_dir(self, user_id="3x9k"):
        return os.path.join(self.work_dir, "videos", user_id)

    # A file of the save folder, by its name.
    def path(self, name, user_id="3x9k"):
        return os.path.join(self.save_dir(user_id), name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def place(self, name, data):
        os.makedirs(self.save_dir(), exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)

"""--add-path through the real executable, on a pseudo-terminal as a person would use it.

Every run gets its own program folder holding a copy of the executable (so that the program
directory is that folder) and its own home folder; PATH never names the program folder unless
a test puts it there.
"""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import termios
import threading
import time
import unittest

import wine

EXE = os.environ.get("KSDL_EXE") or os.path.join(os.path.dirname(__file__), "..", "..", "build", "kuaishou-dl")

STAMP = r"\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] "
QUESTION = "是否将程序目录添加到系统PATH？（添加后可在任意目录执行该程序）\n目录：{dir}\n"
PROMPT = "输入 y 确认添加，其他跳过："
MARKER = "# 快手下载工具自动添加PATH"
CANCELLED = "用户取消添加PATH"
BASE_PATH = "/usr/local/bin:/usr/bin:/bin"


def path_command(directory):
    return "export PATH=\"$PATH\":'" + directory.replace("'", "'\\''") + "'"


def appended(directory):
    return "\n" + MARKER + "\n" + path_command(directory) + "\n"


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8")


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("utf-8"))


def setUpModule():
    if not os.path.isfile(EXE):
        raise RuntimeError("executable not found: %s (set KSDL_EXE)" % EXE)


class Terminal:
    """A pseudo-terminal whose output reaches us byte for byte: no echo of typed keys and no
    "\\n" to "\\r\\n" translation, so what we read is exactly what the program wrote."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] &= ~termios.ECHO
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.chunks = []
        self.reader = threading.Thread(target=self._drain, daemon=True)

    def _drain(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:  # EIO: every holder of the terminal side has closed it
                break
            if not data:
                break
            self.chunks.append(data)

    def started(self):
        os.close(self.slave)
        self.reader.start()

    def output(self):
        return b"".join(self.chunks).decode("utf-8")

    def wait_for(self, text, limit=30):
        end = time.monotonic() + limit
        while text not in self.output():
            if time.monotonic() > end:
                raise AssertionError("never saw %r; got %r" % (text, self.output()))
            time.sleep(0.01)

    def type(self, keys):
        os.write(self.master, keys)

    def close(self):
        self.reader.join(30)
        os.close(self.master)


@wine.not_under_wine("drives ~/.bashrc and ~/.zshrc through a POSIX pseudo-terminal; on Windows --add-path "
                     "writes the user's PATH in the registry, which windows.pathreg checks under Wine")
class AddPathTest(unittest.TestCase):
    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="ksdl-addpath-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        self.count = 0

    def make_case(self, program_name="prog", rc_files=(".bashrc",)):
        """A program folder with the executable and a home folder with the given start-up
        files, each holding one line of its own."""
        self.count += 1
        case_dir = os.path.join(self.root, "case%d" % self.count)
        program_dir = os.path.join(case_dir, program_name)
        home = os.path.join(case_dir, "home")
        os.makedirs(program_dir)
        os.makedirs(home)
        shutil.copy2(EXE, os.path.join(program_dir, "kuaishou-dl"))
        for name in rc_files:
            write(os.path.join(home, name), "# %s of the user\n" % name)
        return program_dir, home

    def environment(self, home, path=BASE_PATH):
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "PATH")}
        env.update(HOME=home, PATH=path)
        return env

    def logs(self, program_dir):
        return set(glob.glob(os.path.join(glob.escape(program_dir), "快手下载日志_*.log")))

    def run_add_path(self, program_dir, home, answer=b"", path=BASE_PATH, terminal=True):
        """Runs `kuaishou-dl --add-path` with standard output on a terminal (or a pipe) and
        `answer` as the whole of standard input. Returns (console text, new log file text)."""
        logs_before = self.logs(program_dir)
        exe = os.path.join(program_dir, "kuaishou-dl")
        env = self.environment(home, path)
        if terminal:
            term = Terminal()
            proc = subprocess.Popen([exe, "--add-path"], stdin=subprocess.PIPE, stdout=term.slave,
                                    stderr=subprocess.PIPE, env=env, cwd=self.root)
            term.started()
            _, err = proc.communicate(answer, timeout=120)
            term.close()
            out = term.output()
        else:
            proc = subprocess.run([exe, "--add-path"], input=answer, capture_output=True, env=env, cwd=self.root,
                                  timeout=120)
            out, err = proc.stdout.decode("utf-8"), proc.stderr
        self.assertEqual(proc.returncode, 0, err)
        new_logs = self.logs(program_dir) - logs_before
        self.assertEqual(len(new_logs), 1, new_logs)
        return out, read(new_logs.pop())

    def assert_reported(self, out, log, program_dir, message, asked):
        """The console shows the question and prompt (when asked) and then the stamped result
        line; the log file holds the stamped result line alone, without a header line."""
        result_line = STAMP + re.escape("PATH添加结果：" + message + "\n")
        question = re.escape(QUESTION.format(dir=program_dir) + PROMPT) if asked else ""
        self.assertRegex(out, r"\A" + question + result_line + r"\Z")
        self.assertRegex(log, r"\A" + result_line + r"\Z")

    def added_message(self, program_dir, home, name=".bashrc"):
        return "已追加到%s：%s\n提示：执行 source %s 生效" % (name, program_dir, os.path.join(home, name))

    def test_only_y_in_either_case_accepts(self):
        cases = [(b"y\n", True), (b"Y\n", True), (b" y \n", True), (b"\xe3\x80\x80y\t\n", True),
                 (b"yes\n", False), (b"n\n", False), (b"\n", False), (b"", False)]
        for answer, accepted in cases:
            with self.subTest(answer=answer):
                program_dir, home = self.make_case()
                bashrc = os.path.join(home, ".bashrc")
                before = read(bashrc)
                out, log = self.run_add_path(program_dir, home, answer)
                if accepted:
                    self.assert_reported(out, log, program_dir, self.added_message(program_dir, home), asked=True)
                    self.assertEqual(read(bashrc), before + appended(program_dir))
                else:
                    self.assert_reported(out, log, program_dir, CANCELLED, asked=True)
                    self.assertEqual(read(bashrc), before)

    def test_answer_typed_on_the_terminal(self):
        # Standard input is the terminal too: the program must wait for the typed line, and
        # the terminal's end-of-input key before any answer cancels.
        for keys, accepted in [(b"Y\n", True), (b"\x04", False)]:
            with self.subTest(keys=keys):
                program_dir, home = self.make_case()
                bashrc = os.path.join(home, ".bashrc")
                before = read(bashrc)
                logs_before = self.logs(program_dir)
                term = Terminal()
                proc = subprocess.Popen([os.path.join(program_dir, "kuaishou-dl"), "-a"], stdin=term.slave,
                                        stdout=term.slave, stderr=subprocess.PIPE, env=self.environment(home),
                                        cwd=self.root)
                term.started()
                term.wait_for(PROMPT)
                self.assertEqual(read(bashrc), before, "written before the answer")
                term.type(keys)
                _, err = proc.communicate(timeout=120)
                term.close()
                self.assertEqual(proc.returncode, 0, err)
                (log_file,) = self.logs(program_dir) - logs_before
                message = self.added_message(program_dir, home) if accepted else CANCELLED
                self.assert_reported(term.output(), read(log_file), program_dir, message, asked=True)
                self.assertEqual(read(bashrc), before + appended(program_dir) if accepted else before)

    def test_bashrc_is_preferred_and_zshrc_is_the_fallback(self):
        program_dir, home = self.make_case(rc_files=(".bashrc", ".zshrc"))
        bashrc, zshrc = os.path.join(home, ".bashrc"), os.path.join(home, ".zshrc")
        bash_before, zsh_before = read(bashrc), read(zshrc)
        out, log = self.run_add_path(program_dir, home, b"y\n")
        self.assert_reported(out, log, program_dir, self.added_message(program_dir, home), asked=True)
        self.assertEqual(read(bashrc), bash_before + appended(program_dir))
        self.assertEqual(read(zshrc), zsh_before)

        program_dir, home = self.make_case(rc_files=(".zshrc",))
        zshrc = os.path.join(home, ".zshrc")
        zsh_before = read(zshrc)
        out, log = self.run_add_path(program_dir, home, b"y\n")
        self.assert_reported(out, log, program_dir, self.added_message(program_dir, home, ".zshrc"), asked=True)
        self.assertEqual(read(zshrc), zsh_before + appended(program_dir))
        self.assertEqual(os.listdir(home), [".zshrc"])

    def test_without_start_up_files_the_command_is_given_to_run_by_hand(self):
        program_dir, home = self.make_case(rc_files=())
        out, log = self.run_add_path(program_dir, home, b"y\n")
        message = "未找到bashrc/zshrc，无法自动添加，请手动执行：" + path_command(program_dir)
        self.assert_reported(out, log, program_dir, message, asked=True)
        self.assertEqual(os.listdir(home), [])

    def test_second_registration_finds_the_first(self):
        program_dir, home = self.make_case()
        bashrc = os.path.join(home, ".bashrc")
        before = read(bashrc)
        self.run_add_path(program_dir, home, b"y\n")
        # The running shell's PATH has not changed, so the program asks again.
        out, log = self.run_add_path(program_dir, home, b"y\n")
        self.assert_reported(out, log, program_dir, "目录已在.bashrc中：" + program_dir, asked=True)
        self.assertEqual(read(bashrc), before + appended(program_dir))

    def test_hostile_folder_name_is_one_path_entry_for_bash(self):
        program_dir, home = self.make_case(program_name="my prog $HOME `id` \"q\" it's")
        bashrc = os.path.join(home, ".bashrc")
        before = read(bashrc)
        out, log = self.run_add_path(program_dir, home, b"y\n")
        self.assert_reported(out, log, program_dir, self.added_message(program_dir, home), asked=True)
        self.assertEqual(read(bashrc), before + appended(program_dir))
        shell = subprocess.run(["bash", "-c", '. ~/.bashrc; printf %s "$PATH"'], capture_output=True,
                               env=self.environment(home, "/usr/bin:/bin"), cwd=self.root, timeout=60)
        self.assertEqual(shell.returncode, 0, shell.stderr)
        self.assertEqual(shell.stdout.decode("utf-8"), "/usr/bin:/bin:" + program_dir)

    def test_output_that_is_not_a_terminal_is_never_asked(self):
        program_dir, home = self.make_case()
        bashrc = os.path.join(home, ".bashrc")
        before = read(bashrc)
        out, log = self.run_add_path(program_dir, home, b"y\n", terminal=False)
        self.assert_reported(out, log, program_dir, "非交互式终端，跳过自动添加PATH", asked=False)
        self.assertEqual(read(bashrc), before)

    def test_folder_already_on_path_is_reported_without_asking(self):
        program_dir, home = self.make_case()
        bashrc = os.path.join(home, ".bashrc")
        before = read(bashrc)
        for path in [program_dir + ":" + BASE_PATH, BASE_PATH + ":" + program_dir + "//"]:
            with self.subTest(path=path):
                out, log = self.run_add_path(program_dir, home, b"y\n", path=path)
                self.assert_reported(out, log, program_dir, "程序目录已在系统PATH中：" + program_dir, asked=False)
                self.assertEqual(read(bashrc), before)


if __name__ == "__main__":
    unittest.main()

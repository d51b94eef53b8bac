"""The manual page and the shell completions as a user meets them: installed by `cmake --install`,
holding every option that the real program's --help lists, shown by man without a warning, and
completing in real bash, zsh and fish."""
import gzip
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ["KSDL_BUILD_DIR"]
EXE = os.environ["KSDL_EXE"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
# An option's name on its own, not a piece of a longer one ("-u" is not in "--user-id").
NAME = r"(?<![\w-]){}(?![\w-])"
# Value names in --help that stand for a file (also as in "TEXT:FILE"): such an option
# completes file names, every other one nothing.
FILE_VALUES = {"FILE", "PATH"}


def takes_file(value):
    return value is not None and bool(set(re.split(r"[^A-Z]+", value)) & FILE_VALUES)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(kuaishou-dl VERSION (\d+\.\d+\.\d+)", f.read()).group(1)


def help_options():
    """[(names, value name or None)] for every option that `kuaishou-dl --help` lists."""
    run = subprocess.run([EXE, "--help"], capture_output=True, timeout=60)
    assert run.returncode == 0, run
    options = []
    for line in run.stdout.decode("utf-8").splitlines():
        # CLI11 names the options an option excludes after it ("Excludes: …"): not a value.
        m = re.match(r"^\s+(-[\w-]+(?:,-[\w-]+)*)(?: (?!Excludes:)(\S+))?(?:\s|$)", line)
        if m:
            options.append((tuple(m.group(1).split(",")), m.group(2)))
    return options


def needed(program):
    path = shutil.which(program)
    if not path:
        raise AssertionError("%s is not installed (scripts/install-deps.sh installs it)" % program)
    return path


def shell_env(home, prefix, **extra):
    # The installed program on PATH, as after an install: fish loads a command's completions
    # only for a command it can find.
    env = {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8", "TERM": "vt100",
           "XDG_DATA_DIRS": os.path.join(prefix, "share"), "XDG_DATA_HOME": os.path.join(home, "data"),
           "XDG_CONFIG_HOME": os.path.join(home, "config")}
    env.update(extra)
    return env


def type_in_terminal(argv, env, setup, keys, timeout=30):
    """Starts the interactive shell `argv` in a pseudo-terminal, runs the `setup` lines, types
    `keys` (a partly written command line with Tab in it), then moves to the start of the line
    and turns it into an argument of `show`, which prints the words as "LINE:..." Returns the
    command line as the shell had completed it."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    try:
        import fcntl
        import termios
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 200, 0, 0))
        for line in setup:
            os.write(fd, line.encode("utf-8") + b"\r")
        # Ctrl+A: the start of the line, in the default (emacs) key map of both shells.
        os.write(fd, keys.encode("utf-8") + b"\x01show \r")
        seen = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.5)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            m = re.search(rb"LINE:(kuaishou-dl[^\r\n]*)\r?\n", seen)
            if m:
                return m.group(1).decode("utf-8")
        raise AssertionError("no completed line from %s; the terminal showed:\n%r" % (argv[0], seen[-3000:]))
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ksdl-docs-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        cls.home = os.path.join(cls.tmp, "home")
        os.makedirs(cls.home)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)
        cls.options = help_options()
        share = os.path.join(cls.prefix, "share")
        cls.manual = os.path.join(share, "man", "man1", "kuaishou-dl.1.gz")
        cls.scripts = {
            "bash": os.path.join(share, "bash-completion", "completions", "kuaishou-dl"),
            "zsh": os.path.join(share, "zsh", "vendor-completions", "_kuaishou-dl"),
            "fish": os.path.join(share, "fish", "vendor_completions.d", "kuaishou-dl.fish"),
        }

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def read_script(self, shell):
        with open(self.scripts[shell], encoding="utf-8") as f:
            return f.read()

    def show_manual(self, width):
        run = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", self.manual], capture_output=True,
                             env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "MANWIDTH": str(width),
                                  "MAN_KEEP_FORMATTING": ""})
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.decode("utf-8"), run.stderr.decode("utf-8")

    def bash_completions(self, *words):
        """What bash offers for the command line `kuaishou-dl WORDS...` (the last word is the one
        being completed), with the script found where bash-completion looks for it."""
        script = r"""
            source %s
            cd "$1"; shift
            __load_completion kuaishou-dl || exit 3
            COMP_WORDS=(kuaishou-dl "$@"); COMP_CWORD=$#
            COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
            read -r _ _ function _ < <(complete -p kuaishou-dl)
            "$function" kuaishou-dl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
            printf '%%s\n' "${COMPREPLY[@]}"
        """ % BASH_COMPLETION
        folder = os.path.join(self.tmp, "files")
        os.makedirs(folder, exist_ok=True)
        for name in ("cookies.txt", "follow.txt"):
            open(os.path.join(folder, name), "w").close()
        run = subprocess.run([needed("bash"), "--norc", "--noprofile", "-c", script, "bash", folder, *words],
                             capture_output=True, env=shell_env(self.home, self.prefix), timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        return sorted(set(run.stdout.decode("utf-8").split()))

    def test_help_lists_the_options_that_are_checked_here(self):
        names = {n for names, _ in self.options for n in names}
        for name in ("-u", "--user-id", "-j", "--jobs", "--retries", "--sync", "-V", "--version", "-h", "--help"):
            self.assertIn(name, names)

    def test_every_option_of_help_is_in_the_manual_page(self):
        text, _ = self.show_manual(80)
        section = re.search(r"(?ms)^选项\n(.*?)^配置文件\n", text)
        self.assertIsNotNone(section, text)
        for names, value in self.options:
            with self.subTest(option=names):
                for name in names:
                    self.assertRegex(section.group(1), NAME.format(re.escape(name)))

    def test_every_option_of_help_is_in_each_completion_script(self):
        for shell in self.scripts:
            script = "\n".join(l for l in self.read_script(shell).splitlines() if not l.startswith("#"))
            if shell == "zsh":
                # the options that exclude one another, "(-j --jobs)", do not offer any
                script = re.sub(r"'\([^)]*\)'", "", script)
            if shell == "fish":
                # fish names options without their dashes: -s u -l user-id
                script = re.sub(r"-s (\w)\b", r"-\1", re.sub(r"-l ([\w-]+)", r"--\1", script))
            for names, _ in self.options:
                for name in names:
                    with self.subTest(shell=shell, option=name):
                        self.assertTrue(re.search(NAME.format(re.escape(name)), script),
                                        "%s is not in %s" % (name, self.scripts[shell]))

    def test_the_manual_page_shows_without_a_warning_and_names_this_version(self):
        for width in (80, 120):
            with self.subTest(width=width):
                text, warnings = self.show_manual(width)
                self.assertEqual(warnings, "")
                self.assertRegex(text, r"^KUAISHOU-DL\(1\)\s+用户命令\s+KUAISHOU-DL\(1\)")
                self.assertIn("kuaishou-dl %s" % project_version(), text.splitlines()[-1])
        # The line a `whatis` or `apropos` search shows.
        run = subprocess.run(["lexgrog", self.manual], capture_output=True, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"})
        self.assertEqual(run.stdout.decode("utf-8").split(": ", 1)[1].strip(),
                         '"kuaishou-dl - 下载一个快手用户主页上的全部视频"')

    def test_bash_offers_every_option_and_file_names_only_for_a_file(self):
        every = sorted(n for names, _ in self.options for n in names)
        self.assertEqual(self.bash_completions("-"), every)
        self.assertEqual(self.bash_completions("--jo"), ["--jobs"])
        self.assertEqual(self.bash_completions("-u", "x", "--re"), ["--retries"])
        for names, value in self.options:
            if value is None:
                continue
            for name in names:
                with self.subTest(option=name):
                    offered = self.bash_completions(name, "")
                    if takes_file(value):
                        self.assertEqual(offered, ["cookies.txt", "follow.txt"])
                    else:
                        self.assertEqual(offered, [])

    def test_zsh_and_fish_complete_file_names_only_for_an_option_that_takes_a_file(self):
        for names, value in self.options:
            if value is None:
                continue
            long_name = [n for n in names if n.startswith("--")][0]
            with self.subTest(option=long_name):
                # zsh: '--name=[说明]:值:' with _files as the action where the value is a file
                (zsh_line,) = [l for l in self.read_script("zsh").splitlines() if long_name + "=" in l]
                self.assertEqual(zsh_line.rstrip(" \\").endswith(":_files'"), takes_file(value), zsh_line)
                # fish: -r with -F (files) or -f (nothing)
                (fish_line,) = [l for l in self.read_script("fish").splitlines() if "-l " + long_name[2:] + " " in l]
                self.assertIn(" -r ", fish_line)
                self.assertIn(" -F " if takes_file(value) else " -f ", fish_line)

    def test_fish_offers_every_option(self):
        fish = needed("fish")
        run = subprocess.run([fish, "-c", "complete -C 'kuaishou-dl -'; echo ==; complete -C 'kuaishou-dl --jo'"],
                             capture_output=True, env=shell_env(self.home, self.prefix), timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        every, jo = run.stdout.decode("utf-8").split("==\n")
        offered = sorted(line.split("\t")[0] for line in every.splitlines())
        self.assertEqual(offered, sorted(n for names, _ in self.options for n in names))
        self.assertEqual([line.split("\t")[0] for line in jo.splitlines()], ["--jobs"])

    def test_tab_completes_jo_to_jobs_in_bash(self):
        bash = needed("bash")
        line = type_in_terminal(
            [bash, "--norc", "--noprofile", "-i"], shell_env(self.home, self.prefix, PS1="$ "),
            ["source " + BASH_COMPLETION, "show() { printf 'LINE:%s\\n' \"$*\"; }"], "kuaishou-dl --jo\t")
        self.assertEqual(line, "kuaishou-dl --jobs")

    def test_tab_completes_jo_to_jobs_in_zsh(self):
        zsh = needed("zsh")
        fpath = os.path.join(self.prefix, "share", "zsh", "vendor-completions")
        line = type_in_terminal(
            [zsh, "-f", "-i"], shell_env(self.home, self.prefix, PS1="%% "),
            ["fpath=(%s $fpath); autoload -U compinit; compinit -u -D" % fpath,
             "show() { print -r -- \"LINE:$*\"; }"], "kuaishou-dl --jo\t")
        self.assertEqual(line, "kuaishou-dl --jobs")


if __name__ == "__main__":
    unittest.main()

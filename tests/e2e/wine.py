"""The Windows program under Wine, for the same end-to-end tests.

KSDL_WINE names Wine's 64-bit loader (or is 1 to look for it); the tests then start
`wine64 kuaishou-dl.exe`. All runs of one test process share one Wine prefix: the folder in
WINEPREFIX when the caller made one (scripts/test-windows.sh makes one per test run), else a
throw-away prefix made at the first run and removed at the end. Setting a prefix up takes
some seconds, and so does starting Wine's server: it is kept running between the runs.
"""
import atexit
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest


def find_loader(setting):
    if not setting:
        return None
    if setting != "1":
        return setting
    for name in ("wine64", "/usr/lib/wine/wine64", "wine"):
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError("KSDL_WINE=1 but no Wine found (scripts/install-deps.sh --windows installs it)")


LOADER = find_loader(os.environ.get("KSDL_WINE", ""))
_prefix = None


def not_under_wine(reason):
    """Skips a test under Wine, saying why it cannot run there."""
    return unittest.skipIf(LOADER, "not under Wine: " + reason)


def _wineserver():
    beside = os.path.join(os.path.dirname(os.path.realpath(LOADER)), "wineserver")
    return beside if os.path.exists(beside) else shutil.which("wineserver") or "wineserver"


def _remove_prefix(folder):
    subprocess.run([_wineserver(), "-k"], env=dict(os.environ, WINEPREFIX=folder),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    shutil.rmtree(folder, True)


def environment():
    """What every run under Wine needs in its environment: the prefix and a quiet Wine."""
    global _prefix
    if _prefix is None:
        _prefix = os.environ.get("WINEPREFIX")
        env = dict(os.environ, WINEDEBUG="-all")
        if not _prefix:
            _prefix = tempfile.mkdtemp(prefix="ksdl-wine-")
            atexit.register(_remove_prefix, _prefix)
            subprocess.run([LOADER, "wineboot", "--init"], env=dict(env, WINEPREFIX=_prefix),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=True)
            subprocess.run([_wineserver(), "-w"], env=dict(env, WINEPREFIX=_prefix), timeout=600)
        # Without this the server ends with each run and the next run waits seconds for a new
        # one. It ends by itself a while after the last run; where a server is running already
        # (the caller's), this one gives way.
        subprocess.run([_wineserver(), "-p300"], env=dict(env, WINEPREFIX=_prefix), timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Wine's own background programs start with the first program and stay as long as
        # the server; started here, they hold no test's output pipes open.
        subprocess.run([LOADER, "cmd", "/c", "exit"], env=dict(env, WINEPREFIX=_prefix), timeout=600,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return {"WINEPREFIX": _prefix, "WINEDEBUG": "-all"}


def own_prefix(folder):
    """A Wine prefix of its own, made in `folder`, for tests that change what every program of a
    prefix sees (the user's registry) while other tests run in the shared one. Gives the
    environment that selects it; remove_prefix(folder) ends its server and removes it."""
    env = dict(os.environ, WINEPREFIX=folder, WINEDEBUG="-all")
    subprocess.run([LOADER, "wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600, check=True)
    subprocess.run([_wineserver(), "-w"], env=env, timeout=600)
    subprocess.run([_wineserver(), "-p"], env=env, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([LOADER, "cmd", "/c", "exit"], env=env, timeout=600,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return {"WINEPREFIX": folder, "WINEDEBUG": "-all"}


def remove_prefix(folder):
    _remove_prefix(folder)


def windows_path(path):
    """The name a Windows program under Wine sees for a Unix path (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def search_path(*folders):
    """Environment in which the program's PATH lists `folders` (Unix paths, or Windows ones
    under Wine); Wine puts WINEPATH in front of the Windows PATH."""
    if LOADER:
        return {"WINEPATH": ";".join(("C:\\nowhere",) + folders)}
    return {"PATH": ":".join(("/usr/bin",) + folders + ("/bin",))}


def reg(env, *args, check=True):
    """`reg ARGS /f` in the prefix of `env`. Wine's reg now and then ends with status 1 and no
    change made while other programs of the prefix are busy; it is asked again a few times
    before that counts, and what it said is kept for the failure. Its output goes to a file,
    not a pipe: the first program of a prefix starts Wine's server and background programs,
    which would hold a pipe open long after reg has ended."""
    for attempt in range(4):
        with tempfile.TemporaryFile() as output:
            done = subprocess.run([LOADER, "reg"] + list(args) + ["/f"], env=env, stdout=output, stderr=output,
                                  timeout=120)
            output.seek(0)
            said = output.read().decode("utf-8", "replace")
        if done.returncode == 0 or not check:
            return
        time.sleep(0.5 * (attempt + 1))
    raise AssertionError("wine reg %s: status %d: %s" % (" ".join(args), done.returncode, said))


def command(exe, args):
    return [LOADER, exe] + list(args) if LOADER else [exe] + list(args)


BARE_LINE_FEED = re.compile(r"(?<!\r)\n")


def unix_line_ends(test, text, what):
    """Text written with Windows line ends, given back with "\\n" line ends; a line end
    without its carriage return fails the test."""
    bare = BARE_LINE_FEED.search(text)
    if bare:
        test.fail("%s: a line end without \\r: %r" % (what, text[max(0, bare.start() - 80):bare.start() + 1]))
    return text.replace("\r\n", "\n")

"""The Win32 main window under Wine and a private X server, driven as a person would.

The window program (the windows-subsystem build) runs in a throw-away Wine prefix on its own
Xvfb, with a config.yaml beside it that points at the local fake of the service. A small
Windows program of the tests (window_driver.exe) finds the window and its controls, clicks
and types through SendInput, the system's input queue, and reads the controls' texts back
(WM_GETTEXT): the log view's text is what a user sees.

Environment: KSDL_WINDOW_EXE (the window program), KSDL_CONSOLE_EXE (the console program),
KSDL_WINDOW_DRIVER (the driver), KSDL_WINE
(Wine's loader), KSDL_WINDOW_SHOTS (a folder for the screenshot of the window at work).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import fake_service  # noqa: E402
import harness  # noqa: E402
import wine  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

EXE = os.environ.get("KSDL_WINDOW_EXE", "")
CONSOLE_EXE = os.environ.get("KSDL_CONSOLE_EXE", "")
DRIVER = os.environ.get("KSDL_WINDOW_DRIVER", "")
SHOTS = os.environ.get("KSDL_WINDOW_SHOTS", "")
MIB = 1024 * 1024

# 设置 and the 设置 dialog's controls, in the order Tab follows (win32gui/control_ids.h).
(SETTINGS_BTN, S_FOLDER_LABEL, S_FOLDER_ENTRY, S_FOLDER_BROWSE, S_FOLDER_PREVIEW, S_COOKIE_LABEL, S_PASTE_RADIO,
 S_FILE_RADIO, S_FIREFOX_RADIO, S_PASTE_BOX, S_PASTE_STATUS, S_FILE_ENTRY, S_FILE_BROWSE, S_FIREFOX_LIST,
 S_INTERVAL_LABEL, S_INTERVAL_BOX, S_INTERVAL_SPIN, S_JOBS_LABEL, S_JOBS_BOX, S_JOBS_SPIN, S_RETRIES_LABEL,
 S_RETRIES_BOX, S_RETRIES_SPIN, S_SIDECARS_LABEL, S_INFO_CHECK, S_COVER_CHECK, S_NFO_CHECK, S_SAVE_BTN,
 S_CHECK_LOGIN_BTN, S_CANCEL_BTN, S_OUTCOME) = range(300, 331)
SETTINGS_CONTROLS = tuple(range(301, 331))
# The controls' identifiers (win32gui/control_ids.h).
(USER_ID_LABEL, USER_ID_ENTRY, MAX_PAGES_LABEL, MAX_PAGES_ENTRY, START_BTN, STOP_BTN, SYNC_CHECK, JOBS_LABEL,
 JOBS_BOX, JOBS_SPIN, OPEN_DIR_BTN, LOG_VIEW, STATUS_BAR, FOLLOW_LIST, FOLLOW_NAME_ENTRY, FOLLOW_BTN, UNFOLLOW_BTN,
 SYNC_ALL_BTN) = range(101, 119)
AUTO_SYNC_CHECK, EVERY_LABEL, HOURS_BOX, HOURS_SPIN, HOURS_LABEL, AUTOSTART_CHECK = range(201, 207)
# The parts of the status bar: the next automatic sync is the fourth.
NEXT_SYNC_PART = 3
RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"


def wait_for(what, predicate, timeout=60.0):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.2)


class Driver:
    """window_driver.exe, one command per line."""

    def __init__(self, env):
        self.process = subprocess.Popen(wine.command(DRIVER, []), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env)

    def ask(self, *words):
        self.process.stdin.write((" ".join(str(w) for w in words) + "\n").encode("utf-8"))
        self.process.stdin.flush()
        reply = self.process.stdout.readline().decode("utf-8").rstrip("\r\n")
        if not reply.startswith("ok"):
            raise AssertionError("driver: %s -> %r" % (" ".join(str(w) for w in words), reply))
        return reply[3:]

    def text(self, control):
        return json.loads(self.ask("text", control)).replace("\r\n", "\n")

    def rows(self, control):
        return json.loads(self.ask("rows", control))

    def rect(self, control):
        return [int(v) for v in self.ask("rect", control).split()]

    def flag(self, what, control):
        return self.ask(what, control) == "1"

    def focus(self):
        return int(self.ask("focus"))

    def click(self, control):
        self.ask("click", control)

    def type_into(self, control, text):
        """Clicks into an entry, empties it as a user would (End, Shift+Home, Delete), types."""
        self.click(control)
        self.ask("key", "end")
        self.ask("key", "shift+home")
        self.ask("key", "delete")
        if text:
            self.ask("type", text)

    def close(self):
        self.process.stdout.close()
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def windows_path(path):
    """A path of this machine as the program under Wine names it."""
    return "Z:" + path.replace("/", "\\")


def messages(view_text):
    """The view's lines without their stamps."""
    return [line.split("] ", 1)[1] if line.startswith("[20") else line for line in view_text.split("\n")]


def reg_add(env, key, name, value, kind="REG_SZ"):
    wine.reg(env, "add", key, "/v", name, "/t", kind, "/d", str(value))


def reg_delete(env, key, name):
    wine.reg(env, "delete", key, "/v", name, check=False)


def start_session(cls, screen, fonts):
    """A private X server with a screen of `screen` pixels, and a Wine prefix of its own made
    with its display (Wine's desktop process starts with the first program and keeps the
    display it was started with), in which the fonts named in `fonts` are drawn with others."""
    cls.root = tempfile.mkdtemp(prefix="ksdl-win32-window-")
    cls.xvfb, display = start_xvfb(screen)
    prefix = os.path.join(cls.root, "prefix")
    cls.env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    cls.env.update(WINEPREFIX=prefix, WINEDEBUG="-all", DISPLAY=display, LANG="C.UTF-8")
    cls.env.pop("WAYLAND_DISPLAY", None)
    subprocess.run([wine.LOADER, "wineboot", "--init"], env=cls.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600, check=True)
    for font, replacement in fonts.items():
        reg_add(cls.env, "HKCU\\Software\\Wine\\Fonts\\Replacements", font, replacement)
    cls.wineserver = os.path.join(os.path.dirname(os.path.realpath(wine.LOADER)), "wineserver")
    subprocess.run([cls.wineserver, "-w"], env=cls.env, timeout=600)
    subprocess.run([cls.wineserver, "-p"], env=cls.env, timeout=60)


def end_session(cls):
    subprocess.run([cls.wineserver, "-k"], env=cls.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)
    cls.xvfb.terminate()
    cls.xvfb.wait()
    shutil.rmtree(cls.root, ignore_errors=True)


@unittest.skipUnless(EXE and DRIVER and wine.LOADER, "needs the Windows window program, its driver and Wine")
@unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb")
class WindowUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Wine's stand-ins for Windows' fonts have no Chinese glyphs; a Chinese Windows has
        # them in its UI font. The screenshot shows the texts through the system's CJK font.
        start_session(cls, "1024x768", {"Tahoma": "WenQuanYi Micro Hei", "Consolas": "WenQuanYi Micro Hei Mono"})

    @classmethod
    def tearDownClass(cls):
        end_session(cls)

    def setUp(self):
        self.work = tempfile.mkdtemp(dir=self.root)
        self.program_dir = os.path.join(self.work, "程序")
        os.makedirs(self.program_dir)
        self.exe = os.path.join(self.program_dir, os.path.basename(EXE))
        shutil.copy2(EXE, self.exe)
        if CONSOLE_EXE:
            shutil.copy2(CONSOLE_EXE, self.program_dir)
        self.service = fake_service.FakeService()
        self.program = self.driver = None

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.driver:
            self.driver.close()
        self.service.close()

    def save_dir(self, user):
        return os.path.join(self.work, "videos", user)

    def open_window(self, feed, exe=None, extra="", args=(), shown=True):
        """The program with a config.yaml for the fake service (and `extra` lines), its notices
        written to notices.txt; `shown`: waits until the window is shown and its entry has the
        focus, else only until it exists."""
        self.service.feed = feed
        self.write_config(extra)
        self.stdout = open(os.path.join(self.work, "stdout.txt"), "wb")
        self.addCleanup(self.stdout.close)
        env = dict(self.env, KSDL_TEST_NOTICE_FILE=self.notice_file())
        self.program = subprocess.Popen(wine.command(exe or self.exe, list(args)), cwd=self.work, env=env,
                                        stdout=self.stdout, stderr=subprocess.STDOUT)
        self.driver = Driver(self.env)
        if not shown:
            self.driver.ask("find")
            return
        self.driver.ask("wait")
        wait_for("the entry to take the focus", lambda: self.driver.focus() == USER_ID_ENTRY, timeout=15)

    def write_config(self, extra=""):
        with open(self.config_file(), "w", encoding="utf-8") as f:
            f.write(harness.config_text(self.service.url("/feed"),
                                        save_dir_prefix=os.path.join(self.work, "videos", "{user_id}"), extra=extra))

    def config_file(self):
        return os.path.join(self.program_dir, "config.yaml")

    def config_bytes(self):
        with open(self.config_file(), "rb") as f:
            return f.read()

    def end_program(self):
        """Ends the program as a crash would, for the next open_window."""
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.driver.close()
        self.program = self.driver = None

    def notice_file(self):
        return os.path.join(self.work, "notices.txt")

    def notices(self):
        """The notices the window has shown, in order."""
        if not os.path.exists(self.notice_file()):
            return []
        with open(self.notice_file(), encoding="utf-8") as f:
            return f.read().splitlines()

    def view(self):
        return self.driver.text(LOG_VIEW)

    def follow_file(self):
        """follow.txt beside config.yaml, in the program's folder."""
        return os.path.join(self.program_dir, "follow.txt")

    def write_follow_file(self, data):
        with open(self.follow_file(), "wb") as f:
            f.write(data.encode("utf-8"))

    def read_follow_file(self):
        with open(self.follow_file(), "rb") as f:
            return f.read().decode("utf-8")

    def screenshot(self, name="windows-window.png", title="Pelmo"):
        """The window (or the one titled `title`) as it is now, for the README, when the run asks
        for one."""
        if not SHOTS:
            return
        os.makedirs(SHOTS, exist_ok=True)
        # Wine maps the window to an X window of its own (without a window manager, its
        # client area).
        window = subprocess.run(["xdotool", "search", "--name", title], env=self.env, capture_output=True,
                                text=True, timeout=30).stdout.split()
        self.assertTrue(window, "no X window for " + title)
        subprocess.run(["import", "-window", window[0], os.path.join(SHOTS, name)], env=self.env,
                       check=True, timeout=60)

    def wait_in_view(self, line, timeout=60):
        """The view's text once it holds `line`."""
        def holding():
            text = self.view()
            return text if line in text else None
        try:
            return wait_for(repr(line), holding, timeout=timeout)
        except AssertionError as e:
            raise AssertionError("%s; the view:\n%s" % (e, self.view())) from None

    def log_file_text(self):
        text = ""
        for name in sorted(os.listdir(self.program_dir)):
            if name.startswith("快手下载日志_"):
                with open(os.path.join(self.program_dir, name), encoding="utf-8") as f:
                    text += f.read()
        return text.replace("\r\n", "\n")

    def test_texts_size_tab_order_and_the_lines_of_a_bad_press(self):
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        self.assertEqual(json.loads(d.ask("title")), "快手视频下载工具（Pelmo）")
        self.assertEqual(d.ask("client"), "800 600")
        for control, text in ((USER_ID_LABEL, "用户ID："), (MAX_PAGES_LABEL, "最大页数（留空=全部）："),
                              (START_BTN, "开始下载"), (STOP_BTN, "停止"), (SYNC_CHECK, "只下载新视频"),
                              (JOBS_LABEL, "同时下载："), (OPEN_DIR_BTN, "打开保存目录"), (USER_ID_ENTRY, ""),
                              (MAX_PAGES_ENTRY, ""), (JOBS_BOX, "1"), (AUTO_SYNC_CHECK, "自动同步"), (EVERY_LABEL, "每"),
                              (HOURS_BOX, "6"), (HOURS_LABEL, "小时"), (AUTOSTART_CHECK, "开机自动启动")):
            self.assertEqual(d.text(control), text)
        self.assertFalse(d.flag("enabled", STOP_BTN))
        self.assertFalse(d.flag("enabled", OPEN_DIR_BTN))
        self.assertFalse(d.flag("checked", SYNC_CHECK))
        # Automatic sync off, as config.yaml has no period: its hours wait for the box.
        self.assertFalse(d.flag("checked", AUTO_SYNC_CHECK))
        self.assertFalse(d.flag("enabled", HOURS_BOX))
        self.assertEqual(d.ask("checkstate", AUTOSTART_CHECK), "0")
        self.assertEqual(d.text(STATUS_BAR), "正在爬取：0 个")
        self.assertEqual(json.loads(d.ask("part", STATUS_BAR, NEXT_SYNC_PART)), "")

        # Tab follows the row, then the choices and the unattended line (controls that take no
        # input are passed over), and ends in the log view.
        order = []
        for _ in range(8):
            d.ask("key", "tab")
            order.append(d.focus())
        self.assertEqual(order, [MAX_PAGES_ENTRY, START_BTN, SYNC_CHECK, JOBS_BOX, SETTINGS_BTN, AUTO_SYNC_CHECK,
                                 AUTOSTART_CHECK, LOG_VIEW])

        # An empty id, by the button and by Enter in an entry of white space.
        d.click(START_BTN)
        self.wait_in_view("[ERR] 用户ID不能为空！")
        d.type_into(USER_ID_ENTRY, "  ")
        d.ask("key", "enter")
        wait_for("the second line", lambda: messages(self.view()).count("[ERR] 用户ID不能为空！") == 2, timeout=15)

        # A bad page limit warns before the crawl's first line. The id typed in Chinese reaches
        # the crawl whole: its save folder is made with that name (the crawl then ends, as a
        # Chinese id cannot be sent in the Referer header).
        d.type_into(USER_ID_ENTRY, "用户甲")
        d.type_into(MAX_PAGES_ENTRY, "abc")
        d.ask("key", "enter")  # Enter in the page-limit entry presses 开始下载
        lines = messages(self.wait_in_view("[DONE] 爬取完成！累计完整下载视频 0 个"))
        warning = lines.index("[WARN] 最大页数输入无效，默认下载全部页数")
        self.assertEqual(lines[warning + 1:warning + 3],
                         ["配置加载成功", "[OK] 保存目录创建成功：" + self.save_dir("用户甲")])
        self.assertTrue(os.path.isdir(self.save_dir("用户甲")))

        # The user cannot type into the view.
        before = self.view()
        d.click(LOG_VIEW)
        d.ask("type", "typed")
        d.ask("key", "enter")
        time.sleep(0.5)
        self.assertEqual(self.view(), before)
        log = self.log_file_text()
        self.assertEqual(log.count("[ERR] 用户ID不能为空！"), 2)
        self.assertIn("[OK] 保存目录创建成功：" + self.save_dir("用户甲"), log)

    def test_a_crawl_saves_its_files_with_one_progress_line_each(self):
        first = fake_service.video_bytes(3 * MIB)
        second = fake_service.video_bytes(300000, seed=2)
        self.open_window([{"result": 1, "pcursor": "", "feeds": [
            {"photo": {"caption": "第一个视频", "id": "1001",
                       "photoUrls": [{"url": self.service.add_video("first", first)}]}},
            {"photo": {"caption": "second one", "id": "1002",
                       "photoUrls": [{"url": self.service.add_video("second", second)}]}}]}])
        d = self.driver
        d.type_into(USER_ID_ENTRY, "alice")
        d.type_into(MAX_PAGES_ENTRY, " 1 ")
        d.click(START_BTN)
        done = "[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：" + self.save_dir("alice")
        lines = messages(self.wait_in_view("[DONE] 爬取完成！"))
        self.assertEqual(lines[-1], done, "\n".join(lines))
        with open(os.path.join(self.save_dir("alice"), "第一个视频_1001.mp4"), "rb") as f:
            self.assertEqual(f.read(), first)
        with open(os.path.join(self.save_dir("alice"), "second one_1002.mp4"), "rb") as f:
            self.assertEqual(f.read(), second)

        # A limit with spaces around it is a limit, without a warning. One progress line per
        # download, between its start and its result, updated in place to its last reading.
        self.assertFalse([l for l in lines if l.startswith("[WARN]")], lines)
        start = lines.index("[DOWN] 开始下载：第一个视频_1001.mp4")
        self.assertEqual(lines[start + 1], "[PROG] 进度：100.0% (3.00MB/3.00MB)")
        self.assertTrue(lines[start + 2].startswith("[OK] 下载完成："), lines[start + 2])
        start = lines.index("[DOWN] 开始下载：second one_1002.mp4")
        self.assertEqual(lines[start + 1], "[PROG] 进度：100.0% (0.29MB/0.29MB)")
        self.assertEqual(len([l for l in lines if l.startswith("[PROG]")]), 2)
        # The same lines, progress aside, in the log file.
        logged = messages(self.log_file_text().rstrip("\n"))
        self.assertEqual([l for l in lines if not l.startswith("[PROG]")], logged[1:])
        wait_for("the status bar", lambda: self.driver.text(STATUS_BAR) == "正在爬取：0 个", timeout=10)
        self.assertTrue(d.flag("enabled", OPEN_DIR_BTN))
        self.assertEqual(d.text(USER_ID_ENTRY), "alice")  # the entries keep their text
        self.assertEqual(d.text(MAX_PAGES_ENTRY), " 1 ")

    def test_stop_keeps_a_prefix_that_the_next_press_resumes(self):
        data = fake_service.video_bytes(12 * MIB, seed=4)
        url = self.service.add_video("trickle", data, trickle_seconds=0.05)  # about 10 s
        self.open_window([{"result": 1, "pcursor": "", "feeds": [
            {"photo": {"caption": "正在下载的视频", "id": "3001", "photoUrls": [{"url": url}]}}]}])
        d = self.driver
        d.type_into(USER_ID_ENTRY, "bob")
        d.click(START_BTN)
        path = os.path.join(self.save_dir("bob"), "正在下载的视频_3001.mp4")
        wait_for("a part of the video", lambda: os.path.exists(path) and os.path.getsize(path) >= 2 * MIB, timeout=60)
        self.assertTrue(d.flag("enabled", STOP_BTN))
        self.assertEqual(d.text(STATUS_BAR), "正在爬取：1 个")
        d.click(STOP_BTN)
        self.wait_in_view("[INFO] 爬取已停止，本次完整下载视频 0 个", timeout=15)
        # The save folder as configured, the file name joined with Windows' separator.
        shown = self.save_dir("bob") + "\\正在下载的视频_3001.mp4"
        self.assertIn("[WARN] 下载已停止，下次可继续下载：" + shown, messages(self.view()))
        with open(path, "rb") as f:
            kept = f.read()
        self.assertTrue(0 < len(kept) < len(data) and data.startswith(kept))
        wait_for("停止 to be disabled", lambda: not d.flag("enabled", STOP_BTN), timeout=10)

        # The next press (Enter in the user id entry) resumes the file with a Range request.
        self.service.videos["trickle"].modes.pop("trickle_seconds")
        d.click(USER_ID_ENTRY)
        d.ask("key", "enter")
        self.wait_in_view("[DONE] 爬取完成！累计完整下载视频 1 个")
        self.assertIn("[DOWN] 发现已下载部分文件，开始断点续传：正在下载的视频_3001.mp4", messages(self.view()))
        gets = self.service.requests_for("GET", "/v/trickle")
        self.assertEqual(dict(gets[-1]["headers"]).get("Range"), "bytes=%d-" % len(kept))
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data)

    @unittest.skipUnless(CONSOLE_EXE, "needs the console program")
    def test_the_console_program_opens_the_same_window_and_writes_its_lines_to_the_console(self):
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}],
                         exe=os.path.join(self.program_dir, os.path.basename(CONSOLE_EXE)))
        d = self.driver
        self.assertEqual(json.loads(d.ask("title")), "快手视频下载工具（Pelmo）")
        d.click(START_BTN)
        self.wait_in_view("[ERR] 用户ID不能为空！")
        d.ask("key", "alt+f4")
        self.assertEqual(self.program.wait(timeout=20), 0)
        with open(os.path.join(self.work, "stdout.txt"), "rb") as f:
            out = f.read().decode("utf-8").replace("\r\n", "\n")
        self.assertRegex(out, r"(?m)^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[ERR\] 用户ID不能为空！$")

    def test_closing_during_a_download_ends_the_program_at_once(self):
        data = fake_service.video_bytes(3 * MIB, seed=3)
        url = self.service.add_video("stalled", data, stall_after=int(1.5 * MIB), stall_seconds=120)
        self.open_window([{"result": 1, "pcursor": "", "feeds": [
            {"photo": {"caption": "慢慢下载", "id": "2001", "photoUrls": [{"url": url}]}}]}])
        d = self.driver
        d.type_into(USER_ID_ENTRY, "carol")
        d.click(START_BTN)
        path = os.path.join(self.save_dir("carol"), "慢慢下载_2001.mp4")
        wait_for("the partial download", lambda: os.path.exists(path) and os.path.getsize(path) >= MIB, timeout=60)
        closed = time.monotonic()
        d.ask("key", "alt+f4")
        status = self.program.wait(timeout=20)
        self.assertLess(time.monotonic() - closed, 10)
        self.assertEqual(status, 0)
        with open(path, "rb") as f:
            kept = f.read()
        self.assertTrue(MIB <= len(kept) < len(data) and data.startswith(kept))
        log = self.log_file_text()
        self.assertIn("[DOWN] 开始下载：慢慢下载_2001.mp4", log)
        self.assertNotIn("[DONE]", log)

    # ---- the 设置 dialog ----------------------------------------------------------------

    def wait_for_dialog(self, shown=True):
        wait_for("the dialog to " + ("open" if shown else "close"),
                 lambda: (json.loads(self.driver.ask("dialog")) is not None) == shown, timeout=20)

    def read_config(self):
        with open(self.config_file(), encoding="utf-8") as f:
            return f.read()

    def wait_for_text(self, control, text, timeout=30):
        try:
            wait_for(repr(text), lambda: self.driver.text(control) == text, timeout=timeout)
        except AssertionError as e:
            raise AssertionError("%s; the control holds %r" % (e, self.driver.text(control))) from None

    def test_without_config_yaml_a_press_opens_settings_whose_save_creates_the_file(self):
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        # No config.yaml, as on the first run: the window reads it at each press.
        os.remove(self.config_file())
        d = self.driver
        self.assertEqual(d.text(SETTINGS_BTN), "设置")
        missing = "配置加载失败：找不到配置文件 %s（请确保config.yaml在程序目录）" % windows_path(self.config_file())
        d.type_into(USER_ID_ENTRY, "alice")
        d.click(START_BTN)
        self.wait_for_dialog()
        self.assertEqual(json.loads(d.ask("dialog")), "设置")
        self.assertIn(missing, messages(self.view()))
        self.assertEqual(d.ask("windowenabled"), "0")  # the main window waits for the dialog
        self.assertEqual(d.focus(), S_FOLDER_ENTRY)
        # The example's values, and every text of the dialog.
        for control, text in ((S_FOLDER_LABEL, "保存位置："), (S_FOLDER_ENTRY, "kuaishou_videos"),
                              (S_FOLDER_BROWSE, "浏览…"), (S_COOKIE_LABEL, "登录 Cookie："), (S_PASTE_RADIO, "粘贴"),
                              (S_FILE_RADIO, "cookies.txt 文件"), (S_FIREFOX_RADIO, "Firefox"), (S_PASTE_BOX, ""),
                              (S_PASTE_STATUS, "未设置"), (S_FILE_ENTRY, ""), (S_FILE_BROWSE, "浏览…"),
                              (S_INTERVAL_LABEL, "每页间隔（秒）："), (S_INTERVAL_BOX, "2"), (S_JOBS_LABEL, "同时下载："),
                              (S_JOBS_BOX, "1"), (S_RETRIES_LABEL, "失败重试："), (S_RETRIES_BOX, "0"),
                              (S_SIDECARS_LABEL, "保存附加文件："), (S_INFO_CHECK, "info.json"), (S_COVER_CHECK, "封面"),
                              (S_NFO_CHECK, "NFO（媒体库）"), (S_SAVE_BTN, "保存"), (S_CHECK_LOGIN_BTN, "检查登录"),
                              (S_CANCEL_BTN, "取消"), (S_OUTCOME, "")):
            self.assertEqual(d.text(control), text)
        self.assertEqual(d.text(S_FOLDER_PREVIEW),
                         "保存到：" + windows_path(os.path.join(self.work, "kuaishou_videos", "alice")))
        self.assertTrue(d.flag("checked", S_PASTE_RADIO))
        self.assertEqual(json.loads(d.ask("combo", S_FIREFOX_LIST)), [["（默认配置文件）"], 0])
        for control, enabled in ((S_PASTE_BOX, True), (S_FILE_ENTRY, False), (S_FILE_BROWSE, False),
                                 (S_FIREFOX_LIST, False)):
            self.assertEqual(d.flag("enabled", control), enabled, control)
        self.assertNotIn("配置加载成功", self.view())  # the press started nothing
        self.assertEqual(self.service.requests_for("POST"), [])

        # Tab goes round the controls that take input, top to bottom, the paste box included,
        # passing over the other sources' controls.
        order = []
        for _ in range(14):
            d.ask("key", "tab")
            order.append(d.focus())
        self.assertEqual(order, [S_FOLDER_BROWSE, S_PASTE_RADIO, S_PASTE_BOX, S_INTERVAL_BOX, S_JOBS_BOX,
                                 S_RETRIES_BOX, S_INFO_CHECK, S_COVER_CHECK, S_NFO_CHECK, S_SAVE_BTN,
                                 S_CHECK_LOGIN_BTN, S_CANCEL_BTN, S_FOLDER_ENTRY, S_FOLDER_BROWSE])

        # Esc closes the dialog and writes nothing, also from the paste box, where Enter is a
        # new line; the focus goes back where it was.
        d.type_into(S_RETRIES_BOX, "3")
        d.click(S_PASTE_BOX)
        d.ask("type", "did=1")
        d.ask("key", "enter")
        d.ask("type", "x")
        wait_for("two lines in the box", lambda: d.text(S_PASTE_BOX) == "did=1\nx", timeout=10)
        self.assertEqual(json.loads(d.ask("dialog")), "设置")
        d.ask("key", "escape")
        self.wait_for_dialog(shown=False)
        self.assertFalse(os.path.exists(self.config_file()))
        self.assertEqual(d.ask("windowenabled"), "1")
        wait_for("the focus back on 开始下载", lambda: d.focus() == START_BTN, timeout=10)

        # 同步全部 the same; there Enter presses 保存, which makes the file from the example.
        d.click(SYNC_ALL_BTN)
        self.wait_for_dialog()
        self.assertEqual(messages(self.view()).count(missing), 2)
        self.assertEqual(d.text(S_RETRIES_BOX), "0")
        d.ask("key", "enter")
        self.wait_for_dialog(shown=False)
        self.wait_in_view("[INFO] 已保存配置：" + windows_path(self.config_file()))
        self.assertIn('save_dir_prefix: "kuaishou_videos/{user_id}"', self.read_config())
        self.assertEqual(self.service.requests_for("POST"), [])
        # 设置 opens without the line now.
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        d.click(S_CANCEL_BTN)
        self.wait_for_dialog(shown=False)
        self.assertEqual(messages(self.view()).count(missing), 2)
        self.assertEqual(messages(self.log_file_text()).count(missing), 2)

    def test_a_pasted_export_is_saved_as_cookies_txt_and_the_next_crawl_sends_it(self):
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        # A profile address in 用户ID: the folder shown and the crawl are the creator's.
        d.type_into(USER_ID_ENTRY, "http://www.kuaishou.com/profile/3xprof")
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        self.assertEqual(d.text(S_FOLDER_ENTRY), os.path.join(self.work, "videos"))
        self.assertEqual(d.text(S_FOLDER_PREVIEW), "保存到：" + windows_path(self.save_dir("3xprof")))
        other = os.path.join(self.work, "其他")
        d.type_into(S_FOLDER_ENTRY, other)
        self.wait_for_text(S_FOLDER_PREVIEW, "保存到：" + windows_path(os.path.join(other, "3xprof")))
        self.assertEqual(d.text(S_PASTE_STATUS), "已设置：2 个 Cookie，来自 headers.Cookie")

        # The export pasted from the clipboard, as a browser extension writes it.
        export = json.dumps([
            {"domain": "127.0.0.1", "expirationDate": 4102444800.25, "hostOnly": True, "name": "did", "path": "/",
             "sameSite": "no_restriction", "secure": False, "session": False, "storeId": "0", "value": "web_1",
             "id": 1},
            {"domain": "127.0.0.1", "hostOnly": True, "name": "userId", "path": "/", "sameSite": "lax",
             "secure": False, "session": True, "storeId": "0", "value": "42", "id": 2}], indent=1)
        d.click(S_PASTE_BOX)
        d.ask("paste", json.dumps(export))
        wait_for("the export in the box", lambda: d.text(S_PASTE_BOX) == export, timeout=10)
        self.wait_for_text(S_PASTE_STATUS, "识别为 浏览器扩展导出的 JSON：2 个 Cookie，其中 2 个适用于 127.0.0.1，"
                                           "最早 2100 年 1 月 1 日过期")
        self.screenshot("windows-settings.png", title="设置")
        # The interval's arrows go in half seconds; the other numbers are typed.
        d.click(S_INTERVAL_BOX)
        d.ask("key", "up")
        self.wait_for_text(S_INTERVAL_BOX, "0.5")
        d.type_into(S_JOBS_BOX, "3")
        d.click(S_COVER_CHECK)
        d.click(S_SAVE_BTN)
        self.wait_for_dialog(shown=False)
        self.wait_in_view("[INFO] 已保存配置：" + windows_path(self.config_file()))
        text = self.read_config()
        for line in ('cookies_file: "cookies.txt"', "interval: 0.5", "concurrent_downloads: 3", 'metadata: ["cover"]',
                     'save_dir_prefix: "%s/{user_id}"' % other):
            self.assertIn(line, text)
        self.assertNotIn("Cookie:", text)
        with open(os.path.join(self.program_dir, "cookies.txt"), encoding="utf-8") as f:
            cookies = f.read()
        self.assertIn("\tdid\tweb_1", cookies)
        self.assertIn("\tuserId\t42", cookies)
        self.assertEqual(d.text(JOBS_BOX), "3")  # the main window's box follows

        # Reopened, the dialog shows no value: the box is empty, its line says what is set.
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        self.assertEqual(d.text(S_PASTE_BOX), "")
        self.assertTrue(d.text(S_PASTE_STATUS).startswith("已设置：2 个 Cookie，来自 cookies.txt"), d.text(S_PASTE_STATUS))
        self.assertTrue(d.flag("checked", S_FILE_RADIO))
        self.assertEqual(d.text(S_FILE_ENTRY), "cookies.txt")
        self.assertTrue(d.flag("enabled", S_FILE_ENTRY))
        self.assertFalse(d.flag("enabled", S_PASTE_BOX))
        self.assertEqual((d.text(S_INTERVAL_BOX), d.text(S_JOBS_BOX)), ("0.5", "3"))
        self.assertTrue(d.flag("checked", S_COVER_CHECK))
        d.ask("key", "escape")
        self.wait_for_dialog(shown=False)

        # The next crawl sends the pasted cookies, for the creator of the address, into the new folder.
        d.click(START_BTN)
        lines = messages(self.wait_in_view("[DONE] 爬取完成！"))
        self.assertEqual(lines[-1], "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：" + os.path.join(other, "3xprof"))
        self.assertIn("[INFO] 链接对应的用户ID：3xprof", lines)
        feed = self.service.requests_for("POST", "/feed")
        self.assertEqual([json.loads(r["body"])["user_id"] for r in feed], ["3xprof"])
        cookie = dict(feed[0]["headers"]).get("Cookie", "")
        self.assertEqual(sorted(cookie.split("; ")), ["did=web_1", "userId=42"])

    def test_check_login_saves_first_then_shows_its_outcome_and_unusable_values_keep_the_dialog(self):
        photos = [{"photo": {"caption": "视频%d" % i, "id": str(5000 + i), "photoUrls": [{"url": "/v/none"}]}}
                  for i in range(3)]
        self.open_window([{"result": 1, "pcursor": "", "feeds": photos}])
        d = self.driver
        written = self.read_config()
        d.type_into(USER_ID_ENTRY, "3xcheck")
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        # A value that cannot be used keeps the dialog open with its text, writes nothing and
        # checks nothing.
        for control, typed, why, good in ((S_RETRIES_BOX, "500", "失败重试必须是 0 到 100 之间的整数", "2"),
                                          (S_INTERVAL_BOX, "1,5", "每页间隔必须在 0 到 3600 秒之间", "1.5"),
                                          (S_JOBS_BOX, "", "同时下载必须是 1 到 8 之间的整数", "1")):
            d.type_into(control, typed)
            d.click(S_SAVE_BTN if control != S_JOBS_BOX else S_CHECK_LOGIN_BTN)
            self.wait_for_text(S_OUTCOME, why)
            self.assertEqual(json.loads(d.ask("dialog")), "设置")
            self.assertIn("[ERR] " + why, messages(self.view()))
            d.type_into(control, good)
        d.click(S_FILE_RADIO)
        self.assertEqual([d.flag("enabled", c) for c in (S_PASTE_BOX, S_FILE_ENTRY, S_FILE_BROWSE, S_FIREFOX_LIST)],
                         [False, True, True, False])
        d.click(S_CHECK_LOGIN_BTN)
        self.wait_for_text(S_OUTCOME, "请选择 cookies.txt 文件")
        d.click(S_FIREFOX_RADIO)
        self.assertEqual([d.flag("enabled", c) for c in (S_PASTE_BOX, S_FILE_ENTRY, S_FILE_BROWSE, S_FIREFOX_LIST)],
                         [False, False, False, True])
        d.click(S_PASTE_RADIO)
        self.assertEqual(self.read_config(), written)
        self.assertEqual(self.service.requests_for("POST"), [])

        # 检查登录 saves, then checks the login for the id in 用户ID, the lines in the log view.
        d.click(S_CHECK_LOGIN_BTN)
        outcome = "[OK] 登录有效：3xcheck 第 1 页有 3 个视频"
        self.wait_for_text(S_OUTCOME, outcome)
        self.assertIn(outcome, messages(self.view()))
        self.assertTrue(d.flag("enabled", S_CHECK_LOGIN_BTN))
        text = self.read_config()
        self.assertIn("retries: 2", text)
        self.assertIn("interval: 1.5", text)
        self.assertEqual([json.loads(r["body"])["user_id"] for r in self.service.requests_for("POST")], ["3xcheck"])
        self.assertFalse(os.path.exists(self.save_dir("3xcheck")))  # nothing downloaded, no folder made
        # 取消 then closes the dialog and writes nothing more.
        d.click(S_CANCEL_BTN)
        self.wait_for_dialog(shown=False)
        self.assertEqual(self.read_config(), text)

    def test_closing_the_dialog_during_a_check_stops_the_check(self):
        self.service.feed_stall = 60
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        d.type_into(USER_ID_ENTRY, "3xslow")
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        d.click(S_CHECK_LOGIN_BTN)
        self.wait_for_text(S_OUTCOME, "正在检查登录…")
        self.assertFalse(d.flag("enabled", S_CHECK_LOGIN_BTN))
        wait_for("the check's request", lambda: self.service.requests_for("POST"), timeout=30)
        d.ask("key", "escape")
        self.wait_for_dialog(shown=False)
        # The window goes on at once, and a dialog opened again starts afresh.
        d.type_into(USER_ID_ENTRY, "")
        d.click(START_BTN)
        self.wait_in_view("[ERR] 用户ID不能为空！", timeout=10)
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        self.assertEqual(d.text(S_OUTCOME), "")
        self.assertTrue(d.flag("enabled", S_CHECK_LOGIN_BTN))
        d.click(S_CANCEL_BTN)
        self.wait_for_dialog(shown=False)
        self.assertIsNone(self.program.poll())
        self.assertNotIn("[OK] 登录有效", self.view())

    def test_browse_opens_the_systems_pickers_whose_choice_fills_the_entry(self):
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        chosen = os.path.join(self.work, "我的 cookies.txt")
        with open(chosen, "w", encoding="utf-8") as f:
            f.write("# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tdid\tweb_2\n")
        d = self.driver
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        folder = d.text(S_FOLDER_ENTRY)
        d.click(S_FOLDER_BROWSE)
        self.assertEqual(wait_for("the folder picker", lambda: json.loads(d.ask("picker")), timeout=30), "选择保存位置")
        d.ask("key", "escape")
        wait_for("the picker to close", lambda: json.loads(d.ask("picker")) is None, timeout=15)
        self.assertEqual(d.text(S_FOLDER_ENTRY), folder)
        # A folder typed into the picker and Enter choose it; the folder shown follows.
        target = os.path.join(self.work, "新的 文件夹")
        os.makedirs(target)
        d.click(S_FOLDER_BROWSE)
        wait_for("the folder picker", lambda: json.loads(d.ask("picker")), timeout=30)
        d.ask("type", windows_path(target))
        d.ask("key", "enter")
        wait_for("the picker to close", lambda: json.loads(d.ask("picker")) is None, timeout=15)
        self.assertEqual(d.text(S_FOLDER_ENTRY), windows_path(target))
        self.wait_for_text(S_FOLDER_PREVIEW, "保存到：" + windows_path(os.path.join(target, "{user_id}")))

        # The file picker: a path typed into it and Enter choose that file.
        d.click(S_FILE_RADIO)
        d.click(S_FILE_BROWSE)
        self.assertEqual(wait_for("the file picker", lambda: json.loads(d.ask("picker")), timeout=30),
                         "选择 cookies.txt 文件")
        d.ask("type", windows_path(chosen))
        d.ask("key", "enter")
        wait_for("the picker to close", lambda: json.loads(d.ask("picker")) is None, timeout=15)
        self.assertEqual(d.text(S_FILE_ENTRY), windows_path(chosen))
        d.click(S_SAVE_BTN)
        self.wait_for_dialog(shown=False)
        text = self.read_config()
        self.assertIn("cookies_file: " + json.dumps(windows_path(chosen), ensure_ascii=False), text)
        self.assertIn("save_dir_prefix: " + json.dumps(windows_path(target) + "/{user_id}", ensure_ascii=False), text)
        d.click(SETTINGS_BTN)
        self.wait_for_dialog()
        self.assertTrue(d.text(S_PASTE_STATUS).startswith("已设置：1 个 Cookie，来自 "), d.text(S_PASTE_STATUS))
        d.click(S_CANCEL_BTN)
        self.wait_for_dialog(shown=False)

    # ---- the followed-creators list ------------------------------------------------------

    def wait_for_rows(self, expected):
        """The list's rows, read off the window's thread, as `expected` once they arrive."""
        wait_for("the list's rows", lambda: self.driver.rows(FOLLOW_LIST) == expected, timeout=30)

    def test_the_list_follows_and_unfollows_keeping_the_files_comments(self):
        self.write_follow_file("# 我的关注\r\nfa 甲 # 美食\r\n")
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        self.assertEqual(json.loads(d.ask("columns", FOLLOW_LIST)), ["名称", "用户ID", "上次同步"])
        self.wait_for_rows([["甲", "fa", "—"]])
        for control, text in ((FOLLOW_BTN, "关注"), (UNFOLLOW_BTN, "取消关注"), (SYNC_ALL_BTN, "同步全部"),
                              (FOLLOW_NAME_ENTRY, "")):
            self.assertEqual(d.text(control), text)
        self.assertFalse(d.flag("enabled", UNFOLLOW_BTN))

        # 关注 takes the id of the user-id entry, trimmed, and the optional name.
        d.type_into(USER_ID_ENTRY, "  fb ")
        d.type_into(FOLLOW_NAME_ENTRY, "乙")
        d.click(FOLLOW_BTN)
        self.wait_in_view("[OK] 已关注：乙（fb）")
        self.assertEqual(self.read_follow_file(), "# 我的关注\r\nfa 甲 # 美食\r\nfb 乙\r\n")
        self.wait_for_rows([["甲", "fa", "—"], ["乙", "fb", "—"]])
        self.assertEqual(d.text(FOLLOW_NAME_ENTRY), "")
        # Without a name; then the same id again, which changes nothing.
        d.type_into(USER_ID_ENTRY, "用户丙")
        d.click(FOLLOW_BTN)
        self.wait_in_view("[OK] 已关注：用户丙")
        d.click(FOLLOW_BTN)
        self.wait_in_view("[INFO] 已在关注列表中：用户丙")
        self.assertEqual(self.read_follow_file(), "# 我的关注\r\nfa 甲 # 美食\r\nfb 乙\r\n用户丙\r\n")
        self.wait_for_rows([["甲", "fa", "—"], ["乙", "fb", "—"], ["", "用户丙", "—"]])
        # An empty id is refused with the start button's line.
        d.type_into(USER_ID_ENTRY, "")
        d.type_into(FOLLOW_NAME_ENTRY, "无名")
        d.click(FOLLOW_BTN)
        self.wait_in_view("[ERR] 用户ID不能为空！")
        self.assertEqual(d.text(FOLLOW_NAME_ENTRY), "无名")

        # A double click on a row puts its id into the user-id entry, and starts nothing.
        d.ask("dblclickrow", FOLLOW_LIST, 1)
        wait_for("the id in the entry", lambda: d.text(USER_ID_ENTRY) == "fb", timeout=10)
        time.sleep(1)
        self.assertNotIn("配置加载成功", self.view())

        # 取消关注 removes the selected creator's line, and nothing else.
        d.ask("clickrow", FOLLOW_LIST, 0)
        wait_for("the row to be selected", lambda: d.ask("selected", FOLLOW_LIST) == "0", timeout=10)
        self.assertTrue(d.flag("enabled", UNFOLLOW_BTN))
        d.click(UNFOLLOW_BTN)
        self.wait_in_view("[OK] 已取消关注：fa")
        self.assertEqual(self.read_follow_file(), "# 我的关注\r\nfb 乙\r\n用户丙\r\n")
        self.wait_for_rows([["乙", "fb", "—"], ["", "用户丙", "—"]])
        self.assertEqual(d.ask("selected", FOLLOW_LIST), "-1")
        self.assertFalse(d.flag("enabled", UNFOLLOW_BTN))
        log = self.log_file_text()
        for line in ("[OK] 已关注：乙（fb）", "[OK] 已取消关注：fa"):
            self.assertIn(line, log)

    def test_the_list_stands_beside_the_log_view_and_its_bar_moves_its_edge(self):
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        self.assertEqual(d.rows(FOLLOW_LIST), [])  # no follow.txt: an empty list, no line
        client_left = int(d.ask("origin").split()[0])
        log_x, log_y, log_w, log_h = d.rect(LOG_VIEW)
        list_x, list_y, list_w, list_h = d.rect(FOLLOW_LIST)
        sync_x, sync_y, sync_w, sync_h = d.rect(SYNC_ALL_BTN)
        # 220 wide at the right, 10 from the edge, 6 right of the log view; the log view keeps
        # 10 on its left.
        self.assertEqual(log_x - client_left, 10)
        self.assertEqual((list_x, list_w), (client_left + 800 - 10 - 220, 220))
        self.assertEqual(list_x - (log_x + log_w), 6)
        self.assertEqual(list_y, log_y)
        self.assertEqual((sync_x, sync_w, sync_y + sync_h), (list_x, 220, log_y + log_h))
        name_x, name_y, name_w, _ = d.rect(FOLLOW_NAME_ENTRY)
        follow_x, follow_y, _, _ = d.rect(FOLLOW_BTN)
        unfollow_x, unfollow_y, unfollow_w, _ = d.rect(UNFOLLOW_BTN)
        self.assertEqual((name_x, name_w), (list_x, 220))
        self.assertTrue(list_y + list_h < name_y < follow_y < sync_y)
        self.assertEqual((follow_x, unfollow_y, unfollow_x + unfollow_w), (list_x, follow_y, list_x + 220))

        # Tab goes on from the log view to the list, the name entry and the buttons that take
        # input (取消关注 does not while no row is selected), and Shift+Tab back.
        d.click(LOG_VIEW)
        order = []
        for _ in range(4):
            d.ask("key", "tab")
            order.append(d.focus())
        self.assertEqual(order, [FOLLOW_LIST, FOLLOW_NAME_ENTRY, FOLLOW_BTN, SYNC_ALL_BTN])
        for control in (FOLLOW_BTN, FOLLOW_NAME_ENTRY, FOLLOW_LIST, LOG_VIEW):
            d.ask("key", "shift+tab")
            self.assertEqual(d.focus(), control)

        # Dragging the bar between them 100 pixels to the left widens the list by as much.
        bar_x, bar_y = log_x + log_w + 3, log_y + log_h // 2
        d.ask("drag", bar_x, bar_y, bar_x - 100, bar_y)
        wait_for("the list to widen", lambda: d.rect(FOLLOW_LIST)[2] == 320, timeout=10)
        self.assertEqual(d.rect(FOLLOW_LIST)[0], list_x - 100)
        self.assertEqual(d.rect(LOG_VIEW)[2], log_w - 100)
        self.assertEqual(d.rect(SYNC_ALL_BTN)[2], 320)
        # Never so far that the log view would go below 100 pixels.
        d.ask("drag", bar_x - 100, bar_y, client_left + 20, bar_y)
        wait_for("the log view at its least", lambda: d.rect(LOG_VIEW)[2] == 100, timeout=10)
        self.assertEqual(d.rect(FOLLOW_LIST)[0] + d.rect(FOLLOW_LIST)[2], list_x + 220)

    def feeds_by_user(self, pages):
        """The feed answers each user's first page from `pages`."""
        return lambda index, body: pages[json.loads(body)["user_id"]]

    def test_sync_all_runs_every_creator_of_the_list(self):
        first = fake_service.video_bytes(1500000, seed=5)
        second = fake_service.video_bytes(700000, seed=6)
        third = fake_service.video_bytes(200000, seed=7)
        self.write_follow_file("# 两位\nfa 甲\nfb\n")
        self.open_window(self.feeds_by_user({
            "fa": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "甲的视频", "id": "7001", "photoUrls": [{"url": self.service.add_video("a", first)}]}},
                {"photo": {"caption": "another", "id": "7002", "photoUrls": [{"url": self.service.add_video("b", second)}]}}]},
            "fb": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "乙的视频", "id": "7003", "photoUrls": [{"url": self.service.add_video("c", third)}]}}]}}))
        d = self.driver
        d.click(SYNC_CHECK)  # the choices below the row apply to the whole run
        d.click(SYNC_ALL_BTN)
        lines = messages(self.wait_in_view("[DONE] 全部用户处理完毕", timeout=120))
        self.assertIn("[INFO] ===== 用户 1/2：甲（fa）=====", lines)
        self.assertIn("[INFO] ===== 用户 2/2：fb =====", lines)
        self.assertLess(lines.index("[INFO] ===== 用户 1/2：甲（fa）====="), lines.index("[INFO] ===== 用户 2/2：fb ====="))
        self.assertIn("[INFO] 用户 1/2 甲（fa）：新下载 2 个，失败或未完成 0 个，已无更多视频", lines)
        self.assertIn("[INFO] 用户 2/2 fb：新下载 1 个，失败或未完成 0 个，已无更多视频", lines)
        self.assertEqual(lines[-1], "[DONE] 全部用户处理完毕：新下载 3 个，失败或未完成 0 个，未完整结束的用户 0 个")
        for user, name, data in (("fa", "甲的视频_7001.mp4", first), ("fa", "another_7002.mp4", second),
                                 ("fb", "乙的视频_7003.mp4", third)):
            with open(os.path.join(self.save_dir(user), name), "rb") as f:
                self.assertEqual(f.read(), data, name)
        self.assertEqual(len(self.service.requests_for("POST", "/feed")), 2)
        # Both folders were synced cleanly, and the list says when.
        wait_for("停止 to be disabled", lambda: not d.flag("enabled", STOP_BTN), timeout=10)
        def all_dated():
            rows = d.rows(FOLLOW_LIST)
            return rows if rows and all(row[2] != "—" for row in rows) else None
        rows = wait_for("the dates of the last sync", all_dated, timeout=10)
        self.assertEqual([row[:2] for row in rows], [["甲", "fa"], ["", "fb"]])
        for row in rows:
            self.assertRegex(row[2], r"^20\d\d-\d\d-\d\d \d\d:\d\d:\d\d$")

    def test_stop_during_sync_all_ends_the_whole_run(self):
        slow = fake_service.video_bytes(12 * MIB, seed=8)
        # Ids as the service gives them (the screenshot shows this run).
        self.write_follow_file("3xv7kq2m8slow 慢的\n3xh5pa9k2d1w\n")
        self.open_window(self.feeds_by_user({
            "3xv7kq2m8slow": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "慢", "id": "7004",
                           "photoUrls": [{"url": self.service.add_video("slow", slow, trickle_seconds=0.05)}]}}]},
            "3xh5pa9k2d1w": {"result": 1, "pcursor": "", "feeds": []}}))
        d = self.driver
        d.click(SYNC_ALL_BTN)
        path = os.path.join(self.save_dir("3xv7kq2m8slow"), "慢_7004.mp4")
        wait_for("a part of the video", lambda: os.path.exists(path) and os.path.getsize(path) >= MIB, timeout=60)
        self.assertTrue(d.flag("enabled", STOP_BTN))
        self.screenshot()
        d.click(STOP_BTN)
        lines = messages(self.wait_in_view("[DONE] 全部用户处理完毕", timeout=15))
        self.assertIn("[INFO] 用户 1/2 慢的（3xv7kq2m8slow）：新下载 0 个，失败或未完成 0 个，已停止", lines)
        self.assertIn("[INFO] 用户 2/2 3xh5pa9k2d1w：未运行", lines)
        self.assertNotIn("[INFO] ===== 用户 2/2：3xh5pa9k2d1w =====", lines)
        bodies = [json.loads(r["body"]) for r in self.service.requests_for("POST", "/feed")]
        self.assertEqual([b["user_id"] for b in bodies], ["3xv7kq2m8slow"])
        with open(path, "rb") as f:
            kept = f.read()
        self.assertTrue(0 < len(kept) < len(slow) and slow.startswith(kept))
        wait_for("停止 to be disabled", lambda: not d.flag("enabled", STOP_BTN), timeout=10)

    # ---- unattended: automatic sync, the notification area, the start-up entry ------------

    def feed_users(self):
        """The users whose feed was asked for, in order."""
        return [json.loads(r["body"])["user_id"] for r in self.service.requests_for("POST", "/feed")]

    def next_sync_text(self):
        return json.loads(self.driver.ask("part", STATUS_BAR, NEXT_SYNC_PART))

    def test_the_timer_syncs_the_followed_list_with_no_press(self):
        first = fake_service.video_bytes(400000, seed=11)
        second = fake_service.video_bytes(90000, seed=12)
        self.write_follow_file("fa 甲\nfb\n")
        opened = time.time()
        self.open_window(self.feeds_by_user({
            "fa": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "甲的", "id": "8001", "photoUrls": [{"url": self.service.add_video("a", first)}]}}]},
            "fb": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "乙的", "id": "8002", "photoUrls": [{"url": self.service.add_video("b", second)}]}}]}}),
            extra="auto_sync_hours: 1\n")
        d = self.driver
        self.assertTrue(d.flag("checked", AUTO_SYNC_CHECK))
        self.assertEqual(d.text(HOURS_BOX), "1")

        # Never synced: the run starts as the window opens, in sync mode, with the window's
        # 同时下载, and nobody pressed anything.
        lines = messages(self.wait_in_view("[DONE] 全部用户处理完毕", timeout=120))
        started = time.time()
        start = lines.index("[INFO] 自动同步开始（每 1 小时）")
        self.assertLess(start, lines.index("[INFO] ===== 用户 1/2：甲（fa）====="))
        self.assertIn("[INFO] ===== 用户 2/2：fb =====", lines)
        self.assertEqual(self.feed_users(), ["fa", "fb"])
        for user, name, data in (("fa", "甲的_8001.mp4", first), ("fb", "乙的_8002.mp4", second)):
            with open(os.path.join(self.save_dir(user), name), "rb") as f:
                self.assertEqual(f.read(), data, name)
            self.assertTrue(os.path.exists(os.path.join(self.save_dir(user), ".kuaishou-dl.sqlite3")), user)
        wait_for("the notice", lambda: self.notices(), timeout=15)
        self.assertEqual(self.notices(), ["同步完成：新视频 2 个（来自 2 位作者）"])
        # The next run an hour after this one started.
        expected = {time.strftime("下次自动同步：%H:%M", time.localtime(t + 3600))
                    for t in range(int(opened), int(started) + 2)}
        wait_for("the next run in the status bar", lambda: self.next_sync_text() in expected, timeout=15)
        self.assertEqual(self.log_file_text().count("[INFO] 自动同步开始（每 1 小时）"), 1)

        # Opened again just after, the list's newest sync is an hour from due: no run.
        self.end_program()
        self.open_window(self.service.feed, extra="auto_sync_hours: 1\n")
        wait_for("the list's dates", lambda: [row[2] != "—" for row in self.driver.rows(FOLLOW_LIST)] == [True, True],
                 timeout=30)
        wait_for("the next run in the status bar", lambda: self.next_sync_text().startswith("下次自动同步："), timeout=15)
        time.sleep(2)
        self.assertNotIn("自动同步开始", self.view())
        self.assertEqual(self.feed_users(), ["fa", "fb"])

    def test_a_failing_creator_gives_the_failure_notice(self):
        self.write_follow_file("fa 甲\nbad 过期的\n")
        self.open_window(self.feeds_by_user({
            "fa": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "新的", "id": "8101",
                           "photoUrls": [{"url": self.service.add_video("n", fake_service.video_bytes(5000))}]}}]},
            "bad": {"result": 109, "error_msg": "请登录"}}), extra="auto_sync_hours: 2\nconcurrent_downloads: 2\n")
        self.wait_in_view("[DONE] 全部用户处理完毕", timeout=120)
        # The failure comes first, whatever else arrived.
        wait_for("the notice", lambda: self.notices(), timeout=15)
        self.assertEqual(self.notices(), ["同步失败：过期的，接口返回异常。Cookie 可能已过期，请在 设置 中更新"])
        self.assertEqual(self.driver.text(JOBS_BOX), "2")

    def test_a_crawl_started_by_hand_holds_the_automatic_run_back_until_it_ends(self):
        slow = fake_service.video_bytes(12 * MIB, seed=13)
        self.write_follow_file("fa\n")
        self.open_window(self.feeds_by_user({
            "bob": {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "慢", "id": "8201",
                           "photoUrls": [{"url": self.service.add_video("slow", slow, trickle_seconds=0.05)}]}}]},
            "fa": {"result": 1, "pcursor": "", "feeds": []}}))
        config = self.config_bytes()
        d = self.driver
        d.type_into(USER_ID_ENTRY, "bob")
        d.click(START_BTN)
        path = os.path.join(self.save_dir("bob"), "慢_8201.mp4")
        wait_for("a part of the video", lambda: os.path.exists(path) and os.path.getsize(path) >= MIB, timeout=60)

        # Turned on: the list was never synced, so a run is due, but the crawl goes first. The
        # period is saved, and nothing else of the file changes.
        d.click(AUTO_SYNC_CHECK)
        self.assertTrue(d.flag("enabled", HOURS_BOX))
        wait_for("the period in config.yaml", lambda: self.config_bytes() != config, timeout=10)
        self.assertEqual(self.config_bytes(), config + b"auto_sync_hours: 6\n")
        wait_for("the run shown as due", lambda: self.next_sync_text().startswith("下次自动同步："), timeout=10)
        time.sleep(1.5)
        self.assertNotIn("自动同步开始", self.view())
        self.assertEqual(self.feed_users(), ["bob"])

        # 停止 ends the crawl; the held-back run follows at once.
        d.click(STOP_BTN)
        self.wait_in_view("[INFO] 爬取已停止")
        lines = messages(self.wait_in_view("[DONE] 全部用户处理完毕", timeout=60))
        stopped = [i for i, line in enumerate(lines) if line.startswith("[INFO] 爬取已停止，本次完整下载视频 0 个")]
        self.assertEqual(len(stopped), 1, lines)
        self.assertLess(stopped[0], lines.index("[INFO] 自动同步开始（每 6 小时）"))
        self.assertEqual(self.feed_users(), ["bob", "fa"])
        # Nothing new: no notice.
        time.sleep(1)
        self.assertEqual(self.notices(), [])

    def test_close_hides_the_window_while_automatic_sync_is_on(self):
        self.write_follow_file("")
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}], extra="auto_sync_hours: 5\n")
        d = self.driver
        # ×, once and again: the window goes, the program stays, and says so once. A click on
        # the icon brings the window back, and so does 显示窗口 in the icon's menu.
        for show in (["tray", "left"], ["tray", "right"]):
            d.ask("key", "alt+f4")
            wait_for("the window to hide", lambda: d.ask("shown") == "0 0", timeout=10)
            self.assertIsNone(self.program.poll())
            wait_for("the notice", self.notices, timeout=10)
            self.assertEqual(self.notices(), ["窗口已隐藏到通知区域，自动同步仍在进行；在图标的菜单中选择 退出 可结束程序"])
            d.ask(*show)
            if show[1] == "right":
                d.ask("menu")
                d.ask("key", "down")
                d.ask("key", "enter")
            wait_for("the window to show", lambda: d.ask("shown") == "1 0", timeout=10)

        # Turned off: × ends the program as it always did.
        d.click(AUTO_SYNC_CHECK)
        self.assertFalse(d.flag("checked", AUTO_SYNC_CHECK))
        wait_for("no next run", lambda: self.next_sync_text() == "", timeout=10)
        d.ask("key", "alt+f4")
        self.assertEqual(self.program.wait(timeout=20), 0)

    def test_minimized_starts_in_the_notification_area_and_its_menu_syncs_and_quits(self):
        data = fake_service.video_bytes(60000, seed=14)
        self.write_follow_file("fa 甲\n")
        self.open_window(self.feeds_by_user({"fa": {"result": 1, "pcursor": "", "feeds": [
            {"photo": {"caption": "菜单", "id": "8301", "photoUrls": [{"url": self.service.add_video("m", data)}]}}]}}),
            args=["--minimized"], shown=False)
        d = self.driver
        time.sleep(2)
        self.assertEqual(d.ask("shown"), "0 0")

        # 立即同步全部: the followed list synced as 同步全部 does, and as a run started by hand it
        # gives no notice.
        d.ask("tray", "right")
        d.ask("menu")
        for key in ("down", "down", "enter"):
            d.ask("key", key)
        self.wait_in_view("[DONE] 全部用户处理完毕", timeout=60)
        with open(os.path.join(self.save_dir("fa"), "菜单_8301.mp4"), "rb") as f:
            self.assertEqual(f.read(), data)
        self.assertEqual(d.ask("shown"), "0 0")

        # 退出 ends it.
        d.ask("tray", "right")
        d.ask("menu")
        d.ask("key", "up")
        d.ask("key", "enter")
        self.assertEqual(self.program.wait(timeout=20), 0)
        self.assertEqual(self.notices(), [])

    def test_the_start_up_box_writes_and_removes_the_run_value(self):
        self.addCleanup(reg_delete, self.env, RUN_KEY, "kuaishou-dl")
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        # This program as Windows names it, started hidden.
        command = '"Z:%s" --minimized' % self.exe.replace("/", "\\")
        self.assertEqual(d.ask("checkstate", AUTOSTART_CHECK), "0")
        self.assertEqual(d.ask("runvalue"), "null")  # nothing written before a click
        d.click(AUTOSTART_CHECK)
        wait_for("the box to be checked", lambda: d.ask("checkstate", AUTOSTART_CHECK) == "1", timeout=10)
        self.assertEqual(json.loads(d.ask("runvalue")), command)

        # A window opened later shows what is there; a click takes it away.
        self.end_program()
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        self.assertEqual(d.ask("checkstate", AUTOSTART_CHECK), "1")
        d.click(AUTOSTART_CHECK)
        wait_for("the box to be empty", lambda: d.ask("checkstate", AUTOSTART_CHECK) == "0", timeout=10)
        self.assertEqual(d.ask("runvalue"), "null")

        # A value for a program elsewhere shows half checked; a click makes it this program's.
        self.end_program()
        reg_add(self.env, RUN_KEY, "kuaishou-dl", '"C:\\old\\k.exe" --minimized')
        self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
        d = self.driver
        self.assertEqual(d.ask("checkstate", AUTOSTART_CHECK), "2")
        d.click(AUTOSTART_CHECK)
        wait_for("the box to be checked", lambda: d.ask("checkstate", AUTOSTART_CHECK) == "1", timeout=10)
        self.assertEqual(json.loads(d.ask("runvalue")), command)
        self.assertNotIn("[WARN]", self.view())


# A CJK UI font whose ideographs are a whole em wide, as in the fonts of Chinese systems and
# their stand-ins; its Latin average is wide too.
WIDE_FONT = "Droid Sans Fallback"
CONTROLS = (USER_ID_LABEL, USER_ID_ENTRY, MAX_PAGES_LABEL, MAX_PAGES_ENTRY, START_BTN, STOP_BTN, SYNC_CHECK, JOBS_LABEL,
            JOBS_BOX, JOBS_SPIN, OPEN_DIR_BTN, LOG_VIEW, FOLLOW_LIST, FOLLOW_NAME_ENTRY, FOLLOW_BTN, UNFOLLOW_BTN,
            SYNC_ALL_BTN, AUTO_SYNC_CHECK, EVERY_LABEL, HOURS_BOX, HOURS_SPIN, HOURS_LABEL, AUTOSTART_CHECK,
            SETTINGS_BTN)
# A check box holds its box and its text.
CHECK_BOXES = (SYNC_CHECK, AUTO_SYNC_CHECK, AUTOSTART_CHECK)
BUTTONS = (START_BTN, STOP_BTN, OPEN_DIR_BTN, FOLLOW_BTN, UNFOLLOW_BTN, SYNC_ALL_BTN, SETTINGS_BTN)
# The same for the 设置 dialog, whose radio buttons hold their circles and texts as check boxes do.
SETTINGS_CHECK_BOXES = (S_PASTE_RADIO, S_FILE_RADIO, S_FIREFOX_RADIO, S_INFO_CHECK, S_COVER_CHECK, S_NFO_CHECK)
SETTINGS_BUTTONS = (S_FOLDER_BROWSE, S_FILE_BROWSE, S_SAVE_BTN, S_CHECK_LOGIN_BTN, S_CANCEL_BTN)
SETTINGS_LABELS = (S_FOLDER_LABEL, S_COOKIE_LABEL, S_INTERVAL_LABEL, S_JOBS_LABEL, S_RETRIES_LABEL, S_SIDECARS_LABEL)
# A number box's arrows stand on its border: the system joins the two.
JOINED = {(JOBS_BOX, JOBS_SPIN), (HOURS_BOX, HOURS_SPIN), (S_INTERVAL_BOX, S_INTERVAL_SPIN),
          (S_JOBS_BOX, S_JOBS_SPIN), (S_RETRIES_BOX, S_RETRIES_SPIN)}


@unittest.skipUnless(EXE and DRIVER and wine.LOADER, "needs the Windows window program, its driver and Wine")
@unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb")
class WindowInAWideFont(unittest.TestCase):
    """The window with a wide CJK font for the system's UI font, at 100 % and 150 %: every
    control inside the window and clear of the others, whatever the window's size."""

    @classmethod
    def setUpClass(cls):
        # A screen that holds the window at 150 %.
        start_session(cls, "1600x1200", {name: WIDE_FONT for name in ("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2")})

    @classmethod
    def tearDownClass(cls):
        end_session(cls)

    # The same runs as the other tests'.
    setUp = WindowUnderWine.setUp
    tearDown = WindowUnderWine.tearDown
    open_window = WindowUnderWine.open_window
    write_config = WindowUnderWine.write_config
    config_file = WindowUnderWine.config_file
    notice_file = WindowUnderWine.notice_file
    follow_file = WindowUnderWine.follow_file
    write_follow_file = WindowUnderWine.write_follow_file
    wait_for_rows = WindowUnderWine.wait_for_rows

    def client_rect(self):
        x, y = (int(v) for v in self.driver.ask("origin").split())
        width, height = (int(v) for v in self.driver.ask("client").split())
        return x, y, width, height

    def expect_apart(self, what, area, controls, buttons, check_boxes):
        """Every one of `controls` inside `area` (x, y, width, height on the screen) and clear of
        the others; a button holding its text and its frame, a check box its box and its text.
        Returns their places."""
        d = self.driver
        cx, cy, cw, ch = area
        rects = {control: d.rect(control) for control in controls}
        for control, (x, y, w, h) in rects.items():
            self.assertTrue(cx <= x and x + w <= cx + cw and cy <= y and y + h <= cy + ch,
                            "%s: control %d at %r passes the client area %r" % (what, control, (x, y, w, h),
                                                                             (cx, cy, cw, ch)))
        for a in controls:
            for b in controls:
                ax, ay, aw, ah = rects[a]
                bx, by, bw, bh = rects[b]
                if a < b and (a, b) not in JOINED:
                    self.assertFalse(ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah,
                                     "%s: controls %d %r and %d %r overlap" % (what, a, rects[a], b, rects[b]))
        for button in buttons:
            self.assertGreaterEqual(rects[button][2], int(d.ask("textwidth", button)) + 12, "%s: %d" % (what, button))
        for box in check_boxes:
            self.assertGreater(rects[box][2], int(d.ask("textwidth", box)) + 12, "%s: %d" % (what, box))
        return rects

    def expect_room(self, what):
        self.expect_apart(what, self.client_rect(), CONTROLS, BUTTONS, CHECK_BOXES)
        # A column holds its title and the header's margins.
        for width, title in json.loads(self.driver.ask("columnfits", FOLLOW_LIST)):
            self.assertGreaterEqual(width, title + 12, what)

    def expect_settings_room(self, what):
        """The same for the 设置 dialog, in its client area; each label holds its text."""
        d = self.driver
        x, y = (int(v) for v in d.ask("origin", "dialog").split())
        width, height = (int(v) for v in d.ask("client", "dialog").split())
        rects = self.expect_apart(what, (x, y, width, height), SETTINGS_CONTROLS, SETTINGS_BUTTONS,
                                  SETTINGS_CHECK_BOXES)
        for label in SETTINGS_LABELS:
            self.assertGreaterEqual(rects[label][2], int(d.ask("textwidth", label)), "%s: %d" % (what, label))

    def screenshot(self, name, title="Pelmo"):
        """For a look at the window (or the one titled `title`), when the run keeps screenshots."""
        if not SHOTS:
            return
        os.makedirs(SHOTS, exist_ok=True)
        window = subprocess.run(["xdotool", "search", "--name", title], env=self.env, capture_output=True,
                                text=True, timeout=30).stdout.split()
        if window:
            subprocess.run(["import", "-window", window[0], os.path.join(SHOTS, name)], env=self.env, timeout=60)

    def test_every_control_fits_at_100_and_150_percent(self):
        for dpi, least in ((96, (800, 600)), (144, (1200, 900))):
            with self.subTest(dpi=dpi):
                reg_add(self.env, "HKCU\\Control Panel\\Desktop", "LogPixels", dpi, "REG_DWORD")
                self.write_follow_file("3xv7kq2m8slow 美食频道\n")
                self.open_window([{"result": 1, "pcursor": "", "feeds": []}])
                d = self.driver
                self.wait_for_rows([["美食频道", "3xv7kq2m8slow", "—"]])
                _, _, width, height = self.client_rect()
                self.assertTrue(width >= least[0] and height >= least[1], (width, height))
                self.expect_room("as it opens at %d DPI" % dpi)
                self.screenshot("wide-font-%d.png" % dpi)
                d.click(SETTINGS_BTN)
                wait_for("the dialog", lambda: json.loads(d.ask("dialog")), timeout=20)
                self.expect_settings_room("the dialog at %d DPI" % dpi)
                self.screenshot("wide-font-settings-%d.png" % dpi, title="设置")
                d.ask("key", "escape")
                wait_for("the dialog to close", lambda: json.loads(d.ask("dialog")) is None, timeout=20)
                # Made as small as the window lets itself be, the rows keep their width.
                d.ask("size", 200, 150)
                time.sleep(0.5)
                self.assertLess(self.client_rect()[3], height)  # it did get smaller
                self.expect_room("at its least at %d DPI" % dpi)
                self.program.kill()
                self.program.wait()
                self.driver.close()
                self.program = self.driver = None


if __name__ == "__main__":
    unittest.main()

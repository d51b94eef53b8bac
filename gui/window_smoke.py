"""Smoke run of the real window under a private X server, driven like a person would.

    window_smoke.py EXE OUT_DIR

Starts Xvfb on a free display and the program in window mode with a config.yaml beside it
that points at the local fake of the service. Types a user id and a page limit, clicks the
start button and waits for the done line in the log file. Then starts a second crawl with
the Enter key, on a slow video: watches the status bar's progress bar move, takes a
screenshot of the window during the download (OUT_DIR/window.png), clicks 停止 and checks
that the crawl stops, keeping a prefix of the video (OUT_DIR/window-stopped.png). Last, starts a third crawl whose video stalls half-way and
closes the window during that download: the program must end at once, with status 0,
leaving the partial file on disk.

Exit status 0 when all went well, 1 on a failure, 77 (skipped) when Xvfb is not installed.
Needs xdotool, ImageMagick (import, convert) and a font with Chinese glyphs.
"""
import argparse
import ctypes
import ctypes.util
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import fake_service  # noqa: E402
import harness  # noqa: E402
import xvfb as xvfb_server  # noqa: E402

SKIP = 77
TITLE = "快手视频下载工具（Pelmo）"
MIB = 1024 * 1024


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


class Screen:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              capture_output=True, text=True, timeout=30).stdout

    def find_window(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Pelmo"], env=self.env,
                             capture_output=True, text=True, timeout=30).stdout.split()
        return out[0] if out else None

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, x, y, "click", "1")

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", window, path], env=self.env, check=True, timeout=30)

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        dpy = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        check(dpy, "cannot open the X display to close the window")
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)
        x11.XCloseDisplay(dpy)


class InputRow:
    """Where the entries and the buttons are, read off a screenshot of the window: the entries
    are the two white fields of the top row, 开始下载 and 停止 the last two things drawn on it."""

    def __init__(self, png, width):
        raw = subprocess.run(["convert", png, "-crop", "%dx80+0+0" % width, "+repage", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True, timeout=30).stdout
        rows = [raw[y * width * 3:(y + 1) * width * 3] for y in range(len(raw) // (width * 3))]
        pixel = lambda row, x: row[x * 3:x * 3 + 3]  # noqa: E731
        background = pixel(rows[1], 1)
        drawn = [y for y, row in enumerate(rows) if any(pixel(row, x) != background for x in range(width))]
        check(drawn, "the input row is empty")
        top = drawn[0]
        bottom = top
        while bottom + 1 in drawn:
            bottom += 1
        self.y = (top + bottom) // 2
        row = rows[self.y]
        white = [x for x in range(width) if pixel(row, x) == b"\xff\xff\xff"]
        fields = []
        for x in white:
            if fields and x == fields[-1][1] + 1:
                fields[-1][1] = x
            else:
                fields.append([x, x])
        fields = [f for f in fields if f[1] - f[0] > 20]
        check(len(fields) == 2, "expected two entries in the input row, found %d" % len(fields))
        self.user_id = (fields[0][0] + fields[0][1]) // 2
        self.max_pages = (fields[1][0] + fields[1][1]) // 2
        after_entries = fields[1][1] + 2
        inked = [x for x in range(after_entries, width) if pixel(row, x) != background]
        check(inked, "no button right of the entries")
        # The last entry's own frame comes first; the buttons are the last two runs of drawn
        # pixels.
        runs = []
        for x in inked:
            if runs and x - runs[-1][1] <= 4:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        check(len(runs) >= 2, "expected two buttons right of the entries")
        self.button = (runs[-2][0] + runs[-2][1]) // 2
        self.stop = (runs[-1][0] + runs[-1][1]) // 2


def ink_in(png, box):
    """Pixels that are not white in the box (x, y, w, h) of the picture."""
    x, y, w, h = box
    raw = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "gray:-"],
                         check=True, capture_output=True, timeout=30).stdout
    return sum(1 for b in raw if b < 200)


def progress_fill(png, width, height):
    """Pixels of the progress bar's filled part (the style's highlight, a clear blue) in the
    status bar's right end, where the bar sits."""
    box = (width - 320, height - 34, 320, 34)
    x, y, w, h = box
    raw = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True, timeout=30).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3) if raw[i + 2] > 120 and raw[i + 2] > raw[i] + 60)


def log_text(program_dir):
    text = ""
    for path in sorted(glob.glob(os.path.join(program_dir, "快手下载日志_*.log"))):
        with open(path, encoding="utf-8") as f:
            text += f.read()
    return text


def run(exe, out_dir):
    for tool, package in [("xdotool", "xdotool"), ("import", "imagemagick"), ("convert", "imagemagick")]:
        check(shutil.which(tool), "%s is missing (Debian package %s)" % (tool, package))
    fonts = subprocess.run(["fc-list", ":lang=zh", "family"], capture_output=True, text=True).stdout
    check(fonts.strip(), "no font with Chinese glyphs (Debian package fonts-wqy-microhei)")

    root = tempfile.mkdtemp(prefix="ksdl-window-")
    program_dir = os.path.join(root, "prog")
    os.makedirs(program_dir)
    shutil.copy2(exe, os.path.join(program_dir, "kuaishou-dl"))
    os.makedirs(out_dir, exist_ok=True)

    service = fake_service.FakeService()
    xvfb = program = None
    try:
        first = service.add_video("first", fake_service.video_bytes(int(1.5 * MIB)))
        second = service.add_video("second", fake_service.video_bytes(300000, seed=2))
        trickle_data = fake_service.video_bytes(12 * MIB, seed=4)
        trickle = service.add_video("trickle", trickle_data, trickle_seconds=0.05)  # about 10 s
        stalled = service.add_video("stalled", fake_service.video_bytes(3 * MIB, seed=3),
                                    stall_after=int(1.5 * MIB), stall_seconds=120)
        service.feed = [
            {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "第一个视频 #快手", "id": "1001", "photoUrls": [{"url": first}]}},
                {"photo": {"caption": "second one", "id": "1002", "photoUrls": [{"url": second}]}}]},
            {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "正在下载的视频", "id": "3001", "photoUrls": [{"url": trickle}]}}]},
            {"result": 1, "pcursor": "", "feeds": [
                {"photo": {"caption": "慢慢下载", "id": "2001", "photoUrls": [{"url": stalled}]}}]},
        ]
        with open(os.path.join(program_dir, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(harness.config_text(service.url("/feed"), save_dir_prefix=os.path.join(root, "videos", "{user_id}")))

        try:
            xvfb, display = xvfb_server.start_xvfb()
        except RuntimeError as error:
            raise Failure(str(error))
        screen = Screen(display)
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower() and k != "QT_QPA_PLATFORM"}
        env.update(DISPLAY=display, LANG="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        stdout_path = os.path.join(root, "stdout.txt")
        stderr_path = os.path.join(root, "stderr.txt")
        with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
            program = subprocess.Popen([os.path.join(program_dir, "kuaishou-dl")], cwd=root, env=env,
                                       stdout=out, stderr=err)
        window = wait_for("the window", screen.find_window, timeout=30)
        geometry = screen.xdotool("getwindowgeometry", window)
        check("Geometry: 800x600" in geometry, "window geometry: " + geometry)
        check(screen.xdotool("getwindowname", window).strip() == TITLE, "window title")

        blank = os.path.join(root, "blank.png")
        screen.screenshot(window, blank)
        row = InputRow(blank, 800)

        # First crawl: one page of two videos.
        screen.click(window, row.user_id, row.y)
        screen.xdotool("type", "--delay", "20", "alice")
        screen.click(window, row.max_pages, row.y)
        screen.xdotool("type", "--delay", "20", "1")
        screen.click(window, row.button, row.y)
        done = "[DONE] 爬取完成！累计完整下载视频 2 个，保存路径：" + os.path.join(root, "videos", "alice")
        wait_for("the first crawl's done line", lambda: done in log_text(program_dir))
        check(os.path.getsize(os.path.join(root, "videos", "alice", "second one_1002.mp4")) == 300000, "second video")

        shot = os.path.join(out_dir, "window.png")
        # The view gets its lines through the window's event queue, just after the file.
        wait_for("the done line in the view", lambda: screen.screenshot(window, shot) or ink_in(shot, (12, 100, 760, 200)) > 2000,
                 timeout=10)

        # Second crawl, started with Enter: a slow video. The progress bar moves; 停止 ends
        # the crawl and keeps what arrived.
        screen.click(window, row.user_id, row.y)
        screen.xdotool("key", "ctrl+a")
        screen.xdotool("type", "--delay", "20", "bob")
        screen.xdotool("key", "Return")
        moving = os.path.join(root, "moving.png")
        fills = []

        def bar_moved():
            screen.screenshot(window, moving)
            fill = progress_fill(moving, 800, 600)
            if fill:
                fills.append(fill)
            # Moved, and far enough along (about a quarter) to show in the screenshot.
            return len(fills) >= 2 and fills[-1] > fills[0] and fills[-1] > 1500
        try:
            wait_for("the progress bar to move", bar_moved, timeout=30)
        except Failure:
            shutil.copyfile(moving, os.path.join(out_dir, "not-moving.png"))
            raise Failure("the progress bar does not move: filled pixels %s" % fills)
        screen.screenshot(window, shot)
        screen.click(window, row.stop, row.y)
        watching = os.path.join(root, "videos", "bob", "正在下载的视频_3001.mp4")
        wait_for("the stop line", lambda: "[INFO] 爬取已停止，本次完整下载视频 0 个" in log_text(program_dir), timeout=10)
        with open(watching, "rb") as f:
            kept = f.read()
        check(0 < len(kept) < len(trickle_data) and trickle_data.startswith(kept), "the stopped video is a prefix")
        check("[WARN] 下载已停止，下次可继续下载：" + watching in log_text(program_dir), "the download's stop line")
        stopped_shot = os.path.join(out_dir, "window-stopped.png")
        time.sleep(0.5)  # the status bar's next refresh
        screen.screenshot(window, stopped_shot)

        # Third crawl: its video stalls half-way; the window is closed during the download.
        screen.click(window, row.user_id, row.y)
        screen.xdotool("key", "ctrl+a")
        screen.xdotool("type", "--delay", "20", "carol")
        screen.click(window, row.button, row.y)
        partial = os.path.join(root, "videos", "carol", "慢慢下载_2001.mp4")
        wait_for("the partial download",
                 lambda: os.path.exists(partial) and os.path.getsize(partial) >= MIB, timeout=60)
        screen.close(window)
        try:
            status = program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its window was closed")
        with open(stderr_path, encoding="utf-8", errors="replace") as f:
            check(status == 0, "status %d after closing the window; stderr: %s" % (status, f.read()))
        log = log_text(program_dir)
        check(log.count("[DONE]") == 1, "neither the stopped nor the abandoned crawl may finish")
        check("[DOWN] 开始下载：慢慢下载_2001.mp4" in log, "third crawl's start line")
        check(MIB <= os.path.getsize(partial) < 3 * MIB, "the partial file stays on disk")
        with open(stdout_path, encoding="utf-8") as f:
            check(done in f.read(), "the done line on standard output")
        print("window smoke: screenshots at %s and %s (progress fill %s)" % (shot, stopped_shot, fills))
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        service.close()
        shutil.rmtree(root, ignore_errors=True)


def script_main(run, passed_line=None):
    """The command line of a script that drives the program on its own X server: the program
    and a folder for the pictures; SKIP without Xvfb, 1 when `run` raised a Failure."""
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("out_dir")
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed (Debian package xvfb)")
        return SKIP
    try:
        run(os.path.abspath(args.exe), os.path.abspath(args.out_dir))
    except Failure as failure:
        print("FAIL: " + str(failure))
        return 1
    if passed_line:
        print(passed_line)
    return 0


if __name__ == "__main__":
    sys.exit(script_main(run, "1 passed, 0 failed"))

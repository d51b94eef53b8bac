"""The README's pictures of the window, taken from the real program under a private X server.

    docs_screenshots.py EXE OUT_DIR

OUT_DIR/settings.png: the first start, with no config.yaml: 设置 says the file is missing and
opens; a browser extension's JSON export (made-up values) is typed into the paste box, and the
line under it says what it holds. Esc closes the dialog, and nothing is written.

OUT_DIR/window.png: a config.yaml pointing at the local fake of the service and a follow list
of two creators; 只下载新视频 checked, each creator crawled from the 用户ID entry with Enter; the
list then shows when each was last synced and the log view the two finished crawls.

Everything is driven from the keyboard, as a person without a mouse would, so that the places
of the controls never need to be known. Exit status 0 when both pictures were taken, 1 on a
failure, 77 (skipped) when Xvfb is not installed. Needs xdotool, ImageMagick and a font with
Chinese glyphs.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import fake_service  # noqa: E402
import harness  # noqa: E402
import xvfb as xvfb_server  # noqa: E402
from window_smoke import Failure, InputRow, Screen, check, log_text, script_main, wait_for  # noqa: E402

COOKIE_EXPORT = [
    {"domain": ".kuaishou.com", "expirationDate": 2000030400.5, "hostOnly": False, "httpOnly": False, "name": "did",
     "path": "/", "sameSite": "no_restriction", "secure": True, "session": False, "storeId": "0",
     "value": "web_FAKE0000000000", "id": 1},
    {"domain": ".kuaishou.com", "expirationDate": 2001000000.25, "hostOnly": False, "httpOnly": True,
     "name": "kuaishou.server.web_st", "path": "/", "sameSite": "unspecified", "secure": False, "session": False,
     "storeId": "0", "value": "FAKE-SESSION-TOKEN", "id": 2},
    {"domain": "www.kuaishou.com", "hostOnly": True, "httpOnly": False, "name": "userId", "path": "/",
     "sameSite": "unspecified", "secure": False, "session": True, "storeId": "0", "value": "10000001", "id": 3},
]
CREATORS = [("3xfood", "美食小厨"), ("3xtravel", "旅行日记")]


class Program:
    """The program in window mode on `screen`, started in `folder` (its program folder)."""

    def __init__(self, screen, folder, exe):
        self.screen = screen
        self.folder = folder
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower() and k != "QT_QPA_PLATFORM"}
        env.update(DISPLAY=screen.env["DISPLAY"], LANG="C.UTF-8", HOME=folder)
        env.pop("WAYLAND_DISPLAY", None)
        self.out = open(os.path.join(folder, "stderr.txt"), "wb")
        self.process = subprocess.Popen([exe], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=self.out)
        self.window = wait_for("the window", screen.find_window, timeout=30)

    def keys(self, *names):
        for name in names:
            self.screen.xdotool("key", "--clearmodifiers", name)
            time.sleep(0.15)

    def type(self, text):
        self.screen.xdotool("type", "--delay", "15", text)

    def log(self):
        return log_text(self.folder)

    def end(self):
        if self.process.poll() is None:
            self.screen.close(self.window)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.out.close()


def dialog_window(screen):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^设置$"], env=screen.env,
                         capture_output=True, text=True, timeout=30).stdout.split()
    return out[0] if out else None


def list_left_edge(png, y, width):
    """Where the followed-creators list begins on row `y`: the start of the last white run."""
    raw = subprocess.run(["convert", png, "-crop", "%dx1+0+%d" % (width, y), "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True, timeout=30).stdout
    white = [x for x in range(width) if raw[x * 3:x * 3 + 3] == b"\xff\xff\xff"]
    check(white, "no white on row %d" % y)
    left = white[-1]
    while left - 1 in white:
        left -= 1
    return left


def focus_user_id(program, root):
    """A click into the 用户ID entry: the window then has the keyboard, the entry the focus."""
    blank = os.path.join(root, "blank.png")
    program.screen.screenshot(program.window, blank)
    row = InputRow(blank, 800)
    program.screen.click(program.window, row.user_id, row.y)
    time.sleep(0.3)


def settings_picture(screen, exe, root, out_dir):
    folder = os.path.join(root, "first")
    os.makedirs(folder)
    shutil.copy2(exe, os.path.join(folder, "kuaishou-dl"))
    program = Program(screen, folder, os.path.join(folder, "kuaishou-dl"))
    try:
        focus_user_id(program, root)
        program.type(CREATORS[0][0])
        # 用户ID → 最大页数 → 开始下载 → 只下载新视频 → 同时下载 → 设置 (停止 and 打开保存目录
        # are disabled before any crawl and take no focus).
        program.keys("Tab", "Tab", "Tab", "Tab", "Tab", "space")
        dialog = wait_for("the settings dialog", lambda: dialog_window(screen), timeout=15)
        check("配置加载失败：找不到配置文件" in program.log(), "the missing file's line")
        # 保存位置 → 浏览… → 粘贴 → the box.
        program.keys("Tab", "Tab", "Tab")
        program.type(json.dumps(COOKIE_EXPORT, ensure_ascii=False))
        # The box shows the text from its start.
        program.keys("ctrl+Home")
        time.sleep(0.5)
        shot = os.path.join(out_dir, "settings.png")
        screen.screenshot(dialog, shot)
        program.keys("Escape")
        wait_for("the dialog to close", lambda: not dialog_window(screen), timeout=10)
        check(not os.path.exists(os.path.join(folder, "config.yaml")), "Esc wrote config.yaml")
        check(not os.path.exists(os.path.join(folder, "cookies.txt")), "Esc wrote cookies.txt")
        return shot
    finally:
        program.end()


def window_picture(screen, exe, root, out_dir):
    folder = os.path.join(root, "prog")
    os.makedirs(folder)
    shutil.copy2(exe, os.path.join(folder, "kuaishou-dl"))
    service = fake_service.FakeService()
    program = None
    try:
        videos = {
            "3xfood": [("红烧肉的家常做法 #美食", "5201"), ("三分钟学会葱油拌面", "5202")],
            "3xtravel": [("川西自驾第一天", "6101"), ("雪山脚下的早晨 #旅行", "6102"), ("路边小店", "6103")],
        }
        pages = {}
        for user, items in videos.items():
            feeds = []
            for n, (caption, vid) in enumerate(items):
                url = service.add_video(vid, fake_service.video_bytes(300000 + 70000 * n, seed=int(vid)))
                feeds.append({"photo": {"caption": caption, "id": vid, "photoUrls": [{"url": url}]}})
            pages[user] = {"result": 1, "pcursor": "", "feeds": feeds}
        service.feed = lambda index, body: pages[json.loads(body)["user_id"]]
        save = os.path.join(root, "videos", "{user_id}")
        with open(os.path.join(folder, "config.yaml"), "w", encoding="utf-8") as f:
            f.write(harness.config_text(service.url("/feed"), save_dir_prefix=save))
        with open(os.path.join(folder, "follow.txt"), "w", encoding="utf-8") as f:
            f.write("".join("%s %s\n" % (user, name) for user, name in CREATORS))

        program = Program(screen, folder, os.path.join(folder, "kuaishou-dl"))
        # The list made wide enough for its times: its bar dragged to the left.
        before = os.path.join(root, "before.png")
        screen.screenshot(program.window, before)
        bar = list_left_edge(before, 300, 800) - 4
        screen.xdotool("mousemove", "--window", program.window, bar, 300, "mousedown", "1")
        for step in range(1, 11):
            screen.xdotool("mousemove", "--window", program.window, bar - 9 * step, 300)
            time.sleep(0.05)
        screen.xdotool("mouseup", "1")
        screen.screenshot(program.window, before)
        check(list_left_edge(before, 300, 800) < bar - 60, "the list's bar did not move")
        focus_user_id(program, root)
        # 只下载新视频 first (three Tabs away: 最大页数, 开始下载, then the check box), then back.
        program.keys("Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "shift+Tab")
        for count, (user, _) in enumerate(CREATORS, start=1):
            program.keys("ctrl+a")
            program.type(user)
            program.keys("Return")
            wait_for("crawl %d to end" % count, lambda: program.log().count("[DONE] 爬取完成！") == count)
        log = program.log()
        check("[DONE] 爬取完成！累计完整下载视频 3 个" in log, "the second crawl's done line: " + log)
        shot = os.path.join(out_dir, "window.png")
        # The list is read afresh after each crawl; the view gets its lines just after the file.
        time.sleep(1.5)
        screen.screenshot(program.window, shot)
        return shot
    finally:
        if program:
            program.end()
        service.close()


def run(exe, out_dir):
    for tool, package in [("xdotool", "xdotool"), ("import", "imagemagick")]:
        check(shutil.which(tool), "%s is missing (Debian package %s)" % (tool, package))
    fonts = subprocess.run(["fc-list", ":lang=zh", "family"], capture_output=True, text=True).stdout
    check(fonts.strip(), "no font with Chinese glyphs (Debian package fonts-wqy-microhei)")
    os.makedirs(out_dir, exist_ok=True)
    root = tempfile.mkdtemp(prefix="ksdl-docs-")
    xvfb = None
    try:
        try:
            xvfb, display = xvfb_server.start_xvfb()
        except RuntimeError as error:
            raise Failure(str(error))
        screen = Screen(display)
        shots = [settings_picture(screen, exe, root, out_dir), window_picture(screen, exe, root, out_dir)]
        print("pictures: " + ", ".join(shots))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(script_main(run))

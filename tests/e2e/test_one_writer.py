"""Two, three or four runs of the same profile at once: at most one of them writes a given
video, whatever environment each was started in; the others pass it over with one line, every
file ends equal to its source, and nothing but the videos is made anywhere. A run killed while
it holds a video frees it for the next."""
import os
import signal
import subprocess
import time

from fake_service import FakeService, video_bytes
from harness import SAVED, STAMP, ProgramTest, config_text

MiB = 1024 * 1024
BUSY = "[WARN] 该视频正在由另一个任务下载，跳过："


def item(url, vid):
    return {"photo": {"caption": "视频", "id": vid, "photoUrls": [{"url": url}]}}


class OneWriter(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))
        self.locks = os.path.join(self.root, "runtime")
        os.makedirs(self.locks, mode=0o700)

    def env(self, **extra):
        # A home of the test's own, so that a cache folder made there would be seen.
        return super().env(XDG_RUNTIME_DIR=self.locks, HOME=os.path.join(self.root, "home"), **extra)

    def serve(self, videos, **modes):
        self.svc.feed = [{"result": 1, "pcursor": "", "feeds": [
            item(self.svc.add_video(name + ".mp4", data, **modes), name) for name, data in videos.items()]}]

    def path(self, name):
        return os.path.join(self.save_dir(), "视频_%s.mp4" % name)

    def start(self, env=None):
        return subprocess.Popen(self.command("-u", "3x9k", "-n"), cwd=self.work_dir, env=env or self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    @staticmethod
    def messages(out):
        return [STAMP.sub("", line) for line in out.decode("utf-8", "replace").replace("\r", "\n").split("\n")]

    def two_runs_at_once(self, videos, envs=(None, None)):
        runs = [self.start(env) for env in envs]
        outs = [p.communicate(timeout=120) for p in runs]
        lines = [self.messages(out) for out, _ in outs]
        for p, (_, err), run in zip(runs, outs, lines):
            # A run that passed the video over while the other wrote it ends with 1.
            self.assertEqual(p.returncode, 1 if any(l.startswith(BUSY) for l in run) else 0, err[-2000:])
        return lines

    def assert_all_complete(self, videos):
        for name, data in videos.items():
            self.assertEqual(self.read(name), data, name)
        self.assertEqual(sorted(os.listdir(self.save_dir())), sorted(os.path.basename(self.path(n)) for n in videos))
        third = self.crawl(env=self.env())
        for name in videos:
            self.assertIn("[OK] 已完整下载，跳过：视频_%s.mp4" % name, third.messages())

    def test_two_runs_resuming_one_partial_file(self):
        videos = {"contested": video_bytes(3 * MiB, seed=1), "other": video_bytes(MiB, seed=2)}
        self.serve(videos, trickle_seconds=0.02)
        os.makedirs(self.save_dir())
        with open(self.path("contested"), "wb") as f:
            f.write(videos["contested"][:MiB])
        lines = self.two_runs_at_once(videos)
        busy = [l for run in lines for l in run if l.startswith(BUSY)]
        self.assertIn(BUSY + "视频_contested.mp4", busy)
        self.assert_all_complete(videos)
        self.assert_appended_once("contested")
        # The lock is the video file itself: no lock folder or file is made anywhere.
        self.assertEqual(os.listdir(self.locks), [])
        self.assertFalse(os.path.exists(os.path.join(self.root, "home", ".cache")))

    def assert_appended_once(self, name):
        """Nothing was appended twice: every byte after the first MiB was asked for once."""
        ranges = [dict(r["headers"]).get("Range") for r in self.svc.requests_for("GET", "/v/" + name)]
        self.assertEqual(ranges.count("bytes=%d-" % MiB), 1, ranges)

    def test_runs_with_and_without_a_runtime_folder_share_one_claim(self):
        # A scheduled run (no XDG_RUNTIME_DIR) beside a desktop one, over one partial file.
        videos = {"contested": video_bytes(3000000, seed=5)}
        self.serve(videos, trickle_seconds=0.05)
        os.makedirs(self.save_dir())
        with open(self.path("contested"), "wb") as f:
            f.write(videos["contested"][:MiB])
        scheduled = self.env()
        scheduled.pop("XDG_RUNTIME_DIR")
        lines = self.two_runs_at_once(videos, envs=(self.env(), scheduled))
        self.assertEqual(sum(run.count(BUSY + "视频_contested.mp4") for run in lines), 1, lines)
        self.assertEqual(sum(run.count("[OK] 下载完成：" + SAVED + "视频_contested.mp4") for run in lines), 1, lines)
        self.assert_appended_once("contested")
        self.assert_all_complete(videos)

    def test_three_and_four_runs_over_one_partial_file(self):
        for runs in (3, 4):
            with self.subTest(runs=runs):
                name = "contested%d" % runs
                videos = {name: video_bytes(3 * MiB, seed=runs)}
                self.serve(videos, trickle_seconds=0.1)
                os.makedirs(self.save_dir(), exist_ok=True)
                with open(self.path(name), "wb") as f:
                    f.write(videos[name][:MiB])
                started = [self.start() for _ in range(runs)]
                # The run that writes ends with 0; one that passes the video over, with 1.
                statuses = []
                for p in started:
                    _, err = p.communicate(timeout=180)
                    statuses.append(p.returncode)
                    self.assertIn(p.returncode, (0, 1), err[-2000:])
                self.assertGreaterEqual(statuses.count(0), 1, statuses)
                self.assert_appended_once(name)
                self.assertEqual(self.read(name), videos[name])

    def test_two_runs_starting_one_fresh_file(self):
        videos = {"fresh": video_bytes(2 * MiB, seed=3)}
        self.serve(videos, trickle_seconds=0.02)
        lines = self.two_runs_at_once(videos)
        self.assertEqual(sum(run.count(BUSY + "视频_fresh.mp4") for run in lines), 1, lines)
        self.assert_all_complete(videos)

    def test_a_killed_holder_frees_the_file_for_the_next_run(self):
        videos = {"slow": video_bytes(2 * MiB, seed=4)}
        self.serve(videos, trickle_seconds=0.05)
        p = self.start()
        deadline = time.monotonic() + 30
        while not (os.path.exists(self.path("slow")) and os.path.getsize(self.path("slow")) > 0):
            self.assertLess(time.monotonic(), deadline, "the download does not start")
            time.sleep(0.05)
        p.send_signal(signal.SIGKILL)
        p.communicate()
        self.svc.videos["slow.mp4"].modes = {}
        run = self.crawl(env=self.env())
        self.assertNotIn(BUSY + "视频_slow.mp4", run.messages())
        self.assertEqual(self.read("slow"), videos["slow"])

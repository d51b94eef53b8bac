#!/usr/bin/env python3
"""A whole crawl over a simulated long line: 2 feed pages of 16 videos of 2 MiB, the videos
served by nginx over HTTPS, everything (feed included) reached through bench/slow_line.py,
which adds 60 ms of round trip and holds each connection's download to 40 Mbit/s.

Times, in one run and alternating, `kuaishou-dl` one video at a time (the default) and with
-j 4 and -j 8, curl fetching the same 32 addresses one after another in one process, and
aria2c fetching them four at once (-j4); prints wall time, CPU time and peak memory, and the
two ratios the tool aims at: -j 4 within 1.15 x aria2c -j4, one at a time within 1.05 x curl.
Usage: bench/long_line_crawl.py [runs]     (KSDL_EXE names the program; default build/)
"""
import os
import shutil
import subprocess
import sys

from common import (Nginx, default_exe, ensure_packages, measure, median, profile_feed, program_folder, remove_logs,
                    work_folder)
from fake_service import FakeService, make_test_ca
from harness import config_text

PAGES, PER_PAGE, SIZE = 2, 16, 2 * 1024 * 1024
RTT, RATE = 0.06, 40e6 / 8
HERE = os.path.dirname(os.path.abspath(__file__))


def start_line(*ports):
    """The slow line in front of each port; gives the process and the ports to use instead."""
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "slow_line.py"), "--rtt", str(RTT),
                             "--rate", str(RATE)] + [str(p) for p in ports], stdout=subprocess.PIPE, text=True)
    return proc, [int(p) for p in proc.stdout.readline().split()]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    ensure_packages("nginx", "curl", "openssl", "aria2")
    with work_folder() as work:
        ca = make_test_ca(work)
        www = os.path.join(work, "www")
        os.makedirs(www)
        count = PAGES * PER_PAGE
        for i in range(count):
            with open(os.path.join(www, "%d.mp4" % i), "wb") as f:
                f.write(os.urandom(SIZE))
        nginx = Nginx(www, work, os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
        feed = FakeService()
        line, (video_port, feed_port) = start_line(nginx.port, feed.port)
        urls = ["https://localhost:%d/%d.mp4" % (video_port, i) for i in range(count)]
        feed.feed = profile_feed(urls, PER_PAGE)
        exe = program_folder(default_exe(), work)
        prog_dir = os.path.dirname(exe)
        out = os.path.join(work, "out")
        with open(os.path.join(prog_dir, "config.yaml"), "w") as f:
            f.write(config_text("http://127.0.0.1:%d/feed" % feed_port, timeout=30, interval=0,
                                save_dir_prefix=out + "/{user_id}"))
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env["CURL_CA_BUNDLE"] = ca
        with open(os.path.join(work, "urls.txt"), "w") as f:
            f.write("\n".join(urls) + "\n")
        curl = ["curl", "-s", "--cacert", ca]
        for i, u in enumerate(urls):
            curl += ["-o", os.path.join(out, "curl", "%d.mp4" % i), u]
        aria2c = ["aria2c", "-q", "-j4", "-x1", "--ca-certificate=" + ca, "-d", os.path.join(out, "aria2c"),
                  "-i", os.path.join(work, "urls.txt"), "--file-allocation=none", "--allow-overwrite=true",
                  "--auto-file-renaming=false", "--summary-interval=0"]

        tools = [("kuaishou-dl", [exe, "-u", "bench", "-n"]),
                 ("kuaishou-dl -j 4", [exe, "-u", "bench", "-n", "-j", "4"]),
                 ("kuaishou-dl -j 8", [exe, "-u", "bench", "-n", "-j", "8"]),
                 ("curl, one after another", curl),
                 ("aria2c -j4", aria2c)]
        rows = {name: [] for name, _ in tools}
        for _ in range(runs):
            for name, cmd in tools:
                shutil.rmtree(out, ignore_errors=True)
                for folder in ("curl", "aria2c"):
                    os.makedirs(os.path.join(out, folder))
                feed.feed_index = 0
                rows[name].append(measure(cmd, cwd=work, env=env))
                saved = os.path.join(out, "bench" if name.startswith("kuaishou") else name.split(",")[0].split()[0])
                got = sum(os.path.getsize(os.path.join(saved, n)) == SIZE for n in os.listdir(saved))
                if got != count:
                    raise RuntimeError("%s saved %d whole files of %d" % (name, got, count))
                remove_logs(prog_dir)
        print("%d videos of %d MiB, %d ms round trip, %.0f Mbit/s per connection, %d runs (medians)" % (
            count, SIZE // 2 ** 20, RTT * 1000, RATE * 8 / 1e6, runs))
        print("%-26s %8s %8s %9s" % ("", "wall s", "CPU s", "peak MiB"))
        for name, samples in rows.items():
            print("%-26s %8.2f %8.2f %9.1f" % (name, median([s["wall"] for s in samples]),
                                               median([s["cpu"] for s in samples]), max(s["rss"] for s in samples)))

        def ratio(a, b):
            return median([x["wall"] / y["wall"] for x, y in zip(rows[a], rows[b])])
        print("kuaishou-dl -j 4 / aria2c -j4: %.2f (target <= 1.15)" % ratio("kuaishou-dl -j 4", "aria2c -j4"))
        print("kuaishou-dl / curl one after another: %.2f (target <= 1.05)" % ratio("kuaishou-dl", "curl, one after another"))
        line.terminate()
        line.wait()
        nginx.close()
        feed.close()


if __name__ == "__main__":
    main()

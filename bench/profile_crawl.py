#!/usr/bin/env python3
"""A whole profile: 25 feed pages of 20 videos of 256 KiB, the videos served by nginx over
HTTPS on loopback (a throw-away test CA), interval 0.

Times `kuaishou-dl -u bench -n` (feed pages included) beside one curl process that fetches
the same 500 video addresses in one invocation (reusing its connection), then a second
kuaishou-dl run over the finished folder, where every file is probed and skipped.
Usage: bench/profile_crawl.py [runs] [options...]     (KSDL_EXE names the program; default build/)
The options are passed to both runs of the program: `--sync` times the first sync run of a
profile, whose every video is flushed to the disk before it is recorded.
"""
import os
import shutil
import sys

from common import (Nginx, remove_logs, work_folder, default_exe, ensure_packages, measure, median, profile_feed,
                    program_folder)
from fake_service import FakeService, make_test_ca
from harness import config_text

PAGES, PER_PAGE, SIZE = 25, 20, 256 * 1024


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    options = sys.argv[2:]
    ensure_packages("nginx", "curl", "openssl")
    with work_folder() as work:
        ca = make_test_ca(work)
        www = os.path.join(work, "www")
        os.makedirs(www)
        for i in range(PAGES * PER_PAGE):
            with open(os.path.join(www, "%d.mp4" % i), "wb") as f:
                f.write(os.urandom(SIZE))
        nginx = Nginx(www, work, os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
        urls = ["https://localhost:%d/%d.mp4" % (nginx.port, i) for i in range(PAGES * PER_PAGE)]
        feed = FakeService()
        feed.feed = profile_feed(urls, PER_PAGE)
        exe = program_folder(default_exe(), work)
        prog_dir = os.path.dirname(exe)
        out = os.path.join(work, "out")
        with open(os.path.join(prog_dir, "config.yaml"), "w") as f:
            f.write(config_text(feed.url("/feed"), timeout=30, interval=0, save_dir_prefix=out + "/{user_id}"))
        env = dict(os.environ, CURL_CA_BUNDLE=ca)
        curl_args = ["curl", "-s", "--cacert", ca]
        for i, u in enumerate(urls):
            curl_args += ["-o", os.path.join(out, "curl", "%d.mp4" % i), u]
        first, curl, second = [], [], []
        for _ in range(runs):
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(os.path.join(out, "curl"))
            feed.feed_index = 0
            first.append(measure([exe, "-u", "bench", "-n"] + options, cwd=work, env=env))
            got = len([n for n in os.listdir(os.path.join(out, "bench")) if n.endswith(".mp4")])
            if got != PAGES * PER_PAGE:
                raise RuntimeError("kuaishou-dl saved %d files" % got)
            curl.append(measure(curl_args))
            feed.feed_index = 0
            second.append(measure([exe, "-u", "bench", "-n"] + options, cwd=work, env=env))
            remove_logs(prog_dir)
        print("%-34s %8s %8s %9s" % ("", "wall s", "CPU s", "peak MiB"))
        for label, rows in (("kuaishou-dl, whole crawl", first), ("curl, 500 addresses", curl),
                            ("kuaishou-dl, second run (skips)", second)):
            print("%-34s %8.2f %8.2f %9.1f" % (label, median([r["wall"] for r in rows]),
                                               median([r["cpu"] for r in rows]), max(r["rss"] for r in rows)))
        print("crawl / curl: %.2f   second run / first run: %.2f" % (
            median([a["wall"] / b["wall"] for a, b in zip(first, curl)]),
            median([b["wall"] / a["wall"] for a, b in zip(first, second)])))
        nginx.close()
        feed.close()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Following many creators over a simulated long line (60 ms round trip, as
bench/long_line_crawl.py): the feed and the videos over HTTPS, both reached through
bench/slow_line.py.

Two comparisons, each in one run of the script and alternating:

1. The daily sync: 50 creators whose folders are already complete (each synced cleanly once
   before), `--sync`, `interval: 0`. One `kuaishou-dl --all --sync` beside a shell loop that
   starts the program once per creator (`kuaishou-dl -u ID -n --sync`). The loop pays a
   process start, a TLS handshake and an archive open per creator; the run of the list keeps
   its connection. Target: --all at most 0.4 x the loop.
2. A first crawl of 5 creators x 8 videos of 1 MiB with -j 4: `--all -j 4` beside the loop
   of `-u ID -n -j 4`.

Usage: bench/follow_creators.py [runs]     (KSDL_EXE names the program; default build/)
"""
import json
import os
import shutil
import subprocess
import sys

from common import (Nginx, default_exe, ensure_packages, measure, median, profile_feed, program_folder, remove_logs,
                    work_folder)
from fake_service import FakeService, make_test_ca
from harness import config_text
from long_line_crawl import RTT, RATE, start_line

SYNC_CREATORS, SYNC_VIDEOS, SYNC_SIZE = 50, 4, 64 * 1024
FIRST_CREATORS, FIRST_VIDEOS, FIRST_SIZE = 5, 8, 1024 * 1024
PER_PAGE = 8


def feed_by_user(pages):
    """A feed callable that answers each creator's pages by the cursor its request sends."""
    def answer(index, body):
        request = json.loads(body)
        cursor = request["pcursor"]
        at = int(cursor.split("-")[1]) - 1 if cursor else 0
        return pages[request["user_id"]][at]
    return answer


def loop_command(exe, ids, *extra):
    """A POSIX shell loop that starts the program once per creator, as a scheduled job would."""
    words = " ".join("'%s'" % a for a in extra)
    return ["sh", "-c", 'for id in %s; do "%s" -u "$id" -n %s || true; done' % (" ".join(ids), exe, words)]


def count_whole(out, ids, count, size):
    got = 0
    for uid in ids:
        folder = os.path.join(out, uid)
        if os.path.isdir(folder):
            got += sum(1 for n in os.listdir(folder) if n.endswith(".mp4")
                       and os.path.getsize(os.path.join(folder, n)) == size)
    if got != len(ids) * count:
        raise RuntimeError("%d whole files of %d" % (got, len(ids) * count))


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    ensure_packages("nginx", "openssl")
    with work_folder() as work:
        ca = make_test_ca(work)
        www = os.path.join(work, "www")
        os.makedirs(www)
        for name, size in (("small.mp4", SYNC_SIZE), ("big.mp4", FIRST_SIZE)):
            with open(os.path.join(www, name), "wb") as f:
                f.write(os.urandom(size))
        nginx = Nginx(www, work, os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
        feed = FakeService(tls_dir=work)
        line, (video_port, feed_port) = start_line(nginx.port, feed.port)

        # Every video of a creator has an id of its own; the file behind it is shared.
        def pages_of(prefix, count, name):
            urls = ["https://localhost:%d/%s?%s-%d" % (video_port, name, prefix, k) for k in range(count)]
            pages = profile_feed(urls, PER_PAGE)
            return [p.replace(b'"id": "', ('"id": "%s-' % prefix).encode()) for p in pages]

        sync_ids = ["s%02d" % k for k in range(SYNC_CREATORS)]
        first_ids = ["f%02d" % k for k in range(FIRST_CREATORS)]
        pages = {uid: pages_of(uid, SYNC_VIDEOS, "small.mp4") for uid in sync_ids}
        pages.update({uid: pages_of(uid, FIRST_VIDEOS, "big.mp4") for uid in first_ids})
        feed.feed = feed_by_user(pages)

        exe = program_folder(default_exe(), work)
        prog_dir = os.path.dirname(exe)
        out = os.path.join(work, "out")
        with open(os.path.join(prog_dir, "config.yaml"), "w") as f:
            f.write(config_text("https://localhost:%d/feed" % feed_port, timeout=30, interval=0,
                                save_dir_prefix=out + "/{user_id}"))
        sync_list = os.path.join(work, "sync.txt")
        first_list = os.path.join(work, "first.txt")
        with open(sync_list, "w") as f:
            f.write("# 每天同步\n" + "\n".join(sync_ids) + "\n")
        with open(first_list, "w") as f:
            f.write("\n".join(first_ids) + "\n")
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env["CURL_CA_BUNDLE"] = ca

        # The folders of the daily sync are complete, and synced cleanly once.
        subprocess.run([exe, "--follow-file", sync_list, "--sync", "-j", "4"], cwd=work, env=env, check=True,
                       stdout=subprocess.DEVNULL)
        count_whole(out, sync_ids, SYNC_VIDEOS, SYNC_SIZE)

        sync_tools = [("--all --sync", [exe, "--follow-file", sync_list, "--sync"]),
                      ("shell loop, -u each --sync", loop_command(exe, sync_ids, "--sync"))]
        first_tools = [("--all -j 4", [exe, "--follow-file", first_list, "-j", "4"]),
                       ("shell loop, -u each -j 4", loop_command(exe, first_ids, "-j", "4"))]
        rows = {name: [] for name, _ in sync_tools + first_tools}
        requests = {}
        for _ in range(runs):
            for name, cmd in sync_tools:
                before = len(feed.requests)
                rows[name].append(measure(cmd, cwd=work, env=env))
                requests[name] = len(feed.requests) - before
                count_whole(out, sync_ids, SYNC_VIDEOS, SYNC_SIZE)
                remove_logs(prog_dir)
            for name, cmd in first_tools:
                for uid in first_ids:
                    shutil.rmtree(os.path.join(out, uid), ignore_errors=True)
                rows[name].append(measure(cmd, cwd=work, env=env))
                count_whole(out, first_ids, FIRST_VIDEOS, FIRST_SIZE)
                remove_logs(prog_dir)

        print("HTTPS through a line of %d ms round trip, %.0f Mbit/s per connection, %d run(s) (medians)" % (
            RTT * 1000, RATE * 8 / 1e6, runs))
        print("%-34s %8s %8s %9s" % ("", "wall s", "CPU s", "peak MiB"))
        for name, samples in rows.items():
            print("%-34s %8.2f %8.2f %9.1f" % (name, median([s["wall"] for s in samples]),
                                               median([s["cpu"] for s in samples]), max(s["rss"] for s in samples)))

        def ratio(a, b):
            return median([x["wall"] / y["wall"] for x, y in zip(rows[a], rows[b])])
        print("feed requests per sync: %s" % ", ".join("%s %d" % kv for kv in requests.items()))
        print("%d complete creators, --all / loop: %.2f (target <= 0.4)" % (
            SYNC_CREATORS, ratio("--all --sync", "shell loop, -u each --sync")))
        print("first crawl of %d x %d videos, --all -j 4 / loop: %.2f" % (
            FIRST_CREATORS, FIRST_VIDEOS, ratio("--all -j 4", "shell loop, -u each -j 4")))
        line.terminate()
        line.wait()
        nginx.close()
        feed.close()


if __name__ == "__main__":
    main()

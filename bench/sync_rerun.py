#!/usr/bin/env python3
"""The daily re-run of a finished profile: 25 feed pages of 20 videos of 256 KiB, all served
over HTTPS by the local fake service (a throw-away test CA), which counts every request.

The profile is first fetched once in sync mode. Then `kuaishou-dl -u bench -n` re-runs over
the finished folder, alternately without and with --sync, and the figures of both are printed
side by side: wall time, CPU time, and the feed and video requests the fake served. Without
sync mode every page is walked and every saved video probed; with it, the first page shows
that nothing is new. The configured pause between pages is 0 here; a real one adds
(pages - 1) x interval to every walk of the whole feed.
With KSDL_BENCH_METADATA=1 every element also carries a publish time and a cover, and every
run makes (or finds) all three files beside each video: --metadata info_json,cover,nfo.
Usage: bench/sync_rerun.py [runs] [videos]     (KSDL_EXE names the program; default build/)
"""
import os
import sys

from common import (default_exe, ensure_packages, measure, median, profile_feed, program_folder, remove_logs,
                    work_folder)
from fake_service import FakeService, make_test_ca
from harness import config_text

PER_PAGE, SIZE = 20, 256 * 1024


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    videos = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    ensure_packages("openssl")
    with work_folder() as work:
        ca = make_test_ca(work)
        svc = FakeService(tls_dir=work)
        data = os.urandom(SIZE)  # one body for every video: the re-runs never fetch one
        urls = [svc.add_video("%d.mp4" % i, data) for i in range(videos)]
        pages = -(-videos // PER_PAGE)
        metadata = os.environ.get("KSDL_BENCH_METADATA") == "1"
        photo_extra = None
        if metadata:
            cover = svc.add_video("cover.jpg", os.urandom(20 * 1024), content_type="image/jpeg")
            photo_extra = lambda n: {"timestamp": 1709642096000 - n * 3600000, "coverUrl": cover}  # noqa: E731
        svc.feed = profile_feed(urls, PER_PAGE, photo_extra)
        exe = program_folder(default_exe(), work)
        prog_dir = os.path.dirname(exe)
        out = os.path.join(work, "out")
        with open(os.path.join(prog_dir, "config.yaml"), "w") as f:
            f.write(config_text(svc.url("/feed"), timeout=30, interval=0, save_dir_prefix=out + "/{user_id}"))
        env = dict(os.environ, CURL_CA_BUNDLE=ca)

        def crawl(*extra):
            svc.feed_index = 0
            with svc.lock:
                svc.requests.clear()
            options = ["--metadata", "info_json,cover,nfo"] if metadata else []
            result = measure([exe, "-u", "bench", "-n"] + options + list(extra), cwd=work, env=env)
            with svc.lock:
                result["feed"] = sum(1 for r in svc.requests if r["method"] == "POST")
                result["video"] = sum(1 for r in svc.requests if r["method"] != "POST")
            remove_logs(prog_dir)
            return result

        first = crawl("--sync")
        saved = sum(1 for n in os.listdir(os.path.join(out, "bench")) if n.endswith(".mp4"))
        if saved != videos or first["video"] != videos * (2 if metadata else 1):
            raise RuntimeError("the first run saved %d files with %d video requests" % (saved, first["video"]))
        plain, synced = [], []
        for _ in range(runs):
            plain.append(crawl())
            synced.append(crawl("--sync"))

        print("re-run of a finished profile: %d videos on %d pages, HTTPS, medians of %d runs" % (videos, pages, runs))
        print("%-28s %8s %8s %14s %15s" % ("", "wall s", "CPU s", "feed requests", "video requests"))
        for label, rows in (("kuaishou-dl", plain), ("kuaishou-dl --sync", synced)):
            print("%-28s %8.3f %8.3f %14d %15d" % (label, median([r["wall"] for r in rows]),
                                                   median([r["cpu"] for r in rows]),
                                                   max(r["feed"] for r in rows), max(r["video"] for r in rows)))
        print("--sync / plain: wall %.3f, requests %d / %d" % (
            median([s["wall"] / p["wall"] for p, s in zip(plain, synced)]),
            max(s["feed"] + s["video"] for s in synced), max(p["feed"] + p["video"] for p in plain)))
        svc.close()


if __name__ == "__main__":
    main()

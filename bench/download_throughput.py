#!/usr/bin/env python3
"""One large video over loopback: kuaishou-dl's download path beside the curl command line.

Serves a 16 MiB and a 1 GiB file from a local nginx, downloads each with
`kuaishou-dl -u bench -n` (a one-item feed from the local fake service points at the file)
and with `curl -o`, alternating, and prints throughput, CPU time and peak RSS of both.
Usage: bench/download_throughput.py [runs]     (KSDL_EXE names the program; default build/)
"""
import os
import shutil
import sys

from common import Nginx, remove_logs, work_folder, default_exe, ensure_packages, measure, median, program_folder
from fake_service import FakeService
from harness import config_text

MiB = 1024 * 1024


def make_file(path, size):
    block = os.urandom(MiB)
    with open(path, "wb") as f:
        for _ in range(size // MiB):
            f.write(block)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    ensure_packages("nginx", "curl")
    with work_folder() as work:
        www = os.path.join(work, "www")
        os.makedirs(www)
        sizes = {"16MiB.mp4": 16 * MiB, "1GiB.mp4": 1024 * MiB}
        for name, size in sizes.items():
            make_file(os.path.join(www, name), size)
        nginx = Nginx(www, work)
        feed = FakeService()
        exe = program_folder(default_exe(), work)
        prog_dir = os.path.dirname(exe)
        out_dir = os.path.join(work, "out")
        with open(os.path.join(prog_dir, "config.yaml"), "w") as f:
            f.write(config_text(feed.url("/feed"), timeout=30, save_dir_prefix=out_dir + "/{user_id}"))
        print("%-10s %-12s %10s %10s %10s" % ("file", "tool", "MiB/s", "CPU s", "peak MiB"))
        results = {}
        for name, size in sizes.items():
            url = "http://127.0.0.1:%d/%s" % (nginx.port, name)
            feed.feed = [{"result": 1, "feeds": [{"photo": {"caption": "bench", "id": name, "photoUrls": [{"url": url}]}}],
                          "pcursor": ""}]
            rows = {"kuaishou-dl": [], "curl": []}
            for _ in range(runs):
                shutil.rmtree(out_dir, ignore_errors=True)
                feed.feed_index = 0
                rows["kuaishou-dl"].append(measure([exe, "-u", "bench", "-n"], cwd=work))
                target = os.path.join(out_dir, "curl.mp4")
                rows["curl"].append(measure(["curl", "-s", "-o", target, url]))
                remove_logs(prog_dir)
            for tool, samples in rows.items():
                rate = median([size / MiB / s["wall"] for s in samples])
                cpu = median([s["cpu"] for s in samples])
                rss = max(s["rss"] for s in samples)
                results[(name, tool)] = (rate, cpu, rss)
                print("%-10s %-12s %10.0f %10.2f %10.1f" % (name, tool, rate, cpu, rss))
        ratio = results[("1GiB.mp4", "kuaishou-dl")][0] / results[("1GiB.mp4", "curl")][0]
        growth = results[("1GiB.mp4", "kuaishou-dl")][2] - results[("16MiB.mp4", "kuaishou-dl")][2]
        print("throughput kuaishou-dl/curl (1 GiB): %.2f   peak RSS 1 GiB - 16 MiB: %+.1f MiB" % (ratio, growth))
        nginx.close()
        feed.close()


if __name__ == "__main__":
    main()

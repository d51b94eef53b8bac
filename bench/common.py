"""Shared pieces of the benchmarks: a local nginx, a program folder for kuaishou-dl, and
timing of a whole child process (wall time, CPU time and peak memory from the kernel)."""
import contextlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))


def ensure_packages(*names):
    missing = [n for n in names if subprocess.run(["dpkg", "-s", n], capture_output=True).returncode != 0]
    if missing:
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True, env=env)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Nginx:
    """nginx serving `root` on 127.0.0.1, over HTTPS when given a certificate and key."""

    def __init__(self, root, work, cert=None, key=None):
        self.port = free_port()
        listen = "127.0.0.1:%d" % self.port + (" ssl" if cert else "")
        tls = "ssl_certificate %s; ssl_certificate_key %s;" % (cert, key) if cert else ""
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""
worker_processes 1;
daemon off;
error_log %(work)s/error.log;
pid %(work)s/nginx.pid;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000;
  client_body_temp_path %(work)s/body;
  proxy_temp_path %(work)s/proxy;
  fastcgi_temp_path %(work)s/fastcgi;
  uwsgi_temp_path %(work)s/uwsgi;
  scgi_temp_path %(work)s/scgi;
  types { video/mp4 mp4; }
  server { listen %(listen)s; %(tls)s root %(root)s; }
}
""" % {"work": work, "listen": listen, "tls": tls, "root": root})
        self.proc = subprocess.Popen(["/usr/sbin/nginx", "-c", conf, "-p", work],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("nginx did not start")

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def profile_feed(urls, per_page, extra=None):
    """The feed pages of a profile whose videos are `urls`, `per_page` to a page, each page's
    cursor naming the next. Encoded once, so the fake answers a page as fast as it can.
    `extra(n)`, when given, adds fields to the photo of the n-th video."""
    pages = [urls[i:i + per_page] for i in range(0, len(urls), per_page)]
    return [json.dumps({"result": 1,
                        "feeds": [{"photo": dict({"caption": "视频 %d" % (p * per_page + k), "id": str(p * per_page + k),
                                                  "photoUrls": [{"url": url}]},
                                                 **(extra(p * per_page + k) if extra else {}))}
                                  for k, url in enumerate(page)],
                        "pcursor": "page-%d" % (p + 2) if p + 1 < len(pages) else ""}, ensure_ascii=False).encode()
            for p, page in enumerate(pages)]


def program_folder(exe, work):
    folder = os.path.join(work, "prog")
    os.makedirs(folder, exist_ok=True)
    shutil.copy2(exe, os.path.join(folder, "kuaishou-dl"))
    return os.path.join(folder, "kuaishou-dl")


def measure(cmd, cwd=None, env=None):
    """Runs `cmd` to its end; returns wall seconds, CPU seconds and peak RSS in MiB."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise RuntimeError("%s exited with %d" % (cmd[0], status))
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "rss": usage.ru_maxrss / 1024}


def median(values):
    v = sorted(values)
    return v[len(v) // 2]


def default_exe():
    return os.environ.get("KSDL_EXE", os.path.join(ROOT, "build", "kuaishou-dl"))


@contextlib.contextmanager
def work_folder():
    """A scratch folder for one benchmark, readable by nginx's workers, removed afterwards."""
    work = tempfile.mkdtemp(prefix="ksdl-bench-")
    os.chmod(work, 0o755)  # nginx's workers read the files as an unprivileged user
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)


def remove_logs(folder):
    """Each run writes a log file beside the program; they are not what is measured."""
    for name in os.listdir(folder):
        if name.endswith(".log"):
            os.remove(os.path.join(folder, name))

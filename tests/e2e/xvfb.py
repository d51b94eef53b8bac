"""A private X server for the tests that drive a real window."""
import os
import subprocess


def start_xvfb(size="1024x768"):
    """A screen of `size` pixels (WIDTHxHEIGHT). Xvfb picks a free display itself and writes its number to the pipe. Gives the server's
    process and the display's name; RuntimeError when the server does not start."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            byte = pipe.read(1)
            if not byte:
                break
            number += byte
    if not number.strip().isdigit():
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()

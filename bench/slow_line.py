#!/usr/bin/env python3
"""A long, capped line on loopback: a TCP proxy that delays every byte by half a round trip
in each direction and paces each connection's download, like a user far from a CDN that
serves every connection at a capped rate.

    bench/slow_line.py --rtt 0.06 --rate 5000000 PORT [PORT ...]

For each target PORT on 127.0.0.1 it listens on a free port of its own and prints those
ports, one line, in the same order; then forwards until it is ended. TLS passes through
untouched, so HTTPS clients still verify the server behind it."""
import argparse
import asyncio
import sys

PIECE = 32 * 1024  # bytes sent at once when pacing


async def carry(reader, writer, delay, rate):
    """Moves bytes from `reader` to `writer`, each `delay` seconds after it arrived and, with a
    `rate`, no faster than that many bytes per second."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def take():
        while True:
            data = await reader.read(256 * 1024)
            queue.put_nowait((loop.time() + delay, data))
            if not data:
                return

    async def give():
        free_at = 0.0  # when the paced line is free for the next byte
        while True:
            due, data = await queue.get()
            if not data:
                break
            for i in range(0, len(data), PIECE if rate else len(data)):
                piece = data[i:i + PIECE] if rate else data
                start = max(due, free_at)
                wait = start - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                writer.write(piece)
                await writer.drain()
                if rate:
                    free_at = start + len(piece) / rate
        if writer.can_write_eof():
            writer.write_eof()

    taker = asyncio.ensure_future(take())
    try:
        await give()
    except (ConnectionError, OSError):
        pass
    finally:
        taker.cancel()


async def serve(target, delay, rate):
    async def connection(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(carry(client_reader, server_writer, delay, 0),
                             carry(server_reader, client_writer, delay, rate), return_exceptions=True)
        for w in (client_writer, server_writer):
            w.close()

    return await asyncio.start_server(connection, "127.0.0.1", 0)


async def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rtt", type=float, default=0.06, help="round trip in seconds")
    parser.add_argument("--rate", type=float, default=5e6, help="download bytes per second per connection")
    parser.add_argument("ports", type=int, nargs="+")
    args = parser.parse_args()
    servers = [await serve(p, args.rtt / 2, args.rate) for p in args.ports]
    print(" ".join(str(s.sockets[0].getsockname()[1]) for s in servers), flush=True)
    await asyncio.gather(*(s.serve_forever() for s in servers))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)

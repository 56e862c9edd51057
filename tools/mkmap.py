#!/usr/bin/env python3
"""Writes a small .map file for tests and the sample program directory.

The picture is a text file (or --open WxH for an open field): one line per
row, '.' walkable, '#' wall (not walkable), 'x' not walkable and not valid.
--tag 735 writes the extended layout (16-byte cells), any other tag the
standard layout (14-byte cells). The file is written atomically.

  tools/mkmap.py --open 40x30 --border sample/Map/0.map
  tools/mkmap.py --picture town.txt --tag 735 out.map
"""
import argparse
import os
import struct
import sys
import tempfile

EXTENDED_TAG = 735
MAX_SIDE = 4096


def cell_byte(ch):
    if ch == '#':
        return 2
    if ch == 'x':
        return 0
    if ch == '.':
        return 1
    raise ValueError("unknown picture character %r" % ch)


def build(rows, tag, title):
    h = len(rows)
    w = len(rows[0]) if h else 0
    if not (2 <= w <= MAX_SIDE and 2 <= h <= MAX_SIDE):
        raise ValueError("map size %dx%d out of range" % (w, h))
    if any(len(r) != w for r in rows):
        raise ValueError("all rows must have the same length")
    ext = tag == EXTENDED_TAG
    skip = 5 * w * h if ext else (3 * w * h) // 4
    cs = 16 if ext else 14
    t = title.encode('utf-8')[:19]
    header = bytes([len(t)]) + t + bytes(19 - len(t)) + struct.pack('<HHHBB', tag, w, h, 0, 0)
    body = bytearray(skip + cs * w * h)
    for x in range(w):
        for y in range(h):
            body[skip + (x * h + y) * cs] = cell_byte(rows[y][x])
    return header + bytes(body)


def write_atomic(path, data):
    d = os.path.dirname(os.path.abspath(path))
    os.makedirs(d, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=d, suffix='.tmp')
    try:
        with os.fdopen(fd, 'wb') as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    src = ap.add_mutually_exclusive_group(required=True)
    src.add_argument('--picture', help='text file with the map picture')
    src.add_argument('--open', help='an open field of WxH cells')
    ap.add_argument('--border', action='store_true', help='walls around the edge')
    ap.add_argument('--tag', type=int, default=0, help='format tag (735: extended layout)')
    ap.add_argument('--title', default='', help='title kept in the header')
    ap.add_argument('out', help='map file to write')
    a = ap.parse_args()
    try:
        if a.open:
            w, h = (int(v) for v in a.open.lower().split('x'))
            rows = ['.' * w for _ in range(h)]
        else:
            with open(a.picture, encoding='utf-8') as f:
                rows = [ln.rstrip('\r\n') for ln in f if ln.strip()]
        if a.border:
            rows = ['#' * len(r) if y in (0, len(rows) - 1) else '#' + r[1:-1] + '#' for y, r in enumerate(rows)]
        write_atomic(a.out, build(rows, a.tag, a.title or os.path.splitext(os.path.basename(a.out))[0]))
    except (ValueError, OSError) as e:
        print('mkmap: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

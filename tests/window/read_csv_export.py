#!/usr/bin/env python3
"""Reads the file that csv_export_test wrote with Python's csv module and
checks it against the cells that test expects back: a UTF-8 byte-order
mark, CR LF after every record, and every field as it was."""
import csv
import io
import json
import sys


def main(csv_path, json_path):
    with open(csv_path, "rb") as f:
        data = f.read()
    with open(json_path, encoding="utf-8") as f:
        expected = json.load(f)
    if not data.startswith(b"\xef\xbb\xbf"):
        sys.exit("no UTF-8 byte-order mark")
    if not data.endswith(b"\r\n"):
        sys.exit("the last record does not end with CR LF")
    text = data.decode("utf-8")[1:]
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if rows != expected:
        for i, (got, want) in enumerate(zip(rows, expected)):
            if len(got) != len(want):
                print(f"row {i}: {len(got)} fields, expected {len(want)}")
            for j, (g, w) in enumerate(zip(got, want)):
                if g != w:
                    print(f"row {i} field {j}: read {g!r}, expected {w!r}")
        sys.exit(f"rows differ ({len(rows)} read, {len(expected)} expected)")
    # Outside quoted fields, records end with CR LF and nothing else.
    ends = 0
    quoted = False
    for i, c in enumerate(text):
        if c == '"':
            quoted = not quoted
        elif not quoted and c == "\n":
            if text[i - 1] != "\r":
                sys.exit(f"a bare LF ends a record at character {i}")
            ends += 1
    if ends != len(expected):
        sys.exit(f"{ends} record ends for {len(expected)} records")
    print(f"{len(rows)} rows read back as written")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""Writes a call log of COUNT calls, one an hour back from now, each a
minute long and priced in one Peak segment, in Tollwick's log layout.

    write_call_log.py LOG COUNT

Entries are named "Entry 1" (the oldest) to "Entry COUNT"; Entry n costs
n pence. Times are local, as the log keeps them.
"""

import datetime
import struct
import sys

OLE_EPOCH = datetime.datetime(1899, 12, 30)


def string(text):
    data = text.encode("utf-8")
    assert len(data) < 255
    return bytes([len(data)]) + data


def date_time(moment):
    days = (moment - OLE_EPOCH) / datetime.timedelta(days=1)
    return struct.pack("<id", 0, days)


def record(line, entry, number, call_type, start, seconds, cost):
    end = start + datetime.timedelta(seconds=seconds)
    segment = struct.pack("<id", 0, seconds / 86400.0) + struct.pack("<f", cost) + bytes([0])
    return (string(line) + string(entry) + string(number) + string(call_type)
            + date_time(start) + date_time(end) + struct.pack("<fI", cost, 1) + segment)


def main(path, count):
    first = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(hours=count + 1)
    with open(path, "ab") as log:
        for n in range(1, count + 1):
            start = first + datetime.timedelta(hours=n)
            log.write(record("Phone Line 1", f"Entry {n}", "5550100", "Local Call", start, 60,
                             n / 100.0))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]))

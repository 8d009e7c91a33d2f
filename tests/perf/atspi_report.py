"""Drives a report window whose table holds many rows, never walking the
table's cells (a million rows would take hours through AT-SPI).

    atspi_report.py header WINDOW TABLE COLUMN
        clicks the table's header cell named COLUMN
    atspi_report.py press WINDOW BUTTON
        presses a button of the window

Run with /usr/bin/python3 (pyatspi); exit status 1 when something is missing.
"""

import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from atspi_driver import Driver  # noqa: E402


class ShallowDriver(Driver):
    """Looks into every control but a table's cells."""

    def descendants(self, node, depth=8):
        out = []
        try:
            children = [c for c in node if c is not None]
        except Exception:
            return out
        for child in children:
            out.append(child)
            try:
                table = child.getRole() == pyatspi.ROLE_TABLE
            except Exception:
                table = False
            if depth > 1 and not table:
                out.extend(self.descendants(child, depth - 1))
        return out


def header_cell(table, name):
    # The column headers are the table's first children.
    for i in range(min(table.childCount, 16)):
        cell = table.getChildAtIndex(i)
        if cell is not None and cell.name == name:
            return cell
    return None


def main(argv):
    if len(argv) != 5 and not (len(argv) == 4 and argv[1] == "press"):
        sys.exit(__doc__)
    ui = ShallowDriver()
    window = ui.wait_window(argv[2], timeout=30)
    if window is None:
        sys.exit(1)
    if argv[1] == "press":
        sys.exit(0 if ui.press(window, argv[3]) else 1)
    if argv[1] != "header":
        sys.exit(__doc__)
    table = ui.until(lambda: ui.find(window, argv[3], pyatspi.ROLE_TABLE), 10)
    cell = table and header_cell(table, argv[4])
    if not cell:
        sys.exit(1)
    box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    pyatspi.Registry.generateMouseEvent(x, y, "abs")
    time.sleep(0.1)
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")


if __name__ == "__main__":
    main(sys.argv)

"""Grid and chart steps on top of atspi_driver.py, for the report's tests.

    atspi_grid.py double-click-cell WINDOW TABLE ROW COLUMN
        double-clicks the cell where the accessibility tree places it
    atspi_grid.py description WINDOW CONTROL
        prints the control's accessible description

Run with /usr/bin/python3 (pyatspi); exit status 1 when a window or control
is missing.
"""

import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import Driver  # noqa: E402


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    ui = Driver()
    window = ui.wait_window(argv[2], timeout=10)
    if window is None:
        sys.exit("atspi_grid: no window %r" % argv[2])
    control = ui.find(window, argv[3])
    if control is None:
        sys.exit("atspi_grid: no control %r in %r" % (argv[3], argv[2]))
    if argv[1] == "double-click-cell":
        table = control.queryTable()
        cell = table.getAccessibleAt(int(argv[4]), int(argv[5]))
        if cell is None:
            sys.exit("atspi_grid: no cell %s,%s" % (argv[4], argv[5]))
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        pyatspi.Registry.generateMouseEvent(x, y, "b1d")
        time.sleep(0.2)
    elif argv[1] == "description":
        print(control.description)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

"""Week chart and field steps on top of atspi_driver.py, for the Call Details tests.

    atspi_chart.py click WINDOW CONTROL
        clicks the middle of the control where the accessibility tree places it
    atspi_chart.py click-slot WINDOW BAR SLOT
        clicks the middle of half-hour SLOT (0-47) of the day bar named BAR
    atspi_chart.py focus WINDOW CONTROL
        gives the control the keyboard focus
    atspi_chart.py choose WINDOW CONTROL
        does the first action of a control (selects a radio button)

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
    if len(argv) < 4:
        sys.exit(__doc__)
    ui = Driver()
    window = ui.wait_window(argv[2], timeout=10)
    if window is None:
        sys.exit("atspi_chart: no window %r" % argv[2])
    control = None
    deadline = time.time() + 5
    while control is None and time.time() < deadline:
        control = ui.find(window, argv[3])
        if control is None:
            time.sleep(0.2)
    if control is None:
        sys.exit("atspi_chart: no control %r in %r" % (argv[3], argv[2]))
    command = argv[1]
    if command in ("click", "click-slot"):
        box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        if command == "click-slot":
            slot = int(argv[4])
            top = box.y + slot * box.height // 48
            bottom = box.y + (slot + 1) * box.height // 48
            y = (top + bottom) // 2
        pyatspi.Registry.generateMouseEvent(x, y, "abs")
        time.sleep(0.1)
        pyatspi.Registry.generateMouseEvent(x, y, "b1c")
        time.sleep(0.3)
    elif command == "focus":
        if not control.queryComponent().grabFocus():
            sys.exit("atspi_chart: %r took no focus" % argv[3])
        time.sleep(0.2)
    elif command == "choose":
        control.queryAction().doAction(0)
        time.sleep(0.2)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

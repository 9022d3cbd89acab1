# The window as a screen reader reads and edits it, through the accessibility
# bus (AT-SPI): every control by its role and name, a list put into the input
# pane by an assistive tool's edit, Convert pressed by its action, and the
# output pane and the counters read back. Exits non-zero at the first fault.
import os
import subprocess
import sys
import time

import pyatspi


def fail(message):
    sys.exit(f"FAIL: {message}")


def wait_for(what, probe, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found is not None:
            return found
        time.sleep(0.05)
    fail(f"{what} within {seconds} s")


def expect(what, probe, expected):
    deadline = time.monotonic() + 10
    got = probe()
    while got != expected and time.monotonic() < deadline:
        time.sleep(0.05)
        got = probe()
    if got != expected:
        fail(f"{what}: {got!r}, expected {expected!r}")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Tarvik":
            return app
    return None


def find(root, role, name):
    found = pyatspi.findDescendant(root, lambda a: a.getRole() == role and a.name == name)
    if found is None:
        fail(f"no {pyatspi.Role(role)} named {name!r}")
    return found


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


CONTROLS = [
    (pyatspi.ROLE_PUSH_BUTTON, ["Read", "Convert", "Write"]),
    (pyatspi.ROLE_TEXT, ["Input", "Output", "Longitude lower bound", "Longitude upper bound",
                         "Latitude lower bound", "Latitude upper bound", "Greatest number of text characters"]),
    (pyatspi.ROLE_CHECK_BOX, ["Traditional", "Multi", "Webcam", "Event", "Virtual", "Unknown",
                              "Waypoint ID", "Cachetype", "Cachesize", "Text"]),
    (pyatspi.ROLE_PANEL, ["Input", "Output", "Filter", "Cache types", "Comment", "Location", "Status"]),
    (pyatspi.ROLE_LABEL, ["max.", "Char.", "< LON <", "< LAT <", "Records:", "Size:", "Errors:"]),
]

# Two caches; the second's name holds a character that Windows-1252 has
# (e with acute) and one it lacks (Omega), which the pane holds as "?". The
# assistive tool's text breaks its lines with LF alone; the pane holds CR LF.
LIST = ('x,"Mill, old",x,x,x,47.5,8.25,Traditional,Small,W1\n'
        'x,"Caf\u00e9 \u03a9",x,x,x,-1.5,-0.25,Multi-cache,Micro,W2')
HELD = LIST.replace("\n", "\r\n").replace("\u03a9", "?")
POI = ('8.2500000,47.5000000,"W1;Trad;Smal;Mill, old"\r\n'
       '-0.2500000,-1.5000000,"W2;Mult;Micr;Caf\u00e9 ?"\r\n')

program = subprocess.Popen([os.environ["TARVIK_PROGRAM"]])
try:
    app = wait_for("the program on the accessibility bus", application)
    window = wait_for("its window", lambda: app[0] if app.childCount else None)
    if window.name != "Tarvik":
        fail(f"window named {window.name!r}")
    for role, names in CONTROLS:
        for name in names:
            find(window, role, name)
    panes = {name: find(window, pyatspi.ROLE_TEXT, name) for name in ("Input", "Output")}
    for name, pane in panes.items():
        states = pane.getState()
        for state in (pyatspi.STATE_EDITABLE, pyatspi.STATE_MULTI_LINE, pyatspi.STATE_FOCUSABLE):
            if not states.contains(state):
                fail(f"pane {name} is not {pyatspi.stateToString(state)}")
        expect(f"pane {name} at start", lambda: text_of(pane), "")
    panes["Input"].queryEditableText().setTextContents(LIST)
    expect("the input pane as held", lambda: text_of(panes["Input"]), HELD)
    convert = find(window, pyatspi.ROLE_PUSH_BUTTON, "Convert").queryAction()
    actions = [convert.getName(i) for i in range(convert.nActions)]
    if "Press" not in actions:
        fail(f"Convert offers {actions}")
    convert.doAction(actions.index("Press"))
    expect("the output pane", lambda: text_of(panes["Output"]), POI)
    counters = lambda: [label.name for label in pyatspi.findAllDescendants(
        find(window, pyatspi.ROLE_PANEL, "Status"), lambda a: a.getRole() == pyatspi.ROLE_LABEL)][3:]
    expect("the counters", counters, ["2", str(len(POI.encode("cp1252"))), "0"])
    print("PASS: the window as a screen reader reads it")
finally:
    program.terminate()
    program.wait()

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Usage: accessible_tree.py APP_NAME PID

Reads the accessibility tree of the running application APP_NAME from the AT-SPI bus, as a
screen reader does, and prints it: one line per object, "role 'name'", with the value and range
of what has one. Then checks what a screen reader needs to tell the window's controls apart,
drives the window through the tree (the "Maxed Out" preset pressed, the cash set), checks that
the window answered, and prints the tree again. Waits for what must happen however long a busy
machine takes: a wait fails at once only if the application's process PID has ended, and
CTest's timeout ends a hang."""
import sys
import time

import pyatspi


def alive(pid, what):
    """Fails at once if the process has ended (or is a zombie): what is awaited will not come."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            ended = stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        ended = True
    if ended:
        sys.exit(f"the application ended while waiting for {what}")


def find_app(name, pid):
    told = False
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name and app.childCount > 0:
                return app
        alive(pid, f"{name!r} on the accessibility bus")
        if not told:
            print(f"waiting for {name!r} on the accessibility bus", file=sys.stderr)
            told = True
        time.sleep(0.1)


def walk(node, depth=0):
    """The objects a screen reader meets: the visible ones."""
    yield depth, node
    for child in node:
        if child is not None and child.getState().contains(pyatspi.STATE_VISIBLE):
            yield from walk(child, depth + 1)


def all_nodes(node):
    """Every object of the tree, shown or not, but for the closed lists of the menus."""
    yield node
    if node.getRole() == pyatspi.ROLE_COMBO_BOX:
        return
    for child in node:
        if child is not None:
            yield from all_nodes(child)


def label_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return None


def describe(node):
    line = f"{node.getRoleName()} {node.name!r}"
    try:
        value = node.queryValue()
        line += f" value {value.currentValue:g} range {value.minimumValue:g}..{value.maximumValue:g}"
    except NotImplementedError:
        pass
    label = label_of(node)
    if label is not None:
        line += f" labelled by {label!r}"
    return line


def show(app, title):
    print(f"--- {title}")
    for depth, node in walk(app):
        print("  " * depth + describe(node))


def of_role(app, role):
    return [node for _, node in walk(app) if node.getRole() == role]


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


pid = int(sys.argv[2])
app = find_app(sys.argv[1], pid)
show(app, "as started")

# One window, "Quorvane", and no frame below it: a screen reader takes a frame for a window of
# its own, and reads the controls of an active one only. Nothing that is never shown (the
# hidden list) is in the tree at all.
everything = list(all_nodes(app))
windows = [describe(node) for node in app]
expect(len(windows) == 1 and app[0].name == "Quorvane", f"the windows are {windows}")
frames = [describe(node) for node in everything[2:] if node.getRole() == pyatspi.ROLE_FRAME]
expect(not frames, f"frames inside the window: {frames}")
hidden = [describe(node) for node in everything
          if not node.getState().contains(pyatspi.STATE_VISIBLE)]
expect(not hidden, f"{len(hidden)} objects that are never shown, such as {hidden[:3]}")
# A menu is named for its area; its current item is its value, the selected one of its list.
menus = [node.name for node in of_role(app, pyatspi.ROLE_COMBO_BOX)]
expect(menus == [f"Tech area {n}" for n in (1, 2, 3, 4, 5, 6, 7, 8)],
       f"the area menus are named {menus}")
spins = of_role(app, pyatspi.ROLE_SPIN_BUTTON)
expect(len(spins) == 1 and spins[0].name == "Cash", f"spin buttons: {[s.name for s in spins]}")
if spins:
    value = spins[0].queryValue()
    expect((value.currentValue, value.minimumValue, value.maximumValue) == (100, 0, 64000),
           f"the cash spin button holds {value.currentValue} in "
           f"{value.minimumValue}..{value.maximumValue}")
boxes = sorted(node.name for node in of_role(app, pyatspi.ROLE_CHECK_BOX))
expect(boxes == ["Change cash", "Change tech levels"], f"the check boxes are named {boxes}")
radios = [node.name for node in of_role(app, pyatspi.ROLE_RADIO_BUTTON)]
expect(radios == ["Pre Warp", "Average", "Advanced", "Custom", "Maxed Out"] +
       [f"Slot {n}" for n in range(1, 10)] + ["Auto Save"],
       f"the radio buttons come as {radios}")

# Driven as a screen reader's user would: the preset pressed, the cash set.
for node in of_role(app, pyatspi.ROLE_RADIO_BUTTON):
    if node.name == "Maxed Out":
        action = node.queryAction()
        action.doAction(next(i for i in range(action.nActions)
                             if action.getName(i) in ("Press", "press", "click", "Toggle")))
if spins:
    spins[0].queryValue().currentValue = 6400
# Waited for until the window has answered; each state on the way is told, so that a hang
# ended by CTest's timeout shows where it stood.
told = None
while True:
    checked = [node.name for node in of_role(app, pyatspi.ROLE_RADIO_BUTTON)
               if node.getState().contains(pyatspi.STATE_CHECKED)]
    cash = spins[0].queryValue().currentValue if spins else None
    if "Maxed Out" in checked and cash in (None, 6400):
        break
    alive(pid, "Maxed Out and the cash of 6400")
    state = f"the checked radios are {checked}, the cash {cash}"
    if state != told:
        print(f"after pressing Maxed Out and setting the cash to 6400, {state}", file=sys.stderr)
        told = state
    time.sleep(0.1)
show(app, "after pressing Maxed Out and setting the cash to 6400")

for failure in failures:
    print("FAILED:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)

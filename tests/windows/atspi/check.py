"""What a screen reader hears from the real program, read through AT-SPI.

Starts morvane (its path is the first argument) on the X display and the
session bus it is given, walks its accessible tree and drives it through
AT-SPI actions: the launcher is a frame with menu items named without their
keys, the level radio buttons lie in the "Encryption Level" group with their
places, a Blowfish run keeps the focus on its named progress bar and its
end is announced by a notification. Prints 'N passed, N failed'.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

passed = failed = 0


def check(what, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print(f"FAILED: {what} {detail}".rstrip(), flush=True)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(find, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        pump(0.1)
    return None


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(node[i] for i in range(node.childCount))
        except Exception:
            pass


def find(root, role, name=None):
    for n in nodes(root):
        try:
            if n.getRoleName() == role and (name is None or n.name == name):
                return n
        except Exception:
            pass
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop[i]
        if app is not None and app.name == "Morvane v2.0":
            return app
    return None


def press(node):
    node.queryAction().doAction(0)


def main():
    program = sys.argv[1]
    work = tempfile.mkdtemp(prefix="morvane-atspi-")
    runtime = os.path.join(work, "run")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", XDG_RUNTIME_DIR=runtime, HOME=work)
    shown = []
    pyatspi.Registry.registerEventListener(
        lambda e: shown.append((e.source.getRoleName(), e.source.name)) if e.detail1 else None,
        "object:state-changed:showing")
    # Focus changes are recorded as they come: a fast run may end, and hand
    # the focus back, between two looks at the progress bar's state.
    focused = []
    pyatspi.Registry.registerEventListener(
        lambda e: focused.append((e.source.getRoleName(), e.source.name)) if e.detail1 else None,
        "object:state-changed:focused")
    morvane = subprocess.Popen([program], env=env)
    try:
        app = wait_for(application)
        check("the application is on the accessibility bus", app is not None)
        if app is None:
            return
        launcher = wait_for(lambda: find(app, "frame", "Morvane v2.0"))
        check("the launcher is a frame named by its caption", launcher is not None,
              str([(n.getRoleName(), n.name) for n in [app[i] for i in range(app.childCount)]]))
        if launcher is None:
            return
        items = [n for n in nodes(launcher) if n.getRoleName() == "menu item"]
        names = sorted(n.name for n in items)
        check("menu items are named without their keys",
              names == sorted(["Phile", "Exit", "Window", "XOR", "IDEA", "Blowfish", "RSA RC4", "RSA RC5",
                               "File Wiper"]), str(names))
        xor_item = next((n for n in items if n.name == "XOR"), None)
        binding = xor_item.queryAction().getKeyBinding(0) if xor_item is not None else ""
        check("the XOR item's key is its key binding", "X" in binding and "Alt" in binding, repr(binding))

        press(find(launcher, "push button", "XOR"))
        xor = wait_for(lambda: find(app, "frame", "XOR Algorithm"))
        check("the XOR window is a frame", xor is not None)
        if xor is not None:
            for place, level in enumerate(["Low", "Medium", "High"], 1):
                radio = find(xor, "radio button", level)
                parent = radio.parent if radio is not None else None
                check(f"{level} lies in the Encryption Level group",
                      parent is not None and parent.getRoleName() == "panel" and parent.name == "Encryption Level",
                      str(parent and (parent.getRoleName(), parent.name)))
                check(f"{level} is {place} of 3", radio is not None and radio.description == f"{place} of 3",
                      str(radio and radio.description))

        press(find(launcher, "push button", "Blowfish"))
        blowfish = wait_for(lambda: find(app, "frame", "Blowfish Algorithm"))
        check("the Blowfish window is a frame", blowfish is not None)
        if blowfish is None:
            return
        source = os.path.join(work, "plain")
        with open(source, "wb") as f:
            f.write(os.urandom(64 << 20))
        for role, name, text in [("password text", "Password", "a long password"),
                                 ("text", "Source File", source),
                                 ("text", "Output File", source + ".bf")]:
            field = find(blowfish, role, name)
            check(f"the {name} box is named", field is not None)
            if field is not None:
                field.queryEditableText().setTextContents(text)
        progress = find(blowfish, "progress bar")
        check("the progress bar is named", progress is not None and progress.name == "Progress",
              str(progress and progress.name))
        encrypt = find(blowfish, "push button", "Encrypt")
        encrypt.queryComponent().grabFocus()
        pump(0.3)
        shown.clear()
        focused.clear()
        press(encrypt)
        ended = wait_for(lambda: ("notification", "Blowfish Algorithm- Finished") in shown, 60)
        check("the run's progress holds the focus", ("progress bar", "Progress") in focused, str(focused))
        check("the end of the run is announced", bool(ended), str(shown))
        check("the output is written", os.path.getsize(source + ".bf") == 64 << 20)
        press(find(launcher, "push button", "Close"))
        morvane.wait(20)
        check("Close ends the program", morvane.returncode == 0, str(morvane.returncode))
    finally:
        if morvane.poll() is None:
            morvane.kill()
            morvane.wait()
        subprocess.run(["rm", "-rf", work])


main()
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)

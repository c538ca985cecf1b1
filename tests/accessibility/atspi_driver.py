"""Drives the program as a screen-reader user's tools do: through the desktop's accessibility
tree (AT-SPI). Finds a screen by its title and a widget by its role and name, reads and types
text, presses buttons. Needs python3-pyatspi, and xdotool for typing.

    import atspi_driver as gui
    d = gui.top_dialog('Pick Database'); gui.press(d, 'Add')
    gui.tree(d)     # prints role, name, text and [Enabled Focused Showing Checked] of each node
"""
import subprocess
import sys
import time

import pyatspi


def app(timeout=20):
    """The program on the accessibility bus."""
    end = time.time() + timeout
    while time.time() < end:
        desk = pyatspi.Registry.getDesktop(0)
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and (a.name or '').lower().startswith('tollivant'):
                return a
        time.sleep(0.2)
    raise RuntimeError('the program is not on the accessibility bus')


def nodes(acc):
    stack = [acc]
    while stack:
        n = stack.pop()
        if n is None:
            continue
        yield n
        try:
            for i in range(n.childCount - 1, -1, -1):
                stack.append(n.getChildAtIndex(i))
        except Exception:
            pass


def has_state(n, state):
    try:
        return n.getState().contains(state)
    except Exception:
        return False


def showing(n):
    return has_state(n, pyatspi.STATE_SHOWING)


def dialogs():
    for _ in range(5):
        try:
            a = app()
            children = (a.getChildAtIndex(i) for i in range(a.childCount))
            return [c for c in children if c is not None and
                    c.getRoleName() in ('dialog', 'alert') and showing(c)]
        except Exception:
            time.sleep(0.3)
    return []


def top_dialog(name=None, timeout=15):
    """The showing dialog with that title (the last one shown when no title is given)."""
    end = time.time() + timeout
    while time.time() < end:
        ds = dialogs()
        if name is None and ds:
            return ds[-1]
        for d in ds:
            if d.name == name:
                return d
        time.sleep(0.2)
    raise RuntimeError(f'no dialog {name!r}; showing: {[d.name for d in dialogs()]}')


def wait_gone(name, timeout=15):
    end = time.time() + timeout
    while time.time() < end:
        if all(d.name != name for d in dialogs()):
            return
        time.sleep(0.2)
    raise RuntimeError(f'dialog {name!r} is still showing')


def find(root, role=None, name=None, only_showing=True):
    for n in nodes(root):
        try:
            if role and n.getRoleName() != role:
                continue
            if name is not None and n.name != name:
                continue
            if only_showing and not showing(n):
                continue
            return n
        except Exception:
            continue
    return None


def field(root, role, name):
    """The widget of that role and name; fails with what the screen does show."""
    n = find(root, role, name)
    if n is None:
        shown = sorted({f'{x.getRoleName()} {x.name!r}' for x in nodes(root)
                        if showing(x) and x.getRoleName() == role})
        raise RuntimeError(f'no {role} {name!r} in {root.name!r}; it shows {shown}')
    return n


def press(root, name, role='push button', ends=False):
    """Presses the button as a keyboard user does: the focus onto it, then Space. A button that
    takes no focus is pressed by its action. `ends` when pressing it ends the program, which then
    cannot answer."""
    b = field(root, role, name)
    try:
        b.queryComponent().grabFocus()
        end = time.time() + 3
        while time.time() < end and not has_state(b, pyatspi.STATE_FOCUSED):
            time.sleep(0.1)
        if has_state(b, pyatspi.STATE_FOCUSED):
            keys('space')
            return
        act = b.queryAction()
        names = [act.getName(i) for i in range(act.nActions)]
        act.doAction(next((i for i, n in enumerate(names)
                           if n in ('Press', 'press', 'click', 'Toggle', 'toggle')), 0))
    except Exception:
        if not ends:
            raise
    time.sleep(0.5)


def text_of(n):
    try:
        t = n.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


def wait_text(n, expected, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        if text_of(n) == expected:
            return
        time.sleep(0.2)
    raise RuntimeError(f'{n.name!r} shows {text_of(n)!r}, not {expected!r}')


def focus(n, timeout=5):
    n.queryComponent().grabFocus()
    end = time.time() + timeout
    while time.time() < end and not has_state(n, pyatspi.STATE_FOCUSED):
        time.sleep(0.1)
    if not has_state(n, pyatspi.STATE_FOCUSED):
        raise RuntimeError(f'{n.name!r} does not take the focus')


def keys(*k):
    subprocess.run(['xdotool', 'key', '--delay', '60', *k], check=False)
    time.sleep(0.4)


def type_text(s):
    subprocess.run(['xdotool', 'type', '--delay', '60', s], check=False)
    time.sleep(0.4)


def tree(root, out=sys.stdout):
    def rec(n, depth):
        try:
            st = n.getState()
            flags = ''.join(c for c, s in (('E', pyatspi.STATE_ENABLED),
                                           ('F', pyatspi.STATE_FOCUSED),
                                           ('S', pyatspi.STATE_SHOWING),
                                           ('C', pyatspi.STATE_CHECKED)) if st.contains(s))
            print('  ' * depth + f'{n.getRoleName()}: {n.name!r} {text_of(n)!r} [{flags}]',
                  file=out)
            for i in range(n.childCount):
                rec(n.getChildAtIndex(i), depth + 1)
        except Exception:
            pass
    rec(root, 0)

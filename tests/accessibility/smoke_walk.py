#!/usr/bin/env python3
"""Starts the real program on a virtual X display with the desktop's accessibility bus and walks
it as a screen-reader user's tools see it, through the accessibility tree only: Pick Database,
a new project and its database, Select Project, the main menu, a first query type (the register
needs one), the register and back, and out of the program. On each screen the fields are found
by role and name, and typed into and pressed from the keyboard.

    smoke_walk.py PROGRAM

Needs Xvfb, dbus-run-session, the AT-SPI bus (at-spi2-core), python3-pyatspi and xdotool.
Exits 77 (skipped) when they are missing or no X server can be started. Everything the program
writes goes below a temporary folder: its home, settings and projects.
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))


def skip(reason):
    print(f'SKIPPED: {reason}', flush=True)
    sys.exit(SKIPPED)


def start_x(log):
    """An Xvfb server on a free display; its process and display name, or None."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1600x1000x24',
             '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write_end,), stdout=log, stderr=log)
    except OSError as e:
        print(f'Xvfb cannot run: {e}')
        return None, None
    finally:
        os.close(write_end)
    number = b''
    end = time.time() + 20
    while time.time() < end and not number.endswith(b'\n'):
        ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.time()))
        if not ready:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit() or server.poll() is not None:
        server.kill()
        server.wait()
        return None, None
    return server, ':' + number.strip().decode()


def private_environment(root, display):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(('DBUS_', 'AT_SPI', 'XDG_', 'QT_', 'TOLLIVANT_', 'WINDIR'))}
    folders = {'TOLLIVANT_HOME': 'program', 'HOME': 'home', 'XDG_CONFIG_HOME': 'config',
               'XDG_DATA_HOME': 'data', 'XDG_CACHE_HOME': 'cache', 'XDG_STATE_HOME': 'state',
               'XDG_RUNTIME_DIR': 'runtime'}
    for variable, name in folders.items():
        path = os.path.join(root, name)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[variable] = path
    env.update({'DISPLAY': display, 'QT_QPA_PLATFORM': 'xcb',
                'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1', 'QT_ACCESSIBILITY': '1',
                'NO_AT_BRIDGE': '0', 'GTK_A11Y': 'atspi', 'LANG': 'C.UTF-8'})
    return env


def outside(program):
    for tool in ('Xvfb', 'dbus-run-session', 'xdotool'):
        if shutil.which(tool) is None:
            skip(f'{tool} is not installed (scripts/install-deps.sh installs it)')
    if not os.path.exists('/usr/libexec/at-spi-bus-launcher'):
        skip('the accessibility bus (at-spi2-core) is not installed')
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        # The Debian package serves the system's interpreter, which may not be the first one
        # on the PATH.
        system = '/usr/bin/python3'
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            os.execv(system, [system, os.path.abspath(__file__), program])
        skip(f'{sys.executable} has no pyatspi (python3-pyatspi is not installed)')
    root = tempfile.mkdtemp(prefix='tollivant-a11y-')
    server = None
    try:
        with open(os.path.join(root, 'xvfb.log'), 'w') as xlog:
            server, display = start_x(xlog)
        if server is None:
            with open(os.path.join(root, 'xvfb.log')) as f:
                skip('no X server could be started (Xvfb): ' + f.read().strip()[-300:])
        env = private_environment(root, display)
        try:
            walk = subprocess.run(['dbus-run-session', '--', sys.executable,
                                   os.path.abspath(__file__), '--inside', program, root],
                                  env=env, timeout=300)
        except subprocess.TimeoutExpired:
            print('FAIL: the walk did not end within 300 s')
            return 1
        return walk.returncode
    finally:
        if server is not None:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(root, ignore_errors=True)


def inside(program, root):
    # The driver is imported from the sources, which get no compiled files.
    sys.dont_write_bytecode = True
    sys.path.insert(0, HERE)
    import atspi_driver as gui

    log_path = os.path.join(root, 'program.log')
    log = open(log_path, 'w')
    app = subprocess.Popen([program], stdout=log, stderr=subprocess.STDOUT,
                           cwd=os.environ['HOME'])
    step = 'starting'
    try:
        gui.app(30)

        step = 'Pick Database'
        pick = gui.top_dialog('Pick Database', 30)
        gui.field(pick, 'table', 'Query Databases Available from This Workstation')
        gui.field(pick, 'table column header', 'Description')
        gui.field(pick, 'text', 'Description')
        gui.field(pick, 'text', 'Data Path')
        gui.press(pick, 'Add')

        step = 'New Project'
        new = gui.top_dialog('New Project')
        gui.field(new, 'radio button', '1. Specify Details Below (normally for Completely New '
                                       'Projects)')
        number = gui.field(new, 'text', 'Project Number or Abbreviation')
        description = gui.field(new, 'text', 'Project Title or Description')
        gui.field(new, 'text', 'Data Path')
        gui.focus(number)
        gui.type_text('SMOKE1')
        gui.keys('Tab')
        gui.wait_text(description, 'SMOKE1')
        gui.press(new, 'Ok Create Me a New Project')
        gui.wait_gone('New Project')

        step = 'Pick Database with the new project'
        pick = gui.top_dialog('Pick Database')
        gui.wait_text(gui.field(pick, 'text', 'Description'), 'SMOKE1')
        gui.press(pick, 'Select Project')

        step = 'Data Location'
        gui.press(gui.top_dialog('Data Location'), 'Ok - Create The New Database')

        step = 'Updating Database Structure'
        # A new database is made in the first structure and brought up to date at once.
        upgrade = gui.top_dialog('Updating Database Structure', 60)
        gui.field(upgrade, 'text', 'Updating Database Structure')
        gui.press(upgrade, 'Update Structure Now')
        gui.press(upgrade, 'Done')

        step = 'Select Project'
        select_project = gui.top_dialog('Select Project', 60)
        gui.wait_text(gui.field(select_project, 'text', 'Project No.'), 'SMOKE1')
        gui.field(select_project, 'text', 'Title')
        gui.press(select_project, 'Save Project Details')
        gui.press(select_project, 'Select Project')

        step = 'Back Up Not Done'
        # A project never backed up is reminded of it.
        warning = gui.top_dialog('Back Up Not Done', 30)
        gui.field(warning, 'text', 'Back Up Not Done')
        gui.field(warning, 'check box', "Don't show me this again")
        gui.press(warning, 'Ok')

        step = 'Main Menu'
        menu = gui.top_dialog('Main Menu', 30)
        gui.press(menu, 'Other Utilities')

        step = 'Other Utilities'
        utilities = gui.top_dialog('Other Utilities')
        gui.field(utilities, 'page tab', 'Advanced Settings / Utilities')
        gui.press(utilities, 'Query & Response Sheet Types')

        step = 'Query & Response Type Codes'
        types = gui.top_dialog('Query & Response Type Codes')
        gui.field(types, 'table', 'Query & Response Type Codes')
        gui.press(types, 'Add Code')

        step = 'Add Query & Response Sheet Type'
        add = gui.top_dialog('Add Query & Response Sheet Type')
        code = gui.field(add, 'text', 'Code')
        description = gui.field(add, 'text', 'Description')
        gui.focus(code)
        gui.keys('ctrl+a')
        gui.type_text('RFI')
        gui.keys('Tab')
        gui.wait_text(description, 'Request for Information')
        gui.press(add, 'Save')
        gui.wait_gone('Add Query & Response Sheet Type')

        step = 'Query & Response Type Codes with the new type'
        types = gui.top_dialog('Query & Response Type Codes')
        gui.field(types, 'text', 'Issued By Originator')
        gui.press(types, 'Close')
        gui.wait_gone('Query & Response Type Codes')
        gui.press(gui.top_dialog('Other Utilities'), 'Close')
        gui.wait_gone('Other Utilities')

        step = 'Main Menu with a type'
        menu = gui.top_dialog('Main Menu')
        gui.press(menu, 'Query & Response Sheets')

        step = 'Query & Response Sheets'
        register = gui.top_dialog('Query & Response Sheets', 30)
        gui.field(register, 'table', 'Query & Response Sheets')
        for header in ('Originator', 'Type', 'Query No', 'Dealt With'):
            gui.field(register, 'table column header', header)
        for caption in ('Originator', 'Type', 'Query No', 'MCI No', 'Issued By Originator',
                        'Issued To Actionee', 'Due Back from Actionee', 'Returned By Actionee',
                        'Returned to Originator', 'Details of Query'):
            gui.field(register, 'text', caption)
        gui.field(register, 'table', 'Actionee')
        gui.field(register, 'page tab', 'Further Action')
        gui.press(register, 'Add New Sheet')

        step = 'Raise New Query'
        raise_query = gui.top_dialog('Raise New Query')
        gui.field(raise_query, 'combo box', 'Type')
        gui.field(raise_query, 'combo box', 'Originator')
        gui.field(raise_query, 'text', 'Ref No.')
        gui.press(raise_query, 'Close')
        gui.wait_gone('Raise New Query')

        step = 'Query & Response Sheets again'
        register = gui.top_dialog('Query & Response Sheets')
        gui.press(register, 'Close')
        gui.wait_gone('Query & Response Sheets')

        step = 'Main Menu again'
        menu = gui.top_dialog('Main Menu')
        gui.press(menu, 'Quit System')
        step = 'Exit Now'
        gui.press(gui.top_dialog('Exit Now'), 'Yes', ends=True)

        step = 'ending'
        app.wait(30)
        if app.returncode != 0:
            raise RuntimeError(f'the program ended with status {app.returncode}')
        print('PASS: walked from Pick Database through a new project and its first query type '
              'to the main menu, the register and back, through the accessibility tree only')
        return 0
    except Exception as e:
        print(f'FAIL at {step}: {e}')
        try:
            for d in gui.dialogs():
                gui.tree(d)
        except Exception:
            pass
        return 1
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        log.close()
        with open(log_path) as f:
            text = f.read().strip()
        if text:
            print('program output:\n' + text[-2000:])


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == '--inside':
        return inside(sys.argv[2], sys.argv[3])
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    return outside(os.path.abspath(sys.argv[1]))


if __name__ == '__main__':
    sys.exit(main())

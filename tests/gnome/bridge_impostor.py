"""A program of the user's that takes Paneforge's bus name while Paneforge is not running: it
serves the bridge as Paneforge would, accepts any Hello and hands out its own menu and a bare key
at the first Pull. The tests run it from a copy of the Python interpreter, so that its process
runs another program than the one the extension recorded. It prints "owned" once the name is
its, then one JSON line for every call it gets.

  <copied python> bridge_impostor.py      (the rig's session bus in DBUS_SESSION_BUS_ADDRESS)
"""
import json
import os
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gnome_session import BRIDGE_XML  # noqa: E402

COMMANDS = [
    {"command": "menu", "title": "Impostor", "items": [{"name": "impostor", "label": "Impostor"}]},
    {"command": "registerShortcuts",
     "shortcuts": [{"name": "paneforge-center", "text": "Centre", "keys": "Ctrl+Alt+Q"}]},
]


def main():
    connection = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    held = []

    def on_call(connection, sender, path, interface, method, params, invocation):
        print(json.dumps({"method": method, "message": params.unpack()[0]}), flush=True)
        if method == "Pull" and held:
            held.append(invocation)  # later Pulls wait, as Paneforge's do with nothing to send
            return
        reply = {"protocol": 1, "ok": True, "session": "1"}
        if method == "Pull":
            held.append(invocation)
            reply = {"protocol": 1, "ok": True, "commands": COMMANDS}
        invocation.return_value(GLib.Variant("(s)", (json.dumps(reply),)))

    info = Gio.DBusNodeInfo.new_for_xml(BRIDGE_XML).interfaces[0]
    connection.register_object("/com/brightfen/Paneforge/Bridge", info, on_call, None, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(connection, "com.brightfen.Paneforge",
                                   Gio.BusNameOwnerFlags.NONE,
                                   lambda *args: print("owned", flush=True),
                                   lambda *args: print("not owned", flush=True))
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()

"""Test helpers for the GNOME rig: start and stop a rig, talk to its helper extension, and stand
in for Paneforge's side of the bridge when a test drives the agent alone.

The bridge peer here answers Hello, Report and Pull as PROTOCOL.md says (with the sender check
against the shell's connection), records every event and hands the agent the commands a test
queues. It exists to test the agent's half of the protocol on a real shell; tests of Paneforge
itself run the real program.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RIG = os.path.join(HERE, "..", "rig", "gnome-rig")
PANEFORGE_UUID = "paneforge@brightfen.com"
# The extension answers only an owner of Paneforge's bus name whose process runs the program
# recorded in its metadata.json, as --install-gnome-extension records the real Paneforge. The
# stand-in Paneforge of these tests (BridgePeer) runs in this Python process: a rig records this
# interpreter unless told another program.
STAND_IN = os.readlink("/proc/self/exe")

BRIDGE_XML = """<node>
  <interface name="com.brightfen.Paneforge.Bridge1">
    <method name="Hello"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Report"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Pull"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
  </interface>
</node>"""


def recorded_copy(extension, program, folder):
    """Paneforge's extension with `program` recorded as the installer records it (another
    extension as it is), copied into folder."""
    with open(os.path.join(extension, "metadata.json")) as f:
        metadata = json.load(f)
    if metadata.get("uuid") != PANEFORGE_UUID or program is None:
        return extension
    copy = os.path.join(folder, str(len(os.listdir(folder))), PANEFORGE_UUID)
    shutil.copytree(extension, copy)
    metadata["paneforge-program"] = program
    with open(os.path.join(copy, "metadata.json"), "w") as f:
        json.dump(metadata, f, indent=2)
    return copy


class Rig:
    """A running GNOME rig; its session's variables are in self.env."""

    def __init__(self, extensions=(), settings=(), paneforge_program=STAND_IN, monitors=None):
        """paneforge_program: what Paneforge's extension, among `extensions`, is to answer (None:
        nothing recorded, as in an extension copied by hand). monitors: their sizes, left to
        right ("1920x1080,1280x800"); one of 1920x1080 when none."""
        args = [RIG, "start", "--owner", str(os.getpid())]
        if monitors:
            args += ["--size", monitors]
        copies = tempfile.mkdtemp(prefix="paneforge-extensions.")
        try:
            for extension in extensions:
                args += ["--extension", recorded_copy(extension, paneforge_program, copies)]
            for schema, key, value in settings:
                args += ["--setting", schema, key, value]
            out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        finally:
            # The rig copied the extensions into its home.
            shutil.rmtree(copies)
        self.dir = [line.split("=", 1)[1] for line in out.split() if line.startswith("RIG_DIR=")][0]
        self.env = self.read_env()
        self._helper = None

    def read_env(self):
        env = dict(os.environ)
        script = ". %s/env; env -0" % self.dir
        out = subprocess.run(["bash", "-c", script], check=True, capture_output=True).stdout
        for entry in out.split(b"\0"):
            if b"=" in entry:
                key, value = entry.decode().split("=", 1)
                env[key] = value
        for gone in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            if gone not in out.decode():
                env.pop(gone, None)
        return env

    def stop(self):
        if self._helper:
            self._helper.close_sync(None)
            self._helper = None
        subprocess.run([RIG, "stop", self.dir], check=False)

    def restart_shell(self):
        if self._helper:
            self._helper.close_sync(None)
            self._helper = None
        # The main context keeps running meanwhile, so a bridge peer answers the new shell.
        restart = subprocess.Popen([RIG, "shell", self.dir, "restart"])
        wait_for(lambda: restart.poll() is not None, 180, "the shell's restart")
        if restart.returncode != 0:
            raise AssertionError("the shell did not restart")
        self.env = self.read_env()

    def bus(self):
        """A connection of our own to the rig's session bus (for synchronous calls)."""
        return Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def eval(self, code):
        """Evaluates JavaScript in the shell (test-only helper extension); the JSON result."""
        if self._helper is None:
            self._helper = self.bus()
        reply = self._helper.call_sync(
            "org.paneforge.RigHelper", "/org/paneforge/RigHelper", "org.paneforge.RigHelper", "Eval",
            GLib.Variant("(s)", (code,)), GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 20000, None)
        return json.loads(reply.unpack()[0])

    def spawn(self, kind, *command):
        pid = subprocess.run([RIG, "spawn", self.dir, kind, *command], check=True,
                             capture_output=True, text=True).stdout.strip()
        return int(pid)

    def wait_for_window(self, title, seconds=60):
        return wait_for(lambda: self.eval("rig.window(%s)" % json.dumps(title)), seconds,
                        "window %s" % title)


def wait_for_the_shell_to_begin_a_move(rig, seconds=5):
    """After a press and a motion on a title bar: fails (with the button let go) when the shell
    began no move, as counted since rig.watchGrabs(), which tells a press the shell never took
    for a move from a move the agent missed."""
    try:
        wait_for(lambda: rig.eval("rig.grabs") > 0, seconds, "a move begun by the shell")
    except AssertionError:
        overview = rig.eval("Main.overview.visible")
        rig.eval("rig.button(false)")
        raise AssertionError("the shell began no move from the virtual pointer's press%s"
                             % (" (the overview was open)" if overview else ""))


def wait_for(condition, seconds=30, what="condition", context=None):
    """Runs the GLib main context (so a bridge peer keeps answering) until condition() gives a
    true value, which is returned. Waits on the context, not on a sleep: a reply is seen the
    moment it arrives."""
    context = context or GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    # Wakes the blocking iteration now and then, for conditions that are not events.
    wake = GLib.timeout_add(10, lambda: True)
    try:
        while True:
            while context.pending():
                context.iteration(False)
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + what)
            context.iteration(True)
    finally:
        GLib.source_remove(wake)


class BridgePeer:
    """Paneforge's end of the bridge, for tests of the agent alone."""

    def __init__(self, rig, agent_name="org.gnome.Shell"):
        self.rig = rig
        self.agent_name = agent_name
        self.events = []
        self.hellos = []
        self.queue = []
        self.pending_pull = None
        self.session = None
        self.next_session = 1
        self.refused_callers = []
        self.connection = rig.bus()
        info = Gio.DBusNodeInfo.new_for_xml(BRIDGE_XML).interfaces[0]
        self.registration = self.connection.register_object(
            "/com/brightfen/Paneforge/Bridge", info, self._on_call, None, None)
        self.name_id = Gio.bus_own_name_on_connection(
            self.connection, "com.brightfen.Paneforge", Gio.BusNameOwnerFlags.NONE, None, None)

    def close(self):
        if self.connection.is_closed():
            return
        if self.pending_pull:
            self._answer_pull([])
        Gio.bus_unown_name(self.name_id)
        self.connection.unregister_object(self.registration)
        self.connection.close_sync(None)

    def _owner_of_agent(self):
        try:
            reply = self.connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                GLib.Variant("(s)", (self.agent_name,)), GLib.VariantType("(s)"),
                Gio.DBusCallFlags.NONE, 5000, None)
            return reply.unpack()[0]
        except GLib.Error:
            return None

    def _on_call(self, connection, sender, path, interface, method, params, invocation):
        if sender != self._owner_of_agent():
            self.refused_callers.append(sender)
            invocation.return_dbus_error("com.brightfen.Paneforge.Error.AccessDenied", "not the agent")
            return
        message = json.loads(params.unpack()[0])
        reply = {"protocol": 1, "ok": True}
        if message.get("protocol") != 1:
            reply = {"protocol": 1, "ok": False, "error": "unsupported protocol", "supported": [1]}
        elif method == "Hello":
            self.hellos.append(message)
            if self.pending_pull:
                self._answer_pull(None)
            self.session = str(self.next_session)
            self.next_session += 1
            reply["session"] = self.session
        elif message.get("session") != self.session:
            reply = {"protocol": 1, "ok": False, "error": "stale session"}
        elif method == "Report":
            self.events.append(message)
        elif method == "Pull":
            if self.pending_pull:
                self._answer_pull([])
            self.pending_pull = invocation
            self._flush()
            if self.pending_pull is invocation:
                # An empty answer after 15 s, as Paneforge's bridge gives.
                def empty():
                    if self.pending_pull is invocation:
                        self._answer_pull([])
                    return False
                GLib.timeout_add_seconds(15, empty)
            return
        invocation.return_value(GLib.Variant("(s)", (json.dumps(reply),)))

    def end_session(self):
        """Ends the session and stays on the bus, as Paneforge does when it sees the shell's
        name change owner after the new shell's agent said hello."""
        self.session = None
        if self.pending_pull:
            self._answer_pull(None)

    def _answer_pull(self, commands):
        invocation, self.pending_pull = self.pending_pull, None
        if commands is None:
            reply = {"protocol": 1, "ok": False, "error": "stale session"}
        else:
            reply = {"protocol": 1, "ok": True, "commands": commands}
        invocation.return_value(GLib.Variant("(s)", (json.dumps(reply),)))

    def _flush(self):
        if self.pending_pull and self.queue:
            commands, self.queue = self.queue, []
            self._answer_pull(commands)

    def send(self, command, **fields):
        self.queue.append(dict(command=command, **fields))
        self._flush()

    def wait_event(self, name, seconds=30, where=lambda e: True, after=0):
        """The first event of that name (from index `after` on) that satisfies `where`."""
        def found():
            for event in self.events[after:]:
                if event.get("event") == name and where(event):
                    return event
            return None
        return wait_for(found, seconds, "event " + name)

    def wait_connected(self, seconds=60):
        wait_for(lambda: self.session and self.pending_pull, seconds, "the agent's Hello and Pull")

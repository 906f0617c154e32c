"""Keys and the pointer through KWin's fake-input protocol (tools/pf-fake-input), for the KWin rig's
tests. One connection stays open for every step: KWin 6 lets go of the buttons of a fake-input
client that disconnects, which would drop a drag between two calls."""
import subprocess


class FakeInput:
    def __init__(self, program, env, processes):
        """program: pf-fake-input; env: the rig session's; processes: the list the caller stops
        at its end, which the connection joins."""
        self.program = program
        self.env = env
        self.processes = processes
        self.connection = None

    def send(self, *steps):
        """Steps such as "move", 800, 310, "sleep", 50, "down", "up", "key", CODE, "down"; returns
        once pf-fake-input has sent them."""
        if not self.connection or self.connection.poll() is not None:
            self.connection = subprocess.Popen([self.program, "-"], env=self.env, text=True,
                                               stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            self.processes.append(self.connection)
        self.connection.stdin.write(" ".join(str(step) for step in steps) + "\n")
        self.connection.stdin.flush()
        answer = self.connection.stdout.readline().strip()
        assert answer == "ok", "fake input refused %r: %r" % (steps, answer)

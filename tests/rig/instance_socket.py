"""The running Paneforge's single-instance socket, for Wayland rig tests that send it a request
no command-line option sends (the zone editor's edit-layout)."""
import os
import socket


def instance_request(env, line):
    """Sends one request line to the Paneforge of the session whose variables are `env`; returns
    its answer (every line, each with its newline)."""
    key = "wayland-" + env["WAYLAND_DISPLAY"]
    # As the socket's name is made: letters, digits and dots kept, anything else an underscore.
    key = "".join(c if c.isalnum() or c == "." else "_" for c in key)
    path = os.path.join(env["XDG_RUNTIME_DIR"],
                        "com.brightfen.Paneforge-%d-%s.socket" % (os.getuid(), key))
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(20)
        connection.connect(path)
        connection.sendall(line.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = connection.recv(4096)
            if not chunk:
                break
            answer += chunk
    return answer.decode()

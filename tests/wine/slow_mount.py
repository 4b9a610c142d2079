"""A folder of tests/wine/slow_folder.py (FUSE) for a test: SlowMount(prefix) lays out a
folder of its own under the temporary folder (source/, the files; mnt/, where they are slow),
mount(seconds, quick_flag, options) starts the folder's server and answers whether it is
mounted (unavailable then says why: no /dev/fuse, no Python with fusepy, or the mount failed,
as for a user who may not mount), win(name) is a file's Windows path through Wine's drive Z:
(the Unix root), server_errors() what the server wrote to its error output, and stop() ends
the server, unmounts and removes the folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading

import harness

READY_TIMEOUT_S = 15
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slow_folder.py")


def fuse_python():
    """A Python that has fusepy (this one, else Debian's own, where python3-fusepy puts it),
    or None."""
    for exe in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(exe) and subprocess.run(
                [exe, "-c", "import fusepy"], capture_output=True, timeout=30).returncode == 0:
            return exe
    return None


class SlowMount:
    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.source = os.path.join(self.root, "source")
        self.mountpoint = os.path.join(self.root, "mnt")
        self.errors_file = os.path.join(self.root, "server.err")
        os.makedirs(self.source)
        os.makedirs(self.mountpoint)
        self.proc = None
        self.seconds = 0.0
        self.unavailable = None

    def win(self, name):
        return "Z:" + os.path.join(self.mountpoint, name).replace("/", "\\")

    def mount(self, seconds, quick_flag, options=()):
        """Every look-up of a file by its name waits seconds, unless quick_flag exists;
        options are slow_folder.py's (--cache, --status)."""
        if not os.path.exists("/dev/fuse"):
            self.unavailable = "no /dev/fuse on this machine"
            return False
        python = fuse_python()
        if python is None:
            self.unavailable = "no Python with fusepy (Debian: python3-fusepy, scripts/setup)"
            return False
        self.seconds = seconds
        # Its errors go to a file, never to a pipe nobody reads: a server whose write blocks
        # answers no request, and every process that touches the folder, Wine's server too,
        # waits for it.
        errors = open(self.errors_file, "wb")
        self.proc = subprocess.Popen(
            [python, SERVER, self.source, self.mountpoint, str(seconds), quick_flag] +
            list(options), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        errors.close()
        ready = []
        reader = threading.Thread(target=lambda: ready.append(self.proc.stdout.readline()),
                                  daemon=True)
        reader.start()
        reader.join(READY_TIMEOUT_S)
        if ready and ready[0].strip() == b"ready" and os.path.ismount(self.mountpoint):
            return True
        harness.end_process(self.proc, timeout=10)
        self.proc = None
        self.unavailable = "the folder could not be mounted: %s" % (
            self.server_errors() or "no answer")
        self.stop()
        return False

    def server_errors(self):
        """What the folder's server wrote to its error output (its last 2,000 characters)."""
        try:
            with open(self.errors_file, "rb") as f:
                return f.read().decode("latin-1", "replace").strip()[-2000:]
        except OSError:
            return ""

    def stop(self):
        if self.proc is not None:
            # A look-up it is answering ends first.
            harness.end_process(self.proc, timeout=self.seconds + 10)
            self.proc = None
        if os.path.ismount(self.mountpoint):
            subprocess.run(["umount", "-l", self.mountpoint], capture_output=True, timeout=30)
        if not os.path.ismount(self.mountpoint):
            shutil.rmtree(self.root, ignore_errors=True)

"""The soak's slow folder: songs whose every open waits SLOW_OPEN_S, as on a slow disk or an
unreachable share, through tests/wine/slow_folder.py (FUSE), whose answers the kernel keeps
for CACHE_S only: the look-ups of one open (Wine makes four, milliseconds apart) wait once,
and an open that comes QUIET_S after the last has ended waits again.

SlowSongs(sizes) makes the songs of sizes ((name, bytes), ...) in a folder of its own and
mounts it; mount() answers whether it could (unavailable then says why: no /dev/fuse, no
Python with fusepy, or the mount failed, as for a user who may not mount). win(name) is a
song's Windows path (drive Z:, the Unix root), looks() how many slow look-ups the folder has
begun since the mount, waiting() how many wait now, and settle() waits until the folder has
been idle for QUIET_S, so that an open left running by the plug-in has ended before the
next line."""

import os
import shutil
import subprocess
import tempfile
import threading
import time

import harness

# Each look-up of a song by its name waits this long: clearly past the plug-in's 0.25 s for a
# command's file work, and long enough that a piece left running is still in flight while
# the rest of its chat line (the further song tags of a message, each a few milliseconds)
# is made.
SLOW_OPEN_S = 0.7
# How long the kernel keeps what the folder answered: the look-ups of one open follow its
# first within a millisecond or two, so only a stall of the host this long makes one open
# wait twice (and the run count two slow looks where the model has one). Two seconds is
# far past any stall of a loaded machine, and costs each line with a slow open that much
# more in settle().
CACHE_S = 2.0
# Idle this long, the folder has no open in progress (what the plug-in's file thread does
# after its slow look-up, the open by Wine's server, the file's type and size and the close,
# takes milliseconds) and keeps no answer in the kernel's cache.
QUIET_S = CACHE_S + 0.2
# The longest settle() waits: an open of a few look-ups, and room for a busy machine.
SETTLE_TIMEOUT_S = 10.0
READY_TIMEOUT_S = 15


class SlowSongs:
    def __init__(self, sizes):
        self.sizes = sizes
        self.root = tempfile.mkdtemp(prefix="songticker-soak-slow-")
        self.source = os.path.join(self.root, "source")
        self.mountpoint = os.path.join(self.root, "mnt")
        self.status_file = os.path.join(self.root, "status")
        os.makedirs(self.source)
        os.makedirs(self.mountpoint)
        for name, size in sizes:
            with open(os.path.join(self.source, name), "wb") as f:
                f.truncate(size)  # sparse: only the size is ever asked
        self.proc = None
        self.unavailable = None

    def win(self, name):
        return "Z:" + os.path.join(self.mountpoint, name).replace("/", "\\")

    def songs(self):
        """{Windows path: size} of the songs on the folder."""
        return {self.win(name): size for name, size in self.sizes}

    def mount(self):
        if not os.path.exists("/dev/fuse"):
            self.unavailable = "no /dev/fuse on this machine"
            return False
        python = harness.fuse_python()
        if python is None:
            self.unavailable = "no Python with fusepy (Debian: python3-fusepy, scripts/setup)"
            return False
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slow_folder.py")
        # The quick flag is never made: every look-up of a song waits.
        # Its errors go to a file, never to a pipe nobody reads: a server whose write blocks
        # answers no request, and every process that touches the folder, Wine's server too,
        # waits for it.
        errors = open(os.path.join(self.root, "server.err"), "wb")
        self.proc = subprocess.Popen(
            [python, script, self.source, self.mountpoint, str(SLOW_OPEN_S),
             os.path.join(self.root, "never-quick"), "--cache", str(CACHE_S), "--status",
             self.status_file],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        errors.close()
        ready = []
        reader = threading.Thread(target=lambda: ready.append(self.proc.stdout.readline()),
                                  daemon=True)
        reader.start()
        reader.join(READY_TIMEOUT_S)
        if ready and ready[0].strip() == b"ready" and os.path.ismount(self.mountpoint):
            return True
        harness.end_process(self.proc, timeout=10)
        err = self.server_errors()
        self.proc = None
        self.unavailable = "the folder could not be mounted: %s" % (err or "no answer")
        self.stop()
        return False

    def status(self):
        """(look-ups waiting now, the Unix time the last ended, look-ups begun in all)."""
        with open(self.status_file) as f:
            waiting, ended, count = f.read().split()
        return int(waiting), float(ended), int(count)

    def looks(self):
        return self.status()[2]

    def waiting(self):
        return self.status()[0]

    def settle(self):
        """Waits until no look-up has waited for QUIET_S; False when that did not come
        within SETTLE_TIMEOUT_S."""
        deadline = time.time() + SETTLE_TIMEOUT_S
        while True:
            waiting, ended, _ = self.status()
            now = time.time()
            if waiting == 0 and now - ended >= QUIET_S:
                return True
            if now >= deadline:
                return False
            time.sleep(0.02 if waiting else max(0.01, ended + QUIET_S - now))

    def server_errors(self):
        """What the folder's server wrote to its error output (its last 2,000 characters)."""
        try:
            with open(os.path.join(self.root, "server.err"), "rb") as f:
                return f.read().decode("latin-1", "replace").strip()[-2000:]
        except OSError:
            return ""

    def stop(self):
        if self.proc is not None:
            harness.end_process(self.proc, timeout=SLOW_OPEN_S + 10)
            self.proc = None
        if os.path.ismount(self.mountpoint):
            subprocess.run(["umount", "-l", self.mountpoint], capture_output=True, timeout=30)
        if not os.path.ismount(self.mountpoint):
            shutil.rmtree(self.root, ignore_errors=True)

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
import time

from slow_mount import SlowMount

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


class SlowSongs(SlowMount):
    def __init__(self, sizes):
        super().__init__("songticker-soak-slow-")
        self.sizes = sizes
        self.status_file = os.path.join(self.root, "status")
        for name, size in sizes:
            with open(os.path.join(self.source, name), "wb") as f:
                f.truncate(size)  # sparse: only the size is ever asked

    def songs(self):
        """{Windows path: size} of the songs on the folder."""
        return {self.win(name): size for name, size in self.sizes}

    def mount(self):
        # The quick flag is never made: every look-up of a song waits.
        return super().mount(SLOW_OPEN_S, os.path.join(self.root, "never-quick"),
                             ("--cache", str(CACHE_S), "--status", self.status_file))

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

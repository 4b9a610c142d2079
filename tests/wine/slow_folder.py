#!/usr/bin/env python3
"""A folder whose files are slow to open, as on a slow disk or an unreachable share: for
tests/wine/slow_disk.py and the soak (soak_slow_folder.py), which start it as a process of
their own.

  slow_folder.py SOURCE MOUNTPOINT SECONDS QUICK_FLAG [--cache SECONDS] [--status FILE]

mounts SOURCE read-only at MOUNTPOINT through FUSE (Debian's python3-fusepy, as root) and
prints "ready" once it is mounted. Every look-up of a file by its name (what a program's
open or stat does first) then takes SECONDS, unless the file QUICK_FLAG exists. The kernel
keeps an answer for a second, as a share's client does, so that the several look-ups of one
open (Wine makes four, two of them after its server has opened the file) wait once, and an
open a few seconds later waits again; --cache gives another time than the second (an open
that comes sooner after the last than that is quick). Folders answer at once, and so does
Wine's server: it opens a file on a program's behalf right after the program's own
look-up, and holding it would stall every Wine process, where on Windows a slow share holds
only the thread that opens. Ends, unmounting, on SIGTERM or SIGINT (libfuse's own
handlers). With SLOW_FOLDER_LOG=FILE in its environment it writes every
look-up there, with its caller.

With --status FILE it keeps FILE (which must lie outside the folder) as one line "WAITING
ENDED COUNT", replaced whole at each change: the slow look-ups that wait now, the Unix time
the last one ended (0.000 before the first) and how many have begun since the mount; so a
test can tell that an open has looked and wait until the folder has been idle a while."""

import errno
import os
import sys
import threading
import time

try:
    from fusepy import FUSE, FuseOSError, Operations, fuse_get_context
except ImportError:  # the module's name in other packagings of fusepy
    from fuse import FUSE, FuseOSError, Operations, fuse_get_context

LOG = os.environ.get("SLOW_FOLDER_LOG")


def caller_name():
    pid = fuse_get_context()[2]
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


class SlowFolder(Operations):
    def __init__(self, source, seconds, quick_flag, status):
        self.source, self.seconds, self.quick_flag = source, seconds, quick_flag
        self.status = status
        # fusepy answers each request on a thread of its own. Not named "lock": fusepy takes
        # an attribute of that name for the file-lock operation, which Wine asks as it
        # closes a file.
        self.status_lock = threading.Lock()
        self.waiting, self.ended, self.count = 0, 0.0, 0

    def real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def init(self, path):
        self.tell()
        print("ready", flush=True)

    def tell(self):
        """Writes the status file, when there is one, whole under another name first."""
        if not self.status:
            return
        pending = self.status + ".new"
        with open(pending, "w") as f:
            f.write("%d %.3f %d\n" % (self.waiting, self.ended, self.count))
        os.replace(pending, self.status)

    def wait_slowly(self):
        with self.status_lock:
            self.waiting += 1
            self.count += 1
            self.tell()
        try:
            time.sleep(self.seconds)
        finally:
            with self.status_lock:
                self.waiting -= 1
                self.ended = time.time()
                self.tell()

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self.real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        # A look-up by name (no open file handle) of a file, by a program.
        slow = (fh is None and not os.path.isdir(self.real(path)) and
                not os.path.exists(self.quick_flag) and
                not caller_name().startswith("wineserver"))
        if LOG:
            with open(LOG, "a") as log:
                log.write("%.3f %s by %s%s\n" % (time.time(), path, caller_name(),
                                                  " (slow)" if slow else ""))
        if slow:
            self.wait_slowly()
        return {key: getattr(st, key) for key in (
            "st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size",
            "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self.real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    source, mountpoint, seconds, quick_flag = sys.argv[1:5]
    options = sys.argv[5:]
    cache = float(options[options.index("--cache") + 1]) if "--cache" in options else 1
    status = options[options.index("--status") + 1] if "--status" in options else None
    FUSE(SlowFolder(source, float(seconds), quick_flag, status), mountpoint, foreground=True,
         nothreads=False, ro=True, entry_timeout=cache, attr_timeout=cache, negative_timeout=0)


if __name__ == "__main__":
    main()

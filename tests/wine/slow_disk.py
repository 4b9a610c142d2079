"""End to end under Wine: the song on a slow disk or an unreachable share. A folder whose
files take 5 s to open (tests/wine/slow_folder.py, through FUSE): "/xstsong" with %fsize
goes on after its quarter of a second with 0.00 shown; the commands and song tags that come
while that open still runs go on at once; once it has ended the song's size is shown again;
and the host's Uninitialize and exit do not wait for an open that still runs.

Needs /dev/fuse, Debian's python3-fusepy (scripts/setup installs it) and the right to mount
(root). Where any of these is missing the group says why and counts as skipped, not passed:
the unit tests (tests/unit/test_slow_files.cpp) carry the same checks on the simulated clock."""

import os
import time

import harness
from harness import SEND_FAIL_BOX, InteractiveHost
from scene import DLL, Song, player, send, write_settings
from slow_mount import SlowMount

# Each open of the song takes this long; a command that waited for it would take as long.
OPEN_S = 5.0
# A command has not waited for the open when it returns in half its time: the plug-in's
# bound is 0.25 s, and the rest is the room Wine's own work needs on a busy machine.
NOT_WAITED_S = OPEN_S / 2
# How long the kernel keeps what the folder answered to a look-up (its entry and attribute
# timeouts in slow_folder.py), and a margin.
CACHE_S = 1.5

SONG = Song("slow.mp3", "Slow Artist", "Slow Song", 200, 2 * 1048576)  # 2.00 MiB
FILE_TAGS = "%filename|%fsize"


class SlowFolder(SlowMount):
    """The FUSE folder: source files behind mountpoint, each open taking OPEN_S unless the
    quick flag file exists. unavailable says why it could not be mounted (None once it is)."""

    def __init__(self):
        super().__init__("songticker-slow-")
        self.quick_flag = os.path.join(self.root, "quick")

    def mount(self):
        return super().mount(OPEN_S, self.quick_flag)

    def quick(self, on):
        if on:
            harness.touch(self.quick_flag)
        elif os.path.exists(self.quick_flag):
            os.remove(self.quick_flag)


def timed(h, line):
    """What the host printed for line, and how long it took (s)."""
    started = time.time()
    out = h.send(line)
    return out, time.time() - started


def group_slow_disk(R):
    """The song in a folder whose opens take 5 s, through the player's own answers (so the
    song's name is known, and only its open is slow)."""
    folder = SlowFolder()
    try:
        if not folder.mount():
            R.skip("slow disk", folder.unavailable)
            return
        with open(os.path.join(folder.source, SONG.name), "wb") as f:
            f.write(bytes([0x55]) * SONG.size)
        SONG.path = folder.win(SONG.name)
        write_settings("np %title", "np %title")
        with player("winamp2", songs=[SONG], name="slow-disk"):
            h = InteractiveHost(DLL)
            try:
                run_session(R, h, folder)
            finally:
                # Uninitialize returns at once; the process itself then ends once the open
                # that still runs does, as Linux lets no process go while one of its threads
                # waits for an answer from FUSE.
                h.proc.stdin.close()
                started = time.time()
                tail = h._read_until(("uninitialize",))
                uninitialized = time.time() - started
                h.proc.wait(timeout=harness.HOST_TIMEOUT)
        print("slow disk: the host's Uninitialize took %.2f s" % uninitialized, flush=True)
        R.check("slow disk: Uninitialize answered", ["uninitialize: 0"],
                [line for line in tail if line.startswith("uninitialize: ")])
        R.check("slow disk: Uninitialize did not wait for the open (%.2f s)" % uninitialized,
                True, uninitialized < NOT_WAITED_S)
    finally:
        folder.stop()


def run_session(R, h, folder):
    unknown = send("%s|0.00" % SONG.path)
    first_started = time.time()
    out, took = timed(h, "/xstsong " + FILE_TAGS)
    print("slow disk: /xstsong %s took %.2f s" % (FILE_TAGS, took), flush=True)
    R.check("slow disk: first /xstsong shows 0.00", [unknown], out)
    R.check("slow disk: first /xstsong did not wait for the open (%.2f s)" % took, True,
            took < NOT_WAITED_S)

    # While that open runs: every command and tag goes on at once (none waits its 0.25 s).
    rows = [
        ("/xstsong " + FILE_TAGS, [unknown]),
        ("three tags (!XSONG%fsize) (!XSONG%fsize) (!XSONG%fsize)",
         [send("three tags 0.00 0.00 0.00")]),
        ("/xstsendsong", ["box: " + SEND_FAIL_BOX, "none: unchanged"]),
    ]
    spent = 0.0
    for line, expected in rows:
        out, took = timed(h, line)
        spent += took
        print("slow disk: while the open runs, %r took %.2f s" % (line, took), flush=True)
        R.check("slow disk: while the open runs, %r" % line, expected, out)
    R.check("slow disk: the commands while the open runs went on at once (%.2f s in all)" %
            spent, True, spent < NOT_WAITED_S)

    # Once the open has ended, and the share answers again, the size is there.
    time.sleep(max(0.0, first_started + OPEN_S + 1.0 - time.time()))
    folder.quick(True)
    out, took = timed(h, "/xstsong " + FILE_TAGS)
    print("slow disk: after the open ended, /xstsong took %.2f s" % took, flush=True)
    R.check("slow disk: after the open ended, the size", [send("%s|%s" % (
        SONG.path, harness.mib(SONG.size)))], out)
    out, took = timed(h, "/xstsendsong")
    R.check("slow disk: after the open ended, /xstsendsong", ["dropfile: " + SONG.path], out)

    # Slow again: bounded again, and the host is then closed while that open runs. The
    # kernel keeps the quick look-ups of just now for its one-second entry and attribute
    # timeouts (slow_folder.py): past them, the next look-up asks the folder again.
    folder.quick(False)
    time.sleep(CACHE_S)
    out, took = timed(h, "/xstsong " + FILE_TAGS)
    R.check("slow disk: slow again, 0.00 (%.2f s)" % took, ([unknown], True),
            (out, took < NOT_WAITED_S))


GROUPS = [("slow_disk", group_slow_disk)]

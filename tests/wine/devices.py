"""End to end under Wine: only a regular file on a disk is a song's file to offer, at any size.
Playlist entries that name a device (NUL, CON, AUX, COM1, and a missing nul.mp3 or com1.mp3
in a real folder, which Windows reads as those devices), a folder or a named pipe that opens
(served by win32-probe --pipe) get the "could not be opened for sending" box and %fsize
0.00, whichever way the plug-in had the name: from the player's own answers (each profile's
form of them: ANSI, UTF-16, UTF-8) or from its playlist file. Sparse songs of 3 GiB and of
4 GiB and a byte show their real %fsize and are offered."""

import os

import harness
from harness import SEND_FAIL_BOX, InteractiveHost, PipeServer
from scene import (AD_TEMPLATE, D, DLL, NICK_TEMPLATE, PLAYLIST_ROUTE, WINAMP_CLASS, Song, player,
                   send, walk_playlist, write_settings)

PIPE = "\\\\.\\pipe\\songticker-e2e-song"
GIB = 2 ** 30
PLAYLIST_QUERY = "WM_USER wParam=0 lParam=120"


class Entry:
    """A playlist entry by its Windows path, which is no song made by Song.make()."""

    def __init__(self, path, title):
        self.path, self.title = path, title

    def entry(self):
        return "%s|Device|%s|100" % (self.path, self.title)


DEVICES = [
    Entry("NUL", "Nul"), Entry("CON", "Con"), Entry("AUX", "Aux"), Entry("COM1", "Com One"),
    Entry(D.win("Music", "nul.mp3"), "Nul In A Folder"),
    Entry(D.win("Music", "com1.mp3"), "Com One In A Folder"),
    Entry(D.win("Music"), "A Folder"), Entry(PIPE, "A Pipe"),
]
HUGE = [Song("huge-3g.mp3", "Huge", "Three GiB", 300, 3 * GIB),
        Song("huge-4g1.mp3", "Huge", "Four GiB And A Byte", 301, 4 * GIB + 1)]
# The playlist: a regular song first and playing, so that every entry after it is reached by
# "/xstnext" alone.
FIRST = Song("before-devices.mp3", "Ordinary", "Before Devices", 200, 5000)
ENTRIES = [FIRST] + DEVICES + HUGE


def base_name(path):
    return path.rsplit("\\", 1)[-1]


def make_sparse(song):
    """The song's file as a sparse file of its size: no disk space taken."""
    with open(D.unix("Music", song.name), "wb") as f:
        f.truncate(song.size)


def routes():
    """(name, profile, its options): each profile's own answers, and a playlist's route."""
    return [("own answers " + kind, kind, ()) for kind in WINAMP_CLASS] + [
        ("playlist winamp2", "winamp2", PLAYLIST_ROUTE)]


def group_devices(R):
    """Every entry of ENTRIES by each route, one player a route, one host for all."""
    write_settings(AD_TEMPLATE, NICK_TEMPLATE)
    FIRST.make()
    for song in HUGE:
        make_sparse(song)
    # nul.mp3 and com1.mp3 are not there: only the devices are.
    for name in ("nul.mp3", "com1.mp3"):
        if os.path.exists(D.unix("Music", name)):
            os.remove(D.unix("Music", name))
    try:
        with PipeServer(PIPE) as pipe:
            h = InteractiveHost(DLL)
            try:
                for route, kind, options in routes():
                    opened = pipe.connections()
                    with player(kind, songs=ENTRIES, index=0, args=options,
                                name="devices") as p:
                        steps = walk_playlist(h, p, len(ENTRIES))
                    check_route(R, route, steps, options == PLAYLIST_ROUTE)
                    # The box came from a pipe that opened, not from one that was not there.
                    R.check("devices %s: the pipe was opened" % route, True,
                            pipe.connections() > opened)
            finally:
                tail = h.close()
    finally:
        for song in HUGE:
            os.remove(D.unix("Music", song.name))
    R.check("devices: Uninitialize after", ["uninitialize: 0"], tail)


def check_route(R, route, steps, playlist):
    """Each entry's outcome; playlist: whether the name came through the playlist's route
    (query 120) rather than the player's own answers."""
    for entry, step in zip(ENTRIES, steps):
        case = "devices %s: %s" % (route, entry.path)
        if entry in DEVICES:
            R.check(case + ": file tags", send("%s|%s|0.00" % (entry.path, base_name(entry.path))),
                    step.song)
            R.check(case + ": offered", ("none: unchanged", [SEND_FAIL_BOX]),
                    (step.sent, step.boxes))
        else:
            R.check(case + ": file tags", send("%s|%s|%s" % (entry.path, entry.name, harness.mib(
                entry.size))), step.song)
            R.check(case + ": offered", ("dropfile: " + entry.path, []), (step.sent, step.boxes))
        R.check(case + ": query 120 asked", playlist, PLAYLIST_QUERY in step.send_messages)


GROUPS = [("devices", group_devices)]

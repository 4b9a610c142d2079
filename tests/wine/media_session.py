"""End to end under Wine: Windows' media session as the plug-in will ask it. Wine's combase
activates the stand-in session manager (tools/media-session, MediaSessionStandIn.dll) from
the prefix's registry once this module registers it; fakemediaapp publishes the song it
reads; media-probe asks for it from a thread of its own in the multi-threaded apartment,
through combase's functions looked up with GetProcAddress, waiting on each operation's
completion with a bound, and prints what it got. The stand-in records every call made on its
objects (SONGTICKER_MEDIA_LOG), which is checked as an ordered table.

The media-session-plugin groups run the real DLL through songticker-host against the
stand-in and fakemediaapp: the song's fields, the tag, the nick and the transport commands
with the host's thread in no apartment, a single-threaded and the multi-threaded one (which
the plug-in leaves as it was); a player window beside the app, when the stand-in records
nothing; hostile sessions; and, unregistered, every command as with no player.

The stand-in is registered for each of these groups only (and taken away at its end), so
that every other group runs on the prefix as it was; media-session-gone shows that without
it the class is missing, as on a Windows before 10 1809."""

import os
import subprocess
import time

import harness
import media_stand_in
import scene
from harness import NICK_BOX, NOT_FOUND, TRANSPORT_BOX
from media_stand_in import FAKEMEDIAAPP, read_log, registered, unregister
from scene import D

MEDIA_PROBE = os.path.join(harness.BUILD, "media-probe.exe")
FOLDER = ("media-session",)
CLASS_NOT_REGISTERED = "0x80040154"
DISCONNECTED = "0x80010108"

SONGS = [("Alpha Artist", "First Song", "Album One", 245),
         ("Beta Band", "Second Song", "Album Two", 185),
         ("Gamma", "Third", "Album Three", 61)]


def register():
    """Copies the stand-in into the prefix and registers it as the class's library; the
    registry's answer afterwards."""
    media_stand_in.register(D, FOLDER)
    return registered()


def song_arg(song):
    return "%s|%s|%s|%d" % song


class MediaApp:
    """One fakemediaapp process: started, waited for until it publishes, ended by its process
    id."""

    def __init__(self, name, args=(), songs=SONGS):
        self.log_unix = D.unix(*FOLDER, name + ".log")
        if os.path.exists(self.log_unix):
            os.remove(self.log_unix)
        songs_args = []
        for song in songs:
            songs_args += ["--song", song_arg(song)]
        command = ["wine", FAKEMEDIAAPP, "--log", D.win(*FOLDER, name + ".log")]
        self.proc = subprocess.Popen(command + songs_args + list(args), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + harness.START_TIMEOUT
        while time.time() < deadline:
            if any(l.startswith("ready:") for l in self.log_lines()):
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        lines = self.log_lines()
        self.stop()
        raise RuntimeError("fakemediaapp did not start: %r" % lines)

    def log_lines(self):
        return read_log(self.log_unix)

    def stop(self):
        harness.end_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class ProbeRun:
    """What media-probe printed, and the stand-in's record of the calls."""

    def __init__(self, status, lines, calls):
        self.status = status
        self.lines = lines
        self.calls = calls

    def first(self, prefix):
        """The first printed line that begins with prefix ("title:"), or None."""
        return next((l for l in self.lines if l.startswith(prefix)), None)

    def all(self, prefix):
        return [l for l in self.lines if l.startswith(prefix)]

    def made_calls(self):
        """The calls the probe made, in its order: the record less what happens on the
        stand-in's own threads (completions, the app's answers) and the objects' ends, whose
        place among the calls depends on thread timing."""
        asynchronous = (" completed", " canceled")
        return [c for c in self.calls if not c.startswith("gone ") and not c.startswith("app ")
                and not c.endswith(asynchronous) and " failed 0x" not in c]

    def unreleased(self):
        """The objects the record shows made ("-> name#N", the factory) without their "gone"."""
        made = {"factory"} if any(c.startswith("factory ") for c in self.calls) else set()
        for call in self.calls:
            head, sep, tail = call.rpartition(" -> ")
            if sep and "#" in tail and not tail.startswith("0x"):
                made.add(tail)
        gone = {c[len("gone "):] for c in self.calls if c.startswith("gone ")}
        return sorted(made - gone)


def probe(name, args=(), hostile=None):
    """Runs media-probe with args; hostile, when given, is the stand-in's
    SONGTICKER_MEDIA_HOSTILE."""
    log_unix = D.unix(*FOLDER, name + ".calls")
    if os.path.exists(log_unix):
        os.remove(log_unix)
    env = dict(os.environ, SONGTICKER_MEDIA_LOG=D.win(*FOLDER, name + ".calls"))
    env.pop("SONGTICKER_MEDIA_HOSTILE", None)
    if hostile is not None:
        env["SONGTICKER_MEDIA_HOSTILE"] = hostile
    status, stdout, _ = harness.wine([MEDIA_PROBE] + list(args), harness.HOST_TIMEOUT, env=env)
    calls = []
    if os.path.exists(log_unix):
        with open(log_unix, "rb") as f:
            calls = f.read().decode("utf-8", "replace").splitlines()
    return ProbeRun(status, stdout.decode("utf-8", "replace").splitlines(), calls)


def song_lines(song, position=830000000, status=4):
    """What the probe prints for a song the app publishes (the update time left out)."""
    artist, title, album, seconds = song
    return ['title: "%s" length=%d' % (title, len(title.encode("utf-16-le")) // 2),
            'artist: "%s" length=%d' % (artist, len(artist.encode("utf-16-le")) // 2),
            'album: "%s" length=%d' % (album, len(album.encode("utf-16-le")) // 2),
            "timeline: start=0 end=%d position=%d" % (seconds * 10000000, position),
            "playback: status=%d" % status]


def reading(run):
    """The song lines the probe printed, each reading in order, the update time cut off."""
    keep = ("title:", "artist:", "album:", "timeline:", "playback:")
    return [l.split(" updated=")[0] for l in run.lines if l.startswith(keep)]


def check_released(R, case, run):
    """Every object the stand-in made is gone, its own threads included (the probe waits
    until the stand-in says it could be unloaded), and every HSTRING the probe got deleted."""
    R.check(case + ": the stand-in could be unloaded", "stand-in: can unload",
            run.first("stand-in:"))
    R.check(case + ": every object released", [], run.unreleased())
    strings = run.first("strings:")
    made = strings and strings.split()[1].split("=")[1]
    R.check(case + ": every HSTRING deleted", "strings: made=%s deleted=%s" % (made, made), strings)


def with_stand_in(group):
    """The group runs with the stand-in registered, and takes it away again at its end."""
    def run(R):
        R.check("media session: the stand-in is registered", True, register())
        try:
            group(R)
        finally:
            unregister()
    run.__doc__ = group.__doc__
    return run


def group_media_session_song(R):
    """Wine's combase activates the stand-in from the registry; the probe reads the song, the
    timeline and the state, skips to the next song and reads it; the stand-in's record holds
    exactly the calls the plug-in's way of asking makes, in order; everything is released."""
    with MediaApp("song") as app:
        run = probe("song", ["--do", "next"])
        app_log = app.log_lines()
    R.check("media session song: probe exit status", 0, run.status)
    head = ["host: none hr=0x00000000", "combase: loaded", "functions: found",
            "apartment: own hr=0x00000000", "factory: hr=0x00000000", "request: completed status=1",
            "manager: hr=0x00000000", "session: present", "properties: completed status=1"]
    R.check("media session song: the steps up to the properties", head, run.lines[:len(head)])
    R.check("media session song: first song, then the next", song_lines(SONGS[0]) +
            song_lines(SONGS[1], position=0), reading(run))
    R.check("media session song: next", ["next: completed status=1", "next: result=true"],
            run.all("next:"))
    R.check("media session song: the app moved", True,
            any(l.startswith("command: next -> handled index=1 status=4") for l in app_log))
    expected_calls = [
        "activate Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager",
        "factory QueryInterface IGlobalSystemMediaTransportControlsSessionManagerStatics ok",
        "factory RequestAsync -> request#1", "request#1 put_Completed",
        "request#1 GetResults -> manager#1"]
    for reading_number in (1, 2):
        n = reading_number
        expected_calls += [
            "manager#1 GetCurrentSession -> session#%d" % n,
            "session#%d TryGetMediaPropertiesAsync -> properties#%d" % (n, n),
            "properties#%d put_Completed" % n, "properties#%d GetResults -> media#%d" % (n, n),
            'media#%d get_Title "%s"' % (n, SONGS[n - 1][1]),
            'media#%d get_Artist "%s"' % (n, SONGS[n - 1][0]),
            'media#%d get_AlbumTitle "%s"' % (n, SONGS[n - 1][2]),
            "session#%d GetTimelineProperties -> timeline#%d" % (n, n),
            "timeline#%d get_StartTime 0" % n,
            "timeline#%d get_EndTime %d" % (n, SONGS[n - 1][3] * 10000000),
            "timeline#%d get_Position %d" % (n, 830000000 if n == 1 else 0)]
        expected_calls.append(next((c for c in run.calls if c.startswith(
            "timeline#%d get_LastUpdatedTime " % n)), "timeline#%d get_LastUpdatedTime" % n))
        expected_calls += ["session#%d GetPlaybackInfo -> playback#%d" % (n, n),
                           "playback#%d get_PlaybackStatus 4" % n]
        if n == 1:
            expected_calls += ["session#1 TrySkipNextAsync -> next#1", "next#1 put_Completed",
                               "next#1 GetResults -> true"]
    R.check("media session song: the calls, in order", expected_calls, run.made_calls())
    for operation in ("request#1", "properties#1", "next#1", "properties#2"):
        R.check("media session song: %s completed" % operation, True,
                operation + " completed" in run.calls)
    R.check("media session song: the app answered", ["app next -> handled"],
            [c for c in run.calls if c.startswith("app ")])
    check_released(R, "media session song", run)


def group_media_session_apartments(R):
    """Whatever apartment the host's thread is in (none, single-threaded, multi-threaded), a
    thread of its own in the multi-threaded apartment, or in the implicit one, reads the
    song; and the transport calls reach the app and change what it publishes."""
    with MediaApp("apartments"):
        for host in ("none", "sta", "mta"):
            for apartment in ("own", "implicit"):
                case = "media session apartments: host %s, %s" % (host, apartment)
                run = probe("apartments", ["--host", host, "--apartment", apartment])
                R.check(case + ": host", "host: %s hr=0x00000000" % host, run.first("host:"))
                R.check(case + ": apartment", "apartment: %s hr=0x00000000" % apartment,
                        run.first("apartment:"))
                R.check(case + ": song", song_lines(SONGS[0]), reading(run))
                check_released(R, case, run)
    for action, status, changed in (("pause", 5, None), ("stop", 3, 0), ("play", 4, None),
                                    ("previous", None, None)):
        with MediaApp("transport-" + action, ["--state", "paused" if action == "play" else
                                               "playing"]) as app:
            run = probe("transport-" + action, ["--do", action])
            app_log = app.log_lines()
        case = "media session transport: " + action
        handled = action != "previous"  # the first song has none before it
        R.check(case + ": result", action + ": result=" + ("true" if handled else "false"),
                run.first(action + ": result"))
        R.check(case + ": the app's log", "command: %s -> %s" % (
            action, "handled" if handled else "not handled"),
            next((l.split(" index=")[0] for l in app_log if l.startswith("command:")), None))
        if status is not None:
            R.check(case + ": status read after", "playback: status=%d" % status,
                    run.all("playback:")[-1] if run.all("playback:") else None)
        if changed is not None:
            R.check(case + ": position read after", True,
                    reading(run)[-2].endswith("position=%d" % changed))


def group_media_session_hostile(R):
    """Every hostile mode gives the answer the plug-in must survive: an operation that never
    completes is canceled after the bound, one that fails reports an error, a late one
    completes within a bound that is long enough and not within a short one, no current
    session, a session that vanishes between calls; the modes come from the stand-in's
    environment or from the app; everything is still released."""
    cases = [
        # (case, probe args, SONGTICKER_MEDIA_HOSTILE, app args, lines that must be printed)
        ("request never", ["--bound-ms", "300"], "request:never", [],
         ["request: no completion in 300 ms, canceled"]),
        ("request fails", [], "request:fail", [], ["request: error status=3"]),
        ("request fails, chosen by the app", [], None, ["--modes", "request:fail"],
         ["request: error status=3"]),
        ("properties never", ["--bound-ms", "300"], "properties:never", [],
         ["session: present", "properties: no completion in 300 ms, canceled"]),
        ("properties fail", [], "properties:fail", [], ["properties: error status=3"]),
        ("properties late, bound long enough", ["--bound-ms", "5000"], "properties:late:300", [],
         ["properties: completed status=1", 'title: "First Song" length=10']),
        ("properties late, bound too short", ["--bound-ms", "100"], "properties:late:1000", [],
         ["properties: no completion in 100 ms, canceled"]),
        ("no current session", [], "no-session", [], ["session: none"]),
        ("session vanishes between calls", [], "vanish", [],
         ["session: present", "properties: hr=" + DISCONNECTED]),
        ("next fails", ["--do", "next"], "control:fail", [], ["next: error status=3"]),
        ("next never", ["--do", "next", "--bound-ms", "300"], "next:never", [],
         ["next: no completion in 300 ms, canceled"]),
    ]
    for case, args, hostile, app_args, must in cases:
        name = "hostile-" + case.replace(" ", "-").replace(",", "")
        with MediaApp(name, app_args) as app:
            run = probe(name, args, hostile)
            app_log = app.log_lines()
        case = "media session hostile: " + case
        R.check(case + ": probe exit status", 0, run.status)
        for line in must:
            R.check(case + ": prints " + line, True, line in run.lines)
        R.check(case + ": the probe got to its end", "done", run.lines[-1] if run.lines else None)
        if "never" in (hostile or ""):
            operation = hostile.split(":")[0] + "#1"
            R.check(case + ": canceled in the record", [operation + " Cancel", operation +
                    " canceled"], [c for c in run.calls if c in (operation + " Cancel",
                                                                  operation + " canceled")])
        if hostile == "control:fail":
            R.check(case + ": the app got no command", [],
                    [l for l in app_log if l.startswith("command:")])
        check_released(R, case, run)


def group_media_session_titles(R):
    """The app's title as it publishes it comes back whole: empty, 10,000 characters, and in
    scripts outside the ANSI code page (Japanese, Cyrillic, a character outside the Basic
    Multilingual Plane)."""
    # As the app makes it: "Long" repeated with a space between, cut to 10,000 characters.
    long_title = ""
    while len(long_title) < 10000:
        long_title += (" " if long_title else "") + "Long"
    long_title = long_title[:10000]
    cases = [("empty", ("Artist", "", "Album", 200), [], ""),
             ("10,000 characters", ("Artist", "Long", "Album", 200), ["--title-length", "10000"],
              long_title),
             ("Japanese", ("\u30a2\u30fc\u30c6\u30a3\u30b9\u30c8", "\u65e5\u672c\u8a9e\u306e\u6b4c",
                           "\u30a2\u30eb\u30d0\u30e0", 200), [], "\u65e5\u672c\u8a9e\u306e\u6b4c"),
             ("Cyrillic", ("\u0410\u0440\u0442\u0438\u0441\u0442", "\u041f\u0435\u0441\u043d\u044f",
                           "\u0410\u043b\u044c\u0431\u043e\u043c", 200), [],
              "\u041f\u0435\u0441\u043d\u044f"),
             ("outside the BMP", ("Artist", "Clef \U0001d11e", "Album", 200), [],
              "Clef \U0001d11e")]
    for case, song, app_args, title in cases:
        name = "title-" + case.split()[0].replace(",", "")
        with MediaApp(name, app_args, songs=[song]):
            run = probe(name)
        case = "media session title: " + case
        units = len(title.encode("utf-16-le")) // 2
        expected = 'title: "%s" length=%d' % (title, units)
        got = run.first("title:")
        if len(title) > 80:  # a failure names the lengths and where the texts part
            R.check(case + ": title (length, whole text equal)", (len(expected), True),
                    (len(got or ""), got == expected))
        else:
            R.check(case + ": title", expected, got)
        R.check(case + ": artist", 'artist: "%s" length=%d' % (
            song[0], len(song[0].encode("utf-16-le")) // 2), run.first("artist:"))
        R.check(case + ": the record's title is the whole title", True,
                'media#1 get_Title "%s"' % title in run.calls)
        check_released(R, case, run)


def group_media_session_gone(R):
    """No app, an app that has ended, an app whose session has ended: no current session.
    Then the stand-in is taken away: the class is missing (REGDB_E_CLASSNOTREG) and nothing
    is recorded, as on a Windows without it, and the prefix is as it was for the other
    groups."""
    R.check("media session gone: the stand-in is registered", True, register())
    run = probe("gone-no-app")
    R.check("media session gone: no app", "session: none", run.first("session:"))
    app = MediaApp("gone-ended")
    app.stop()
    run = probe("gone-ended")
    R.check("media session gone: the app has ended", "session: none", run.first("session:"))
    with MediaApp("gone-vanished", ["--vanish-after-ms", "0"]) as app:
        deadline = time.time() + 5
        while "vanish: session ended" not in app.log_lines() and time.time() < deadline:
            time.sleep(0.05)
        run = probe("gone-vanished")
    R.check("media session gone: the app's session has ended", "session: none",
            run.first("session:"))
    unregister()
    R.check("media session gone: the stand-in is no longer registered", False, registered())
    with MediaApp("gone-unregistered"):
        run = probe("gone-unregistered")
    R.check("media session gone: without the stand-in, the class is missing",
            "factory: hr=" + CLASS_NOT_REGISTERED, run.first("factory:"))
    R.check("media session gone: without the stand-in, nothing reads the app", [], run.calls)
    R.check("media session gone: without the stand-in, the probe ends", "done",
            run.lines[-1] if run.lines else None)


# The plug-in itself, through songticker-host, against the stand-in and fakemediaapp.

MEDIA_SESSION_BOX = harness.BOX % harness.TEXTS["transport_media_session_box"]
APARTMENTS = ("none", "sta", "mta")
ALL_FIELDS = "%artist|%title|%songname|%length|%khz|%kbit|%filename|%basename|%fsize"


def plugin_host(name, lines, apartment=None, hostile=None):
    """The DLL run through songticker-host with lines (its thread in apartment when given:
    each outcome then ends with the apartment the thread is in after it), the stand-in
    recording into its own file; (the run, the stand-in's record)."""
    log_unix = D.unix(*FOLDER, name + ".calls")
    if os.path.exists(log_unix):
        os.remove(log_unix)
    keys = ("SONGTICKER_MEDIA_LOG", "SONGTICKER_MEDIA_HOSTILE")
    saved = {key: os.environ.get(key) for key in keys}
    os.environ["SONGTICKER_MEDIA_LOG"] = D.win(*FOLDER, name + ".calls")
    os.environ.pop("SONGTICKER_MEDIA_HOSTILE", None)
    if hostile is not None:
        os.environ["SONGTICKER_MEDIA_HOSTILE"] = hostile
    try:
        extra = ["--apartment", apartment] if apartment else []
        run = scene.host(lines, extra=extra)
    finally:
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
    calls = []
    if os.path.exists(log_unix):
        with open(log_unix, "rb") as f:
            calls = f.read().decode("utf-8", "replace").splitlines()
    return run, calls


def in_apartment(table, apartment):
    """table's rows as the host prints them with --apartment: each result followed by the
    apartment line, which must show the thread as the host put it."""
    if apartment is None:
        return table
    return [(row[0], row[1] + " | apartment: " + apartment) + tuple(row[2:]) for row in table]


def song_table(state):
    artist, title, _, seconds = SONGS[0]
    length = "%d:%02d" % (seconds // 60, seconds % 60)
    rows = [("/xstsong " + ALL_FIELDS, scene.send("%s|%s|%s - %s|%s|0|0|||0.00" % (
                artist, title, artist, title, length))),
            ("I play (!XSONG%title by %artist)", scene.send("I play %s by %s" % (title, artist))),
            ("/xstnick %title", "nick: " + title),
            ("/xstsendsong", "none: unchanged")]
    if state != "playing":  # the position carries on only while playing
        rows.append(("/xstsong %elapsed", scene.send("1:23")))
    return rows


def group_media_session_plugin(R):
    """The DLL finds no player window and reads the session: the song's fields, the tag, the
    nick, no file to send; playing, paused and stopped, with the host's thread in no
    apartment, a single-threaded and the multi-threaded one, which it leaves as it was."""
    for state in ("playing", "paused", "stopped"):
        with MediaApp("plugin-" + state, ["--state", state]):
            for apartment in APARTMENTS:
                case = "media session plug-in %s, host %s" % (state, apartment)
                table = song_table(state)
                run, calls = plugin_host("plugin-%s-%s" % (state, apartment),
                                         [row[0] for row in table], apartment)
                scene.expect_outcomes(R, case, run, in_apartment(table, apartment))
                R.check(case + ": Uninitialize status", "0", run.uninitialize())
                R.check(case + ": the session was asked", True,
                        any(" TryGetMediaPropertiesAsync -> " in c for c in calls))
                R.check(case + ": no transport call", [],
                        [c for c in calls if " Try" in c and "TryGetMediaProperties" not in c])


def group_media_session_plugin_transport(R):
    """Each transport command reaches the app through the session; Open file and Open url
    send nothing and say so; no outcome is reported."""
    table = [("/xstpause", "none: unchanged"), ("/xstplay", "none: unchanged"),
             ("/xstnext", "none: unchanged"), ("/xstprev", "none: unchanged"),
             ("/xststop", "none: unchanged"),
             ("/xstopenfile", "none: unchanged", [MEDIA_SESSION_BOX]),
             ("/xstopenurl", "none: unchanged", [MEDIA_SESSION_BOX])]
    for apartment in APARTMENTS:
        case = "media session plug-in transport, host %s" % apartment
        with MediaApp("transport-" + apartment) as app:
            run, calls = plugin_host("transport-" + apartment, [row[0] for row in table],
                                     apartment)
            app_log = app.log_lines()
        scene.expect_outcomes(R, case, run, in_apartment(table, apartment))
        made = [c.split(" -> ")[0].split(" ", 1)[1] for c in calls
                if c.startswith("session#") and " Try" in c and "TryGetMediaProperties" not in c]
        R.check(case + ": the session's calls", ["TryPauseAsync", "TryPlayAsync",
                                                 "TrySkipNextAsync", "TrySkipPreviousAsync",
                                                 "TryStopAsync"], made)
        R.check(case + ": the app carried them out", ["pause", "play", "next", "previous", "stop"],
                [l.split()[1] for l in app_log
                 if l.startswith("command: ") and "-> handled" in l])


def group_media_session_plugin_window(R):
    """A player window runs beside the media app: it is the player, and the session is asked
    nothing (the stand-in's record stays empty)."""
    title = scene.BETA.title  # not the app's song
    with MediaApp("window"):
        with scene.player("winamp2", songs=[scene.BETA], name="media-window"):
            run, calls = plugin_host("window", ["/xstsong %title", "/xstplay", "/xstopenfile"])
    R.check("media session plug-in window: /xstsong is the window's song", scene.send(title),
            run.outcomes[0].result if run.outcomes else None)
    R.check("media session plug-in window: no media session box", [],
            [b for o in run.outcomes for b in o.boxes if b == MEDIA_SESSION_BOX])
    R.check("media session plug-in window: the stand-in's record is empty", [], calls)


def group_media_session_plugin_hostile(R):
    """A session that never completes, fails or vanishes: the command goes on as with no
    player (a transport command that never completes as sent, without a word)."""
    song_rows = [("/xstsong %title", scene.send(NOT_FOUND)),
                 ("(!XSONG%title)", scene.send(NOT_FOUND))]
    cases = [("request:never", song_rows), ("properties:never", song_rows),
             ("properties:fail", song_rows), ("vanish", song_rows),
             ("play:never", [("/xstplay", "none: unchanged"),
                             ("/xstsong %title", scene.send(SONGS[0][1]))])]
    for hostile, table in cases:
        case = "media session plug-in hostile %s" % hostile
        with MediaApp("hostile-" + hostile.replace(":", "-")):
            run, calls = plugin_host("hostile-" + hostile.replace(":", "-"),
                                     [row[0] for row in table], hostile=hostile)
        scene.expect_outcomes(R, case, run, table)
        R.check(case + ": Uninitialize status", "0", run.uninitialize())
        R.check(case + ": the session was asked", True, bool(calls))


NO_PLAYER_TABLE = [("/xstsong", scene.send(NOT_FOUND)), ("(!XSONG)", scene.send(NOT_FOUND)),
                   ("/xstsendsong", scene.send(NOT_FOUND)),
                   ("/xstnick", "none: unchanged", [NICK_BOX]),
                   ("/xstplay", "none: unchanged", [TRANSPORT_BOX]),
                   ("/xstopenfile", "none: unchanged", [TRANSPORT_BOX])]


def group_media_session_plugin_unregistered(R):
    """Without the stand-in (the class missing, as before Windows 10 1809) the app's song is
    not seen: every command is as with no player, in each apartment."""
    unregister()
    R.check("media session plug-in unregistered: the class's key is gone", False, registered())
    with MediaApp("unregistered"):
        for apartment in APARTMENTS:
            case = "media session plug-in unregistered, host %s" % apartment
            run, calls = plugin_host("unregistered-" + apartment,
                                     [row[0] for row in NO_PLAYER_TABLE], apartment)
            scene.expect_outcomes(R, case, run, in_apartment(NO_PLAYER_TABLE, apartment))
            R.check(case + ": nothing reads the app", [], calls)


GROUPS = [
    ("media-session-song", with_stand_in(group_media_session_song)),
    ("media-session-apartments", with_stand_in(group_media_session_apartments)),
    ("media-session-hostile", with_stand_in(group_media_session_hostile)),
    ("media-session-titles", with_stand_in(group_media_session_titles)),
    ("media-session-gone", group_media_session_gone),
    ("media-session-plugin", with_stand_in(group_media_session_plugin)),
    ("media-session-plugin-transport", with_stand_in(group_media_session_plugin_transport)),
    ("media-session-plugin-window", with_stand_in(group_media_session_plugin_window)),
    ("media-session-plugin-hostile", with_stand_in(group_media_session_plugin_hostile)),
    ("media-session-plugin-unregistered", group_media_session_plugin_unregistered),
]

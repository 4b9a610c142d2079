"""The media session's soak: one songticker-host, no player window, the stand-in session
manager registered in the prefix and fakemediaapp playing; a seeded session of chat lines
with the app's song, state and hostile modes changing between them, every result checked
against session_soak_model and timed, and the host's private bytes, handles and threads
sampled and judged for growth.

SessionSoak(seed, lines, trace).run() registers the stand-in (and takes it away at the end),
starts the host (its thread in an apartment drawn at random), takes the session's steps and
reports. The session is a run of phases, each an app as it starts (songs, the one playing,
its state, the hostile modes it publishes for the stand-in, titles of 10,000 characters) or
none, and the lines typed while it plays:
- the app plays, or plays with a transport call that fails, never completes or completes
  after the bound: every song text is the app's song, and each transport command reaches
  the app (checked in its log) unless the mode keeps it from it;
- no current session, a session that vanishes as it is found, a session the app has ended,
  the app gone, reading the song never completing, failing or completing after the bound,
  asking for the manager never completing, failing or completing late: the no-player
  answers; a late manager is taken by the first command after it came.
An operation that never completes stays pending in the plug-in's thread and keeps its kind
from starting again; the run then waits until that thread has ended by itself (its idle
time out), which cancels it. Each line must come back within LINE_BOUND_S."""

import os
import random
import subprocess
import time

import harness
import media_stand_in
from harness import Drive, InteractiveHost
from media_stand_in import FAKEMEDIAAPP
from session_soak_model import STATES, TRANSPORT, AppState, Plugin, Window, long_title


# A line comes back within this: 250 ms in the session at most, the rest is the host's and
# Wine's own work on a loaded machine.
LINE_BOUND_S = 1.0
# The plug-in's session thread ends after 2 s without work; a quiet waits this long at most
# for it (and for the stand-in's threads that complete operations).
QUIET_S = 8.0
# A transport call reaches the app within this (the app answers within a moment; the
# stand-in waits up to five seconds for it on a loaded machine).
COMMAND_S = 6.0
# Where the app's song stands as it starts (its default --position-ms).
APP_POSITION_S = 83.0

# (artist, title, album, seconds) as the app publishes them.
SONGS = [
    ("Alpha Artist", "First Song", "Album One", 245),
    ("Beta Band", "Second Song", "Album Two", 185),
    ("Gamma", "Third", "Album Three", 61),
    ("Zero Length", "No Time", "Live", 0),
    ("Caf\u00e9 Cr\u00e8me", "Euro \u20ac Song", "\u00c0lbum", 200),
    ("\u30a2\u30fc\u30c6\u30a3\u30b9\u30c8", "\u65e5\u672c\u8a9e\u306e\u6b4c",
     "\u30a2\u30eb\u30d0\u30e0", 200),
    ("\u0410\u0440\u0442\u0438\u0441\u0442", "\u041f\u0435\u0441\u043d\u044f",
     "\u0410\u043b\u044c\u0431\u043e\u043c", 150),
    ("Clef", "Clef \U0001d11e", "Notes", 99),
    ("", "Only Title", "", 90),
    ("Nobody", "", "Silence", 100),
    ("Slash Artist", "/nick Taken", "Commands", 150),
    ("Percent", "100% %title Pure", "Tags", 120),
    ("L" * 1000, "Long Artist", "Wide", 3600),
]
# Songs the app may repeat to 10,000 characters: a title, in the Basic Multilingual Plane.
LONG_TITLE_SONGS = [s for s in SONGS if s[1] and all(ord(c) < 0x10000 for c in s[1])]
TITLE_LENGTH = 10000

TAGS = ["%artist", "%title", "%songname", "%length", "%elapsed", "%khz", "%kbit", "%filename",
        "%basename", "%fsize"]
WORDS = ["by", "-", "now", "|", "[", "]", "np:", "kHz", "of", "(", ")x"]

# The phases: (kind, weight). "normal" and the control modes have the app as the player; the
# others give no player.
PHASES = [("normal", 40), ("long-title", 6), ("no-session", 4), ("vanish", 4),
          ("session-ended", 3), ("app-gone", 4), ("properties:never", 3), ("properties:fail", 4),
          ("properties:late", 4), ("request:never", 1), ("request:fail", 1), ("request:late", 1),
          ("control:never", 3), ("control:fail", 4), ("control:late", 4)]
NO_PLAYER = ("no-session", "vanish", "session-ended", "app-gone", "properties:never",
             "properties:fail", "properties:late", "request:never", "request:fail")


class Phase:
    """One app as it starts (None: no app) and how the phase ends."""

    def __init__(self, kind, songs, index, state, modes, title_length, vanish, late_ms):
        self.kind, self.songs, self.index, self.state = kind, songs, index, state
        self.modes, self.title_length, self.vanish, self.late_ms = (
            modes, title_length, vanish, late_ms)

    def app_args(self):
        args = []
        for song in self.songs:
            args += ["--song", "%s|%s|%s|%d" % song]
        args += ["--index", str(self.index), "--state", self.state]
        if self.modes:
            args += ["--modes", self.modes]
        if self.title_length:
            args += ["--title-length", str(self.title_length)]
        if self.vanish:
            args += ["--vanish-after-ms", "0"]
        return args

    def published_songs(self):
        if not self.title_length:
            return self.songs
        return [(a, long_title(t, self.title_length), al, s) for a, t, al, s in self.songs]

    def quiet_before(self):
        """A manager's mode matters only to a thread that has not asked for it yet."""
        return self.kind.startswith("request:")

    def quiet_after(self):
        """A mode that leaves an operation pending in the plug-in's thread."""
        return self.kind.endswith(":never")

    def describe(self):
        if self.kind == "app-gone":
            return "app-gone"
        return "%s songs=%d index=%d %s%s%s" % (
            self.kind, len(self.songs), self.index, self.state,
            " modes=" + self.modes if self.modes else "",
            " title-length=%d" % self.title_length if self.title_length else "")


class Generator:
    """Draws the session from one random number: the apps that play in turn (phases), and the
    lines typed while each plays."""

    def __init__(self, seed, lines):
        self.rng = random.Random(seed)
        self.total = lines
        self.warm = max(100, lines // 10)
        self.every = max(250, lines // 40)
        self.apartment = self.rng.choice(["none", "sta", "mta"])

    def phase(self, quieted):
        """The next phase; after a quiet, now and then one that needs a quiet before it
        (the quiet serves both)."""
        rng = self.rng
        if quieted and rng.random() < 0.4:
            kind = rng.choice(["request:never", "request:fail", "request:late"])
        else:
            kind = rng.choices([k for k, _ in PHASES], [w for _, w in PHASES])[0]
        pool = LONG_TITLE_SONGS if kind == "long-title" else SONGS
        songs = rng.sample(pool, rng.randint(1, min(5, len(pool))))
        if kind not in ("long-title",) and rng.random() < 0.5:
            songs = [s for s in songs if s[1]] or songs  # most apps play songs with titles
        index = rng.randrange(len(songs))
        state = rng.choice(["playing", "playing", "paused", "stopped"])
        late_ms = 0
        modes = ""
        if ":" in kind:
            operation, behaviour = kind.split(":")
            if behaviour == "late":
                late_ms = rng.choice([500, 900] if operation != "control" else [400, 700])
                modes = "%s:late:%d" % (operation, late_ms)
            else:
                modes = kind
        elif kind in ("no-session", "vanish"):
            modes = kind
        if kind in NO_PLAYER and kind != "app-gone":
            # Keep the app a player for the modes that must hide it.
            songs = [s for s in songs if s[1]] or [SONGS[0]]
            index = rng.randrange(len(songs))
        return Phase(kind, songs, index, state, modes,
                     TITLE_LENGTH if kind == "long-title" else 0, kind == "session-ended",
                     late_ms)

    def phase_lines(self, phase):
        rng = self.rng
        if phase.kind == "normal":
            return rng.randint(15, 60)
        if phase.kind.startswith("control:") or phase.kind == "long-title":
            return rng.randint(4, 12)
        if phase.kind == "request:late":
            return rng.randint(3, 6)
        return rng.randint(2, 6)

    def case(self, word):
        """A command word as typed: now and then in other letter cases."""
        if self.rng.random() < 0.2:
            return "".join(c.upper() if self.rng.random() < 0.5 else c for c in word)
        return word

    def template(self):
        rng = self.rng
        if rng.random() < 0.04:  # long enough to be cut at the host's width with a long title
            return " ".join([rng.choice(["%title", "%songname"])] * rng.randint(6, 9))
        pieces = []
        for _ in range(rng.randint(1, 7)):
            roll = rng.random()
            if roll < 0.6:
                tag = rng.choice(TAGS)
                pieces.append(tag.upper() if rng.random() < 0.15 else tag)
            elif roll < 0.8:
                pieces.append(rng.choice(WORDS))
            elif roll < 0.86:
                pieces.append("%%")
            elif roll < 0.9:
                pieces.append(rng.choice(["%bogus", "%", "%art"]))
            else:
                pieces.append(rng.choice(TAGS) + rng.choice(["X", ":", "%title", "s"]))
        glue = " " if rng.random() < 0.85 else ""
        return glue.join(pieces)

    def line(self, transport_weight):
        rng = self.rng
        choices = [("song-template", 20), ("song", 8), ("message", 14), ("plain", 2),
                   ("nick-template", 5), ("nick", 4), ("oldnick", 4),
                   ("transport", 20 * transport_weight), ("open", 3), ("sendsong", 5),
                   ("setsong", 3), ("setnick", 2), ("help", 1), ("unknown", 1)]
        what = rng.choices([c for c, _ in choices], [w for _, w in choices])[0]
        if what == "song-template":
            return self.case("/xstsong") + " " + self.template()
        if what == "song":
            return self.case("/xstsong")
        if what == "message":
            tag = rng.choice(["(!XSONG)", "(!xsong%s)" % self.template(),
                              "(!XSONG%s" % self.template()])
            return rng.choice(["I play {} now", "{}", "np {} and {}"]).replace(
                "{}", tag, 1).replace("{}", "(!XSONG%title)")
        if what == "plain":
            return rng.choice(["hello there", "100% sure", "no tags (XSONG) here"])
        if what == "nick-template":
            return self.case("/xstnick") + " " + self.template()
        if what == "nick":
            return self.case("/xstnick")
        if what == "oldnick":
            return self.case("/xstoldnick")
        if what == "transport":
            return self.case(rng.choice(["/xstplay", "/xstpause", "/xststop", "/xstnext",
                                         "/xstnext", "/xstprev"]))
        if what == "open":
            return self.case(rng.choice(["/xstopenfile", "/xstopenurl"]))
        if what == "sendsong":
            return self.case("/xstsendsong")
        if what == "setsong":
            return self.case("/xstsetsong") + " " + self.template()
        if what == "setnick":
            return self.case("/xstsetnick") + " " + self.template()
        if what == "help":
            return self.case(rng.choice(["/xstsetsong", "/xstsetnick"]))
        return rng.choice(["/xstsongs x", "/xst", "/hello"])

    def steps(self):
        """("sample", 0) first, then ("phase", Phase), ("line", number, text),
        ("pause", seconds) and ("quiet", number) in order, a quiet last. A quiet waits for
        the plug-in's session thread to end by itself and samples the host's resources: one
        comes where a phase needs it, and at the first phase's end after the warm-up and
        after every so many lines since the last one, whichever comes first."""
        number = 0
        due = self.warm
        quieted = False  # the last step was a quiet
        yield ("sample", 0)
        while number < self.total:
            phase = self.phase(quieted)
            if (phase.quiet_before() or number >= due) and not quieted:
                yield ("quiet", number)
                quieted = True
            if quieted and number >= due:
                due = number + self.every
            yield ("phase", phase)
            quieted = False
            weight = 3 if phase.kind.startswith("control:") else 1
            count = self.phase_lines(phase)
            for at in range(count):
                if number >= self.total:
                    break
                number += 1
                if phase.kind == "request:late" and at < 2:
                    # The manager comes late: the first line asks for it and finds none, the
                    # second finds it still pending; after its delay the rest take it.
                    yield ("line", number, self.case("/xstsong") + " %title")
                    if at == 1:
                        yield ("pause", phase.late_ms / 1000.0 + 0.4)
                else:
                    yield ("line", number, self.line(weight))
            if phase.late_ms and not phase.kind.startswith("request:"):
                yield ("pause", phase.late_ms / 1000.0 + 0.5)  # what is still late comes in
            if phase.quiet_after():
                yield ("quiet", number)
                quieted = True
        if not quieted:
            yield ("quiet", number)


class SessionHost(InteractiveHost):
    """The host, with its thread in an apartment: every line and directive is followed by the
    apartment line, which is read with it."""

    def line(self, text):
        """Types one chat line; its output up to the barrier that follows it, the barrier's
        apartment line dropped."""
        self.proc.stdin.write((text + "\n#!notify\n").encode("latin-1"))
        self.proc.stdin.flush()
        got = self._read_until(("notify",))[:-1]
        self._read_until(("apartment",))
        return got

    def directive(self, text, prefix):
        self.proc.stdin.write((text + "\n").encode("latin-1"))
        self.proc.stdin.flush()
        got = self._read_until((prefix, "error"))[-1]
        self._read_until(("apartment",))
        return got


class App:
    """One fakemediaapp process; its log is read for what it carried out."""

    def __init__(self, D, number, phase):
        self.log_unix = D.unix("apps", "app-%d.log" % number)
        command = ["wine", FAKEMEDIAAPP, "--log", D.win("apps", "app-%d.log" % number)]
        before = time.time()
        self.proc = subprocess.Popen(command + phase.app_args(), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + harness.START_TIMEOUT
        while not self.started(phase) and self.proc.poll() is None and time.time() < deadline:
            time.sleep(0.02)
        if not self.started(phase):
            self.stop()
            raise RuntimeError("fakemediaapp did not start (%s): %r" % (
                phase.describe(), self.log_lines()[-3:]))
        self.state = AppState(phase.published_songs(), phase.index, STATES[phase.state],
                              APP_POSITION_S, Window(before, time.time()))
        self.commands = []  # the app's "command:" lines the run expects, in order

    def started(self, phase):
        """It publishes (and, when it is to end its session at once, has ended it)."""
        lines = self.log_lines()
        return any(l.startswith("ready:") for l in lines) and (
            not phase.vanish or "vanish: session ended" in lines)

    def log_lines(self):
        return media_stand_in.read_log(self.log_unix)

    def command_lines(self):
        """The app's "command:" lines, each without the title it ends with."""
        return [l.split(" title=")[0] for l in self.log_lines() if l.startswith("command: ")]

    def stop(self):
        harness.end_process(self.proc)


class CallRecord:
    """The stand-in's record of the calls made in the host (SONGTICKER_MEDIA_LOG), read as it
    grows: the objects made ("... -> name#N", and the factory at each activation) and gone,
    and the calls of the current phase."""

    # The calls that start an operation, by the kind of the phase's mode.
    STARTS = {"request": (" RequestAsync -> ",), "properties": (" TryGetMediaPropertiesAsync -> ",),
              "control": (" TryPlayAsync -> ", " TryPauseAsync -> ", " TryStopAsync -> ",
                          " TrySkipNextAsync -> ", " TrySkipPreviousAsync -> ")}

    def __init__(self, path):
        self.path = path
        self.read_to = 0
        self.made, self.gone = set(), set()
        self.activations = 0
        self.factories_gone = 0
        self.phase_calls = []

    def read(self):
        """Takes in the lines written since the last read."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self.read_to)
                data = f.read()
        except FileNotFoundError:
            return
        whole = data.rfind(b"\n") + 1
        self.read_to += whole
        for call in data[:whole].decode("utf-8", "replace").split("\n")[:-1]:
            self.phase_calls.append(call)
            if call.startswith("activate "):
                self.activations += 1
            elif call == "gone factory":
                self.factories_gone += 1
            elif call.startswith("gone "):
                self.gone.add(call[len("gone "):])
            else:
                head, sep, tail = call.rpartition(" -> ")
                if sep and "#" in tail and not tail.startswith("0x"):
                    self.made.add(tail)

    def unreleased(self):
        """The objects made and not gone, the factories among them."""
        left = sorted(self.made - self.gone)
        if self.activations != self.factories_gone:
            left.append("factory x%d" % (self.activations - self.factories_gone))
        return left

    def started(self, kind):
        """The operations of kind ("request", "properties", "control") started in the
        phase, by name."""
        return [c.rpartition(" -> ")[2] for c in self.phase_calls
                if any(start in c for start in self.STARTS[kind])]

    def canceled(self):
        return [c.split()[0] for c in self.phase_calls if c.endswith(" canceled")]


class SessionSoak:
    def __init__(self, seed, lines, trace=None):
        self.trace = open(trace, "w", encoding="utf-8") if trace else None
        self.seed, self.total = seed, lines
        self.R = harness.Results()
        self.D = Drive("songticker-session-soak")
        for folder in ("apps", "media-session"):
            self.D.make_dir(folder)
        self.folder, self.dll = self.D.plugin_folder("Plugins")
        self.generator = Generator(seed, lines)
        self.apartment = self.generator.apartment
        self.model = Plugin("np %songname (%elapsed of %length)", "%title", "Me")
        self.app = None
        self.apps = 0
        self.failures = 0
        self.samples = []
        self.tally = {}
        self.phases = {}
        self.quiets = 0
        self.slowest = {}  # phase kind -> (seconds, line number)
        self.threads_idle = None
        self.calls = CallRecord(self.D.unix("media-session", "calls.log"))
        self.pending = None  # the operation a "never" phase left pending, until the quiet
        self.asked = 0  # the lines of the phase that asked the session

    # -- checks

    def note(self, text):
        if self.trace:
            self.trace.write(text + "\n")
            self.trace.flush()

    def count(self, failed):
        if failed:
            self.failures += 1
            if self.failures >= 10:
                raise Failure("ten failures")

    def check(self, case, expected, got):
        self.count(not self.R.check(case, expected, got))

    def fail(self, case, why):
        self.R.fail(case, why)
        self.count(True)

    # -- the stand-in

    def register(self):
        self.check("start: the stand-in is registered", True,
                   media_stand_in.register(self.D, ("media-session",)))

    def unregister(self):
        media_stand_in.unregister()

    # -- the app

    def start_phase(self, phase):
        self.stop_app()
        self.end_phase()
        self.phases[phase.kind] = self.phases.get(phase.kind, 0) + 1
        self.phase = phase
        self.note("phase %s" % phase.describe())
        if phase.kind == "app-gone":
            return
        self.apps += 1
        self.app = App(self.D, self.apps, phase)

    def stop_app(self):
        if self.app is None:
            return
        app, self.app = self.app, None
        # What the app carried out is exactly what the transport commands sent it.
        self.check("app %d (%s): the commands it carried out" % (self.apps, self.phase.kind),
                   app.commands, app.command_lines())
        app.stop()

    def player(self):
        """The AppState the plug-in must find, or None when the phase gives no player."""
        if self.app is None or self.phase.kind in NO_PLAYER:
            return None
        if self.phase.kind == "request:late" and self.phase_line < 2:
            return None
        return self.app.state

    # -- one line

    def run_line(self, number, text):
        app = self.player()
        before = time.time()
        got = self.host.line(text)
        after = time.time()
        self.phase_line += 1
        want = self.model.expect(text, app, Window(before, after))
        took = after - before
        kind = self.phase.kind
        if took > self.slowest.get(kind, (0, 0))[0]:
            self.slowest[kind] = (took, number)
        case = "line %d %r (%s%s)" % (number, text[:60], self.phase.describe(),
                                      ", now " + self.app.state.describe() if self.app else "")
        self.note("line %d %s %.3f s\n  want %r %r\n  got  %r" % (
            number, text, took, want.boxes, [r[:200] for r in want.results],
            [g[:200] for g in got]))
        if took > LINE_BOUND_S:
            self.fail(case + ": within the bound", "took %.3f s (bound %.1f s)" % (
                took, LINE_BOUND_S))
        boxes = [g[len("box: "):] for g in got if g.startswith("box: ")]
        rest = [g for g in got if not g.startswith("box: ")]
        self.check(case + ": boxes", want.boxes, boxes)
        result = rest[0] if rest else None
        if result in want.results:
            self.R.check(case + ": result", True, True)
        elif len(want.results) == 1:
            self.check(case + ": result", want.results[0], result)
        else:
            self.fail(case + ": result", "expected one of %r\n     got:      %r" % (
                want.results, result))
        self.check(case + ": the host's apartment after it", ["apartment: " + self.apartment],
                   rest[1:])
        if result is not None:
            self.model.took(result)
        label = result.split(":", 1)[0] if result else "(none)"
        if asks_session(text):
            self.asked += 1
        if want.action:  # a transport command that found the session
            self.transports += 1
        if want.action:
            label = "transport"
        self.tally[label] = self.tally.get(label, 0) + 1
        if want.action:
            self.transport(case, want.action, before)

    def transport(self, case, action, sent):
        """The app gets action unless the mode keeps it from it (nothing comes to the app
        then, which stop_app checks); the state moves as the app's log says it did."""
        app = self.app
        kind = self.phase.kind
        if kind in ("control:never", "control:fail"):
            return
        expected = len(app.commands) + 1
        deadline = time.time() + COMMAND_S + self.phase.late_ms / 1000.0
        lines = app.command_lines()
        while len(lines) < expected and time.time() < deadline:
            time.sleep(0.01)
            lines = app.command_lines()
        if kind == "control:late":
            time.sleep(0.05)  # the operation completes just after the app has answered
        handled = app.state.carry(action, Window(sent, time.time()))
        want = "command: %s -> %s" % (action, "handled " + app.state.describe() if handled
                                      else "not handled")
        app.commands.append(want)
        self.check(case + ": the app carried it out", want,
                   lines[expected - 1] if len(lines) >= expected else None)

    # -- the plug-in's threads

    def resources(self):
        got = self.host.directive("#!resources", "resources")
        if not got.startswith("resources: "):
            self.fail("resources", got)
            return None
        fields = dict(f.split("=") for f in got[len("resources: "):].split())
        return (int(fields["private"]), int(fields["handles"]), int(fields["threads"]))

    def quiet(self, why):
        """Waits until the host runs no thread of the plug-in's or the stand-in's (as many as
        before the first command) and two readings a moment apart agree: the session thread
        has ended by itself, canceling what it left pending. The reading."""
        self.quiets += 1
        deadline = time.time() + QUIET_S
        last = None
        while True:
            reading = self.resources()
            if reading is None:
                return None
            if reading[2] <= self.threads_idle and reading == last:
                self.after_quiet(why)
                return reading
            if time.time() > deadline:
                self.fail("%s: the plug-in's threads end by themselves" % why,
                          "threads %d after %.0f s, %d before the first command" % (
                              reading[2], QUIET_S, self.threads_idle))
                return reading
            last = reading
            time.sleep(0.2)

    def after_quiet(self, why):
        """The session thread has ended: what a "never" phase left pending is canceled, and
        every object the stand-in made is gone."""
        self.calls.read()
        if self.pending is not None:
            self.check("%s: the operation left pending is canceled" % why, [self.pending],
                       self.calls.canceled())
            self.pending = None
        self.check("%s: every object the stand-in made is released" % why, [],
                   self.calls.unreleased())

    def end_phase(self):
        """The calls of the phase that ends: an operation that never completes is started
        once, and not again while it is pending, however many lines ask."""
        self.calls.read()
        kind = self.phase.kind if self.phase else ""
        if kind.endswith(":never"):
            operation = kind.split(":")[0]
            started = self.calls.started(operation)
            asked = self.transports if operation == "control" else self.asked
            self.check("%s: %s started once while pending (%d lines asked)" % (
                self.phase.describe(), operation, asked), min(asked, 1), len(started))
            self.pending = started[0] if started else None
        self.calls.phase_calls = []
        self.asked, self.transports = 0, 0

    def sample(self, number):
        """The host's resources: before the first command as they are (the threads the host
        runs without the plug-in's), after it once the plug-in's threads have ended; with
        the activations so far."""
        if not self.samples:
            reading = self.resources()
            self.threads_idle = reading[2] if reading else 0
        else:
            reading = self.quiet("quiet at line %d, after %s" % (
                number, self.phase.describe() if self.phase else "the start"))
        if reading is not None:
            self.calls.read()
            self.samples.append((number,) + reading + (self.calls.activations,))
            self.note("sample %d %r" % (number, self.samples[-1]))

    # -- the session

    def run(self):
        self.register()
        started = time.time()
        with open(os.path.join(self.folder, "SongTicker.dat"), "wb") as f:
            f.write(("%s\0%s\0" % (self.model.advert, self.model.nick)).encode("latin-1"))
        # The stand-in's record of the calls: the activations are counted from it.
        os.environ["SONGTICKER_MEDIA_LOG"] = self.D.win("media-session", "calls.log")
        os.environ.pop("SONGTICKER_MEDIA_HOSTILE", None)
        self.host = SessionHost(self.dll, name="Me", extra=["--apartment", self.apartment])
        self.phase, self.phase_line = None, 0
        self.asked, self.transports = 0, 0
        try:
            self.check("start: Initialize", ["initialize: 1"],
                       [l for l in self.host.head if l.startswith("initialize")])
            for step in self.generator.steps():
                if step[0] == "line":
                    self.run_line(step[1], step[2])
                    if step[1] % 1000 == 0:
                        print("... %d lines, %d apps, %.0f s" % (
                            step[1], self.apps, time.time() - started), flush=True)
                elif step[0] == "phase":
                    self.start_phase(step[1])
                    self.phase_line = 0
                elif step[0] == "quiet":
                    self.stop_app()
                    self.end_phase()
                    self.sample(step[1])
                elif step[0] == "pause":
                    self.note("pause %.1f" % step[1])
                    time.sleep(step[1])
                elif step[0] == "sample":
                    self.sample(step[1])
        except Failure:
            pass
        finally:
            try:
                self.stop_app()
            except Failure:
                pass
            tail = self.host.close()
            self.unregister()
        self.check("end: Uninitialize status", ["uninitialize: 0"],
                   [l for l in tail if l.startswith("uninitialize")])
        self.report(time.time() - started)
        return self.R.failed == 0

    def report(self, seconds):
        print("session soak: seed %d, %d lines, host in %s, %d apps, %d quiet waits, %.0f s" % (
            self.seed, self.total, self.apartment, self.apps, self.quiets, seconds))
        print("session soak: phases: " + ", ".join("%s %d" % kv for kv in sorted(
            self.phases.items())))
        print("session soak: results: " + ", ".join("%s %d" % kv for kv in sorted(
            self.tally.items())))
        print("session soak: slowest line of each phase (s): " + ", ".join(
            "%s %.3f (line %d)" % (k, v[0], v[1]) for k, v in sorted(self.slowest.items())))
        warm = self.generator.warm
        judged = [p for p in self.samples if p[0] >= warm]
        if len(judged) < 2:
            self.fail("resources", "too few samples: %r" % self.samples)
            return
        print("session soak: samples (line, private bytes, handles, threads, activations): " +
              " ".join("%d:%d:%d:%d:%d" % p for p in self.samples))
        # Wine's RoGetActivationFactory keeps the class's registry key open each time it is
        # called (the key it opens for DllPath is never closed; Windows' does not do this):
        # one handle per activation, which the plug-in makes once for each life of its
        # session thread. The handles are judged less that one each; the raw count is shown.
        rows = [("private bytes", [p[1] for p in self.samples], 256 << 10),
                ("open handles", [p[2] - p[4] for p in self.samples], 16),
                ("threads", [p[3] for p in self.samples], 4),
                ("(raw handles)", [p[2] for p in self.samples], None),
                ("(activations)", [p[4] for p in self.samples], None)]
        at = self.samples.index(judged[0])
        print("session soak: %-16s %12s %12s %12s %10s %10s" % (
            "", "start", "after %d" % judged[0][0], "end %d" % self.samples[-1][0], "growth",
            "allowed"))
        # Growth with the number of lines, judged as the soak judges it: the least-squares
        # slope over the samples after the warm-up, times the lines they span.
        for what, values, allowance in rows:
            growth = harness.least_squares_growth([(p[0], v) for p, v in zip(self.samples, values)
                                           if p[0] >= warm])
            print("session soak: %-16s %12d %12d %12d %10.0f %10s" % (
                what, values[0], values[at], values[-1], growth,
                "-" if allowance is None else allowance))
            if allowance is not None:
                self.check("resources: %s does not grow with the lines" % what, True,
                           growth <= allowance)


def asks_session(line):
    """Whether the plug-in asks the session for line: a song text, a nick, a transport
    command, Open file or url, "/xstsendsong"; not the nick's restore, a template change or
    a word it does not know, nor a message without the song tag."""
    if not line.startswith("/"):
        return "(!xsong" in line.lower()
    word = line.split(" ", 1)[0].lower()
    return word in ("/xstsong", "/xstnick", "/xstsendsong", "/xstopenfile", "/xstopenurl") or \
        word in TRANSPORT


class Failure(Exception):
    pass


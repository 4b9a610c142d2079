"""The soak's run: one songticker-host takes the session of soak_generator step by step,
fakeplayer plays its players, and every answer is checked against the model (soak_model).

Soak(seed, lines, trace).run() lays the session's folder inside the prefix, writes the
settings file the session opens with, starts the host and takes each step before it asks
for the next: a chat line typed and its boxes and result checked against what the model
expects (every result bounded, no result made from song data a host command); a player
started, stopped or made to hang, and waited for until the host sees exactly the running
players' windows; the settings file saved over, removed, held by a second Windows process
(win32-probe --hold) or given files beside it, and checked after every save (SongTicker.dat
as the model has it, the stale temporary files gone, everything else still there); the
host's private bytes, open handles, working set and threads sampled. Ten failures end the
session. It returns True when nothing failed; R holds the counts, and report() prints the
tallies, the samples and the growth of memory, handles and threads over the lines after the
warm-up (the least-squares slope, which must stay within an allowance). trace, when given, is
a file that gets every step and line with what the model expected and what came."""

import os
import time

import harness
from harness import TEMPORARY_NAME, Drive, FakePlayer, HeldFile, InteractiveHost, readable, \
    temporary_name
from soak_generator import (HUGE_SONGS, PLAYER_KINDS, SLOW_SONGS, SONGS, Hang, Hold, Line,
                            OtherWindowSaves, Plant, ProgramRemoves, Release, Sample, SameIdEnds,
                            SameIdWrites, Session, Start, Stop)
from soak_model import (HOST_WIDTH, LEFTOVER_AGE, PENDING_ATTEMPTS, Plugin, leftover_removed,
                        name_free, starts_with_command)
import soak_slow_folder
from soak_slow_folder import SlowSongs

# The longest a resource sample waits for the plug-in's threads that end by themselves.
SETTLE_S = 3.0


class Running:
    def __init__(self, setup, process, hang_file):
        self.setup, self.process, self.hang_file = setup, process, hang_file
        self.hung = False


class SoakHost(InteractiveHost):
    def line(self, text):
        """Types one chat line; its output lines up to the barrier that follows it."""
        self.proc.stdin.write((text + "\n#!notify\n").encode("latin-1"))
        self.proc.stdin.flush()
        return self._read_until(("notify",))[:-1]

    def directive(self, text, prefix):
        self.proc.stdin.write((text + "\n").encode("latin-1"))
        self.proc.stdin.flush()
        return self._read_until((prefix, "error"))[-1]


class Failure(Exception):
    pass


class Soak:
    def __init__(self, seed, lines, trace=None):
        self.trace = open(trace, "w", encoding="latin-1") if trace else None
        self.seed, self.total = seed, lines
        self.R = harness.Results()
        self.D = Drive("songticker-soak")
        for folder in ("logs", "Winamp", "lists", "flags", "cwd"):
            self.D.make_dir(folder)
        self.folder, self.dll = self.D.plugin_folder("Plugins")
        self.settings = os.path.join(self.folder, "SongTicker.dat")
        self.winamp_dir = self.D.win("Winamp")
        # The slow folder, where it can be mounted; else the session has no player on it.
        self.slow = SlowSongs(SLOW_SONGS)
        self.slow_errors_told = False
        slow_songs = {}
        if self.slow.mount():
            slow_songs = self.slow.songs()
        else:
            print("soak: no slow opens in this run: %s" % self.slow.unavailable, flush=True)
            self.slow.stop()
            self.slow = None
        self.slow_looks = 0  # the slow folder's look-ups begun, as last read
        self.slow_players = 0
        self.session = Session(seed, lines, self.D.win, sorted(slow_songs))
        songs = {}
        for name, size in SONGS:
            self.D.make_song(("Music", name), size)
            songs[self.D.win("Music", name)] = size
        for name, size in HUGE_SONGS:
            with open(self.D.unix("Music", name), "wb") as f:
                f.truncate(size)
            songs[self.D.win("Music", name)] = size
        self.model = Plugin(songs, self.winamp_dir, "Me", slow_songs)
        self.players = {}
        self.marks = 0
        self.started = 0
        self.failures = 0
        self.samples = []
        self.tally = {}
        self.kinds_started = {}
        self.hangs = 0
        self.slow_started = 0
        # The second process holding the settings file (None: none), the files put beside
        # it: name -> (a folder or read-only, its last write as a Unix time), and the names
        # a host of the same id is writing.
        self.holder = None
        self.planted = {}
        self.same_id = []
        self.pid = 0
        self.settings_moves = {}

    # -- what the session asks as it goes

    def settings_file_exists(self):
        return self.model.file is not None

    # -- checks

    def note(self, text):
        if self.trace:
            self.trace.write(text + "\n")
            self.trace.flush()

    def check(self, case, expected, got):
        if not self.R.check(case, expected, got):
            self.failures += 1
            if self.failures >= 10:
                raise Failure("ten failures")

    def fail(self, case, why):
        self.R.fail(case, why)
        self.failures += 1
        if self.failures >= 10:
            raise Failure("ten failures")

    # -- players

    def active(self):
        for kind in PLAYER_KINDS:
            if kind in self.players:
                return self.players[kind]
        return None

    def start_player(self, setup):
        self.model.player_starts(setup)
        self.started += 1
        self.kinds_started[setup.name()] = self.kinds_started.get(setup.name(), 0) + 1
        if setup.answer_ms:
            self.slow_started += 1
        if setup.slow_folder:
            self.slow_players += 1
        name = "%s-%d" % (setup.name(), self.started)
        args = ["--hang-file", self.D.win("flags", name)]
        if setup.entries:
            entries = ("lists", name + ".txt")
            self.D.write(entries, setup.entries_file().encode("latin-1"))
            args += ["--entries", self.D.win(*entries)]
        if setup.kind == "winamp2":
            args += ["--dir", self.winamp_dir]
        process = FakePlayer(setup.kind, self.D.unix("logs", name + ".log"),
                             self.D.win("logs", name + ".log"), args + setup.arguments())
        self.players[setup.kind] = Running(setup, process, self.D.unix("flags", name))
        self.note("start %s %s%s" % (name, setup.arguments(),
                                     " (songs on the slow folder)" if setup.slow_folder else ""))
        self.sync_windows()

    def stop_player(self, kind):
        self.note("stop %s" % self.players[kind].setup.name())
        self.players.pop(kind).process.stop()
        self.sync_windows()

    def sync_windows(self):
        """Waits until the host sees exactly the running players' windows (a closed one goes
        with its process, a little after it)."""
        for _ in range(100):
            self.marks += 1
            got = self.host.directive("#!mark %d" % self.marks, "mark")
            want = "mark: %d windows=%d taken=%d" % (self.marks, len(self.players),
                                                   len(self.players))
            if got == want:
                return
            time.sleep(0.05)
        self.fail("players: the host sees the running players", "last mark: %r, players %r" % (
            got, sorted(self.players)))

    def hang(self, kind):
        player = self.players[kind]
        harness.touch(player.hang_file)
        if not player.process.wait_for_log("hang: not answering", 10):
            self.fail("players: %s stops answering" % player.setup.name(),
                      "no hang in its log: %r" % player.process.log_lines()[-3:])
        player.hung = True
        self.hangs += 1
        self.note("hang %s" % player.setup.name())

    # -- one line

    def run_line(self, number, line):
        sent = line[:-1] if line.endswith("\r") else line  # the host drops a CR before the LF
        ran_out = self.model.waits_run_out
        slow_opens = self.model.slow_opens
        want = self.model.expect(sent, self.active(), self.holder is not None)
        if want.saves:
            self.save()
        got = self.host.line(line)
        if self.model.waits_run_out > ran_out and not self.active().hung:
            # A slow player still works on the query whose wait ran out (for less than one
            # answer's time): the next call must find it idle to be had as the model says.
            time.sleep(self.active().setup.answer_ms / 1000.0)
        self.note("line %d %s\n  want %r %s\n  got  %s" % (number, readable(sent), want.boxes,
                                                         want.result, got))
        case = "line %d %r" % (number, readable(sent[:60]))
        if self.slow is not None:
            self.check_slow_opens(case, self.model.slow_opens - slow_opens)
        kind = want.result.split(":", 1)[0]
        self.tally[kind] = self.tally.get(kind, 0) + 1
        if want.chat is not None and want.chat[1]:
            self.tally["chat text begun by song data"] = self.tally.get(
                "chat text begun by song data", 0) + 1
        for box in want.boxes:
            self.tally["box"] = self.tally.get("box", 0) + 1
        errors = [g for g in got if not g.startswith(("box: ", "send: ", "nick: ", "dropfile: ",
                                                      "none: ", "unhandled: "))]
        got_boxes = [g[5:] for g in got if g.startswith("box: ")]
        results = [g for g in got if not g.startswith("box: ")]
        if errors:
            self.fail(case + ": host output", "unexpected lines %r" % [e[:200] for e in errors])
        self.check(case + ": boxes", want.boxes, got_boxes)
        self.check(case + ": result", [want.result], results)
        if want.chat is not None:
            # A command's text is one result; a message joins several, each as bounded.
            text, from_song, one_result = want.chat
            if one_result and len(text) > HOST_WIDTH - 1:
                self.fail(case + ": bounded", "a result of %d characters" % len(text))
            if from_song and (starts_with_command(text, "/nick ") or
                              starts_with_command(text, "/dropfile ")):
                self.fail(case + ": song data is no host command", "the model made %r" %
                          text[:80])
            if results and results[0].startswith(("nick: ", "dropfile: ")) and from_song:
                self.fail(case + ": song data is no host command", "the host got %r" %
                          results[0][:80])
        if want.saves:
            self.check_settings(case)
        if want.posted:
            self.sync_windows()  # the player has taken the keys or command posted to it

    def check_slow_opens(self, case, opened):
        """The slow folder's songs the plug-in began to open in the line, as the model has it
        (opened: 0 or 1; one open waits once), and, when it began one: the open still ran
        when the line ended (so every piece after it in the line was refused as the model
        has it), and it ends before the next line (the folder idle, and its answer gone from
        the kernel's cache, so that the next open is slow again)."""
        waiting, _, looks = self.slow.status()
        self.check(case + ": the slow folder's songs opened", opened, looks - self.slow_looks)
        self.slow_looks = looks
        if opened:
            self.note("  a slow open ran late")
            self.check(case + ": the slow open still ran at the line's end", True, waiting > 0)
            if not self.slow.settle():
                self.fail(case + ": the slow open ends", "the folder was not idle within %.0f s"
                          % soak_slow_folder.SETTLE_TIMEOUT_S)
            self.slow_looks = self.slow.looks()
            errors = self.slow.server_errors()
            if errors and not self.slow_errors_told:
                # A request the folder failed on, told once: such errors are what filled the
                # server's error output once and froze every Wine process of the run.
                self.slow_errors_told = True
                self.fail(case + ": the slow folder answers every request", errors[-400:])

    def check_settings(self, case):
        want = None if self.model.file is None else self.model.file.encode("latin-1")
        got = harness.read_bytes(self.settings)
        if got != want:
            self.fail(case + ": SongTicker.dat as the save leaves it",
                      "expected %s, got %s" % tuple(
                          "no file" if b is None else "%d bytes %r..." % (len(b), b[:60])
                          for b in (want, got)))
        else:
            self.R.check(case + ": SongTicker.dat", True, True)
        names = sorted(self.planted)
        self.check(case + ": beside SongTicker.dat only what others put there",
                   ([n for n in names if TEMPORARY_NAME.fullmatch(n)],
                    [n for n in names if not TEMPORARY_NAME.fullmatch(n)]),
                   harness.leftovers(self.folder))

    # -- the settings file shared with others

    def save(self):
        """A save comes: the files put beside SongTicker.dat that it removes leave the
        record, and the model takes the save as the file stands (held or not) and as this
        host's temporary names are taken."""
        self.prune_fresh()
        now = time.time()
        for name, (not_a_file, written) in list(self.planted.items()):
            if leftover_removed(name, not_a_file, now - written):
                del self.planted[name]
        self.model.save(self.holder is not None, name_free(self.pid, self.planted))

    def prune_fresh(self):
        """The fresh temporary files that other hosts are writing are gone before they could
        be ten minutes old (their writes end): no save meets one near that age."""
        now = time.time()
        for name, (not_a_file, written) in list(self.planted.items()):
            age = now - written
            # One that a save would remove within the next minute, not yet now.
            if age <= LEFTOVER_AGE and leftover_removed(name, not_a_file, age + 60):
                os.remove(os.path.join(self.folder, name))
                del self.planted[name]

    def moved(self, what):
        self.settings_moves[what] = self.settings_moves.get(what, 0) + 1
        self.note("settings: " + what)

    def other_window_saves(self, data):
        """Another messenger window of the folder saves its templates, as the plug-in does
        (whole, under another name first)."""
        pending = self.D.unix("other-window.tmp")
        with open(pending, "wb") as f:
            f.write(data.encode("latin-1"))
        os.replace(pending, self.settings)
        self.model.file = data
        self.moved("another window saved")

    def other_program_removes(self):
        if self.model.file is None:
            return
        os.remove(self.settings)
        self.model.file = None
        self.moved("another program removed the file")

    def hold(self):
        self.holder = HeldFile(self.D.win("Plugins", "SongTicker.dat"))
        self.moved("held by another process")

    def release(self):
        holder, self.holder = self.holder, None
        if not holder.release():
            self.fail("settings: the second process lets go of the file", "it did not")

    def plant(self, leftovers):
        """Files beside the settings file, each last written age seconds ago; a name that
        is there already is left alone."""
        for kind, name, age in leftovers:
            path = os.path.join(self.folder, name)
            if name in self.planted or os.path.exists(path):
                continue
            if kind == "folder":
                os.mkdir(path)
            else:
                with open(path, "wb") as f:
                    f.write(b"left by a host killed while writing")
                if kind == "read-only":
                    os.chmod(path, 0o444)
            written = time.time() - age
            os.utime(path, (written, written))
            self.planted[name] = (kind in ("folder", "read-only"), written)
            self.moved("left beside it: " + kind)

    def same_id_writes(self, count):
        """A host of this process's id (ids are reused) is writing under some or all of its
        temporary names right now: the next save takes a name still free, or, with all
        sixteen taken, writes nothing."""
        names = [temporary_name(self.pid, a) for a in range(count)]
        self.same_id = [n for n in names if n not in self.planted]
        for name in self.same_id:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"a live write")
            self.planted[name] = (False, time.time())
        self.moved("same id writing: %s names" % ("all" if count == PENDING_ATTEMPTS else
                                                   "some"))

    def same_id_ends(self):
        for name in self.same_id:
            os.remove(os.path.join(self.folder, name))
            del self.planted[name]
        self.same_id = []

    def sample(self, number):
        # A thread of the plug-in that ends by itself when idle (the file thread, after a
        # second without work) carries Wine's stacks for it, a megabyte, while it lives, and
        # Wine frees them only as the thread ends: a sample waits until the host runs no more
        # threads than at the first sample and two readings a moment apart agree (at most
        # SETTLE_S), so that it measures what stays rather than what a thread in passing
        # holds. A thread that never ends still shows, in the threads' growth.
        deadline = time.time() + SETTLE_S
        last = None
        while True:
            got = self.host.directive("#!resources", "resources")
            if not got.startswith("resources: "):
                self.fail("resources at line %d" % number, got)
                return
            fields = dict(f.split("=") for f in got[len("resources: "):].split())
            reading = (number, int(fields["private"]), int(fields["handles"]),
                       int(fields["workingset"]), int(fields["threads"]))
            settled = not self.samples or (
                reading[4] <= self.samples[0][4] and last is not None and
                last[1:3] + last[4:] == reading[1:3] + reading[4:])
            if settled or time.time() >= deadline:
                break
            last = reading
            time.sleep(0.1)
        self.samples.append(reading)

    # -- the session

    def take(self, step, started):
        if isinstance(step, Line):
            self.run_line(step.number, step.text)
            if step.number % 1000 == 0:
                print("... %d lines, %d players started, %.0f s" % (
                    step.number, self.started, time.time() - started), flush=True)
        elif isinstance(step, Sample):
            self.sample(step.number)
        elif isinstance(step, Start):
            self.start_player(step.setup)
        elif isinstance(step, Stop):
            self.stop_player(step.kind)
        elif isinstance(step, Hang):
            self.hang(step.kind)
        elif isinstance(step, OtherWindowSaves):
            self.other_window_saves(step.data)
        elif isinstance(step, ProgramRemoves):
            self.other_program_removes()
        elif isinstance(step, Hold):
            self.hold()
        elif isinstance(step, Release):
            self.release()
        elif isinstance(step, Plant):
            self.plant(step.leftovers)
        elif isinstance(step, SameIdWrites):
            self.same_id_writes(step.count)
        elif isinstance(step, SameIdEnds):
            self.same_id_ends()
        else:
            raise ValueError("a step the run does not know: %r" % (step,))

    def run(self):
        try:
            return self.session_run()
        finally:
            if self.slow is not None:
                self.slow.stop()  # unmounted however the session ended

    def session_run(self):
        # A start reads templates from the file, as hostile as the rest; now and then there
        # is none (a first start: the defaults serve for the session), or a second process
        # holds it while the host starts (then lets go): the start reads nothing, the host
        # holds empty templates and the first song text reads the file.
        file, held_at_start = self.session.opening()
        if file is None:
            if os.path.exists(self.settings):
                os.remove(self.settings)
        else:
            with open(self.settings, "wb") as f:
                f.write(file.encode("latin-1"))
        harness.set_winamp_directory(self.winamp_dir)
        playlist = self.D.unix("Winamp", "winamp.m3u")
        if os.path.exists(playlist):
            os.remove(playlist)
        # Relative names are taken from the host's current folder: an empty one.
        os.chdir(self.D.unix("cwd"))
        holder = HeldFile(self.D.win("Plugins", "SongTicker.dat")) if held_at_start else None
        self.host = SoakHost(self.dll, name="Me")
        self.model.start(file, holder is not None)
        if holder is not None:
            self.check("start: the second process lets go of the file", True, holder.release())
            self.moved("held while the host started")
        elif file is None:
            self.moved("none at the start")
        started = time.time()
        try:
            self.check("start: Initialize", ["initialize: 1"],
                       [l for l in self.host.head if l.startswith("initialize")])
            got = self.host.directive("#!pid", "pid")
            self.pid = int(got.split(": ", 1)[1]) if got.startswith("pid: ") else 0
            self.check("start: the host tells its process id", True, self.pid > 0)
            for step in self.session.steps(self):
                self.take(step, started)
        except Failure:
            pass
        finally:
            for kind in list(self.players):
                self.players.pop(kind).process.stop()
            if self.holder is not None:
                self.holder.release()
                self.holder = None
            self.save()  # the stop's
            tail = self.host.close()
        self.check("end: Uninitialize status", ["uninitialize: 0"], tail)
        if self.failures < 10:
            self.check_settings("end")
        self.report(time.time() - started)
        return self.R.failed == 0

    def report(self, seconds):
        print("soak: seed %d, %d lines, %d players started, %d of them hung, %d slow, %.0f s" % (
            self.seed, self.total, self.started, self.hangs, self.slow_started, seconds))
        print("soak: calls whose wait for an answer ran out: %d; playlist entries whose "
              "information line agrees with the caption %d, differs %d" % (
                  self.model.waits_run_out, self.model.entry_titles.get("agrees", 0),
                  self.model.entry_titles.get("differs", 0)))
        if self.slow is None:
            print("soak: slow opens: none (no slow folder)")
        else:
            print("soak: slow opens: %d players on the slow folder, %d lines whose file work "
                  "ran out; pieces refused while one ran: %s" % (
                      self.slow_players, self.model.slow_opens, ", ".join(
                          "%s %d" % kv for kv in sorted(self.model.refused.items())) or "none"))
        print("soak: players: " + ", ".join("%s %d" % kv for kv in sorted(
            self.kinds_started.items())))
        print("soak: results: " + ", ".join("%s %d" % kv for kv in sorted(self.tally.items())))
        print("soak: settings: " + ", ".join("%s %d" % kv for kv in sorted(
            self.settings_moves.items())))
        judged = [p for p in self.samples if p[0] >= self.session.warm]
        if not self.samples or len(judged) < 2:
            self.fail("resources", "too few samples: %r" % self.samples)
            return
        print("soak: samples (line, private bytes, handles, threads): " + " ".join(
            "%d:%d:%d:%d" % (p[0], p[1], p[2], p[4]) for p in self.samples))
        first, warm, last = self.samples[0], judged[0], self.samples[-1]
        for what, column in (("private memory (bytes)", 1), ("open handles", 2),
                             ("working set (bytes)", 3), ("threads", 4)):
            print("soak: host %s: %d at the start, %d after %d lines, %d at the end (line %d)" % (
                what, first[column], warm[column], warm[0], last[column], last[0]))
        # Growth with the number of lines: the least-squares slope over the samples after
        # the warm-up, times the lines they span. A one-off step of the allocator stays
        # within the allowance; a cost per line, over a long session, does not.
        # Threads: a sample may meet one that is about to end by itself (a worker idle for
        # a while); one more with every so many lines does not stay within four.
        for what, column, allowance in (("private memory", 1, 256 << 10),
                                        ("open handles", 2, 16), ("threads", 4, 4)):
            growth = harness.least_squares_growth([(p[0], p[column]) for p in judged])
            print("soak: %s grows by %.0f over lines %d to %d (allowed %d)" % (
                what, growth, judged[0][0], judged[-1][0], allowance))
            self.check("resources: %s does not grow with the lines" % what, True,
                       growth <= allowance)


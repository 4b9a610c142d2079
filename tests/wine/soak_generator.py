"""The soak's session as a seed makes it: the settings file the host starts with, and the
steps that follow, each the same for the same seed, lines and answers to the facts asked.

Session(seed, lines, win, slow_songs) draws everything from one random.Random(seed):
opening() first (the settings file's text, or none for a first start, and whether another
process holds it while the host starts), then steps(facts), a generator of the steps below
in the order they are taken. It asks facts two things as it goes, each at the point where
its answer decides what comes next: .pid (the host's process id, which names the temporary
settings files of that host) and .settings_file_exists(). It draws nothing after a step is
handed out until the next one is asked for, so a runner that takes each step before asking
for the next sees exactly the session of its seed; the players' setups it hands out are the
runner's to change (PlayerSetup.carry) as the plug-in's commands reach them.

The texts are hostile: tags and '%' runs, bytes 0x80 to 0xFF, control bytes, "/nick " and
"/dropfile " pieces, caption separators and long runs. Players of every kind come, go,
hang, answer slowly or play songs of the slow folder for a few lines, with song data
(artist, title, file path) made the same way, playlists that are empty now and then or name
devices, a folder, huge songs, the songs of the player before (its playlist left behind,
under the same or other titles), and status answers from everyday to absurd. win(*parts)
gives the Windows path of parts in the session's own folder; the song files (SONGS,
HUGE_SONGS) and folders named there are the runner's to make, and so is the slow folder
with SLOW_SONGS, whose Windows paths slow_songs gives (empty: the session has no player on
it)."""

import collections
import random

import harness
from soak_model import (LEFTOVER_AGE, OTHER_WORDS, OWN_WORDS, PENDING_ATTEMPTS, SONG_TAG,
                        TAG_NAMES, TRANSPORT_WORDS, fold)

# Song files that exist, of sizes whose "%.2f" has no tie to round; and sparse songs past what
# a signed 32-bit count holds. Both under the session's folder "Music".
SONGS = (("one.mp3", 3500000), ("two.mp3", 1048576), ("three.mp3", 2000), ("empty.mp3", 0))
HUGE_SONGS = (("huge3.iso", 3 << 30), ("huge4.iso", (4 << 30) + 1))
# Songs on the slow folder (soak_slow_folder.py), whose every open outlasts the plug-in's
# wait: their sizes are never shown.
SLOW_SONGS = (("slow.mp3", 2500000), ("far away.mp3", 1234567), ("slow huge.iso", 5 << 30))

# A slow player answers every query this many ms late: within a call's second 2 answers
# are had and the third's wait runs out at the second's end, or 1 and the second's; each
# answer 200 ms or more from that end either way. Such players start now and then and go
# after a few lines, so they take a small share of the session's time.
SLOW_ANSWER_MS = (400, 600)
SLOW_SHARE = 0.08  # of the players started
# Of the other players in the "Winamp v1.x" window (whose songs the plug-in looks at for
# song text, and whose playlist it reads), this share plays songs of the slow folder, each
# entry's path one of them at SLOW_FOLDER_ENTRY, for a few lines of FILE_LINE_SHARE lines
# that look at the song's file (a slow open costs the session about a second); never the
# players started after it (it leaves its entries to no one). A Winamp 3.x, which the
# plug-in would ask instead, goes before it comes.
SLOW_FOLDER_SHARE = 0.25
SLOW_FOLDER_ENTRY = 0.7
FILE_LINE_SHARE = 0.8

# Window classes, searched in this order by the plug-in: with Winamp 3.x running, it is the
# one used. The "Winamp v1.x" window is one of its profiles.
PLAYER_KINDS = ["winamp3", "winamp2", "musicmatch"]
WINAMP2_PROFILES = ["winamp2", "winamp5", "foobar"]

# The steps. number counts the chat lines from 1.
Sample = collections.namedtuple("Sample", "number")  # the host's resources are read
Line = collections.namedtuple("Line", "number text")  # one chat line is typed
Start = collections.namedtuple("Start", "setup")  # a player starts
Stop = collections.namedtuple("Stop", "kind")  # the player of that kind ends
Hang = collections.namedtuple("Hang", "kind")  # ... or stops answering
# Another window saves these bytes over SongTicker.dat, as the plug-in saves.
OtherWindowSaves = collections.namedtuple("OtherWindowSaves", "data")
ProgramRemoves = collections.namedtuple("ProgramRemoves", "")  # SongTicker.dat goes, if there
Hold = collections.namedtuple("Hold", "")  # a second process holds SongTicker.dat open
Release = collections.namedtuple("Release", "")  # ... and lets it go
# Files beside SongTicker.dat: (kind, name, age in seconds) each, kind one of "stale", "fresh",
# "own stale", "other name", "folder", "read-only"; a name already there is left as it is.
Plant = collections.namedtuple("Plant", "leftovers")
# A host of this host's id writes under the first count of its temporary names now (those not
# already there), until SameIdEnds.
SameIdWrites = collections.namedtuple("SameIdWrites", "count")
SameIdEnds = collections.namedtuple("SameIdEnds", "")


# ---------------------------------------------------------------------------------------
# Hostile texts.

WORDS = ["Artist", "Title", "song", "Winamp", "Jukebox", "x", "ab", "Q", "zz", "Long Name",
         "Rock", "12", "7", "0"]
PUNCTUATION = ["/nick ", "/dropfile ", "/", "/NICK ", "(!XSONG", "(!xsong", ")", "(", "-", ".",
               " - ", "'", " by ", "by", "#", "\\", ":", "%%", "%", " ", "  ", "\t", "|"]


def hostile(rng, longest, forbid=""):
    """A text of up to longest bytes made of the pieces that break things."""
    roll = rng.random()
    if roll < 0.55:
        target = rng.randint(0, 40)
    elif roll < 0.85:
        target = rng.randint(40, 400)
    elif roll < 0.96:
        target = rng.randint(400, 4200)
    else:
        target = rng.randint(4200, max(4200, longest))
    target = min(target, longest)
    out, length = [], 0
    while length < target:
        kind = rng.random()
        if kind < 0.18:
            name = rng.choice(TAG_NAMES)[0]
            text = "".join(c.upper() if rng.random() < 0.3 else c for c in name)
            if rng.random() < 0.3:
                text += rng.choice(["x", "%", "s", "%title", "-", "."])
        elif kind < 0.28:
            text = "%" * rng.randint(1, 40)
        elif kind < 0.40:
            text = "".join(chr(rng.randint(0x80, 0xFF)) for _ in range(rng.randint(1, 20)))
        elif kind < 0.48:
            text = "".join(chr(rng.choice([b for b in range(1, 0x20) if b != 0x0A] + [0x7F]))
                           for _ in range(rng.randint(1, 5)))
        elif kind < 0.70:
            text = rng.choice(PUNCTUATION)
        elif kind < 0.95:
            text = rng.choice(WORDS)
        else:
            text = rng.choice("aZ%. -/\x85\xff\x03") * rng.randint(50, 3000)
        out.append(text)
        length += len(text)
    text = "".join(out)[:target]
    for c in forbid + "\n\0":
        text = text.replace(c, "_")
    return text


# ---------------------------------------------------------------------------------------
# Players


class PlayerSetup:
    """A fake player as started and as it is now: kind (its window class), profile (who
    answers in the Winamp 2.x window), playlist, current entry, play state and status
    answers; with what fakeplayer shows of them (caption, answers, the playlist it writes)
    and the command line that starts it so."""

    def __init__(self, kind, profile, entries, index, playback, position_ms, length_s, khz,
                 kbps):
        self.kind, self.profile, self.entries, self.index = kind, profile, entries, index
        self.playback = playback
        self.position_ms, self.length_s, self.khz, self.kbps = position_ms, length_s, khz, kbps
        self.inidir = self.m3udir = None  # Winamp 5.x: the values of the paths.ini it writes
        self.answer_ms = 0  # every WM_USER query answered this many ms after it came
        self.slow_folder = False  # songs of the slow folder among its entries
        # Its own answers name each entry's title with " (another song)" after it, so that
        # the plug-in, finding another song than the caption's, searches the playlist.
        self.titles_differ = False

    def name(self):
        return self.profile or self.kind

    def caption(self):
        suffix = ""
        if self.profile == "winamp5" and self.playback != "playing":
            suffix = " [Paused]" if self.playback == "paused" else " [Stopped]"
        if not self.entries:
            return "Winamp" + suffix
        _, artist, title, _ = self.entries[self.index]
        if self.kind == "winamp2":
            number = self.index if self.profile == "foobar" else self.index + 1
            return "%d. %s - %s - Winamp%s" % (number, artist, title, suffix)
        if self.kind == "winamp3":
            return "%d. %s - %s (Winamp3)" % (self.index + 1, artist, title)
        return "'%s' by %s - MusicMatch Jukebox" % (title, artist)

    def answers(self):
        """Position (ms), length (s), sample rate and bitrate as the player answers them."""
        if self.profile == "foobar" and self.playback == "stopped":
            return -1, -1, self.khz, self.kbps
        length = self.length_s
        if length is None:
            length = self.entries[self.index][3] if self.entries else 0
        return self.position_ms, length, self.khz, self.kbps

    def playlist(self):
        return harness.extended_playlist(self.entries)

    def entries_file(self):
        return "".join("%s|%s|%s|%d\n" % e for e in self.entries)

    def arguments(self):
        args = ["--index", str(self.index), "--position-ms", str(self.position_ms),
                "--khz", str(self.khz), "--kbps", str(self.kbps), "--state", self.playback]
        if self.profile:
            args += ["--profile", self.profile]
        if self.profile == "winamp5":
            args += ["--dialog-ms", "50", "--inidir", self.inidir]
            if self.m3udir is not None:
                args += ["--m3udir", self.m3udir]
        if self.length_s is not None:
            args += ["--length-s", str(self.length_s)]
        if not self.entries:
            args += ["--empty-playlist"]
        if self.answer_ms:
            args += ["--answer-ms", str(self.answer_ms)]
        if self.titles_differ:
            args += ["--hostile", "mismatch"]
        return args

    def carry(self, word):
        """What a transport command does to a player that answers."""
        count = len(self.entries)
        if word == "/xstnext" and count:
            self.index = (self.index + 1) % count
        elif word == "/xstprev" and count:
            self.index = (self.index + count - 1) % count
        elif word == "/xstplay":
            self.playback = "playing"
        elif word == "/xststop":
            self.playback = "stopped"
        elif word == "/xstpause":
            self.playback = "playing" if self.playback == "paused" else "paused"


# ---------------------------------------------------------------------------------------
# The session


class Session:
    """The steps of one seeded session of lines chat lines (see the module's text)."""

    def __init__(self, seed, lines, win, slow_songs=()):
        self.rng = random.Random(seed)
        self.total = lines
        self.win = win
        # The Windows paths of the slow folder's songs; none where it could not be mounted.
        self.slow_songs = sorted(slow_songs)
        # The resources are sampled at the start, after the warm-up, every so many lines
        # after it and at the end; the growth is judged from the warm-up on.
        self.warm = max(100, lines // 10)
        self.every = max(25, lines // 40)
        self.songs = sorted([win("Music", name) for name, _ in SONGS + HUGE_SONGS])
        # Entries that open as the NUL device (none of them is a file), and a folder.
        self.not_files = sorted({"NUL", "nul", "Nul.txt", win("Music", "nul.mp3")}) + \
            [win("Music")]
        self.running = {}  # kind -> PlayerSetup, as the steps handed out leave them
        self.last_entries = []  # the entries of the player started last

    def opening(self):
        """(the settings file the host starts with, two hostile templates, or None: a first
        start without one; whether a second process holds it while the host starts, then
        lets go)."""
        first = self.argument(4095)
        second = self.argument(4095)
        roll = self.rng.random()
        if roll < 0.2:
            return None, False
        return first + "\0" + second + "\0", roll < 0.45

    def steps(self, facts):
        """The steps after the opening, in order: a Sample at the start, the chat lines
        with the events between them, a Sample at the end."""
        rng = self.rng
        number = 0
        yield Sample(0)
        while number < self.total:
            if number == self.warm or (number > self.warm and number % self.every == 0):
                yield Sample(number)
            if rng.random() < 0.015:
                number = yield from self.settings_event(number, facts)
                if number >= self.total:
                    break
            if rng.random() < 0.04:
                ends = yield from self.player_event()
                if ends is not None:
                    kind, lines, style = ends
                    for _ in range(lines):
                        number += 1
                        yield Line(number, self.file_line() if style == "file" else
                                   self.chat_line(calm=style == "calm", one_tag=True))
                    del self.running[kind]
                    yield Stop(kind)
                    continue
            number += 1
            yield Line(number, self.chat_line())
        yield Sample(number)

    # -- players

    def active(self):
        for kind in PLAYER_KINDS:
            if kind in self.running:
                return self.running[kind]
        return None

    def player_event(self):
        """Between lines: a player comes, goes or hangs. Returns None, or (the kind, lines,
        style) of a player that goes after that many lines of the style: a hung one after a
        line or two ("calm" lines), one that answers slowly after a few ("one tag": lines of
        one song tag at most, each tag its own call that the slow answers may spend), one
        on the slow folder after a few ("file": lines that look at the song's file)."""
        roll = self.rng.random()
        free = [k for k in PLAYER_KINDS if k not in self.running]
        if roll < 0.5 and free:
            setup = self.player_setup(self.rng.choice(free))
            if setup.slow_folder and "winamp3" in self.running:
                del self.running["winamp3"]
                yield Stop("winamp3")
            self.running[setup.kind] = setup
            yield Start(setup)
            if setup.answer_ms:
                return setup.kind, self.rng.randint(2, 4), "one tag"
            if setup.slow_folder:
                return setup.kind, self.rng.randint(3, 6), "file"
        elif roll < 0.94 and self.running:
            kind = self.rng.choice(sorted(self.running))
            del self.running[kind]
            yield Stop(kind)
        elif self.active() is not None:
            kind = self.active().kind
            yield Hang(kind)
            return kind, self.rng.randint(1, 2), "calm"
        return None

    def song_data(self, forbid="|"):
        text = hostile(self.rng, 2600, forbid)
        if self.rng.random() < 0.15:  # what a file's tags may say to the host
            text = self.rng.choice(["/nick ", "/dropfile ", "/NICK ", "/", "/me "]) + text
        return text

    def make_entries(self):
        entries = []
        if self.rng.random() < 0.08:
            return entries  # an empty playlist: query 120 answers -1
        for _ in range(self.rng.randint(1, 4)):
            roll = self.rng.random()
            if roll < 0.3:
                path = self.rng.choice(self.songs)
            elif roll < 0.36:
                path = self.rng.choice(self.not_files)
            elif roll < 0.44:
                # A file's path with a CR and more after it: the entry is cut at the CR.
                path = self.rng.choice(self.songs) + "\r" + self.song_data("|")
            else:
                # Never a file: '*' is no character of a Windows file name, and comes first.
                path = self.rng.choice(["", "/", "C:\\", "%", "/dropfile ", "/nick "]) + "*" + \
                    self.song_data("|")
            artist = self.song_data()
            title = self.song_data()
            # fakeplayer reads an entry file line into 8192 bytes.
            while len(path) + len(artist) + len(title) > 8000:
                path, artist, title = path[:len(path) // 2], artist[:len(artist) // 2], \
                    title[:len(title) // 2]
            seconds = self.rng.choice([0, 1, 59, 60, 61, 245, 3725, -1, -61, 2147483647])
            entries.append((path, artist, title, seconds))
        return entries

    def left_entries(self):
        """The entries of the player started last, for a player that plays from the
        playlist it may have left behind: the same songs, or the same files under other
        titles (the playlist's information lines then name other songs than the caption)."""
        entries = list(self.last_entries)
        if self.rng.random() < 0.5:
            entries = [(path, artist, self.rng.choice([title + " (live)", "", "Other"]), seconds)
                       for path, artist, title, seconds in entries]
        return entries

    def player_setup(self, kind):
        profile = self.rng.choice(WINAMP2_PROFILES) if kind == "winamp2" else None
        entries = self.left_entries() if self.last_entries and self.rng.random() < 0.25 \
            else self.make_entries()
        setup = PlayerSetup(kind, profile, entries, 0,
                            self.rng.choice(["playing", "playing", "paused", "stopped"]),
                            self.rng.choice([0, 83000, 999, -1, 245000, 2147483647,
                                             -2147483648, self.rng.randint(-10 ** 6, 10 ** 7)]),
                            self.rng.choice([None, None, 0, -1, 3725, 2147483647]),
                            self.rng.choice([44, 48, 22, 0, -1, 999, 1000, 44100, 48000,
                                             2147483647]),
                            self.rng.choice([128, 320, 0, -1, 2147483647]))
        setup.index = self.rng.randrange(len(setup.entries)) if setup.entries else -1
        if not setup.entries:
            setup.playback = "stopped"  # a player with nothing to play starts stopped
        if self.rng.random() < SLOW_SHARE:
            setup.answer_ms = self.rng.choice(SLOW_ANSWER_MS)
        elif kind == "winamp2" and self.slow_songs and self.rng.random() < SLOW_FOLDER_SHARE:
            # Kept apart from slow answers: those run a call's second out before any file.
            setup.slow_folder = True
            # Half of them make the plug-in read the playlist: a later song tag of the line
            # then finds its first piece (the install directory's paths.ini) refused.
            setup.titles_differ = self.rng.random() < 0.5
            setup.entries = [(self.rng.choice(self.slow_songs), artist, title, seconds)
                             if self.rng.random() < SLOW_FOLDER_ENTRY else
                             (path, artist, title, seconds)
                             for path, artist, title, seconds in setup.entries]
        if not setup.slow_folder:
            self.last_entries = setup.entries
        if profile == "winamp5":
            # Its paths.ini in the install directory names the playlist folder: rooted, or
            # taken from the install directory. The file stays when the player goes.
            if self.rng.random() < 0.5:
                setup.inidir = self.win("Lists5")
            else:
                setup.inidir, setup.m3udir = self.win("Ini5"), "Lists"
        return setup

    # -- the settings file shared with others

    def settings_event(self, number, facts):
        """Another window saves over SongTicker.dat, a program removes it, a second process
        holds it for a line or a few (most of them template changes), files are put beside
        it, or a host of the same id writes under its temporary names during a template
        change. Returns the number of the last line so far."""
        roll = self.rng.random()
        if roll < 0.35:
            # As the plug-in saves: whole, under another name first.
            yield OtherWindowSaves(hostile(self.rng, 4095) + "\0" + hostile(self.rng, 4095) +
                                   "\0")
        elif roll < 0.40:
            yield ProgramRemoves()
        elif roll < 0.70:
            if facts.settings_file_exists():
                yield Hold()
                for _ in range(self.rng.randint(1, 4)):
                    number += 1
                    line = self.setting_line() if self.rng.random() < 0.6 else self.chat_line()
                    yield Line(number, line)
                yield Release()
        elif roll < 0.92:
            yield Plant(self.leftovers(facts.pid))
        else:
            count = PENDING_ATTEMPTS if self.rng.random() < 0.3 else self.rng.randint(1, 15)
            yield SameIdWrites(count)
            number += 1
            yield Line(number, self.setting_line())
            yield SameIdEnds()
        return number

    def leftovers(self, pid):
        """Files beside the settings file: temporary files that killed hosts left (stale:
        eleven minutes to a month old; of another id or of this one's, which ids are reused),
        one another host is writing now (fresh), and names, a folder and a read-only file
        that are none of the plug-in's to remove."""
        made = []
        for _ in range(self.rng.randint(1, 3)):
            other = self.rng.randrange(0x10000000, 1 << 32)
            kind = self.rng.choice(["stale", "stale", "fresh", "own stale", "other name",
                                    "folder", "read-only"])
            attempt = self.rng.randrange(256 if kind == "stale" else PENDING_ATTEMPTS)
            name = harness.temporary_name(pid if kind == "own stale" else other, attempt)
            if kind == "other name":
                name = self.rng.choice(["SongTicker.tmp", name.lower(), name + "0",
                                        name[:-1], name + ".bak", "ST%07X.t00" % (other >> 4)])
            age = self.rng.uniform(0, 300) if kind == "fresh" else \
                self.rng.uniform(LEFTOVER_AGE + 60, 30 * 86400)
            made.append((kind, name, age))
        return made

    # -- lines

    def command_word(self):
        roll = self.rng.random()
        if roll < 0.40:
            word = self.rng.choice(OWN_WORDS)
        elif roll < 0.85:
            word = self.rng.choice(TRANSPORT_WORDS)
        else:
            word = self.rng.choice(OTHER_WORDS)
        if self.rng.random() < 0.2:
            word = "".join(c.upper() if self.rng.random() < 0.5 else c for c in word)
        return word

    def argument(self, longest, forbid=""):
        """An argument or template text; now and then one that a song field begins."""
        if self.rng.random() < 0.15:
            tag = self.rng.choice(["%title", "%artist", "%songname", "%filename", "%basename",
                                   "%TITLE"])
            return tag + (hostile(self.rng, longest - 20, forbid) if self.rng.random() < 0.5
                          else "")
        return hostile(self.rng, longest, forbid)

    def setting_line(self):
        word = self.rng.choice(["/xstsetsong", "/xstsetnick"])
        return word + " " + (self.argument(600) or "x")

    def file_template(self, forbid=""):
        """A short hostile template with a tag that shows the song's file."""
        return (hostile(self.rng, 40, forbid) + " " +
                self.rng.choice(["%fsize", "%filename", "%basename", "%FSIZE"]) + " " +
                hostile(self.rng, 40, forbid))

    def file_line(self):
        """A line that looks at the song's file, mostly: "/xstsendsong"; "/xstsong" or
        "/xstnick" with a template that shows the file; a message of two to four song tags
        that show it, so that the later ones come while the first one's open may still run;
        else any line."""
        roll = self.rng.random()
        if roll >= FILE_LINE_SHARE:
            return self.chat_line()
        if roll < 0.15:
            return self.rng.choice(["/xstsendsong", "/XSTSENDSONG"])
        if roll < 0.35:
            return self.rng.choice(["/xstsong", "/xstnick"]) + " " + self.file_template()
        parts = []
        for _ in range(self.rng.randint(2, 4)):
            if self.rng.random() < 0.5:
                parts.append(hostile(self.rng, 60, "(!"))
            tag = self.rng.choice(["(!XSONG", "(!xsong"])
            text = self.file_template(")(!") if self.rng.random() < 0.8 else \
                self.argument(200, ")(!")
            parts.append(tag + text + ")")
        line = "".join(parts)
        if line.startswith(("/", "#!")):
            line = "m" + line
        return line

    def chat_line(self, calm=False, one_tag=False):
        """One line; calm lines ask a hung player at most once; a one_tag line has at most
        one song tag (one call), so a slow player has caught up before the next asks."""
        if self.rng.random() < 0.55:
            word = self.command_word()
            if calm and fold(word) == "/xstsendsong" and self.active().kind != "winamp2":
                word = "/xstsong"  # query 120 to a silent player waits ten seconds
            if self.rng.random() < 0.5:
                return word
            return word + " " + self.argument(9000)
        parts = []
        inner = ")(!" if calm else ")"
        for _ in range(1 if calm or one_tag else self.rng.randint(1, 4)):
            if self.rng.random() < 0.7:
                parts.append(hostile(self.rng, 300, "(!"))
            roll = self.rng.random()
            tag = self.rng.choice(["(!XSONG", "(!xsong", "(!XSong"])
            if roll < 0.3:
                parts.append(tag + ")")
            elif roll < 0.9:
                parts.append(tag + self.argument(4200, inner) + ")")
            else:
                parts.append(tag + self.argument(9000, inner))
                break
        line = "".join(parts)[:9000]
        if fold(line).count(fold(SONG_TAG)) > 9:  # each tag asks the player afresh
            line = line.replace("(!", "(?")
        if line.startswith(("/", "#!")):
            line = "m" + line
        return line

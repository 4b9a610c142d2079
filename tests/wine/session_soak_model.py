"""What the plug-in must give when the media session is its player: the song text of a
template from what fakemediaapp publishes, the nick, and the no-player answers; and the app's
state as its transport commands leave it (tools/media-app's rules), with the times that
%elapsed depends on kept as windows of wall-clock time, since the app takes its own clock at
moments the run can only bracket.

Texts are Python str decoded with latin-1, one character a byte of code page 1252, as
harness keeps them."""

import math

import harness
from harness import NICK_BOX, NOT_FOUND, TRANSPORT_BOX, readable

MEDIA_SESSION_BOX = harness.BOX % harness.TEXTS["transport_media_session_box"]
SONG_HELP_BOX = harness.SONG_HELP_BOX
NICK_HELP_BOX = harness.NICK_HELP_BOX
DEFAULT_TEMPLATE = harness.DEFAULT_TEMPLATE

HOST_WIDTH = 4096      # the host's result buffer, NUL included
TEMPLATE_WIDTH = 4096  # each template
NAME_WIDTH = 2048      # the saved display name
NICK_LIMIT = 120       # a nick of this many characters or more is cut and "..." put after it
ARTIST_WIDTH = 600     # the song's artist field, NUL included
TITLE_WIDTH = 640      # the song's title field

TRANSPORT = {"/xstplay": "play", "/xstpause": "pause", "/xststop": "stop", "/xstnext": "next",
             "/xstprev": "previous"}
NO_COUNTERPART = ("/xstopenfile", "/xstopenurl")
SONG_TAG = "(!XSONG"

PLAYING, PAUSED, STOPPED = 4, 5, 3
STATES = {"playing": PLAYING, "paused": PAUSED, "stopped": STOPPED}

# Slack around a bracketed moment, in seconds: Wine's clock and this one are the same
# (CLOCK_REALTIME), the slack is for the moments between reading it and acting.
CLOCK_SLACK = 0.05


def fold(text):
    """Letters A to Z to lower case, nothing else: the plug-in's case-blind compare."""
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


def ansi_units(text):
    """text as WideCharToMultiByte gives it in code page 1252 under Wine: each UTF-16 unit
    its byte, '?' for one the code page lacks (a surrogate pair's two units each)."""
    out = []
    for unit in range(0, len(text.encode("utf-16-le")), 2):
        code = int.from_bytes(text.encode("utf-16-le")[unit:unit + 2], "little")
        try:
            out.append(chr(code).encode("cp1252").decode("latin-1"))
        except (UnicodeEncodeError, ValueError):
            out.append("?")
    return "".join(out)


def minutes(seconds):
    return "%d:%02d" % (seconds // 60, seconds % 60)


TAG_NAMES = [("%%", None), ("%artist", "artist"), ("%title", "title"), ("%length", "length"),
             ("%songname", "songname"), ("%khz", "khz"), ("%kbit", "kbit"),
             ("%elapsed", "elapsed"), ("%filename", "filename"), ("%basename", "basename"),
             ("%fsize", "fsize")]


def template_pieces(template):
    """The template as the expander reads it: (text, None) for plain text, (tag, name) for a
    tag, name its field or "" for "%%"; a tag is taken from the start of the word after a
    '%' (up to the next space), so "%titleX" is the title and "X"."""
    copy = template + " "
    pieces = []
    segment = 0
    percent = copy.find("%")
    while percent != -1:
        space = copy.find(" ", percent)
        pieces.append((copy[segment:percent], None))
        candidate = fold(copy[percent:space])
        match = next((t for t in TAG_NAMES if candidate.startswith(t[0])), None)
        if match:
            pieces.append((match[0], match[1] or ""))
            segment = percent + len(match[0])
        else:
            pieces.append((copy[percent:space], None))
            segment = space
        percent = copy.find("%", segment + 1)
    pieces.append((copy[segment:], None))
    return pieces


def expansion(template, fields, chat):
    """template with fields (name -> text) put in, cut to the host's width; in chat text a
    leading '/' that a field put there gets a space before it, so that a song never types a
    host command."""
    out, first_from_song = "", None
    for text, name in template_pieces(template):
        piece = text if name is None else "%" if name == "" else fields[name]
        if piece and first_from_song is None:
            first_from_song = name not in (None, "")
        out += piece
    out = out[:-1][:HOST_WIDTH - 1]  # the space put after the template
    if chat and first_from_song and out.startswith("/"):
        out = (" " + out)[:HOST_WIDTH - 1]
    return out


def uses_elapsed(template):
    return any(name == "elapsed" for _, name in template_pieces(template))


def host_result(text):
    """songticker-host's result line for a finished text."""
    if text == "":
        return "none: empty"
    if fold(text[:6]) == "/nick ":
        return "nick: " + readable(text[6:])
    if fold(text[:10]) == "/dropfile ":
        return "dropfile: " + readable(text[10:])
    return "send: " + readable(text)


def split_message(line):
    """The host's cut of a message: ("text", t) and ("tag", t) parts, a tag from "(!XSONG" in
    any letter case to the next ")" or the end of the line."""
    parts, at = [], 0
    folded, needle = fold(line), fold(SONG_TAG)
    while at < len(line):
        tag = folded.find(needle, at)
        if tag < 0:
            parts.append(("text", line[at:]))
            break
        parts.append(("text", line[at:tag]))
        close = line.find(")", tag)
        end = len(line) if close < 0 else close + 1
        parts.append(("tag", line[tag:end]))
        at = end
    return parts


def long_title(title, length):
    """fakemediaapp's --title-length: title repeated with a space between, cut to length
    UTF-16 units (the songs that take it lie in the Basic Multilingual Plane)."""
    out = ""
    while len(out) < length:
        out += (" " if out else "") + title
    return out[:length]


class Window:
    """A moment known to lie between lo and hi (time.time() values)."""

    def __init__(self, lo, hi):
        self.lo, self.hi = lo, hi


class AppState:
    """What fakemediaapp publishes, as far as the run can know it: the songs (artist, title,
    album, seconds), the one playing, the status, and the position as a window of seconds
    at the moment of the last update, itself a window."""

    def __init__(self, songs, index, status, position_s, started):
        self.songs, self.index, self.status = list(songs), index, status
        self.position = (position_s, position_s)
        self.updated = started

    def song(self):
        return self.songs[self.index]

    def is_player(self):
        """A session with a non-empty title is the player."""
        return self.song()[1] != ""

    def carry(self, action, when):
        """The app carries out action at a moment in the window when; whether it did (next
        and previous at either end of the songs do nothing)."""
        if action in ("next", "previous"):
            step = 1 if action == "next" else -1
            if not 0 <= self.index + step < len(self.songs):
                return False
            self.index += step
            self.position = (0.0, 0.0)
            self.status = PLAYING
        elif action == "play":
            self.status = PLAYING
        elif action == "pause":
            if self.status == PLAYING:
                self.position = (self.position[0] + when.lo - self.updated.hi,
                                 self.position[1] + when.hi - self.updated.lo)
            self.status = PAUSED
        elif action == "stop":
            self.status = STOPPED
            self.position = (0.0, 0.0)
        self.updated = when
        return True

    def describe(self):
        """The end of the app's log line for a command it carried out."""
        return "index=%d status=%d" % (self.index, self.status)

    def elapsed_texts(self, asked):
        """Every %elapsed the plug-in may show when it reads the song within the window
        asked: the position, carried on while playing, in whole seconds, never past a
        length that is known."""
        lo, hi = self.position
        if self.status == PLAYING:
            lo += asked.lo - self.updated.hi
            hi += asked.hi - self.updated.lo
        lo, hi = max(0.0, lo - CLOCK_SLACK), hi + CLOCK_SLACK
        seconds = self.song()[3]
        texts = []
        for whole in range(int(math.floor(lo)), int(math.floor(hi)) + 1):
            shown = min(whole, seconds) if seconds > 0 else whole
            if minutes(shown) not in texts:
                texts.append(minutes(shown))
        return texts

    def fields(self, elapsed):
        artist, title, _, seconds = self.song()
        artist = ansi_units(artist)[:ARTIST_WIDTH - 1]
        title = ansi_units(title)[:TITLE_WIDTH - 1]
        return {"artist": artist, "title": title, "songname": artist + " - " + title,
                "length": minutes(seconds), "elapsed": elapsed, "khz": "0", "kbit": "0",
                "filename": "", "basename": "", "fsize": "0.00"}


class Expected:
    """What one line must give: its boxes, and the result lines any one of which is right
    (more than one only where %elapsed falls near a second's turn); the transport action the
    app must get, if any."""

    def __init__(self, boxes, results, action=None):
        self.boxes, self.results, self.action = boxes, results, action


class Plugin:
    """The plug-in's own state that the lines change: the two templates and the display
    names."""

    def __init__(self, advert, nick, name):
        self.advert, self.nick = advert, nick
        self.display, self.saved = name, name

    def song_texts(self, template, app, asked, chat):
        """Every text template may expand to for the app's song read within asked."""
        if not uses_elapsed(template):
            return [expansion(template, app.fields(""), chat)]
        return [expansion(template, app.fields(e), chat) for e in app.elapsed_texts(asked)]

    def expect(self, line, app, asked):
        """What line gives with app (an AppState, or None when the session gives no player:
        no app, no session, a hostile mode) read within asked."""
        player = app if app is not None and app.is_player() else None
        if not line.startswith("/"):
            texts = [""]
            for part, text in split_message(line):
                if part == "text":
                    texts = [t + text for t in texts]
                    continue
                if player is None:
                    texts = [t + NOT_FOUND for t in texts]
                    continue
                rest = text[len(SONG_TAG):]
                template = (self.advert or DEFAULT_TEMPLATE) if rest == ")" else \
                    rest[:-1] if rest.endswith(")") else rest
                texts = [t + s for t in texts for s in self.song_texts(template, player, asked,
                                                                         True)]
            return self.settle(texts)
        word, _, argument = line.partition(" ")
        word = fold(word)
        if word in TRANSPORT:
            if player is None:
                return Expected([TRANSPORT_BOX], ["none: unchanged"])
            return Expected([], ["none: unchanged"], TRANSPORT[word])
        if word in NO_COUNTERPART:
            return Expected([TRANSPORT_BOX if player is None else MEDIA_SESSION_BOX],
                            ["none: unchanged"])
        if word == "/xstsong":
            if player is None:
                return Expected([], ["send: " + readable(NOT_FOUND)])
            template = argument or self.advert or DEFAULT_TEMPLATE
            return self.settle(self.song_texts(template, player, asked, True))
        if word == "/xstsendsong":
            # The session has no file: nothing is sent; with no player, the note.
            return Expected([], ["none: unchanged" if player else "send: " + readable(NOT_FOUND)])
        if word == "/xstnick":
            self.saved = self.display[:NAME_WIDTH - 1]
            if player is None:
                return Expected([NICK_BOX], ["none: unchanged"])
            template = argument or self.nick or DEFAULT_TEMPLATE
            nicks = [n[:NICK_LIMIT] + "..." if len(n) >= NICK_LIMIT else n
                     for n in self.song_texts(template, player, asked, False)]
            # The display name becomes the one the host took (took()).
            return Expected([], ["nick: " + readable(n) for n in nicks])
        if word == "/xstoldnick":
            self.display = self.saved
            return Expected([], ["nick: " + readable(self.saved)])
        if word in ("/xstsetsong", "/xstsetnick"):
            if argument == "":
                return Expected([SONG_HELP_BOX if word == "/xstsetsong" else NICK_HELP_BOX],
                                ["none: empty"])
            if word == "/xstsetsong":
                self.advert = argument[:TEMPLATE_WIDTH - 1]
            else:
                self.nick = argument[:TEMPLATE_WIDTH - 1]
            return Expected([], ["none: empty"])
        return Expected([], ["unhandled: " + readable(line)])

    @staticmethod
    def settle(texts):
        results = []
        for text in texts:
            result = host_result(text)
            if result not in results:
                results.append(result)
        return Expected([], results)

    def took(self, result):
        """The host printed result: a "nick: " result makes its text the display name (the
        session's texts and the templates hold no control bytes, so it reads as it is)."""
        if result.startswith("nick: "):
            self.display = result[len("nick: "):]

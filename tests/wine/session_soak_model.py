"""What the plug-in must give when the media session is its player: the song text of a
template from what fakemediaapp publishes, the nick, and the no-player answers; and the app's
state as its transport commands leave it (tools/media-app's rules), with the times that
%elapsed depends on kept as windows of wall-clock time, since the app takes its own clock at
moments the run can only bracket.

Texts are Python str decoded with latin-1, one character a byte of code page 1252, as
harness keeps them."""

import math

import harness
import soak_model
# The expander, the widths and the host's cut of a message are the soak's model's: one
# model of the plug-in's text for both soaks.
from soak_model import (ARTIST_WIDTH, NAME_WIDTH, NICK_LIMIT, SONG_TAG, TEMPLATE_WIDTH,
                        TITLE_WIDTH, fold, host_action, minutes, split_message,
                        template_pieces)
from harness import NICK_BOX, NOT_FOUND, TRANSPORT_BOX, readable

MEDIA_SESSION_BOX = harness.BOX % harness.TEXTS["transport_media_session_box"]
SONG_HELP_BOX = harness.SONG_HELP_BOX
NICK_HELP_BOX = harness.NICK_HELP_BOX
DEFAULT_TEMPLATE = harness.DEFAULT_TEMPLATE


TRANSPORT = {"/xstplay": "play", "/xstpause": "pause", "/xststop": "stop", "/xstnext": "next",
             "/xstprev": "previous"}
NO_COUNTERPART = ("/xstopenfile", "/xstopenurl")

PLAYING, PAUSED, STOPPED = 4, 5, 3
STATES = {"playing": PLAYING, "paused": PAUSED, "stopped": STOPPED}

# Slack around a bracketed moment, in seconds: Wine's clock and this one are the same
# (CLOCK_REALTIME), the slack is for the moments between reading it and acting.
CLOCK_SLACK = 0.05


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


def expansion(template, fields, chat):
    """template with fields (name -> text) put in, as the soak's model expands it."""
    return soak_model.expansion(template, fields, chat)[0]


def uses_elapsed(template):
    return any(name == "elapsed" for _, name in template_pieces(template))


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
            result = host_action(text)[0]
            if result not in results:
                results.append(result)
        return Expected([], results)

    def took(self, result):
        """The host printed result: a "nick: " result makes its text the display name (the
        session's texts and the templates hold no control bytes, so it reads as it is)."""
        if result.startswith("nick: "):
            self.display = result[len("nick: "):]

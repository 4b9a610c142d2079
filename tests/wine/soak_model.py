"""The soak's one model of the plug-in: what it must answer, as plain Python over
one-byte-a-character str. The functions state its rules (those of
tests/support/reference_model.cpp, restated): expansion, the cut to 4095, the nick cut to 120
and "...", the space before a leading '/' that a song field put into chat text, the caption
cuts, the song tag, the playlist entry, what the player's own answers give, the templates a
start reads and what a save writes over a settings file that other windows share, and which
files beside it a save removes; the cases of tests/data/model_cases.txt hold these and the C++
model to the same answers (check_model_cases.py). Plugin is the plug-in of one host through a
session: what it holds between lines, and for each line the boxes and result it gives,
with the file work of the line: a look at a song on the slow folder runs late, and every
piece of file work handed over after it in the same line is refused."""

import re

from harness import (ADVERT, CONFIG_BOX, DEFAULT_TEMPLATE, NICK_BOX, NICK_HELP_BOX, NOT_FOUND,
                     SEND_FAIL_BOX, SONG_HELP_BOX, TRANSPORT_BOX, readable, temporary_name)

HOST_WIDTH = 4096        # the host's result buffer, NUL included
TEMPLATE_WIDTH = 4096    # each template field
NAME_WIDTH = 2048        # savedNickname
NICK_LIMIT = 120         # a nick of this many characters or more is cut and marked
ARTIST_WIDTH = 600
TITLE_WIDTH = 640
CAPTION_READ = 1199      # GetWindowTextA into 1200 bytes
PIECE = 4095             # one read of the playlist line buffer
ANSWER_BOUND = 1040      # a string of the player's own answers, its terminator within
SETTINGS_READ = 8192     # ReadSettings reads both fields' worth
BYTE_ORDER_MARK = "\xef\xbb\xbf"  # UTF-8's, as one-byte characters
LEFTOVER_AGE = 600       # seconds: an older temporary settings file is a killed host's
PENDING_ATTEMPTS = 16    # temporary names one save may try
CALL_BUDGET_MS = 1000    # what the synchronous messages of one exported call wait in all

TRANSPORT_WORDS = ["/xstplay", "/xststop", "/xstpause", "/xstnext", "/xstprev", "/xstopenfile",
                   "/xstopenurl"]
OWN_WORDS = ["/xlconfig", "/xstsong", "/xstsetsong", "/xstnick", "/xstsetnick", "/xstoldnick",
             "/xstsendsong", "/xstad"]
OTHER_WORDS = ["/xstsongs", "/", "/nick", "/dropfile", "/xst", "/xstplay2", "/hello", "/me"]
SONG_TAG = "(!XSONG"

# ---------------------------------------------------------------------------------------
# The model: the plug-in's results as plain Python over one-byte-a-character str.


def fold(text):
    """Letters A to Z to lower case, nothing else: the plug-in's case-blind compare."""
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


TAG_NAMES = [("%%", None), ("%artist", "artist"), ("%title", "title"), ("%length", "length"),
             ("%songname", "songname"), ("%khz", "khz"), ("%kbit", "kbit"),
             ("%elapsed", "elapsed"), ("%filename", "filename"), ("%basename", "basename"),
             ("%fsize", "fsize")]


def template_pieces(template):
    """The template as the expander reads it: (text, None) for ordinary text, (text, name)
    for a tag, name the song field it shows or "" for "%%" (one '%'); the space put after
    the template is the last text's last character."""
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


FILE_FIELDS = ("filename", "basename", "fsize")


def shows_song_file(template):
    """Whether a tag the expansion replaces shows the song's file: only then is it looked up
    (the player's own answers, query 120, the playlist, the file)."""
    return any(name in FILE_FIELDS for _, name in template_pieces(template))


def expansion(template, song, chat, width=HOST_WIDTH):
    """(text, first character came from a song field) for template, cut to width - 1; in
    chat text a leading '/' that a song field put there gets one space before it."""
    length = 0
    first_from_song = False
    pieces = []

    def put(text, from_song):
        nonlocal length, first_from_song
        if not text:
            return
        if length == 0:
            first_from_song = from_song
        pieces.append(text)
        length += len(text)

    for text, name in template_pieces(template):
        if name is None:
            put(text, False)
        elif name == "":
            put("%", False)
        else:
            put(song[name], True)
    out = "".join(pieces)[:-1]  # the space put after the template
    out = out[:width - 1]
    if chat and first_from_song and out.startswith("/"):
        out = (" " + out)[:width - 1]
    return out, first_from_song


def tag_template(rest, advert):
    """The template of the song tag "(!XSONG" + rest: the stored one for ")" (the default
    while it is empty), else rest without its last character when that is ")", or rest whole
    (a message that ends inside the tag)."""
    if rest == ")":
        return in_use(advert)
    return rest[:-1] if rest.endswith(")") else rest


def caption_title(kind, caption):
    """The caption as read (1199 characters at most), its player suffix cut off: Winamp 3.x
    one character before its last '(', every other kind at its last " - " (one at the very
    start is none)."""
    title = caption[:CAPTION_READ]
    if kind == "winamp3":
        at = title.rfind("(")
        return title[:at - 1] if at > 0 else title
    at = title.rfind(" - ")
    return title[:at] if at > 0 else title


def piece(text, start, count, width):
    if start < 0 or count <= 0 or start >= len(text):
        return ""
    return text[start:start + count][:width - 1]


def caption_pieces(kind, title):
    """(artist, title) cut from the caption's title part where the player separates them:
    Winamp after a leading playlist number (digits, '.' and one more character), at the
    first " - "; MusicMatch "'Title' by Artist" at the first "' by " after the leading "'",
    any other caption by position around its first "by"."""
    if kind in ("winamp2", "winamp3"):
        digits = len(title) - len(title.lstrip("0123456789"))
        rest = title
        if digits and title[digits:digits + 1] == ".":
            if digits + 2 > len(title):
                return "", ""
            rest = title[digits + 2:]
        dash = rest.find(" - ")
        if dash < 0:
            return "", rest[:TITLE_WIDTH - 1]
        return rest[:dash][:ARTIST_WIDTH - 1], rest[dash + 3:][:TITLE_WIDTH - 1]
    quoted = title.find("' by ", 1) if title.startswith("'") else -1
    if quoted > 0:
        return title[quoted + 5:][:ARTIST_WIDTH - 1], title[1:quoted][:TITLE_WIDTH - 1]
    to_end = 0x7FFFFFFF
    by = title.find("by")
    if by < 0:
        return "", title[:TITLE_WIDTH - 1]
    return piece(title, by + 3, to_end, ARTIST_WIDTH), piece(title, 1, by - 3, TITLE_WIDTH)


def entry_title_agrees(before, title):
    """Whether the read just before an entry's (None: there was none) lets the entry stand
    for the song whose caption title is title: a read that is "#EXTINF:" and a ',' after it
    (up to the read's first NUL) must carry the title after that first ',', up to its
    first CR or LF."""
    if before is None:
        return True
    read = before.split("\0")[0]
    if not read.startswith("#EXTINF:"):
        return True
    comma = read.find(",", len("#EXTINF:"))
    if comma < 0:
        return True
    said = read[comma + 1:].split("\r")[0].split("\n")[0]
    return said == title


def playlist_entry(playlist, index, title):
    """The file of entry index, or None (no entry, no file): after a UTF-8 byte-order mark
    that begins the file, reads of at most 4095 characters up to and including a line feed
    (CR LF read as one line feed), each counted unless it begins with '#'; None too when
    the read before the entry's is an "#EXTINF:" line of another title than the caption's
    (title; None: any title stands); then cut at the first NUL, CR and LF."""
    if playlist is None or index < 0:
        return None
    if playlist.startswith(BYTE_ORDER_MARK):
        playlist = playlist[len(BYTE_ORDER_MARK):]
    text = playlist.replace("\r\n", "\n")
    wanted, count, at, last, before = index + 1, 0, 0, None, None
    while count < wanted and at < len(text):
        feed = text.find("\n", at)
        take = min((len(text) if feed < 0 else feed + 1) - at, PIECE)
        before, last = last, text[at:at + take]
        at += take
        if last[0] != "#":
            count += 1
    if count < wanted or (title is not None and not entry_title_agrees(before, title)):
        return None
    return last.split("\0")[0].split("\r")[0].split("\n")[0]


def caption_song_title(title):
    """The caption's title after its leading number "N. " (digits, '.', ' '), when it has
    one: what the player's own title for its entry must equal."""
    digits = 0
    while digits < len(title) and "0" <= title[digits] <= "9":
        digits += 1
    return title[digits + 2:] if digits and title[digits:digits + 2] == ". " else title


# The bytes of code page 1252 that name no character: Windows reads them as the control
# characters of the same number.
UNDEFINED_1252 = (0x81, 0x8D, 0x8F, 0x90, 0x9D)


def answer_units(profile, text):
    """The units a string of the player's own answers takes without its terminator, for a
    text of the ANSI code page: Winamp 2.x answers in its bytes, Winamp 5.x in UTF-16
    units, foobar2000 in UTF-8 bytes."""
    if profile == "winamp2":
        return len(text)
    wide = "".join(chr(b) if b in UNDEFINED_1252 else bytes([b]).decode("cp1252")
                   for b in text.encode("latin-1"))
    return len(wide.encode("utf-8")) if profile == "foobar" else len(wide.encode("utf-16-le")) // 2


def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def minutes(seconds):
    """'%d:%.2d' of seconds / 60 and seconds % 60, C division."""
    q = cdiv(seconds, 60)
    return "%d:%.2d" % (q, seconds - q * 60)


def sample_rate(answer):
    return str(cdiv(answer, 1000) if answer >= 1000 else answer)


def file_templates(data):
    """Both strings of a settings file as read, each cut to its field; either may be
    empty."""
    read = data[:SETTINGS_READ]
    first = read.find("\0")
    advert = (read if first < 0 else read[:first])[:TEMPLATE_WIDTH - 1]
    nick = ""
    if first >= 0:
        nick = read[first + 1:].split("\0")[0][:TEMPLATE_WIDTH - 1]
    return advert, nick


def templates_of(data):
    """What ReadSettings makes of a settings file: both strings cut to their fields, an
    empty one the default."""
    advert, nick = file_templates(data)
    return advert or DEFAULT_TEMPLATE, nick or DEFAULT_TEMPLATE


def start_templates(file, readable):
    """(advert, nick, unread) as a start holds them from the settings file file (None: there
    is none): its templates as templates_of gives them; with no file two empty ones; with a
    file that cannot be read (readable false) two empty ones and the file unread, to be read
    again when a song text is first made."""
    if file is None:
        return "", "", False
    if not readable:
        return "", "", True
    advert, nick = templates_of(file)
    return advert, nick, False


def reread(advert, advert_set, nick, nick_set, unread, file, readable):
    """(advert, nick, unread) held after a song text is made for a player found, with the
    settings file as it is then (None: there is none; readable false: it cannot be read): an
    unread file that can be read gives each template this process did not set, as
    templates_of gives it, and is read no more; a missing one is looked for no more (the
    defaults serve for the session); one that still cannot be read stays unread. A file
    that was missing at the start is never read."""
    if unread and file is None:
        unread = False
    if unread and readable:
        file_advert, file_nick = templates_of(file)
        advert = advert if advert_set else file_advert
        nick = nick if nick_set else file_nick
        unread = False
    return advert, nick, unread


def in_use(template):
    """The template a song text takes for one held: the default while it is empty."""
    return template or DEFAULT_TEMPLATE


def saved_file(file, readable, advert, advert_set, nick, nick_set):
    """What a save writes over the settings file file (None: there is none), or None when
    it writes none: a template this process set as it holds it; one it did not set as the
    file gives it, an empty one the default unless the held one is empty too (as held when
    there is no file); nothing when such a template must come from a file that is there but
    cannot be read (readable false). The platform's part (a replace that is refused, no
    temporary name free) is the caller's."""
    if file is not None and not (advert_set and nick_set):
        if not readable:
            return None
        file_advert, file_nick = file_templates(file)
        if not advert_set:
            advert = file_advert or (DEFAULT_TEMPLATE if advert else "")
        if not nick_set:
            nick = file_nick or (DEFAULT_TEMPLATE if nick else "")
    return advert + "\0" + nick + "\0"


def size_text(size):
    """%fsize of a file of size bytes, from its 64-bit size: a song of 2 GiB or more shows
    its real size."""
    return "%.2f" % (size * 2.0 ** -20)


def starts_with_command(text, command):
    return fold(text[:len(command)]) == command


def host_action(text):
    """songticker-host's line for a finished text, and the display name it then takes."""
    if text == "":
        return "none: empty", None
    if starts_with_command(text, "/nick "):
        return "nick: " + readable(text[6:]), text[6:]
    if starts_with_command(text, "/dropfile "):
        return "dropfile: " + readable(text[10:]), None
    return "send: " + readable(text), None


def split_message(line):
    """songticker-host's cut of a message: ("text", t) and ("tag", t) parts, a tag from
    "(!XSONG" in any letter case to the next ")" or the end of the line."""
    parts, at = [], 0
    folded = fold(line)
    needle = fold(SONG_TAG)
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


# ---------------------------------------------------------------------------------------
# The files beside the settings file.


# The names the plug-in gives its temporary settings files, for some process id and
# attempt: "ST", eight upper-case hex digits, ".t" and two more; the case counts.
PENDING_NAME = re.compile(r"ST[0-9A-F]{8}\.t[0-9A-F]{2}")


def pending_name(name):
    """Whether name is one of the plug-in's temporary settings files' (PENDING_NAME)."""
    return PENDING_NAME.fullmatch(name) is not None


def leftover_removed(name, folder_or_read_only, age):
    """Whether a save removes a file beside the settings file before it writes: one of the
    plug-in's temporary names, neither a folder nor read-only, last written more than
    LEFTOVER_AGE seconds ago (a killed host's)."""
    return pending_name(name) and not folder_or_read_only and age > LEFTOVER_AGE


def name_free(pid, taken):
    """Whether a save of process pid finds one of its PENDING_ATTEMPTS temporary names free
    of the names taken beside the settings file (else it writes nothing)."""
    return any(temporary_name(pid, a) not in taken for a in range(PENDING_ATTEMPTS))


# ---------------------------------------------------------------------------------------
# The player's answers within one exported call.


class CallAnswers:
    """The synchronous queries one exported call sends a player, in order, within the
    call's CALL_BUDGET_MS: a player that answers answer_ms after each query came (0: at
    once) has each answered while its answer comes before the second is spent; the query
    whose wait the second ends is sent (the player takes it and does what it does, such as
    writing its playlist for query 120) but not had, and nothing more is sent in the call.
    A hung player takes nothing, and the first query's wait runs out. The caption read is
    no message and costs nothing. The answer_ms of a session keep every answer 200 ms or
    more away from the second's end, so the count does not hang on Wine's timing."""

    def __init__(self, player):
        self.hung = player.hung
        self.answer_ms = player.setup.answer_ms
        self.asked = 0        # queries sent so far
        self.silent = False   # a wait ran out: nothing more is sent
        self.ran_out = False  # a query was sent and its answer not had

    def ask(self):
        """(had, taken) for the next query: whether its answer is had, and whether the
        player takes it (it was sent to a player that answers, in time or late)."""
        if self.silent:
            return False, False
        self.asked += 1
        if self.hung or self.asked * self.answer_ms >= CALL_BUDGET_MS:
            self.silent = self.ran_out = True
            return False, not self.hung
        return True, True

    def had(self):
        return self.ask()[0]


# ---------------------------------------------------------------------------------------
# The plug-in of one host through a session: what it holds between lines and what it
# answers for each.


class Expected:
    """What the plug-in gives for one chat line, as songticker-host prints it: boxes (each
    box line without "box: ", in order) and result (the one result line); chat, for the text
    of "/xstsong" or of a message: (the text, whether song data began it, whether it is one
    result, where a message joins several), else None; saves: a template changed, so a save
    follows (Plugin.save); posted: the command reached the player by posted messages, which
    it takes after the host has answered."""

    def __init__(self, boxes, result, chat=None, saves=False, posted=False):
        self.boxes, self.result, self.chat = boxes, result, chat
        self.saves, self.posted = saves, posted


class Plugin:
    """The plug-in as one host holds it through a session: its templates, the templates it
    set, the display names, and the settings file and playlists as they stand, over a world
    of songs ({Windows path: size}, the regular files there are that open at once), slow
    (the songs on the slow folder, the same way: regular files too, whose opens outlast the
    plug-in's wait, so that their sizes are never shown) and winamp_dir (the install
    directory the registry names).

    A player is one as the runner keeps it: .hung, and .setup, the PlayerSetup of
    soak_generator (kind, profile, entries, index, caption(), answers(), playlist(),
    carry()); None when no player runs."""

    def __init__(self, songs, winamp_dir, name, slow=None):
        self.songs, self.winamp_dir = songs, winamp_dir
        # The songs on the slow folder: every look at one runs late. While
        # such a look is still in flight (late), every piece of file work handed over is
        # refused; the run lets it end before the next line. The looks that ran late (at
        # most one a line) and the pieces refused meanwhile, by what they were.
        self.slow = dict(slow or {})
        self.late = False
        self.slow_opens = 0
        self.refused = {}
        # The playlist files as the players wrote them, by folder (lower case), and the
        # folder that a Winamp 5.x's paths.ini in the install directory names (None: none).
        self.playlists = {}
        self.playlist_folder = None
        # The settings file (None: there is none), the templates held (empty while no file
        # gave one) and those this process set since its start, whether the file is unread
        # (there at the start but held), the display name and the one "/xstnick" saved.
        self.file = None
        self.advert = self.nick = ""
        self.advert_set = self.nick_set = False
        self.unread = False
        self.display = self.saved = name
        # Calls in which a query's wait ran out (the player still works on it a while), and
        # the playlist entries found at the player's index by whether the title of the
        # information line before them agrees with the caption's.
        self.waits_run_out = 0
        self.entry_titles = {}

    def start(self, file, held):
        """The host starts with file as the settings file (None: there is none); held:
        another process holds it meanwhile, so the start reads nothing, the templates stay
        empty and the file unread."""
        self.file = file
        self.advert, self.nick, self.unread = start_templates(file, not held)

    def in_use(self, held):
        """(advert, nick) that a song text for a player found takes, the settings file read
        again first when it is unread (held: another process holds it now)."""
        self.advert, self.nick, self.unread = reread(self.advert, self.advert_set, self.nick,
                                                     self.nick_set, self.unread, self.file,
                                                     not held)
        return in_use(self.advert), in_use(self.nick)

    def player_starts(self, setup):
        """A Winamp 5.x writes its paths.ini into the install directory: the playlist folder
        it names is the one read from then on, also after the player has gone."""
        if setup.profile == "winamp5":
            self.playlist_folder = (self.winamp_dir + "\\" + setup.m3udir if setup.m3udir
                                    else setup.inidir)

    def save(self, held, free):
        """A save as WriteSettings makes it, the stale leftovers beside the file removed
        (leftover_removed): nothing is written without a temporary name free (free false),
        nor over a file another process holds (a template to take from it cannot be read,
        and the replace is refused); else the file is what saved_file gives."""
        written = saved_file(self.file, not held, self.advert, self.advert_set, self.nick,
                             self.nick_set)
        if written is not None and free and not held:
            self.file = written

    # -- the song

    def song_fields(self, player, template):
        """The song as GatherSongInfo gathers it from player for template, in one exported
        call (its CallAnswers), and the playlist it made the player write on the way: the
        song's file only for a template that shows it, then the four status queries, each
        answer not had 0."""
        setup = player.setup
        answers = CallAnswers(player)
        artist, title = caption_pieces(setup.kind, caption_title(setup.kind, setup.caption()))
        f = {"artist": artist, "title": title, "songname": artist + " - " + title,
             "filename": "", "basename": "", "fsize": ""}
        if setup.kind == "winamp2" and shows_song_file(template):
            entry = self.song_file(player, answers)
            size = 0
            if entry is not None:
                # The names come from the player or the playlist; only the size needs the file.
                f["filename"] = entry
                f["basename"] = entry[entry.rfind("\\") + 1:]
                size = self.look(entry) or 0
            f["fsize"] = size_text(size)
        status = [answer if answers.had() else 0 for answer in setup.answers()]
        position, length, khz, kbps = status
        f.update(elapsed=minutes(cdiv(position, 1000)), length=minutes(length),
                 khz=sample_rate(khz), kbit=str(kbps))
        self.note_call(answers)
        return f

    def note_call(self, answers):
        if answers.ran_out:
            self.waits_run_out += 1

    def own_answer(self, player, answers):
        """The song's file as the Winamp window's own answers give it, or None when the
        plug-in cannot trust them (or did not have them) and searches the playlist: the
        version, then Winamp 5.x the index (125), the wide file (214) and title (213);
        foobar2000 0xF00B and its playing item (211, 212); Winamp 2.x 0xF00B, 125, 211 and
        212. A file is asked only at an index (an empty playlist has none), a title only
        after a file that is a string of one unit or more within ANSWER_BOUND; the title
        must be such a string too, and the caption's (a player whose titles_differ names
        another)."""
        setup = player.setup
        if setup.kind != "winamp2":
            return None
        if not answers.had():  # the version
            return None
        steps = {"winamp5": ("index", "file", "title"), "foobar": ("is foobar", "file", "title"),
                 "winamp2": ("is foobar", "index", "file", "title")}[setup.profile]
        for step in steps:
            if not answers.had():
                return None
            if step == "index" and not setup.entries:
                return None  # 125 answers -1
            if step == "file":
                if not setup.entries:
                    return None  # foobar2000 with nothing to play: no address
                path, artist, title, _ = setup.entries[setup.index]
                said = artist + " - " + title + (" (another song)" if setup.titles_differ
                                                 else "")
                if not self.answer_string(setup.profile, path):
                    return None
        if not self.answer_string(setup.profile, said):
            return None
        shown = caption_song_title(caption_title(setup.kind, setup.caption()))
        return path if said == shown else None

    @staticmethod
    def answer_string(profile, text):
        return bool(text) and answer_units(profile, text) < ANSWER_BOUND

    def song_file(self, player, answers):
        """The song's file the plug-in finds: the player's own answer, else the playlist's."""
        own = self.own_answer(player, answers)
        return own if own is not None else self.find_entry(player, answers)

    def find_entry(self, player, answers):
        """The playlist search: query 120 (the index; none once the player fell silent in
        the call, or when this answer is not had; a Winamp-class player that takes the
        query writes its playlist first, into its folder, had or not), then the entry of
        the playlist in the folder the install directory's paths.ini names, else in the
        install directory, when the information line before it agrees."""
        setup = player.setup
        # The install directory's paths.ini is read before query 120: refused, no folder is
        # known, and neither is the player asked.
        if not self.file_piece("paths.ini"):
            return None
        had, taken = answers.ask()
        if taken and setup.kind == "winamp2":
            folder = self.playlist_folder if setup.profile == "winamp5" else self.winamp_dir
            self.playlists[folder.lower()] = setup.playlist()
        if not had or not self.file_piece("playlist"):
            return None
        read = self.playlists.get((self.playlist_folder or self.winamp_dir).lower())
        shown = caption_song_title(caption_title(setup.kind, setup.caption()))
        entry = playlist_entry(read, setup.index, shown)
        if playlist_entry(read, setup.index, None) is not None:
            what = "agrees" if entry is not None else "differs"
            self.entry_titles[what] = self.entry_titles.get(what, 0) + 1
        return entry

    # -- file work: the pieces a command hands the plug-in's file thread, which waits for
    # them at most 0.25 s a command

    def file_piece(self, what):
        """Whether a piece of file work (what: what it reads) runs: not while a look that
        ran late is still in flight, which refuses it at once (the caller goes on as when
        its file cannot be opened)."""
        if self.late:
            self.refused[what] = self.refused.get(what, 0) + 1
            return False
        return True

    def look(self, path):
        """A look at the song's file at path (its type and size), a piece of file work: the
        size of one of the regular files (songs), 0 for any other path; None when the look
        is refused, or runs late because the song is on the slow folder (it is then in
        flight for the rest of the line)."""
        if not self.file_piece("look at the song"):
            return None
        if path in self.slow:
            self.late = True
            self.slow_opens += 1
            return None
        return self.songs.get(path, 0)

    # -- one line

    def expect(self, line, player, held):
        """What the plug-in gives for line (as the host hands it over: without a CR before
        its line feed) with player the one it finds (None: none) and the settings file held
        by another process (held) or not, as an Expected. The line begins with no file work
        in flight: the run lets a look that ran late end first."""
        self.late = False
        if line.startswith("/"):
            return self.command(line, player, held)
        # A message: each song tag replaced by what ParseTag gives.
        message, origin_from_song = "", None
        for part, text in split_message(line):
            if part == "text":
                piece_text, from_song = text, False
            elif player is None:
                piece_text, from_song = NOT_FOUND, False
            else:
                advert, _ = self.in_use(held)
                template = tag_template(text[len(SONG_TAG):], advert)
                piece_text, from_song = expansion(template, self.song_fields(player, template),
                                                  True)
            if message == "" and piece_text:
                origin_from_song = from_song
            message += piece_text
        result, name = host_action(message)
        if name is not None:
            self.display = name
        return Expected([], result, (message, bool(origin_from_song), False))

    def command(self, line, player, held):
        word, _, argument = line.partition(" ")
        folded = fold(word)
        if folded in TRANSPORT_WORDS:
            if player is None:
                return Expected([TRANSPORT_BOX], "none: unchanged")
            # A player that answers carries the command out; Winamp 3.x and MusicMatch are
            # told by posted messages.
            if player.hung:
                return Expected([], "none: unchanged")
            player.setup.carry(folded)
            return Expected([], "none: unchanged", posted=player.setup.kind != "winamp2")
        if folded == "/xlconfig":
            return Expected([CONFIG_BOX], "none: empty")
        if folded == "/xstad":
            return Expected([], "send: " + readable(ADVERT))
        if folded in ("/xstsetsong", "/xstsetnick"):
            if argument == "":
                return Expected([SONG_HELP_BOX if folded == "/xstsetsong" else NICK_HELP_BOX],
                                "none: empty")
            if folded == "/xstsetsong":
                self.advert = argument[:TEMPLATE_WIDTH - 1]
                self.advert_set = True
            else:
                self.nick = argument[:TEMPLATE_WIDTH - 1]
                self.nick_set = True
            return Expected([], "none: empty", saves=True)
        if folded == "/xstsong":
            text, from_song = NOT_FOUND, False
            if player is not None:
                advert, _ = self.in_use(held)
                template = argument or advert
                text, from_song = expansion(template, self.song_fields(player, template), True)
            result, name = host_action(text)
            if name is not None:
                self.display = name
            return Expected([], result, (text, from_song, True))
        if folded == "/xstnick":
            self.saved = self.display[:NAME_WIDTH - 1]
            if player is None:
                return Expected([NICK_BOX], "none: unchanged")
            _, stored = self.in_use(held)
            template = argument or stored
            nick, _ = expansion(template, self.song_fields(player, template), False)
            nick = nick_text(nick)
            self.display = nick
            return Expected([], "nick: " + readable(nick))
        if folded == "/xstoldnick":
            self.display = self.saved
            return Expected([], "nick: " + readable(self.saved))
        if folded == "/xstsendsong":
            if player is None:
                return Expected([], "send: " + NOT_FOUND)
            answers = CallAnswers(player)
            entry = self.song_file(player, answers)
            self.note_call(answers)
            if entry is None:
                return Expected([], "none: unchanged")
            # Only a regular file that opened in time is offered: devices, folders, a song
            # on the slow folder get the box. The file is looked at whatever its length.
            offered = self.look(entry) is not None and entry in self.songs
            if len("/dropfile ") + len(entry) + 1 > HOST_WIDTH or not offered:
                return Expected([SEND_FAIL_BOX], "none: unchanged")
            return Expected([], "dropfile: " + readable(entry))
        return Expected([], "unhandled: " + readable(line))


def nick_text(expanded):
    """The display name "/xstnick" sets from its expansion: one of NICK_LIMIT characters or
    more is cut to NICK_LIMIT and "..." put after it."""
    return expanded[:NICK_LIMIT] + "..." if len(expanded) >= NICK_LIMIT else expanded

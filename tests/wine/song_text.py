"""End to end under Wine: the text the plug-in makes of what the player and the host tell
it. Song data that begins with a host command stays chat text; the display name as the host
gives it; the captions of each player cut into artist and title; the status answers (times,
sample rate, bitrate) as they come."""

from harness import NICK_BOX, ansi, results
from scene import (AD_TEMPLATE, ALPHA, NICK_TEMPLATE, PLAYLIST, Song, bare_player,
                   expect_outcomes, host, player, send, write_settings)


def group_song_data_not_a_command(R):
    """A song whose title begins with "/dropfile " or "/nick " is chat text, never a host
    command; a template that begins with "/" itself stays as it is."""
    evil = Song("evil.mp3", "Evil", "/dropfile C:\\Windows\\win.ini", 200, 10)
    nick = Song("nick.mp3", "Sly", "/nick Mallory", 200, 10)
    write_settings("%title", "%title")
    with player("winamp2", songs=[evil, nick]):
        table = [
            ("/xstsong", send(" " + evil.title)),
            ("/xstsong %title", send(" " + evil.title)),
            ("(!XSONG)", send(" " + evil.title)),
            ("(!XSONG%title)", send(" " + evil.title)),
            ("/xstsong /me hears %title", send("/me hears " + evil.title)),
            ("/xstnick", "nick: " + evil.title),
        ]
        run = host([r[0] for r in table] + ["/xstnext", "(!XSONG%title)", "/xstsong",
                                            "/xstsong %songname"])
    expect_outcomes(R, "song data: /dropfile title", run, table)
    rest = [o.result for o in run.outcomes[len(table) + 1:]]
    R.check("song data: /nick title", [send(" " + nick.title), send(" " + nick.title),
                                       send(nick.artist + " - " + nick.title)], rest)
    with player("winamp2", songs=[Song("s.mp3", "/dropfile C:\\x.txt", "T", 1, 1)]):
        run = host(["/xstsong %songname", "(!XSONG%artist)"])
    R.check("song data: /dropfile artist", [send(" /dropfile C:\\x.txt - T"),
                                            send(" /dropfile C:\\x.txt")], results(run))


def group_names(R):
    """The display name: captured at start, refreshed by "/xstnick", restored by
    "/xstoldnick"; converted to the ANSI code page; cut to 2047 bytes."""
    write_settings(AD_TEMPLATE, NICK_TEMPLATE)
    # The user renames himself elsewhere: "/xstoldnick" still gives the name read at
    # start, until "/xstnick" (here with no player: its box, no nick) reads it again.
    run = host(["/xstoldnick", "#!name Carol", "/xstoldnick", "#!name Dave", "/xstnick",
                "/xstoldnick", "#!reads"], name="Bob")
    R.check("names: start, change, refresh", ["nick: Bob", "name: Carol", "nick: Bob",
                                              "name: Dave", "none: unchanged", "nick: Dave",
                                              "reads: 2"], results(run))
    R.check("names: refresh with no player shows its box", [NICK_BOX],
            run.outcomes[4].boxes if len(run.outcomes) > 4 else None)
    run = host(["/xstoldnick"], name="Zo\u00eb \u2603")
    R.check("names: converted to code page 1252", ["nick: " + ansi("Zo\u00eb ?")], results(run))
    run = host(["/xstoldnick"], name="n" * 3000)
    R.check("names: 3000 characters cut to 2047", ["nick: " + "n" * 2047], results(run))
    for option in ("--no-messenger", "--silent-messenger"):
        run = host(["/xstoldnick", "/xstnick", "/xstoldnick"], extra=[option])
        R.check("names: %s" % option, ["nick: ", "none: unchanged", "nick: "], results(run))
        R.check("names: %s: Initialize and Uninitialize" % option,
                (["initialize: 1"], "0"), (run.head, run.uninitialize()))
    # The nick text limit: 119 characters pass, 120 and more are cut to 120 and "...".
    with player("winamp2", songs=[Song("l.mp3", "A", "t" * 300, 1, 1)]):
        run = host(["/xstnick " + "x" * 119, "/xstnick " + "x" * 120, "/xstnick %title",
                    "/xstoldnick"])
    R.check("names: nick length limit", [
        "nick: " + "x" * 119, "nick: " + "x" * 120 + "...", "nick: " + "t" * 120 + "...",
        "nick: " + "x" * 120 + "..."], results(run))


def group_captions_and_status(R):
    """Caption cuts of each player and the status answers as they come."""
    write_settings(AD_TEMPLATE, NICK_TEMPLATE)
    split = "(!XSONG[%artist][%title])"
    cases = [
        ("winamp2", "12. AB-CD - Song - Winamp", "[A][D - Song]"),
        ("winamp2", "No dot here - Winamp", "[][]"),
        ("winamp2", "7. Song Name - Winamp", "[][Song Name]"),
        ("winamp3", "3. Artist - Song (Winamp3)", "[Artist][Song]"),
        ("winamp3", "3. Art-ist - Song (x) (Winamp3)", "[Ar][st - Song (x)]"),
        ("musicmatch", "'Song Name' by Artist Name - MusicMatch Jukebox",
         "[Artist Name][Song Name]"),
        ("musicmatch", "'Baby Love' by The Band - MusicMatch Jukebox",
         "[Love' by The Band][]"),
        ("musicmatch", "No author - MusicMatch Jukebox", "[][No author]"),
    ]
    for kind, caption, want in cases:
        with bare_player(kind, "caption.log", ["--caption", caption]):
            run = host([split])
        R.check("caption %s %r" % (kind, caption), [send(want)], results(run))
    status = "(!XSONG%elapsed|%length|%khz|%kbit)"
    for kind in ("winamp2", "winamp3", "musicmatch"):
        for values, want in (((-1, -1, -1, -1), "0:00|0:-01|-1|-1"),
                             ((245000, 3725, 48, 320), "4:05|62:05|48|320")):
            with bare_player(kind, "status.log", [
                    "--position-ms", str(values[0]), "--length-s", str(values[1]),
                    "--khz", str(values[2]), "--kbps", str(values[3])]):
                run = host([status])
            R.check("status %s %r" % (kind, values), [send(want)], results(run))
    # Winamp 3.x and Winamp 2.x both running: Winamp 3.x is the one used.
    other = Song("other.mp3", "Other", "Winamp Three Song", 100, 10)
    with player("winamp2", name="both2"), player("winamp3", songs=[other], name="both3"):
        run = host(["(!XSONG%title|%filename)", "/xstnext", "#!mark 5"])
    R.check("both players: Winamp 3.x wins", [send("Winamp Three Song|"), "none: unchanged",
                                              "mark: 5 windows=2 taken=2"], results(run))


def group_profile_captions(R):
    """The captions of Winamp 5.x (numbered from 1, " [Paused]" or " [Stopped]" after the
    player's name) and foobar2000 (numbered from 0): artist and title as for Winamp 2.x."""
    write_settings(AD_TEMPLATE, NICK_TEMPLATE)
    split = "(!XSONG[%artist][%title])"
    odd = Song("odd.mp3", "AB-CD", "Song - Mix", 100, 1)
    cases = [  # (player, state, index, caption the player shows, artist and title)
        ("winamp5", "playing", 1, "2. Beta Band - Second Song - Winamp",
         "[Beta Band][Second Song]"),
        ("winamp5", "paused", 1, "2. Beta Band - Second Song - Winamp [Paused]",
         "[Beta Band][Second Song]"),
        ("winamp5", "stopped", 0, "1. Alpha Artist - First Song - Winamp [Stopped]",
         "[Alpha Artist][First Song]"),
        ("winamp5", "paused", 3, "4. AB-CD - Song - Mix - Winamp [Paused]", "[A][D - Song - Mix]"),
        ("foobar", "playing", 0, "0. Alpha Artist - First Song - Winamp",
         "[Alpha Artist][First Song]"),
        ("foobar", "stopped", 1, "1. Beta Band - Second Song - Winamp",
         "[Beta Band][Second Song]"),
        ("winamp2", "paused", 1, "2. Beta Band - Second Song - Winamp",
         "[Beta Band][Second Song]"),
    ]
    for kind, state, index, caption, want in cases:
        with player(kind, songs=PLAYLIST + [odd], index=index, args=["--state", state],
                    name="caption-" + kind) as p:
            run = host([split])
            ready = [l for l in p.log_lines() if l.startswith("ready:")]
        case = "caption %s %s %r" % (kind, state, caption)
        R.check(case + ": shown", True, any(l.endswith('caption="%s"' % caption) for l in ready))
        R.check(case, [send(want)], results(run))


def group_rates(R):
    """The sample rate as the player answers it: kilohertz as it comes, an answer of 1000
    or more taken as hertz (divided by 1000, cut). foobar2000 answers 44100, and -1 for the
    position and the length while stopped."""
    write_settings(AD_TEMPLATE, NICK_TEMPLATE)
    status = "(!XSONG%elapsed|%length|%khz|%kbit)"
    cases = [  # (player, options, expected)
        ("winamp2", ["--khz", "44"], "1:23|4:05|44|128"),
        ("winamp2", ["--khz", "999"], "1:23|4:05|999|128"),
        ("winamp2", ["--khz", "1000"], "1:23|4:05|1|128"),
        ("winamp2", ["--khz", "22050"], "1:23|4:05|22|128"),
        ("winamp2", ["--khz", "44100"], "1:23|4:05|44|128"),
        ("winamp2", ["--khz", "96000"], "1:23|4:05|96|128"),
        ("winamp5", ["--khz", "48"], "1:23|4:05|48|128"),
        ("foobar", [], "1:23|4:05|44|128"),
        ("foobar", ["--khz", "48000"], "1:23|4:05|48|128"),
        ("foobar", ["--state", "stopped"], "0:00|0:-01|44|128"),
    ]
    for kind, options, want in cases:
        with player(kind, songs=[ALPHA], args=options, name="rates"):
            run = host([status])
        R.check("rates: %s %s" % (kind, " ".join(options) or "(as it answers)"), [send(want)],
                results(run))


GROUPS = [
    ("song-data", group_song_data_not_a_command),
    ("names", group_names),
    ("captions", group_captions_and_status),
    ("profile-captions", group_profile_captions),
    ("rates", group_rates),
]

"""End to end under Wine: the two transport commands that open a player's dialog (Open file,
Open url) make the player the foreground window first; the others leave it alone."""

from scene import AD_TEMPLATE, NICK_TEMPLATE, bare_player, host, player, write_settings


def group_bring_to_front(R):
    """"/xstopenfile" and "/xstopenurl" make the player the foreground window first, for
    every kind; the other transport commands leave the foreground alone."""
    write_settings(AD_TEMPLATE, NICK_TEMPLATE)
    for kind in ("winamp2", "winamp5", "foobar", "winamp3", "musicmatch"):
        # Winamp 5.x's Open file dialog closes at once, before the next step.
        with player(kind, name="front-" + kind,
                    args=["--dialog-ms", "0"] if kind == "winamp5" else ()) as target:
            for step, (word, moves) in enumerate((("/xstplay", False), ("/xstopenfile", True),
                                                  ("/xstopenurl", True))):
                # A window of a class no player has holds the foreground before the command.
                with bare_player("winamp2", "bystander.log",
                                 ["--class", "SongTickerBystander", "--activate"]) as bystander:
                    if not bystander.wait_for_log("WM_ACTIVATE wParam=1 lParam=0", 5):
                        R.fail("front %s %s" % (kind, word), "the bystander window never "
                               "became the foreground: %r" % bystander.log_lines())
                        continue
                    mark = 20 + 2 * step
                    run = host(["#!mark %d" % mark, word, "#!mark %d" % (mark + 1)])
                    segment = target.segments().get(mark, [])
                    R.check("front %s %s: result" % (kind, word), "none: unchanged",
                            run.outcomes[1].result if len(run.outcomes) > 1 else None)
                    R.check("front %s %s: player activated" % (kind, word), moves,
                            any(l.startswith("WM_ACTIVATE wParam=1 ") for l in segment))


GROUPS = [
    ("front", group_bring_to_front),
]

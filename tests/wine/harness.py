"""The pieces of the end-to-end suite: the real DLL under Wine, driven through
songticker-host, with fakeplayer standing in for the players.

Every Wine program runs with a bounded wait. Texts cross to and from the Windows side in
the ANSI code page 1252; here they are kept as Python str decoded with latin-1, so that
one character is one byte (ansi() turns a readable str into that form)."""

import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import promised_texts

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build", "win32")
# The DLL under test: SONGTICKER_DLL when set (the packaged one, for instance, or an older
# build, to see a test fail before its mend), else the win32 preset's. The two stand-ins
# always come from the win32 preset.
DLL = os.path.abspath(os.environ.get("SONGTICKER_DLL") or os.path.join(BUILD, "SongTicker.dll"))
HOST = os.path.join(BUILD, "songticker-host.exe")
FAKEPLAYER = os.path.join(BUILD, "fakeplayer.exe")
PROBE = os.path.join(BUILD, "win32-probe.exe")

HOST_TIMEOUT = 60
START_TIMEOUT = 15

RESULT_PREFIXES = ("send", "nick", "dropfile", "none", "unhandled", "error", "mark", "name",
                   "notify", "reads", "pid", "resources", "null", "caption")


def enter_wine_session(script, args):
    """Runs script again, with args, inside scripts/wine-session (one display, one prefix,
    one wineserver) unless this process already runs in one: outside a session it does not
    return."""
    if os.environ.get("SONGTICKER_WINE_SESSION") == "1":
        return
    env = dict(os.environ, SONGTICKER_WINE_SESSION="1")
    session = os.path.join(ROOT, "scripts", "wine-session")
    os.execve(session, [session, "run", sys.executable, os.path.abspath(script)] + list(args),
              env)


def dll_present():
    """Whether the DLL under test is there; when it is not, says so and how to build it."""
    if os.path.isfile(DLL):
        return True
    print("no DLL at %s: build it first (cmake --build --preset win32)" % DLL)
    return False


def ansi(text):
    """A readable str as the bytes the Windows side sees, one character a byte."""
    return text.encode("cp1252").decode("latin-1")


def readable(text):
    """Chat text as songticker-host prints it: control bytes in caret notation."""
    out = []
    for ch in text:
        code = ord(ch)
        if code < 0x20:
            out.append("^" + chr(code + 0x40))
        elif code == 0x7F:
            out.append("^?")
        else:
            out.append(ch)
    return "".join(out)


def readable_box(text):
    """Box text as songticker-host prints it: a line feed as \\n, other control bytes in
    caret notation."""
    return "\\n".join(readable(part) for part in text.split("\n"))


# ---------------------------------------------------------------------------------------
# What the plug-in shows and sends, as songticker-host prints it: the texts are the promised
# texts of tests/data/promised_texts.txt, read as harness is imported; a file that is missing
# or malformed, or lacks one of them, stops the suite at once with what is wrong.

try:
    TEXTS = promised_texts.load()
    BOX = 'caption="%s" text="%%s" buttons=OK' % TEXTS["box_caption"].replace("%", "%%")
    NOT_FOUND = TEXTS["not_found_note"]
    TRANSPORT_BOX = BOX % TEXTS["transport_no_player_box"]
    NICK_BOX = BOX % TEXTS["nick_no_player_box"]
    SEND_FAIL_BOX = BOX % TEXTS["cannot_send_box"]
    CONFIG_BOX = BOX % TEXTS["config_notice"]
    HELP_TAGS = TEXTS["help_tag_lines"].split("\n")
    SONG_HELP_BOX = BOX % readable_box(TEXTS["set_song_help"])
    NICK_HELP_BOX = BOX % readable_box(TEXTS["set_nick_help"])
    ADVERT = TEXTS["advert_line"]
    DEFAULT_TEMPLATE = TEXTS["default_template"]
    # The catalogue: the name, the command rows (description, word, hint) and the tag rows
    # (description, tag), in the host's order.
    PLUGIN_NAME = TEXTS["plugin_name"]
    CATALOGUE_COMMANDS = TEXTS.table("catalogue_commands", 3)
    CATALOGUE_TAGS = TEXTS.table("catalogue_tags", 2)
except promised_texts.Malformed as error:
    sys.exit("promised texts: %s" % error)


def mib(size):
    """%fsize of a file of size bytes."""
    return "%.2f" % (size * 2.0 ** -20)


def extended_playlist(entries):
    """A playlist as the Winamp-class players write it, of entries (path, artist, title,
    seconds)."""
    return "#EXTM3U\r\n" + "".join("#EXTINF:%d,%s - %s\r\n%s\r\n" % (
        seconds, artist, title, path) for path, artist, title, seconds in entries)


class Results:
    """Counts the checks; every failure names the case, what was expected and what came. A
    check that this machine cannot make (a missing kernel feature, say) is skipped with the
    reason: counted apart, never as passed."""

    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.skipped = 0

    def check(self, case, expected, got):
        if expected == got:
            self.passed += 1
            return True
        self.failed += 1
        print("FAIL %s\n     expected: %r\n     got:      %r" % (case, expected, got), flush=True)
        return False

    def fail(self, case, why):
        self.failed += 1
        print("FAIL %s\n     %s" % (case, why), flush=True)

    def skip(self, case, why):
        self.skipped += 1
        print("SKIP %s\n     %s" % (case, why), flush=True)

    def totals(self):
        """The closing line: "N passed, M failed", and ", K skipped" when any was."""
        line = "%d passed, %d failed" % (self.passed, self.failed)
        return line + (", %d skipped" % self.skipped if self.skipped else "")


class Drive:
    """The test's own folder inside the prefix's C: drive, laid anew for every run."""

    def __init__(self, name):
        prefix = os.environ["WINEPREFIX"]
        self.unix_root = os.path.join(prefix, "drive_c", name)
        self.win_root = "C:\\" + name
        if os.path.exists(self.unix_root):
            shutil.rmtree(self.unix_root)
        os.makedirs(self.unix_root)

    def unix(self, *parts):
        return os.path.join(self.unix_root, *parts)

    def win(self, *parts):
        return "\\".join([self.win_root] + list(parts))

    def make_dir(self, *parts):
        os.makedirs(self.unix(*parts), exist_ok=True)

    def write(self, parts, data):
        path = self.unix(*parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def make_song(self, parts, size):
        """A sample song file of exactly size bytes."""
        self.write(parts, bytes([0x55]) * size)

    def plugin_folder(self, *parts):
        """The folder parts with a copy of the DLL under test: (its Unix path, the Windows
        path of the DLL in it)."""
        self.make_dir(*parts)
        shutil.copyfile(DLL, self.unix(*parts, "SongTicker.dll"))
        return self.unix(*parts), self.win(*parts, "SongTicker.dll")


def touch(path):
    """An empty file at path: the sign a fakeplayer waits for (--hang-file and the like)."""
    with open(path, "wb"):
        pass


def read_bytes(path):
    """A file's bytes; None when there is none."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except (FileNotFoundError, IsADirectoryError):
        return None


# The plug-in writes its settings into a temporary file beside SongTicker.dat first: "ST",
# its process id in eight hex digits, ".t" and the attempt in two (plugin/settings_file.cpp).
# Windows compares names without case.
TEMPORARY_NAME = re.compile(r"ST[0-9A-F]{8}\.t[0-9A-F]{2}", re.IGNORECASE)


def temporary_name(pid, attempt):
    """The name of the plug-in's temporary file for process pid at attempt (0 first)."""
    return "ST%08X.t%02X" % (pid, attempt)


def leftovers(folder):
    """What lies in a plug-in folder besides SongTicker.dll and SongTicker.dat: (the names of
    the plug-in's form for a temporary file, every other name), each sorted. After a save
    that the test did not block, both are empty."""
    names = sorted(n for n in os.listdir(folder) if n not in ("SongTicker.dll", "SongTicker.dat"))
    return ([n for n in names if TEMPORARY_NAME.fullmatch(n)],
            [n for n in names if not TEMPORARY_NAME.fullmatch(n)])


def wine(args, timeout, stdin_bytes=b"", env=None):
    """Runs a Windows program and waits for it to end (never for the end of its output:
    Wine's own helpers may keep inherited handles open), with files for its standard
    handles; env, when given, is the whole environment it runs in. Returns (exit status,
    stdout bytes, stderr bytes)."""
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr:
        stdin.write(stdin_bytes)
        stdin.seek(0)
        proc = subprocess.Popen(["wine"] + args, stdin=stdin, stdout=stdout, stderr=stderr,
                                env=env)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise
        stdout.seek(0)
        stderr.seek(0)
        return proc.returncode, stdout.read(), stderr.read()


def unix_path(windows_path):
    """The Unix path of a path inside the prefix (winepath)."""
    out = subprocess.run(["winepath", "-u", windows_path], capture_output=True, text=True,
                         timeout=30)
    return out.stdout.strip()


def windows_environment(name):
    """The value a Windows program of the prefix sees for an environment name."""
    _, stdout, _ = wine(["cmd", "/c", "echo", "%" + name + "%"], 30)
    return stdout.decode("latin-1").strip()


def without_via(line):
    """A fakeplayer log line without the " via=HOW" that ends a message's line."""
    head, sep, tail = line.rpartition(" via=")
    return head if sep and " " not in tail else line


def set_winamp_directory(value):
    """HKCU\\SOFTWARE\\Winamp default value; None removes the key."""
    if value is None:
        wine(["reg", "delete", "HKCU\\SOFTWARE\\Winamp", "/f"], 30)
    else:
        wine(["reg", "add", "HKCU\\SOFTWARE\\Winamp", "/ve", "/d", value, "/f"], 30)


class Outcome:
    """What the host printed for one input line: its box lines and its result line."""

    def __init__(self, line):
        self.line = line
        self.boxes = []
        self.results = []

    @property
    def result(self):
        return self.results[0] if len(self.results) == 1 else " | ".join(self.results) or "(none)"

    def __repr__(self):
        return "Outcome(%r, boxes=%r, results=%r)" % (self.line, self.boxes, self.results)


class HostRun:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.head = []  # lines before the first input: "initialize: N"
        self.outcomes = []
        self.tail = []  # after the last input's outcome: "uninitialize: N"
        current = None
        # Lines end at "\n" only: str.splitlines would also break at byte 0x85 (latin-1 NEL),
        # an ordinary character ("...") in code page 1252.
        for out in stdout.split("\n")[:-1] if stdout.endswith("\n") else stdout.split("\n"):
            if out.startswith("> "):
                current = Outcome(out[2:])
                self.outcomes.append(current)
            elif out.startswith("uninitialize: "):
                self.tail.append(out)
                current = None
            elif current is None:
                self.head.append(out)
            elif out.startswith("box: "):
                current.boxes.append(out[5:])
            else:
                current.results.append(out)
        self.by_line = {}
        for outcome in self.outcomes:
            self.by_line.setdefault(outcome.line, outcome)

    def uninitialize(self):
        for line in self.tail:
            return line[len("uninitialize: "):]
        return None


def results(run):
    """The result line of each outcome of a host run, in order."""
    return [o.result for o in run.outcomes]


def run_host(dll_win_path, lines, name="Me", extra=()):
    """Runs songticker-host with lines on standard input; each outcome is told by --echo."""
    data = "".join(line + "\n" for line in lines).encode("latin-1")
    args = [HOST, "--echo", "--directives", "--name", name] + list(extra) + [dll_win_path]
    status, stdout, stderr = wine(args, HOST_TIMEOUT, data)
    return HostRun(status, stdout.decode("latin-1"), stderr.decode("latin-1"))


class InteractiveHost:
    """A host whose lines are given one at a time, each answered before the next is sent,
    so the test can look at the disk between two commands."""

    def __init__(self, dll_win_path, name="Me", extra=()):
        self.proc = subprocess.Popen(
            ["wine", HOST, "--directives", "--name", name] + list(extra) + [dll_win_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # Lines are read up to the one awaited, and the end is the process's exit: never
        # the end of the pipe, which Wine's helpers may hold open.
        self.lines = queue.Queue()
        threading.Thread(target=self._pump, daemon=True).start()
        self.head = self._read_until(("initialize",))

    def _pump(self):
        for raw in iter(self.proc.stdout.readline, b""):
            self.lines.put(raw.decode("latin-1").rstrip("\n"))

    def _read_until(self, prefixes):
        lines = []
        deadline = time.time() + HOST_TIMEOUT
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.time()))
            except queue.Empty:
                raise RuntimeError("host gave no answer in %d s; lines so far: %r" % (
                    HOST_TIMEOUT, lines))
            lines.append(line)
            if line.split(":", 1)[0] in prefixes:
                return lines

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("latin-1"))
        self.proc.stdin.flush()
        return self._read_until(RESULT_PREFIXES)

    def close(self):
        self.proc.stdin.close()
        try:
            tail = self._read_until(("uninitialize",))
        finally:
            try:
                self.proc.wait(timeout=HOST_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return tail


def whole_version(data):
    """(advert, nick) when data is exactly two NUL-terminated texts, else None."""
    if data is None or data.count(b"\0") != 2 or not data.endswith(b"\0"):
        return None
    advert, nick, _ = data.split(b"\0")
    return advert, nick


class ProbeProcess:
    """A win32-probe mode in another Windows process: started with args, ready once it has
    printed ready_line; told to finish by a line on its standard input. Its lines are read
    as it prints them."""

    def __init__(self, args, ready_line, what):
        self.proc = subprocess.Popen(["wine", PROBE] + list(args), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._pump, daemon=True).start()
        first = self._next(START_TIMEOUT)
        if first != ready_line:
            self.finish(None)
            raise RuntimeError("win32-probe could not %s: %r" % (what, first))

    def _pump(self):
        for raw in iter(self.proc.stdout.readline, b""):
            self.lines.put(raw.decode("latin-1").rstrip("\r\n"))

    def _next(self, timeout):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            return None
        self.seen.append(line)
        return line

    def finish(self, last_line):
        """Tells the process to finish and waits for it; True once it printed last_line and
        ended by itself. Safe to call again."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"\n")
                self.proc.stdin.close()
            except OSError:
                pass
        said = last_line in self.seen
        deadline = time.time() + START_TIMEOUT
        while not said and time.time() < deadline:
            line = self._next(max(0.01, deadline - time.time()))
            if line is None:
                break
            said = line == last_line
        try:
            self.proc.wait(timeout=START_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        return said and self.proc.returncode == 0


class HeldFile(ProbeProcess):
    """Another Windows process holding a file open without sharing, as a virus scanner or a
    backup or sync tool does for a while (win32-probe --hold): held once this returns, until
    release()."""

    def __init__(self, windows_path):
        super().__init__(["--hold", windows_path], "held", "hold " + windows_path)

    def still_held(self):
        """True while the process runs and has not said it let go."""
        while self._next(0) is not None:
            pass
        return self.proc.poll() is None and "released" not in self.seen

    def release(self):
        """Lets go of the file; True once the process said so and ended."""
        return self.finish("released")


class PipeServer(ProbeProcess):
    """A named pipe that opens (win32-probe --pipe), served by another Windows process until
    close(): a song's file that is no file on a disk. connections() tells how many clients
    have opened it so far."""

    def __init__(self, windows_path):
        self.path = windows_path
        super().__init__(["--pipe", windows_path], "listening", "serve " + windows_path)

    def connections(self):
        """How many clients have opened the pipe, as far as the server has said so."""
        while self._next(0.2) is not None:
            pass
        return len([l for l in self.seen if l.startswith("connected ")])

    def close(self):
        """Ends the server; True once it said so and ended by itself."""
        return self.finish("closed")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()



def end_process(proc, timeout=10):
    """Ends proc (a subprocess.Popen) if it still runs: asked to end, then killed when it
    has not ended within timeout seconds."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def least_squares_growth(points):
    """How much the y of points ((x, y), ...) grows over their x: the least-squares slope
    times the span of x. A one-off step stays small beside a cost per x over a long run."""
    n = len(points)
    mean_x = sum(p[0] for p in points) / n
    mean_y = sum(p[1] for p in points) / n
    sxx = sum((p[0] - mean_x) ** 2 for p in points)
    if sxx == 0:
        return 0.0
    slope = sum((p[0] - mean_x) * (p[1] - mean_y) for p in points) / sxx
    return slope * (points[-1][0] - points[0][0])

class FakePlayer:
    """One fakeplayer process: started, waited for until its window is up, stopped by its
    process id."""

    def __init__(self, kind, log_unix, log_win, args=()):
        self.kind = kind
        self.log_unix = log_unix
        if os.path.exists(log_unix):
            os.remove(log_unix)
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(["wine", FAKEPLAYER, "--kind", kind, "--log", log_win] +
                                     list(args), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)
        deadline = time.time() + START_TIMEOUT
        while time.time() < deadline:
            if any(l.startswith("ready:") for l in self.log_lines()):
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        self.stderr.seek(0)
        err = self.stderr.read().decode("latin-1")
        self.stop()
        raise RuntimeError("fakeplayer %s did not start: %s %r" % (kind, err, self.log_lines()))

    def log_lines(self, via=False):
        """The log's lines; a message's line without its " via=HOW" unless via is set."""
        try:
            with open(self.log_unix, "rb") as f:
                lines = f.read().decode("latin-1").splitlines()
        except FileNotFoundError:
            return []
        return lines if via else [without_via(line) for line in lines]

    def wait_for_log(self, line, timeout=10, via=False):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if line in self.log_lines(via):
                return True
            time.sleep(0.02)
        return False

    def segments(self, via=False):
        """The log split at the host's marks: {mark: [lines after it up to the next mark]}."""
        parts = {}
        current = None
        for line in self.log_lines(via):
            if line.startswith("mark wParam="):
                current = int(line.split("=", 1)[1])
                parts[current] = []
            elif current is not None:
                parts[current].append(line)
        return parts

    def stop(self):
        end_process(self.proc)
        self.stderr.close()
        # Give the server a moment to take the window away with the process.
        time.sleep(0.1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

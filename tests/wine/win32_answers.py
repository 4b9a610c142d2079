"""End to end under Wine: what Wine answers to the calls the plug-in makes to find Winamp
5.x's playlist folder and to write its settings file, what CreateFileW, GetFileType and
GetFileSizeEx answer for a file, the null device, a folder and a missing file, what
GetModuleFileNameA does with a buffer too small, and how a message that another thread
sends reaches a window procedure. tools/win32-probe prints one line a case;
tests/data/win32_answers.txt holds the line each must be, which the native build's
stand-in is held to as well. The folders that hold the user's name differ from one prefix
to another and are checked here on their own."""

import os

import harness
from scene import D

ANSWERS = os.path.join(harness.ROOT, "tests", "data", "win32_answers.txt")


def expected_lines():
    """The answer lines of the data file, less its comments ('#') and blank lines."""
    with open(ANSWERS, encoding="latin-1") as f:
        return [l for l in f.read().splitlines() if l and not l.startswith("#")]


def case_of(line):
    """A probe line's case: its first two words ("profile found")."""
    return " ".join(line.split(" ")[:2])


def group_win32_answers(R):
    """GetPrivateProfileStringA, ExpandEnvironmentStringsA, SHGetFolderPathA and
    InSendMessageEx under Wine give the answers the native build's stand-in gives."""
    D.make_dir("probe")
    status, stdout, stderr = harness.wine([harness.PROBE, D.win("probe")], harness.HOST_TIMEOUT)
    R.check("win32 answers: probe exit status", 0, status)
    by_case = {case_of(l): l for l in stdout.decode("latin-1").splitlines()}
    expected = expected_lines()
    if not expected:
        R.fail("win32 answers: " + ANSWERS, "no answer lines in it")
    for line in expected:
        case = case_of(line)
        R.check("win32 answers: " + case, line, by_case.get(case))
    # The user's own folders: found, there, and under the user's folder.
    profile = harness.windows_environment("USERPROFILE")
    for case, tail in (("folder appdata-26", "\\AppData\\Roaming"),
                       ("folder appdata-create", "\\AppData\\Roaming"),
                       ("folder local-appdata-28", "\\AppData\\Local"),
                       ("folder personal-5", "\\Documents")):
        path = profile + tail
        R.check("win32 answers: " + case, '%s hr=0x00000000 text="%s" touched=%d exists=yes' % (
            case, path, len(path) + 1), by_case.get(case))


GROUPS = [
    ("win32-answers", group_win32_answers),
]

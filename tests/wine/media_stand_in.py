"""The media session's stand-ins in the test prefix, for the media groups and the session
soak: the stand-in session manager (tools/media-session) registered as the class that Wine's
combase activates, and fakemediaapp's log.

register(D, folder) copies the stand-in into the prefix's folder (D a harness.Drive, folder
a tuple of names under it) and registers it; unregister() takes the class's key away;
registered() tells whether it is there. read_log(path) is an app's log as lines (none yet:
no lines)."""

import os

import harness

FAKEMEDIAAPP = os.path.join(harness.BUILD, "fakemediaapp.exe")
STAND_IN = os.path.join(harness.BUILD, "MediaSessionStandIn.dll")
CLASS_KEY = ("HKLM\\Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\"
             "Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager")


def register(D, folder):
    """Whether both values of the class's key were written (DllPath, ActivationType 0)."""
    D.make_dir(*folder)
    with open(STAND_IN, "rb") as source:
        D.write(folder + ("MediaSessionStandIn.dll",), source.read())
    path = D.win(*folder, "MediaSessionStandIn.dll")
    status = [harness.wine(["reg", "add", CLASS_KEY, "/v", "DllPath", "/t", "REG_SZ", "/d", path,
                            "/f"], 30)[0],
              harness.wine(["reg", "add", CLASS_KEY, "/v", "ActivationType", "/t", "REG_DWORD",
                            "/d", "0", "/f"], 30)[0]]
    return status == [0, 0]


def unregister():
    harness.wine(["reg", "delete", CLASS_KEY, "/f"], 30)


def registered():
    status, _, _ = harness.wine(["reg", "query", CLASS_KEY], 30)
    return status == 0


def read_log(path):
    """fakemediaapp writes its log in UTF-8."""
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace").splitlines()
    except FileNotFoundError:
        return []

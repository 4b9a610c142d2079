#pragma once

// Loads both templates from "SongTicker.dat" beside the library. A missing file, one that
// cannot be read (another process holds it open without sharing), or no settings folder
// (moduleDirectory empty) leaves them as they are; a template the file gives as empty
// becomes the default text.
void ReadSettings();
// Stores both templates, each with its terminator, back to back: a template this process
// set (advertTemplateSet, nickTemplateSet) as it holds it, one it did not set as the file
// gives it now, or as it holds it when there is no file. Returns 0 on success or when the
// file cannot be created or read (nothing written: no settings folder, no room for the
// name, no temporary file could be made, also when every temporary name of this process
// is taken, or a template must come from a file that is there but cannot be read), -1 when
// the data could not be stored. The old file stays whole until the new one is complete
// and on the disk; the temporary file, "ST" + the process id in eight hex digits + ".t" +
// two hex digits beside it, never outlives the call. Temporary files of that pattern,
// whichever process made them, last written more than ten minutes ago are removed first.
int WriteSettings();

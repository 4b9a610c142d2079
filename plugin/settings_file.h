#pragma once

// Loads both templates from "SongTicker.dat" beside the library. A missing file, or no
// settings folder (moduleDirectory empty), leaves them as they are; a template the file
// gives as empty becomes the default text.
void ReadSettings();
// Stores both templates, each with its terminator, back to back. Returns 0 on success or
// when the file cannot be created (nothing written: no settings folder, no room for the
// name, or no temporary file could be made), -1 when the data could not be stored. The
// old file stays whole until the new one is complete and on the disk; the temporary file,
// "ST" + the process id in eight hex digits + ".t" + two hex digits beside it, never
// outlives the call.
int WriteSettings();

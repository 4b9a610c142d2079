// Wine's answers to the cases of tools/win32-probe (tests/data/win32_answers.txt, one line a
// case exactly as the probe prints it), against which the unit tests check the lines that
// the same cases print over the stand-in.
#pragma once

#include <string>
#include <vector>

#include "tools/win32-probe/probe_cases.h"

namespace fixture {

// Where the cases run over the stand-in: in folder, with '/' between names. The stand-in has
// no second handle to hold a file open for reading, so meanwhile it refuses the replacing
// move; a file held without sharing is sim::HoldFile's, a read-only one has no write
// permission, and a file is aged by sim::AgeFile.
ProbePlace StandInPlace(const std::string& folder);

// Checks the lines that cases printed over the stand-in, each failure naming its case (a
// line's first two words): every line is Wine's answer for its case, or the line of own
// for that case (the cases whose answer depends on Wine's machine, as the user's folders,
// which the data file leaves out); every case of Wine's whose kind (first word) is one of
// kinds was printed, and so was every line of own.
void ExpectWineAnswers(const std::vector<std::string>& printed,
                       const std::vector<std::string>& kinds,
                       const std::vector<std::string>& own = {});

}  // namespace fixture

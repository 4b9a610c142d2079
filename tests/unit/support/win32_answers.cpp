/*
 * Checks the lines that the probe cases print over the simulated desktop against the lines
 * recorded from Wine. StandInPlace supplies the folder and file actions the cases run with, and
 * ExpectWineAnswers afterwards takes what they printed. Both sides are keyed by a line's first two
 * words, so the comparison works in both directions: a printed line needs an expected one, and an
 * expected line must have been printed.
 */
#include "tests/unit/support/win32_answers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "platform/sim/sim_desktop.h"

namespace fixture {

namespace {

// With fewer than two spaces the whole line is the name: "move busy 5" gives "move busy", while
// "move busy" gives itself.
std::string CaseOf(const std::string& line) {
  size_t first = line.find(' ');
  size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  return line.substr(0, second);
}

std::string KindOf(const std::string& line) { return line.substr(0, line.find(' ')); }

// Every case of the data file and its line; a file that cannot be read, or a case it holds
// twice, fails the test that asked.
std::map<std::string, std::string> WineAnswers() {
  std::map<std::string, std::string> answers;
  std::ifstream file(SONGTICKER_WIN32_ANSWERS);
  if (!file) {
    ADD_FAILURE() << "cannot read Wine's answers from " << SONGTICKER_WIN32_ANSWERS;
    return answers;
  }
  std::string line;
  while (std::getline(file, line)) {
    // getline removes only the '\n', so a data file with CRLF line ends would otherwise differ
    // from the printed lines by a '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // emplace keeps the first of two lines for a case; the failure is recorded and reading goes
    // on.
    if (!answers.emplace(CaseOf(line), line).second)
      ADD_FAILURE() << CaseOf(line) << ": twice in " << SONGTICKER_WIN32_ANSWERS;
  }
  return answers;
}

void CheckLine(const std::string& name, const std::string& standIn, const std::string& wine) {
  EXPECT_EQ(standIn, wine) << name << ": the stand-in's line against Wine's";
}

}  // namespace

ProbePlace StandInPlace(const std::string& folder) {
  return ProbePlace{folder,
                    '/',
                    [](const std::string&) { sim::RefuseMoves(1); },
                    [] { sim::RefuseMoves(0); },
                    [](const std::string& path) { sim::HoldFile(path); },
                    [](const std::string& path) { sim::ReleaseFile(path); },
                    [](const std::string& path) { chmod(path.c_str(), 0444); },
                    [](const std::string& path, int minutes) { sim::AgeFile(path, minutes); }};
}

void ExpectWineAnswers(const std::vector<std::string>& printed,
                       const std::vector<std::string>& kinds, const std::vector<std::string>& own) {
  const std::map<std::string, std::string> wine = WineAnswers();
  std::map<std::string, std::string> expected;
  for (const auto& answer : wine)
    if (std::find(kinds.begin(), kinds.end(), KindOf(answer.second)) != kinds.end())
      expected.insert(answer);
  // Assigned after Wine's lines are in, so the test's own line replaces Wine's for the same case.
  for (const std::string& line : own) expected[CaseOf(line)] = line;

  std::set<std::string> seen;
  for (const std::string& line : printed) {
    const std::string name = CaseOf(line);
    seen.insert(name);
    auto found = expected.find(name);
    if (found == expected.end())
      ADD_FAILURE() << name << ": no answer of Wine's (nor of the test's own) for the line\n  "
                    << line;
    else
      CheckLine(name, line, found->second);
  }
  for (const auto& answer : expected)
    EXPECT_TRUE(seen.count(answer.first) != 0)
        << answer.first << ": not printed over the stand-in; Wine's line\n  " << answer.second;
}

}  // namespace fixture

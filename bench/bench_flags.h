// The benchmark programs' own flags, read after Google Benchmark has taken its own.
#pragma once

#include <string>
#include <vector>

struct BenchFlags {
  // --iterations=N: every benchmark runs exactly N iterations (0: as many as its time
  // needs); --once is --iterations=1, the smoke run. A fixed count lets an instruction
  // counter (valgrind --tool=callgrind) take the cost of N calls.
  long iterations = 0;
  bool peakRss = false;       // --peak-rss: print the peak resident size on stderr at the end
  std::string playlistDir;    // --playlist-dir=DIR: where the playlists lie
  std::string makePlaylists;  // --make-playlists=DIR: write them there and stop
  std::vector<unsigned long> sizes;  // --sizes=A,B,...: only these sizes
};

// Takes the flags it knows out of argv; false (with a message) on one it does not know.
bool ParseBenchFlags(int argc, char** argv, BenchFlags& flags);

// Prints "peak_rss_kib N" on stderr: the most this process ever held resident.
void PrintPeakRss();

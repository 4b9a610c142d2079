// The two figures the Wine benchmarks print of their timed rounds.
#pragma once

#include <algorithm>
#include <vector>

// Other work on the machine only ever adds time: the fastest round is the steadiest figure.
inline double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// The middle round, printed beside the fastest to show how far the rounds spread.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

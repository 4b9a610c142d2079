// Message sequences checked as Wine's message tests check them: what a window recorded
// against a named table of {delivery, message, wParam, lParam} rows, reported at the first
// row that differs.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"

namespace fixture {

// An expected sequence: a view of a static const table of rows, taken implicitly so that a
// table is passed as it stands; the empty view is "no message at all".
class MessageTable {
 public:
  MessageTable() : rows_(nullptr), count_(0) {}
  template <size_t N>
  MessageTable(const sim::Message (&rows)[N]) : rows_(rows), count_(N) {}
  // A sequence put together while the test runs (Joined); the rows must outlive the view.
  MessageTable(const std::vector<sim::Message>& rows) : rows_(rows.data()), count_(rows.size()) {}
  const sim::Message* begin() const { return rows_; }
  const sim::Message* end() const { return rows_ + count_; }
  size_t size() const { return count_; }
  const sim::Message& operator[](size_t i) const { return rows_[i]; }

 private:
  const sim::Message* rows_;
  size_t count_;
};

// The tables one after another, as one sequence: what a command sends in its steps.
std::vector<sim::Message> Joined(std::initializer_list<MessageTable> tables);

// Fails the test unless got is expected, row by row. At the first row that differs it says
// which index, what came and what was expected (a message as "{sent WM_COMMAND 40048
// 40048}"); when one sequence is a prefix of the other
// it gives both lengths. Both sequences follow in full. Returns whether they were the same.
bool ExpectSequence(const std::string& caseName, const std::vector<sim::Message>& got,
                    MessageTable expected);

}  // namespace fixture

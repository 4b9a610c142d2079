#include "tests/unit/support/message_sequence.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fixture {

namespace {

const char* DeliveryName(sim::Delivery delivery) {
  switch (delivery) {
    case sim::Delivery::Sent:
      return "sent";
    case sim::Delivery::Posted:
      return "posted";
    case sim::Delivery::Foreground:
      return "foreground";
    case sim::Delivery::Active:
      return "active";
    case sim::Delivery::Notified:
      return "notified";
  }
  return "?";
}

std::string MessageName(UINT message) {
  switch (message) {
    case WM_USER:
      return "WM_USER";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
  }
  std::ostringstream text;
  text << "0x" << std::hex << message;
  return text.str();
}

bool Same(const sim::Message& a, const sim::Message& b) {
  return a.delivery == b.delivery && a.message == b.message && a.wParam == b.wParam &&
         a.lParam == b.lParam;
}

// One message as "{sent WM_COMMAND 40048 40048}".
std::string Describe(const sim::Message& m) {
  // A focus change carries no message of its own: its zero fields are left out.
  bool focus = m.delivery == sim::Delivery::Foreground || m.delivery == sim::Delivery::Active;
  if (focus && m.message == 0 && m.wParam == 0 && m.lParam == 0)
    return std::string("{") + DeliveryName(m.delivery) + "}";
  std::ostringstream text;
  text << "{" << DeliveryName(m.delivery) << " " << MessageName(m.message) << " " << m.wParam << " "
       << m.lParam << "}";
  return text.str();
}

// The messages from begin to end, in order; "(none)" for none.
std::string DescribeAll(const sim::Message* begin, const sim::Message* end) {
  if (begin == end) return "(none)";
  std::string text;
  for (const sim::Message* m = begin; m != end; ++m) text += (m == begin ? "" : " ") + Describe(*m);
  return text;
}

}  // namespace

std::vector<sim::Message> Joined(std::initializer_list<MessageTable> tables) {
  std::vector<sim::Message> rows;
  for (const MessageTable& table : tables) rows.insert(rows.end(), table.begin(), table.end());
  return rows;
}

bool ExpectSequence(const std::string& caseName, const std::vector<sim::Message>& got,
                    MessageTable expected) {
  size_t common = got.size() < expected.size() ? got.size() : expected.size();
  std::ostringstream failure;
  size_t i = 0;
  while (i < common && Same(got[i], expected[i])) ++i;
  if (i < common) {
    failure << caseName << ": message " << i << ": expected " << Describe(expected[i]) << ", got "
            << Describe(got[i]);
  } else if (got.size() < expected.size()) {
    failure << caseName << ": message " << i << ": expected " << Describe(expected[i])
            << ", got no more (got " << got.size() << " messages, expected " << expected.size()
            << ")";
  } else if (got.size() > expected.size()) {
    failure << caseName << ": message " << i << ": expected no more, got " << Describe(got[i])
            << " (got " << got.size() << " messages, expected " << expected.size() << ")";
  } else {
    return true;
  }
  ADD_FAILURE() << failure.str()
                << "\n  expected: " << DescribeAll(expected.begin(), expected.end())
                << "\n  got:      " << DescribeAll(got.data(), got.data() + got.size());
  return false;
}

}  // namespace fixture

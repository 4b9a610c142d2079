/*
 * Sends the host's text to standard output, one caller at a time. EmitLine and EmitRaw both hold
 * outputLock around WriteAll, so text from two threads cannot mix, and InitOutput sets up the lock
 * and the handle they share. ReadableText and ReadableBoxText use neither and differ only in how a
 * line feed comes out.
 */
#include "songticker-host/host_output.h"

#include <windows.h>

namespace {

CRITICAL_SECTION outputLock;
HANDLE outputHandle = INVALID_HANDLE_VALUE;

// WriteFile may take fewer bytes than asked, so the loop goes on from where it stopped. A failed
// or empty write drops the rest.
void WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (!WriteFile(outputHandle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                   &wrote, nullptr) ||
        wrote == 0)
      return;
    done += wrote;
  }
}

void AppendCaret(std::string& out, unsigned char byte) {
  out += '^';
  // 0x02 + 0x40 is 0x42, 'B'; 0x7F would overflow to 0xBF, hence '?'.
  out += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
}

}  // namespace

void InitOutput() {
  InitializeCriticalSection(&outputLock);
  outputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
}

void EmitLine(const char* prefix, const std::string& text) {
  std::string line = prefix;
  line += ": ";
  line += text;
  line += '\n';
  EnterCriticalSection(&outputLock);
  WriteAll(line);
  LeaveCriticalSection(&outputLock);
}

void EmitRaw(const std::string& text) {
  EnterCriticalSection(&outputLock);
  WriteAll(text);
  LeaveCriticalSection(&outputLock);
}

std::string ReadableText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      AppendCaret(out, byte);
    else
      out += c;
  }
  return out;
}

std::string ReadableBoxText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\n')
      out += "\\n";
    else if (byte < 0x20 || byte == 0x7F)
      AppendCaret(out, byte);
    else
      out += c;
  }
  return out;
}

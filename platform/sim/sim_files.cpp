// Simulated file handles over the real file system, with the answers Wine gives: a
// CREATE_NEW of a name that exists (a file or a folder) fails, a handle is written at its
// position, and a failed call writes nothing. Every call is recorded for the tests.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

namespace {

struct SimFile {
  int descriptor;
  std::string path;
};

struct Files {
  std::map<HANDLE, std::unique_ptr<SimFile>> open;
  std::vector<std::string> calls;
  DWORD processId = 0;
  DWORD lastError = 0;
  int sleeps = 0;
  bool failNextWrite = false;
  bool failNextFlush = false;
  bool failNextClose = false;
};

Files& files() {
  static Files f;
  return f;
}

SimFile* Find(HANDLE handle) {
  auto it = files().open.find(handle);
  return it == files().open.end() ? nullptr : it->second.get();
}

// A failed create answers ERROR_FILE_EXISTS for a name that is taken (a file or a folder),
// as Wine does, and ERROR_PATH_NOT_FOUND for a folder that is missing.
DWORD CreateError(int error) {
  if (error == EEXIST) return ERROR_FILE_EXISTS;
  if (error == ENOENT || error == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  return ERROR_ACCESS_DENIED;
}

// Takes a pending failure: true once after it was asked for.
bool Take(bool& flag) {
  bool was = flag;
  flag = false;
  return was;
}

}  // namespace

namespace sim {

void SetLastErrorCode(DWORD error) { files().lastError = error; }
int Sleeps() { return files().sleeps; }

void RecordFileCall(const std::string& call, bool succeeded) {
  files().calls.push_back(succeeded ? call : call + " failed");
}

void SetProcessId(DWORD id) { files().processId = id; }
void FailNextWrite() { files().failNextWrite = true; }
void FailNextFlush() { files().failNextFlush = true; }
void FailNextClose() { files().failNextClose = true; }
int OpenFileHandles() { return static_cast<int>(files().open.size()); }
const std::vector<std::string>& FileCalls() { return files().calls; }
void ClearFileCalls() { files().calls.clear(); }

void ResetFiles() {
  for (auto& entry : files().open) close(entry.second->descriptor);
  files() = Files();
}

}  // namespace sim

DWORD GetLastError() { return files().lastError; }

void Sleep(DWORD) { ++files().sleeps; }

DWORD GetCurrentProcessId() {
  DWORD id = files().processId;
  return id != 0 ? id : static_cast<DWORD>(getpid());
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
  std::string path = name ? name : "";
  int descriptor = -1;
  if (name != nullptr && disposition == CREATE_NEW && access == GENERIC_WRITE)
    descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  int error = descriptor < 0 && name != nullptr ? errno : 0;
  sim::RecordFileCall("CreateFileA " + path, descriptor >= 0);
  if (descriptor < 0) {
    sim::SetLastErrorCode(error ? CreateError(error) : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_unique<SimFile>(SimFile{descriptor, path});
  HANDLE handle = file.get();
  files().open[handle] = std::move(file);
  return handle;
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  SimFile* file = Find(handle);
  if (file == nullptr) {
    sim::RecordFileCall("WriteFile (not an open handle)", false);
    return FALSE;
  }
  std::string call = "WriteFile " + file->path + " " + std::to_string(count);
  if (Take(files().failNextWrite)) {
    files().lastError = ERROR_DISK_FULL;
    sim::RecordFileCall(call, false);
    return FALSE;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(file->descriptor, static_cast<const char*>(data) + done, count - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (written) *written = static_cast<DWORD>(done);
  if (done != count) files().lastError = ERROR_DISK_FULL;
  sim::RecordFileCall(call, done == count);
  return done == count ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  SimFile* file = Find(handle);
  if (file == nullptr) {
    sim::RecordFileCall("FlushFileBuffers (not an open handle)", false);
    return FALSE;
  }
  bool flushed = !Take(files().failNextFlush) && fsync(file->descriptor) == 0;
  if (!flushed) files().lastError = ERROR_DISK_FULL;
  sim::RecordFileCall("FlushFileBuffers " + file->path, flushed);
  return flushed ? TRUE : FALSE;
}

// A failed close still releases the handle, as on Windows. Handles of processes and of
// files opened by wide name are closed by their own files.
BOOL CloseHandle(HANDLE handle) {
  SimFile* file = Find(handle);
  if (file == nullptr && (sim::CloseWideFileHandle(handle) || sim::CloseProcessHandle(handle)))
    return TRUE;
  if (file == nullptr) {
    sim::RecordFileCall("CloseHandle (not an open handle)", false);
    return FALSE;
  }
  std::string call = "CloseHandle " + file->path;
  bool closed = close(file->descriptor) == 0 && !Take(files().failNextClose);
  if (!closed) files().lastError = ERROR_DISK_FULL;
  files().open.erase(handle);
  sim::RecordFileCall(call, closed);
  return closed ? TRUE : FALSE;
}

// Removes a file; a folder of that name is not removed, and the call fails.
BOOL DeleteFileA(LPCSTR name) {
  bool deleted = name != nullptr && unlink(name) == 0;
  if (!deleted) files().lastError = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  sim::RecordFileCall(std::string("DeleteFileA ") + (name ? name : ""), deleted);
  return deleted ? TRUE : FALSE;
}

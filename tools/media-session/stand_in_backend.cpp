#include "media-session/stand_in_backend.h"

#include <windows.h>

#include <string>

#include "shared/media_session_record.h"

namespace {

namespace wm = winrt_media;

HMODULE standInModule = nullptr;
volatile LONG liveObjects = 0;
volatile LONG runningThreads = 0;
CRITICAL_SECTION logLock;
HANDLE logFile = INVALID_HANDLE_VALUE;
bool logOpened = false;

// Takes a named mutex for as long as it lives; a wait that times out takes nothing.
class NamedLock {
 public:
  NamedLock(const wchar_t* name, DWORD timeoutMs) {
    mutex_ = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (mutex_ == nullptr) return;
    DWORD waited = WaitForSingleObject(mutex_, timeoutMs);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~NamedLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  bool Held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// The app's record, opened once it is there and kept after: the app re-creates it in place
// when it starts again. The mapping's handle stays open with the view, since a named object
// keeps its name only while a handle to it is open (a view alone keeps the memory, not the
// name): without it an app started after the first one ended would publish into a record of
// its own that this one never sees. One handle for the stand-in's life in the process.
MediaSessionRecord* record = nullptr;
HANDLE recordMapping = nullptr;

MediaSessionRecord* Record() {
  if (record) return record;
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, kMediaRecordName);
  if (mapping == nullptr) return nullptr;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
  if (view == nullptr) {
    CloseHandle(mapping);
    return nullptr;
  }
  MediaSessionRecord* opened = static_cast<MediaSessionRecord*>(view);
  if (InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&record), opened,
                                        nullptr) != nullptr) {
    UnmapViewOfFile(view);
    CloseHandle(mapping);
  } else {
    recordMapping = mapping;
  }
  return record;
}

bool ProcessRuns(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return false;
  bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

std::string Environment(const char* name) {
  char value[1024];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

media_session::WideText Text(const wchar_t* text, uint32_t length, uint32_t capacity) {
  if (length > capacity) length = capacity;
  media_session::WideText out;
  for (uint32_t i = 0; i < length; ++i) out.push_back(static_cast<WCHAR>(text[i]));
  return out;
}

struct Completion {
  media_session::OperationCore* operation;
  DWORD delayMs;
  HMODULE module;
};

DWORD WINAPI CompleteLater(void* parameter) {
  Completion* completion = static_cast<Completion*>(parameter);
  if (completion->delayMs) Sleep(completion->delayMs);
  completion->operation->Finish();
  completion->operation->Drop();
  HMODULE module = completion->module;
  delete completion;
  InterlockedDecrement(&runningThreads);
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

template <typename Function>
Function Combase(const char* name) {
  HMODULE combase = GetModuleHandleA(wm::kCombaseLibrary);
  FARPROC found = combase ? GetProcAddress(combase, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

class StandInBackend final : public media_session::Backend {
 public:
  UINT32 CurrentSession() override {
    MediaSessionRecord* r = Record();
    if (r == nullptr) return 0;
    UINT32 session = 0;
    DWORD app = 0;
    {
      NamedLock lock(kMediaRecordLockName, 2000);
      if (!lock.Held() || r->magic != kMediaRecordMagic || !r->published) return 0;
      session = r->session;
      app = r->appProcessId;
    }
    return ProcessRuns(app) ? session : 0;
  }

  bool ReadSong(UINT32 session, media_session::Song& song) override {
    MediaSessionRecord* r = Record();
    if (r == nullptr) return false;
    DWORD app = 0;
    {
      NamedLock lock(kMediaRecordLockName, 2000);
      if (!lock.Held() || r->magic != kMediaRecordMagic || !r->published || r->session != session)
        return false;
      song.title = Text(r->title, r->titleLength, kMediaTitleCapacity);
      song.artist = Text(r->artist, r->artistLength, kMediaTextCapacity);
      song.album = Text(r->album, r->albumLength, kMediaTextCapacity);
      song.trackNumber = r->trackNumber;
      song.startTime = r->startTime;
      song.endTime = r->endTime;
      song.position = r->position;
      song.lastUpdated = r->lastUpdated;
      song.status = r->status;
      app = r->appProcessId;
    }
    return ProcessRuns(app);
  }

  bool Command(UINT32 session, media_session::Operation command) override {
    std::string line = std::string("app ") + media_session::OperationName(command) + " -> ";
    MediaSessionRecord* r = Record();
    HANDLE commandEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, kMediaCommandEventName);
    HANDLE answerEvent = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, kMediaAnswerEventName);
    int answer = -1;  // no answer
    if (r && commandEvent && answerEvent) {
      NamedLock commandLock(kMediaCommandLockName, 5000);
      uint32_t sequence = 0;
      if (commandLock.Held()) {
        NamedLock lock(kMediaRecordLockName, 2000);
        if (lock.Held() && r->published && r->session == session) {
          sequence = ++r->commandSequence;
          r->command = static_cast<int32_t>(command);
        }
      }
      if (sequence != 0) {
        SetEvent(commandEvent);
        // The app answers within a moment; five seconds is for a loaded machine.
        for (int waited = 0; waited < 50 && answer < 0; ++waited) {
          WaitForSingleObject(answerEvent, 100);
          NamedLock lock(kMediaRecordLockName, 2000);
          if (lock.Held() && r->answeredSequence == sequence) answer = r->answer ? 1 : 0;
        }
      }
    }
    if (commandEvent) CloseHandle(commandEvent);
    if (answerEvent) CloseHandle(answerEvent);
    Log(line + (answer < 0 ? "no answer" : answer ? "handled" : "not handled"));
    return answer == 1;
  }

  media_session::Modes CurrentModes() override {
    media_session::Modes modes;
    std::string error;
    MediaSessionRecord* r = Record();
    if (r) {
      char published[kMediaModesCapacity] = {};
      {
        NamedLock lock(kMediaRecordLockName, 2000);
        if (lock.Held() && r->magic == kMediaRecordMagic)
          CopyMemory(published, r->modes, sizeof published - 1);
      }
      media_session::ParseModes(published, modes, error);
    }
    media_session::ParseModes(Environment("SONGTICKER_MEDIA_HOSTILE"), modes, error);
    return modes;
  }

  void Log(const std::string& line) override {
    EnterCriticalSection(&logLock);
    if (!logOpened) {
      logOpened = true;
      std::string path = Environment("SONGTICKER_MEDIA_LOG");
      if (!path.empty())
        logFile = CreateFileA(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (logFile != INVALID_HANDLE_VALUE) {
      std::string whole = line + "\n";
      DWORD wrote = 0;
      WriteFile(logFile, whole.data(), static_cast<DWORD>(whole.size()), &wrote, nullptr);
    }
    LeaveCriticalSection(&logLock);
  }

  void Schedule(media_session::OperationCore* operation, DWORD delayMs, bool) override {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&CompleteLater), &module))
      return;  // no thread to complete it on: it never completes
    operation->Keep();
    InterlockedIncrement(&runningThreads);
    Completion* completion = new Completion{operation, delayMs, module};
    HANDLE thread = CreateThread(nullptr, 0, CompleteLater, completion, 0, nullptr);
    if (thread == nullptr) {
      InterlockedDecrement(&runningThreads);
      operation->Drop();
      delete completion;
      FreeLibrary(module);
      return;
    }
    CloseHandle(thread);
  }

  HRESULT MakeString(const WCHAR* text, UINT32 length, wm::HSTRING* string) override {
    wm::WindowsCreateStringFunction create =
        Combase<wm::WindowsCreateStringFunction>(wm::kWindowsCreateStringName);
    if (create == nullptr) return E_FAIL;
    return create(text, length, string);
  }

  const WCHAR* StringText(wm::HSTRING string, UINT32* length) override {
    wm::WindowsGetStringRawBufferFunction raw =
        Combase<wm::WindowsGetStringRawBufferFunction>(wm::kWindowsGetStringRawBufferName);
    if (raw == nullptr) {
      if (length) *length = 0;
      return nullptr;
    }
    return raw(string, length);
  }

  void ObjectMade() override { InterlockedIncrement(&liveObjects); }
  void ObjectGone() override { InterlockedDecrement(&liveObjects); }
};

StandInBackend backend;

}  // namespace

namespace stand_in {

void Start(HMODULE module) {
  standInModule = module;
  InitializeCriticalSection(&logLock);
  media_session::SetBackend(&backend);
}

long LiveCount() { return liveObjects + runningThreads; }

}  // namespace stand_in

#include "player/media_session.h"

#include <cstring>
#include <new>

#include "player/media_session_song.h"
#include "player/worker_thread.h"

namespace wm = winrt_media;

namespace {

typedef wm::IGlobalSystemMediaTransportControlsSessionManagerStatics Statics;
typedef wm::IGlobalSystemMediaTransportControlsSessionManager Manager;
typedef wm::IGlobalSystemMediaTransportControlsSession Session;
typedef wm::IGlobalSystemMediaTransportControlsSessionMediaProperties Properties;
typedef wm::IGlobalSystemMediaTransportControlsSessionTimelineProperties Timeline;
typedef wm::IGlobalSystemMediaTransportControlsSessionPlaybackInfo Playback;

// The units of a session's text kept: FillMediaSessionSong converts at most 2 * (width - 1)
// units of a field, so more than that never shows.
const UINT32 kTextUnits = 2 * kTitleWidth;

LONG Exchange(LONG volatile& word, LONG value) { return InterlockedExchange(&word, value); }
// Sets word to value when it holds expected; answers what it held.
LONG Change(LONG volatile& word, LONG expected, LONG value) {
  return InterlockedCompareExchange(&word, value, expected);
}
LONG Read(LONG volatile& word) { return InterlockedCompareExchange(&word, 0, 0); }
// Adds step to word; answers the sum.
LONG Add(LONG volatile& word, LONG step) {
  for (;;) {
    LONG was = Read(word);
    if (Change(word, was, was + step) == was) return was + step;
  }
}

// What a job may still spend: budgetMs from startTicks.
struct Deadline {
  DWORD startTicks;
  DWORD budgetMs;
};
DWORD Left(const Deadline& deadline) {
  DWORD spent = GetTickCount() - deadline.startTicks;
  return spent < deadline.budgetMs ? deadline.budgetMs - spent : 0;
}

// The handler given to an operation's put_Completed. It lives on its own references (the
// session thread's and the operation's, which the operation gives back once it has called
// it), so a completion that comes after the thread stopped waiting, or after the thread
// ended, touches only the handler; its event is closed with its last reference.
template <typename Result>
class CompletionHandler final : public wm::IAsyncOperationCompletedHandler<Result> {
 public:
  CompletionHandler(const IID& iid, HANDLE event) : iid_(iid), event_(event) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == wm::kIidUnknown || iid == iid_ || iid == wm::kIidAgileObject) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(Add(refs_, 1)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = Add(refs_, -1);
    if (left == 0) {
      CloseHandle(event_);
      delete this;
    }
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE Invoke(wm::IAsyncOperation<Result>*, wm::AsyncStatus status) override {
    status_ = status;
    Exchange(done_, 1);
    SetEvent(event_);
    return S_OK;
  }
  bool Done() { return Read(done_) != 0; }
  wm::AsyncStatus Status() { return status_; }
  HANDLE Event() { return event_; }

 private:
  const IID& iid_;  // the handler's parameterized identifier (a constant of winrt_media)
  HANDLE event_;    // manual-reset, set by Invoke
  LONG volatile refs_ = 1;
  LONG volatile done_ = 0;
  wm::AsyncStatus volatile status_ = wm::AsyncStarted;
};

// An operation that the session thread started and its handler, both references the
// thread's; empty when none is pending.
template <typename Result>
struct Pending {
  wm::IAsyncOperation<Result>* operation;
  CompletionHandler<Result>* handler;
};

template <typename Result>
void Drop(Pending<Result>& slot) {
  if (slot.operation != nullptr) slot.operation->Release();
  if (slot.handler != nullptr) slot.handler->Release();
  slot.operation = nullptr;
  slot.handler = nullptr;
}

// The thread ends: an operation still pending is canceled, so that it lets its handler go.
template <typename Result>
void Cancel(Pending<Result>& slot) {
  if (slot.operation != nullptr && !slot.handler->Done()) {
    wm::IAsyncInfo* info = nullptr;
    if (slot.operation->QueryInterface(wm::kIidAsyncInfo, reinterpret_cast<void**>(&info)) ==
            S_OK &&
        info != nullptr) {
      info->Cancel();
      info->Release();
    }
  }
  Drop(slot);
}

// The result of the slot's operation, which has ended; the slot is emptied. False when it did
// not complete, or gave nothing.
template <typename Result>
bool TakeResult(Pending<Result>& slot, Result* result) {
  bool got =
      slot.handler->Status() == wm::AsyncCompleted && slot.operation->GetResults(result) == S_OK;
  Drop(slot);
  return got;
}

// Whether a new operation of the slot's kind may start: not while an earlier one is pending.
// One that has ended since is let go.
template <typename Result>
bool SlotFree(Pending<Result>& slot) {
  if (slot.operation == nullptr) return true;
  if (!slot.handler->Done()) return false;
  Drop(slot);
  return true;
}

// Takes operation (a new one, the caller's reference) into the empty slot, gives it a
// handler and waits for its completion until deadline. True, with its result, when it
// completed in time. False when it failed, or had no handler (the slot is empty again), or
// is still pending at the deadline: it stays in the slot, and no operation of its kind
// starts while it is pending.
template <typename Result>
bool Await(Pending<Result>& slot, wm::IAsyncOperation<Result>* operation, const IID& handlerIid,
           const Deadline& deadline, Result* result) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CompletionHandler<Result>* handler =
      event != nullptr ? new (std::nothrow) CompletionHandler<Result>(handlerIid, event) : nullptr;
  if (handler == nullptr) {
    if (event != nullptr) CloseHandle(event);
    operation->Release();
    return false;
  }
  slot.operation = operation;
  slot.handler = handler;
  if (operation->put_Completed(handler) != S_OK) {
    Cancel(slot);
    return false;
  }
  WaitForSingleObject(handler->Event(), Left(deadline));
  if (!handler->Done()) return false;
  return TakeResult(slot, result);
}

// What the session thread holds, on its own stack: combase, the manager and the current
// session, and the operations left pending.
struct SessionRoom {
  HMODULE combase;
  wm::RoGetActivationFactoryFunction getFactory;
  wm::WindowsCreateStringFunction createString;
  wm::WindowsDeleteStringFunction deleteString;
  wm::WindowsGetStringRawBufferFunction rawBuffer;
  wm::RoUninitializeFunction uninitialize;
  bool inApartment;  // RoInitialize succeeded: RoUninitialize as the thread ends
  Statics* statics;
  Manager* manager;  // kept for the thread's life
  Session* session;  // the one the latest read found, for the transport call after it
  Pending<Manager*> request;
  Pending<Properties*> properties;
  Pending<wm::Boolean> control;
};

template <typename Function>
Function Look(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// combase, the thread's multi-threaded apartment (RoInitialize: combase's own, so that the
// plug-in imports nothing of COM and loads nothing of it while a window player is found) and
// the manager's statics, had once for the thread's life; false where any is missing (asked
// again by the next job).
bool HaveStatics(SessionRoom& room) {
  if (room.statics != nullptr) return true;
  if (room.combase == nullptr) {
    HMODULE combase = LoadLibraryExA(wm::kCombaseLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (combase == nullptr) return false;
    room.getFactory =
        Look<wm::RoGetActivationFactoryFunction>(combase, wm::kRoGetActivationFactoryName);
    room.createString =
        Look<wm::WindowsCreateStringFunction>(combase, wm::kWindowsCreateStringName);
    room.deleteString =
        Look<wm::WindowsDeleteStringFunction>(combase, wm::kWindowsDeleteStringName);
    room.rawBuffer =
        Look<wm::WindowsGetStringRawBufferFunction>(combase, wm::kWindowsGetStringRawBufferName);
    wm::RoInitializeFunction initialize =
        Look<wm::RoInitializeFunction>(combase, wm::kRoInitializeName);
    room.uninitialize = Look<wm::RoUninitializeFunction>(combase, wm::kRoUninitializeName);
    if (room.getFactory == nullptr || room.createString == nullptr ||
        room.deleteString == nullptr || room.rawBuffer == nullptr || initialize == nullptr ||
        room.uninitialize == nullptr) {
      FreeLibrary(combase);
      return false;
    }
    room.combase = combase;
    // S_OK, or S_FALSE where the thread is in it already; either needs its RoUninitialize.
    room.inApartment = SUCCEEDED(initialize(wm::RoInitMultiThreaded));
  }
  if (!room.inApartment) return false;
  WCHAR name[wm::kSessionManagerClassLength + 1];
  wm::WidenAscii(wm::kSessionManagerClass, name);
  wm::HSTRING classId = nullptr;
  if (room.createString(name, wm::kSessionManagerClassLength, &classId) != S_OK) return false;
  Statics* statics = nullptr;
  HRESULT got =
      room.getFactory(classId, wm::kIidSessionManagerStatics, reinterpret_cast<void**>(&statics));
  room.deleteString(classId);
  if (got != S_OK || statics == nullptr) return false;
  room.statics = statics;
  return true;
}

// The manager: kept from an earlier job, or from a RequestAsync that completed since, or
// asked now.
bool HaveManager(SessionRoom& room, const Deadline& deadline) {
  if (room.manager != nullptr) return true;
  if (room.request.operation != nullptr) {
    if (!room.request.handler->Done()) return false;  // not started again while pending
    return TakeResult(room.request, &room.manager) && room.manager != nullptr;
  }
  wm::AsyncOperationManager* operation = nullptr;
  if (room.statics->RequestAsync(&operation) != S_OK || operation == nullptr) return false;
  return Await(room.request, operation, wm::kIidManagerCompletedHandler, deadline, &room.manager) &&
         room.manager != nullptr;
}

void ReleaseSession(SessionRoom& room) {
  if (room.session != nullptr) room.session->Release();
  room.session = nullptr;
}

// The job's record: what the host's thread asks and what the session thread answers.
enum JobKind : int32_t { kJobRead, kJobCall, kJobEnd };
struct SessionJob {
  JobKind kind;
  MediaSessionCall call;  // kJobCall
  DWORD budgetMs;         // what the job may spend, from when the thread takes it
  bool found;             // kJobRead: a current session with a title, read whole
  WCHAR title[kTextUnits];
  UINT32 titleLength;
  WCHAR artist[kTextUnits];
  UINT32 artistLength;
  wm::TimeSpan startTime;
  wm::TimeSpan endTime;
  wm::TimeSpan position;
  wm::DateTime lastUpdatedTime;
  wm::PlaybackStatus status;
};

// Copies a text of properties (getter) into units, at most kTextUnits of it; the HSTRING is
// deleted.
bool TakeText(SessionRoom& room, Properties* properties,
              HRESULT (STDMETHODCALLTYPE Properties::*getter)(wm::HSTRING*), WCHAR* units,
              UINT32& length) {
  wm::HSTRING text = nullptr;
  if ((properties->*getter)(&text) != S_OK) return false;
  UINT32 count = 0;
  const WCHAR* raw = room.rawBuffer(text, &count);
  length = count < kTextUnits ? count : kTextUnits;
  if (raw != nullptr && length > 0) std::memcpy(units, raw, length * sizeof(WCHAR));
  if (raw == nullptr) length = 0;
  room.deleteString(text);
  return true;
}

bool ReadTimeline(Session* session, SessionJob& job) {
  Timeline* timeline = nullptr;
  if (session->GetTimelineProperties(&timeline) != S_OK || timeline == nullptr) return false;
  bool read = timeline->get_StartTime(&job.startTime) == S_OK &&
              timeline->get_EndTime(&job.endTime) == S_OK &&
              timeline->get_Position(&job.position) == S_OK &&
              timeline->get_LastUpdatedTime(&job.lastUpdatedTime) == S_OK;
  timeline->Release();
  return read;
}

bool ReadPlayback(Session* session, SessionJob& job) {
  Playback* playback = nullptr;
  if (session->GetPlaybackInfo(&playback) != S_OK || playback == nullptr) return false;
  bool read = playback->get_PlaybackStatus(&job.status) == S_OK;
  playback->Release();
  return read;
}

// The current session and its song, afresh; the session is kept in room when it is the
// player.
bool ReadSession(SessionRoom& room, SessionJob& job, const Deadline& deadline) {
  ReleaseSession(room);
  if (!HaveStatics(room) || !HaveManager(room, deadline)) return false;
  Session* session = nullptr;
  if (room.manager->GetCurrentSession(&session) != S_OK || session == nullptr) return false;
  room.session = session;
  if (!SlotFree(room.properties)) return false;
  wm::AsyncOperationProperties* operation = nullptr;
  if (session->TryGetMediaPropertiesAsync(&operation) != S_OK || operation == nullptr) return false;
  Properties* properties = nullptr;
  if (!Await(room.properties, operation, wm::kIidPropertiesCompletedHandler, deadline,
             &properties) ||
      properties == nullptr)
    return false;
  bool read = TakeText(room, properties, &Properties::get_Title, job.title, job.titleLength) &&
              TakeText(room, properties, &Properties::get_Artist, job.artist, job.artistLength);
  properties->Release();
  return read && ReadTimeline(session, job) && ReadPlayback(session, job) &&
         MediaSessionIsPlayer(MediaSessionText{job.title, job.titleLength});
}

// The transport call on the session the read of this command found; its outcome is not kept.
void CallSession(SessionRoom& room, const SessionJob& job, const Deadline& deadline) {
  if (room.session == nullptr || job.call == nullptr || !SlotFree(room.control)) return;
  wm::AsyncOperationBoolean* operation = nullptr;
  if ((room.session->*job.call)(&operation) != S_OK || operation == nullptr) {
    if (operation != nullptr) operation->Release();
    return;
  }
  wm::Boolean handled = 0;
  Await(room.control, operation, wm::kIidBooleanCompletedHandler, deadline, &handled);
}

void RunJob(SessionRoom& room, SessionJob& job) {
  Deadline deadline = {GetTickCount(), job.budgetMs};
  if (job.kind == kJobRead) {
    job.found = ReadSession(room, job, deadline);
    if (!job.found) ReleaseSession(room);
  } else if (job.kind == kJobCall) {
    CallSession(room, job, deadline);
  }
}

void CloseRoom(SessionRoom& room) {
  Cancel(room.control);
  Cancel(room.properties);
  Cancel(room.request);
  ReleaseSession(room);
  if (room.manager != nullptr) room.manager->Release();
  if (room.statics != nullptr) room.statics->Release();
  if (room.inApartment) room.uninitialize();
  if (room.combase != nullptr) FreeLibrary(room.combase);
}

struct MediaSessionRecord {
  WorkerHandOff handOff;  // who holds the thread (worker_thread.h), its events and reference
  HANDLE thread;          // the live thread, set as it starts
  // 0 while nobody has taken thread to close it: EndMediaSession, which waits for the thread
  // first, or the thread itself as it ends for want of jobs.
  LONG volatile threadClaimed;
  // The command, on the host's thread only.
  DWORD waitedMs;      // spent in the session since StartMediaSessionCommand
  bool commandFailed;  // a job failed or ran out of time: nothing more is asked
  bool commandFound;   // a read of this command found the player
  SessionJob slot;     // the job in flight, its holder's
  SessionJob found;    // the latest read that found the player, for MediaSessionSong
  SessionJob asked;    // the host's side of the job being handed over
};

MediaSessionRecord MediaSessionState;

// The session thread's own waits end this much before the host's thread stops waiting for
// the job, so that a job whose operation ran out of time still ends in time, and the thread
// is free for the next command.
const DWORD kThreadMarginMs = 10;

// Holds little of its own: the job's record lives in MediaSessionState.
const SIZE_T kStackBytes = 256 * 1024;

// The thread ends for want of jobs: it closes its own handle, unless EndMediaSession took it
// to wait for the thread. It still holds itself meanwhile, so that no new thread replaces
// the handle.
void CloseOwnHandle() {
  if (Change(MediaSessionState.threadClaimed, 0, 1) == 0) CloseHandle(MediaSessionState.thread);
}

DWORD WINAPI SessionThread(LPVOID) {
  MediaSessionRecord& record = MediaSessionState;
  WorkerHandOff& handOff = record.handOff;
  HANDLE ready = handOff.ready;
  HANDLE done = handOff.done;
  HMODULE module = handOff.module;
  SessionRoom room = {};
  DWORD wait = WorkerIdleWait(handOff, kMediaSessionIdleMs);
  for (;;) {
    if (WaitForSingleObject(ready, wait) == WAIT_OBJECT_0) {
      if (record.slot.kind == kJobEnd) {  // EndMediaSession waits for it and closes its handle
        Exchange(handOff.state, kWorkerNoThread);
        break;
      }
      RunJob(room, record.slot);
      EndWorkerPiece(handOff);
      wait = WorkerIdleWait(handOff, kMediaSessionIdleMs);
      continue;
    }
    if (WorkerEndsWhenIdle(handOff, kMediaSessionIdleMs, CloseOwnHandle, wait)) break;
  }
  // The record may already serve the next thread: only this thread's own copies from here.
  CloseRoom(room);
  CloseHandle(ready);
  CloseHandle(done);
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

bool StartSessionThread() {
  MediaSessionRecord& record = MediaSessionState;
  HANDLE thread = StartWorkerThread(record.handOff, SessionThread, kStackBytes);
  if (thread == nullptr) return false;
  record.thread = thread;
  Exchange(record.threadClaimed, 0);
  return true;
}

// Hands job to the session thread and waits for it at most what is left of the command's
// budget. True, with its answers in job, when it ended in time; false, job untouched, and
// nothing more asked in this command, otherwise.
bool RunSessionJob(SessionJob& job) {
  MediaSessionRecord& record = MediaSessionState;
  if (record.commandFailed || record.waitedMs >= kMediaSessionBudgetMs ||
      !ClaimWorker(record.handOff, StartSessionThread)) {
    record.commandFailed = true;
    return false;
  }
  DWORD left = kMediaSessionBudgetMs - record.waitedMs;
  job.budgetMs = left > kThreadMarginMs ? left - kThreadMarginMs : 0;
  std::memcpy(&record.slot, &job, sizeof job);
  if (!AwaitWorker(record.handOff, left, record.waitedMs)) {
    record.commandFailed = true;
    return false;
  }
  std::memcpy(&job, &record.slot, sizeof job);
  ReleaseWorker(record.handOff);
  return true;
}

}  // namespace

void StartMediaSessionCommand() {
  MediaSessionState.waitedMs = 0;
  MediaSessionState.commandFailed = false;
  MediaSessionState.commandFound = false;
}

bool FindMediaSession() {
  MediaSessionRecord& record = MediaSessionState;
  record.commandFound = false;
  SessionJob& job = record.asked;  // too large for the host's stack
  std::memset(&job, 0, sizeof job);
  job.kind = kJobRead;
  if (!RunSessionJob(job)) return false;
  if (!job.found) {
    record.commandFailed = true;  // no session: nothing more to ask of it in this command
    return false;
  }
  std::memcpy(&record.found, &job, sizeof job);
  record.commandFound = true;
  return true;
}

void MediaSessionSong(SongInfo& song) {
  const SessionJob& found = MediaSessionState.found;
  MediaSessionReading reading = {};
  reading.title = MediaSessionText{found.title, found.titleLength};
  reading.artist = MediaSessionText{found.artist, found.artistLength};
  reading.startTime = found.startTime;
  reading.endTime = found.endTime;
  reading.position = found.position;
  reading.lastUpdatedTime = found.lastUpdatedTime;
  reading.status = found.status;
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  wm::DateTime nowTime = {
      static_cast<INT64>((static_cast<UINT64>(now.dwHighDateTime) << 32) | now.dwLowDateTime)};
  FillMediaSessionSong(reading, nowTime, song);
}

void SendMediaSessionCall(MediaSessionCall call) {
  if (!MediaSessionState.commandFound || call == nullptr) return;
  SessionJob& job = MediaSessionState.asked;
  std::memset(&job, 0, sizeof job);
  job.kind = kJobCall;
  job.call = call;
  RunSessionJob(job);
}

void EndMediaSession() {
  MediaSessionRecord& record = MediaSessionState;
  StopWorkerWhenIdle(record.handOff);
  // A thread that ends by itself closes its own handle; else this waits for it. A job left in
  // flight ends within its bound, and the thread then ends at once (it is told to end idle).
  if (record.thread == nullptr || Change(record.threadClaimed, 0, 1) != 0) return;
  if (ClaimWorker(record.handOff, nullptr)) {
    record.slot.kind = kJobEnd;
    SetEvent(record.handOff.ready);
  }
  WaitForSingleObject(record.thread, INFINITE);
  CloseHandle(record.thread);
}

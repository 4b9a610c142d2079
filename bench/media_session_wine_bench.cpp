// "/xstsong" through the real DLL when no player window runs and the media session answers
// (the stand-in session manager, registered in the prefix, with fakemediaapp publishing a
// song), beside the sum of the calls it makes, each made alone in the same process the way
// the plug-in makes it; and "/xstsong" against a session whose operation never completes.
// A Win32 console program for the Wine session.
//
//   songticker-bench-media-session DLL [--once]
//
// Two "/xstsong" figures, each against the calls it makes:
//   warm  the plug-in's session thread runs and holds the manager (a command within the
//         thread's idle time of the one before): the window look-ups, the hand-over to a
//         running thread and back, GetCurrentSession, TryGetMediaPropertiesAsync awaited with
//         its Title and Artist read, GetTimelineProperties and GetPlaybackInfo read
//   cold  the first command of a thread's life (after Uninitialize, as after the thread's
//         idle end): the window look-ups, a thread started, combase looked up and the
//         multi-threaded apartment entered (RoInitialize), the activation
//         (RoGetActivationFactory for the manager's statics), RequestAsync awaited, then the
//         reading as above and the hand-back to the waiting thread
// The hand-over and the thread's start are counted because the plug-in cannot do without
// them: a call into the session may block for ever, so only a thread other than the host's
// can make it with the host's wait bounded, and that thread ends after an idle while, so a
// command after a pause starts one. What the plug-in adds beside them (its job record, the
// thread's events and module reference) is not counted.
// The warm reading's steps are time stamps along a batch of readings in a row on a thread of
// the bench's own in the multi-threaded apartment; the hand-over is an event round trip to
// that thread; the cold steps are time stamps along one fresh thread making the cold
// command's calls. A step so carries what the one before left running (the stand-in's thread
// that completed an operation), as it does in the command. Every operation is awaited as the
// plug-in awaits it: a completion handler that sets a new event, put_Completed,
// WaitForSingleObject. The activation and RequestAsync are also measured alone on the running
// thread, for information: a warm command makes neither.
//
// Then the hostile rounds: the stand-in told (SONGTICKER_MEDIA_HOSTILE, read by it at every
// operation it starts) that the media properties, or the manager's request, never complete.
// Each round starts a fresh session thread (Uninitialize, Initialize), times the first
// "/xstsong" (it waits out the bound) and a second one (the operation is still pending: it
// is not started again).
//
// Lines: "song_text TEXT", "session_song ARTIST - TITLE"; per figure "NAME FASTEST MEDIAN",
// microseconds per call; per hostile figure "hostile NAME MEDIAN WORST", milliseconds.
// Exit status 1, with a message, when the session's song cannot be had, a call fails, or a
// "/xstsong" gives another text than the session's song (or, hostile, than no player's).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/round_figures.h"
#include "platform/winrt_media.h"
#include "player/player_facts.h"
#include "shared/media_session_record.h"
#include "songticker-host/plugin_exports.h"

namespace {

namespace wm = winrt_media;

typedef wm::IGlobalSystemMediaTransportControlsSessionManagerStatics Statics;
typedef wm::IGlobalSystemMediaTransportControlsSessionManager Manager;
typedef wm::IGlobalSystemMediaTransportControlsSession Session;
typedef wm::IGlobalSystemMediaTransportControlsSessionMediaProperties Properties;
typedef wm::IGlobalSystemMediaTransportControlsSessionTimelineProperties Timeline;
typedef wm::IGlobalSystemMediaTransportControlsSessionPlaybackInfo Playback;

const char kTemplate[] = "np: %songname (%elapsed of %length)";
const char kNotFound[] = "Winamp window not found";
const char kHostileVariable[] = "SONGTICKER_MEDIA_HOSTILE";
// A wait that only keeps a broken stand-in from hanging the bench; the plug-in's own bound
// is far shorter.
const DWORD kAwaitMs = 5000;
const int kRounds = 15;
const int kHostileRounds = 7;
// The units of a text the plug-in keeps of a field (2 * its title width).
const UINT32 kTextUnits = 2048;

char result[4096];  // the host's result buffer, as large as the host's
PluginExports plugin;
std::string songPrefix;  // what every "/xstsong" begins with: "np: ARTIST - TITLE ("
std::string songLength;  // and holds: " of M:SS)"
long wrongResults = 0;
long failedCalls = 0;

LARGE_INTEGER rate;

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 /
         static_cast<double>(rate.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "songticker-bench-media-session: %s\n", text.c_str());
  return 1;
}

// combase's functions, looked up as the plug-in looks them up.
struct Combase {
  HMODULE module;
  wm::RoGetActivationFactoryFunction getFactory;
  wm::WindowsCreateStringFunction createString;
  wm::WindowsDeleteStringFunction deleteString;
  wm::WindowsGetStringRawBufferFunction rawBuffer;
  wm::RoInitializeFunction initialize;
  wm::RoUninitializeFunction uninitialize;
};

template <typename Function>
Function Look(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool LoadCombase(Combase& c) {
  c.module = LoadLibraryExA(wm::kCombaseLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (c.module == nullptr) return false;
  c.getFactory =
      Look<wm::RoGetActivationFactoryFunction>(c.module, wm::kRoGetActivationFactoryName);
  c.createString = Look<wm::WindowsCreateStringFunction>(c.module, wm::kWindowsCreateStringName);
  c.deleteString = Look<wm::WindowsDeleteStringFunction>(c.module, wm::kWindowsDeleteStringName);
  c.rawBuffer =
      Look<wm::WindowsGetStringRawBufferFunction>(c.module, wm::kWindowsGetStringRawBufferName);
  c.initialize = Look<wm::RoInitializeFunction>(c.module, wm::kRoInitializeName);
  c.uninitialize = Look<wm::RoUninitializeFunction>(c.module, wm::kRoUninitializeName);
  return c.getFactory && c.createString && c.deleteString && c.rawBuffer && c.initialize &&
         c.uninitialize;
}

// The completion handler the plug-in gives an operation: records the status, sets its event.
template <typename Result>
class Waiter final : public wm::IAsyncOperationCompletedHandler<Result> {
 public:
  Waiter(const IID& iid, HANDLE event) : iid_(iid), event_(event) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == wm::kIidUnknown || iid == iid_ || iid == wm::kIidAgileObject) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) {
      CloseHandle(event_);
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(wm::IAsyncOperation<Result>*, wm::AsyncStatus status) override {
    status_ = status;
    SetEvent(event_);
    return S_OK;
  }
  HANDLE Event() const { return event_; }
  wm::AsyncStatus Status() const { return status_; }

 private:
  const IID& iid_;
  HANDLE event_;
  volatile LONG refs_ = 1;
  volatile wm::AsyncStatus status_ = wm::AsyncStarted;
};

// Awaits operation (the caller's reference, released here) as the plug-in does: a new event
// and handler, put_Completed, a wait on the event, then GetResults. False when it did not
// complete or gave nothing.
template <typename Result>
bool Await(wm::IAsyncOperation<Result>* operation, const IID& handlerIid, Result* got) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Waiter<Result>* waiter = new Waiter<Result>(handlerIid, event);
  bool done = operation->put_Completed(waiter) == S_OK &&
              WaitForSingleObject(event, kAwaitMs) == WAIT_OBJECT_0 &&
              waiter->Status() == wm::AsyncCompleted && operation->GetResults(got) == S_OK;
  waiter->Release();
  operation->Release();
  return done;
}

// What a reading gives, as the plug-in keeps it.
struct Reading {
  WCHAR title[kTextUnits];
  UINT32 titleLength;
  WCHAR artist[kTextUnits];
  UINT32 artistLength;
  wm::TimeSpan startTime, endTime, position;
  wm::DateTime lastUpdatedTime;
  wm::PlaybackStatus status;
};

// The steps of a command's calls, each as the plug-in makes it; false when one fails.
struct Steps {
  Combase* combase;
  Statics* statics = nullptr;
  Manager* manager = nullptr;
  Session* session = nullptr;
  Reading reading = {};

  bool Activate() {
    WCHAR name[wm::kSessionManagerClassLength + 1];
    wm::WidenAscii(wm::kSessionManagerClass, name);
    wm::HSTRING classId = nullptr;
    if (combase->createString(name, wm::kSessionManagerClassLength, &classId) != S_OK) return false;
    HRESULT got = combase->getFactory(classId, wm::kIidSessionManagerStatics,
                                      reinterpret_cast<void**>(&statics));
    combase->deleteString(classId);
    return got == S_OK && statics != nullptr;
  }
  bool Request() {
    wm::AsyncOperationManager* operation = nullptr;
    if (statics->RequestAsync(&operation) != S_OK || operation == nullptr) return false;
    return Await(operation, wm::kIidManagerCompletedHandler, &manager) && manager != nullptr;
  }
  // The session of the reading before is let go first, as the plug-in lets it go.
  bool CurrentSession() {
    if (session != nullptr) session->Release();
    session = nullptr;
    return manager->GetCurrentSession(&session) == S_OK && session != nullptr;
  }
  bool TakeText(Properties* properties,
                HRESULT (STDMETHODCALLTYPE Properties::*getter)(wm::HSTRING*), WCHAR* units,
                UINT32& length) {
    wm::HSTRING text = nullptr;
    if ((properties->*getter)(&text) != S_OK) return false;
    UINT32 count = 0;
    const WCHAR* raw = combase->rawBuffer(text, &count);
    length = raw == nullptr ? 0 : count < kTextUnits ? count : kTextUnits;
    if (length > 0) std::memcpy(units, raw, length * sizeof(WCHAR));
    combase->deleteString(text);
    return true;
  }
  bool ReadProperties() {
    wm::AsyncOperationProperties* operation = nullptr;
    if (session->TryGetMediaPropertiesAsync(&operation) != S_OK || operation == nullptr)
      return false;
    Properties* properties = nullptr;
    if (!Await(operation, wm::kIidPropertiesCompletedHandler, &properties) || properties == nullptr)
      return false;
    bool read = TakeText(properties, &Properties::get_Title, reading.title, reading.titleLength) &&
                TakeText(properties, &Properties::get_Artist, reading.artist, reading.artistLength);
    properties->Release();
    return read;
  }
  bool ReadTimeline() {
    Timeline* timeline = nullptr;
    if (session->GetTimelineProperties(&timeline) != S_OK || timeline == nullptr) return false;
    bool read = timeline->get_StartTime(&reading.startTime) == S_OK &&
                timeline->get_EndTime(&reading.endTime) == S_OK &&
                timeline->get_Position(&reading.position) == S_OK &&
                timeline->get_LastUpdatedTime(&reading.lastUpdatedTime) == S_OK;
    timeline->Release();
    return read;
  }
  bool ReadPlayback() {
    Playback* playback = nullptr;
    if (session->GetPlaybackInfo(&playback) != S_OK || playback == nullptr) return false;
    bool read = playback->get_PlaybackStatus(&reading.status) == S_OK;
    playback->Release();
    return read;
  }
  void Close() {
    if (session != nullptr) session->Release();
    if (manager != nullptr) manager->Release();
    if (statics != nullptr) statics->Release();
    session = nullptr;
    manager = nullptr;
    statics = nullptr;
  }
};

std::string Narrow(const WCHAR* units, UINT32 length) {
  std::string text;
  for (UINT32 i = 0; i < length; ++i)
    text.push_back(units[i] < 0x80 ? static_cast<char>(units[i]) : '?');
  return text;
}

// --- the warm parts, on the bench's own thread in the multi-threaded apartment --------------

Combase combase;

// The warm reading's four steps, time stamps along each of a batch of readings in a row (a
// step then carries what the step before left running, such as the thread that completed
// the properties' operation, as it does in the command); the activation and the request
// alone, in batches of their own, each with a fresh statics or manager released after.
enum PartKind {
  kPartSession,
  kPartProperties,
  kPartTimeline,
  kPartPlayback,
  kPartActivation,
  kPartRequest,
  kPartCount
};
const int kReadingSteps = kPartPlayback + 1;
const int kReadingBatch = 10;
const int kAloneBatch = 10;
const char* const kPartNames[kPartCount] = {"session",  "properties", "timeline",
                                            "playback", "activation", "request"};
std::vector<double> parts[kPartCount];  // microseconds per call, one per round

enum Job { kJobNothing, kJobParts, kJobEnd };
struct Worker {
  HANDLE ready;  // auto-reset: a job is there
  HANDLE done;   // auto-reset: it is done
  HANDLE thread;
  volatile Job job;
  bool once;
  bool started;  // the thread has its apartment, statics, manager and session
  Steps steps;
};
Worker worker;

bool ActivateAlone(Steps& s) {
  Statics* kept = s.statics;
  s.statics = nullptr;
  bool ok = s.Activate();
  if (s.statics != nullptr) s.statics->Release();
  s.statics = kept;
  return ok;
}

bool RequestAlone(Steps& s) {
  Manager* kept = s.manager;
  s.manager = nullptr;
  bool ok = s.Request();
  if (s.manager != nullptr) s.manager->Release();
  s.manager = kept;
  return ok;
}

void RunParts() {
  Steps& s = worker.steps;
  double took[kPartCount] = {};
  int readings = worker.once ? 1 : kReadingBatch;
  for (int i = 0; i < readings; ++i) {
    LARGE_INTEGER at[kReadingSteps + 1];
    at[0] = Now();
    bool ok = s.CurrentSession();
    at[1] = Now();
    ok = ok && s.ReadProperties();
    at[2] = Now();
    ok = ok && s.ReadTimeline();
    at[3] = Now();
    ok = ok && s.ReadPlayback();
    at[4] = Now();
    if (!ok) ++failedCalls;
    for (int k = 0; k < kReadingSteps; ++k) took[k] += Microseconds(at[k], at[k + 1]);
  }
  for (int k = 0; k < kReadingSteps; ++k) parts[k].push_back(took[k] / readings);
  bool (*const alone[])(Steps&) = {ActivateAlone, RequestAlone};
  int batch = worker.once ? 1 : kAloneBatch;
  for (int k = kPartActivation; k < kPartCount; ++k) {
    LARGE_INTEGER from = Now();
    for (int i = 0; i < batch; ++i)
      if (!alone[k - kPartActivation](s)) ++failedCalls;
    LARGE_INTEGER to = Now();
    parts[k].push_back(Microseconds(from, to) / batch);
  }
}

DWORD WINAPI WorkerThread(void*) {
  Steps& s = worker.steps;
  s.combase = &combase;
  worker.started = SUCCEEDED(combase.initialize(wm::RoInitMultiThreaded)) && s.Activate() &&
                   s.Request() && s.CurrentSession();
  SetEvent(worker.done);
  for (;;) {
    WaitForSingleObject(worker.ready, INFINITE);
    Job job = worker.job;
    if (job == kJobParts) RunParts();
    if (job == kJobEnd) break;
    SetEvent(worker.done);
  }
  s.Close();
  combase.uninitialize();
  return 0;
}

// Hands job (not kJobEnd) to the bench's thread and waits until it is done.
void Hand(Job job) {
  worker.job = job;
  SetEvent(worker.ready);
  WaitForSingleObject(worker.done, INFINITE);
}

// --- the cold command's calls along one fresh thread ------------------------------------------

enum Stamp {
  kStampCreate,
  kStampEntry,
  kStampApartment,
  kStampActivation,
  kStampRequest,
  kStampSession,
  kStampProperties,
  kStampTimeline,
  kStampPlayback,
  kStampBack,
  kStampCount
};
struct ColdRun {
  LARGE_INTEGER at[kStampCount];
  HANDLE done;
  bool ok;
  Reading reading;
};

DWORD WINAPI ColdThread(void* parameter) {
  ColdRun& run = *static_cast<ColdRun*>(parameter);
  run.at[kStampEntry] = Now();
  Combase own = {};
  bool ok = LoadCombase(own);
  bool inApartment = ok && SUCCEEDED(own.initialize(wm::RoInitMultiThreaded));
  run.at[kStampApartment] = Now();
  Steps s;
  s.combase = &own;
  ok = inApartment && s.Activate();
  run.at[kStampActivation] = Now();
  ok = ok && s.Request();
  run.at[kStampRequest] = Now();
  ok = ok && s.CurrentSession();
  run.at[kStampSession] = Now();
  ok = ok && s.ReadProperties();
  run.at[kStampProperties] = Now();
  ok = ok && s.ReadTimeline();
  run.at[kStampTimeline] = Now();
  ok = ok && s.ReadPlayback();
  run.at[kStampPlayback] = Now();
  run.ok = ok;
  std::memcpy(&run.reading, &s.reading, sizeof s.reading);
  SetEvent(run.done);
  // Past the command: what the thread lets go as it ends.
  s.Close();
  if (inApartment) own.uninitialize();
  if (own.module != nullptr) FreeLibrary(own.module);
  return 0;
}

const char* const kColdParts[] = {"cold_thread_start", "cold_apartment", "cold_activation",
                                  "cold_request",      "cold_session",   "cold_properties",
                                  "cold_timeline",     "cold_playback",  "cold_hand_back"};
std::vector<double> coldParts[kStampCount - 1];
Reading coldReading;

bool ColdCalls() {
  static ColdRun run;
  std::memset(&run, 0, sizeof run);
  run.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  run.at[kStampCreate] = Now();
  HANDLE thread = CreateThread(nullptr, 0, ColdThread, &run, 0, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(run.done, INFINITE);
  run.at[kStampBack] = Now();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(run.done);
  for (int k = 0; k + 1 < kStampCount; ++k)
    coldParts[k].push_back(Microseconds(run.at[k], run.at[k + 1]));
  std::memcpy(&coldReading, &run.reading, sizeof run.reading);
  return run.ok;
}

// --- the plug-in ---------------------------------------------------------------------------

void LookUpWindows() {
  if (FindWindowA(kWinamp3Class, nullptr) || FindWindowA(kWinamp2Class, nullptr) ||
      FindWindowA(kMusicMatchClass, nullptr))
    ++failedCalls;  // a player window would be asked instead of the session
}

bool IsSessionSong(const char* text) {
  return std::strncmp(text, songPrefix.c_str(), songPrefix.size()) == 0 &&
         std::strstr(text, songLength.c_str()) != nullptr;
}

void XstSong() {
  plugin.parseCommand("/xstsong", "", 0, result);
  if (!IsSessionSong(result)) ++wrongResults;
}

// Uninitialize joins the plug-in's session thread; the next command starts a new one.
void Restart() {
  plugin.uninitialize();
  plugin.initialize(0, 0, nullptr);
}

// The app's song, as it publishes it: waits for the app to publish.
bool PublishedSong(std::string& artist, std::string& title, long long& seconds) {
  for (int waited = 0; waited < 400; ++waited) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kMediaRecordName);
    if (mapping != nullptr) {
      const MediaSessionRecord* r =
          static_cast<const MediaSessionRecord*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
      CloseHandle(mapping);
      HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, kMediaRecordLockName);
      bool got = false;
      if (r != nullptr && lock != nullptr && WaitForSingleObject(lock, 2000) == WAIT_OBJECT_0) {
        if (r->magic == kMediaRecordMagic && r->published) {
          artist = Narrow(reinterpret_cast<const WCHAR*>(r->artist), r->artistLength);
          title = Narrow(reinterpret_cast<const WCHAR*>(r->title), r->titleLength);
          seconds = (r->endTime - r->startTime) / 10000000;
          got = true;
        }
        ReleaseMutex(lock);
      }
      if (lock != nullptr) CloseHandle(lock);
      if (r != nullptr) UnmapViewOfFile(r);
      if (got) return true;
    }
    Sleep(50);
  }
  return false;
}

struct MainFigure {
  const char* name;
  void (*call)();
  int batch;
  std::vector<double> perCall;
};

void HandOver() { Hand(kJobNothing); }

MainFigure mainFigures[] = {
    {"lookups", LookUpWindows, 20, {}},
    {"hand_over", HandOver, 50, {}},
    {"xstsong_warm", XstSong, 10, {}},
};

void TimeMain(MainFigure& figure, bool once) {
  int batch = once ? 1 : figure.batch;
  LARGE_INTEGER start = Now();
  for (int i = 0; i < batch; ++i) figure.call();
  LARGE_INTEGER stop = Now();
  figure.perCall.push_back(Microseconds(start, stop) / batch);
}

std::string Text(const std::vector<double>& values) {
  char line[64];
  std::snprintf(line, sizeof line, "%.2f %.2f", Fastest(values), Median(values));
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: songticker-bench-media-session DLL [--once]");
  bool once = argc > 2 && std::strcmp(argv[2], "--once") == 0;
  QueryPerformanceFrequency(&rate);
  SetEnvironmentVariableA(kHostileVariable, nullptr);

  std::string artist, title;
  long long seconds = 0;
  if (!PublishedSong(artist, title, seconds)) return Fail("fakemediaapp published no song");
  char length[32];
  std::snprintf(length, sizeof length, " of %lld:%02lld)", seconds / 60, seconds % 60);
  songPrefix = "np: " + artist + " - " + title + " (";
  songLength = length;
  std::printf("session_song %s - %s\n", artist.c_str(), title.c_str());

  if (!LoadCombase(combase)) return Fail("combase.dll or its functions are missing");
  worker.ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  worker.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  worker.once = once;
  worker.thread = CreateThread(nullptr, 0, WorkerThread, nullptr, 0, nullptr);
  if (worker.thread == nullptr) return Fail("no thread for the calls");
  WaitForSingleObject(worker.done, INFINITE);
  if (!worker.started)
    return Fail("the session manager's calls fail (is the stand-in registered?)");

  // LoadPlugin names what is missing on standard error.
  if (!LoadPlugin(argv[1], true, false, plugin)) return Fail("the DLL cannot be used");
  plugin.initialize(0, 0, nullptr);
  plugin.parseCommand("/xstsetsong", kTemplate, 0, result);

  // Checked once, untimed: the plug-in and the bench's own calls both give the app's song.
  plugin.parseCommand("/xstsong", "", 0, result);
  std::printf("song_text %s\n", result);
  if (!IsSessionSong(result))
    return Fail("\"/xstsong\" gave \"" + std::string(result) + "\", not the session's song \"" +
                songPrefix + "..." + songLength + "\"");
  if (!ColdCalls()) return Fail("the cold command's calls fail");
  std::string read = Narrow(coldReading.artist, coldReading.artistLength) + " - " +
                     Narrow(coldReading.title, coldReading.titleLength);
  if (read != artist + " - " + title || coldReading.status != wm::PlaybackPlaying)
    return Fail("the bench's own reading gave \"" + read + "\"");
  for (std::vector<double>& values : coldParts) values.clear();

  std::vector<double> cold;
  int rounds = once ? 1 : kRounds;
  for (int round = 0; round < rounds; ++round) {
    Restart();
    LARGE_INTEGER start = Now();
    XstSong();
    LARGE_INTEGER stop = Now();
    cold.push_back(Microseconds(start, stop));
    TimeMain(mainFigures[0], once);
    TimeMain(mainFigures[1], once);
    XstSong();  // the thread runs and holds the manager from here
    TimeMain(mainFigures[2], once);
    Hand(kJobParts);
    if (!ColdCalls()) ++failedCalls;
  }
  if (wrongResults != 0) return Fail("\"/xstsong\" gave another text than the session's song");
  if (failedCalls != 0) return Fail("a call of the session failed while it was timed");

  for (const MainFigure& figure : mainFigures)
    std::printf("%s %s\n", figure.name, Text(figure.perCall).c_str());
  std::printf("xstsong_cold %s\n", Text(cold).c_str());
  for (int k = 0; k < kPartCount; ++k)
    std::printf("%s %s\n", kPartNames[k], Text(parts[k]).c_str());
  for (int k = 0; k + 1 < kStampCount; ++k)
    std::printf("%s %s\n", kColdParts[k], Text(coldParts[k]).c_str());

  // Hostile: an operation that never completes. Milliseconds.
  const char* const kHostile[][2] = {{"properties", "properties:never"},
                                     {"request", "request:never"}};
  int hostileRounds = once ? 1 : kHostileRounds;
  for (const auto& hostile : kHostile) {
    std::vector<double> first, again;
    SetEnvironmentVariableA(kHostileVariable, hostile[1]);
    for (int round = 0; round < hostileRounds; ++round) {
      Restart();
      for (std::vector<double>* figure : {&first, &again}) {
        LARGE_INTEGER start = Now();
        plugin.parseCommand("/xstsong", "", 0, result);
        LARGE_INTEGER stop = Now();
        figure->push_back(Microseconds(start, stop) / 1000.0);
        if (std::strstr(result, kNotFound) == nullptr)
          return Fail(std::string("\"/xstsong\" against ") + hostile[1] + " gave \"" + result +
                      "\"");
      }
    }
    SetEnvironmentVariableA(kHostileVariable, nullptr);
    std::printf("hostile %s_first %.3f %.3f\n", hostile[0], Median(first),
                *std::max_element(first.begin(), first.end()));
    std::printf("hostile %s_again %.3f %.3f\n", hostile[0], Median(again),
                *std::max_element(again.begin(), again.end()));
  }
  // With the pending operations let go, the session answers again.
  Restart();
  plugin.parseCommand("/xstsong", "", 0, result);
  if (!IsSessionSong(result))
    return Fail("after the hostile rounds \"/xstsong\" gave \"" + std::string(result) + "\"");

  worker.job = kJobEnd;
  SetEvent(worker.ready);
  WaitForSingleObject(worker.thread, INFINITE);
  plugin.uninitialize();
  FreeLibrary(plugin.module);
  return 0;
}

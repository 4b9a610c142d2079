// "/xstsong" with its file tags through the real DLL against a fake Winamp 5.x, by three
// routes side by side at each playlist size, with the parts of each measured alone in the
// same process:
//   memory     the player answers its own queries (0, 125, 214, 213): the file
//              comes from its memory, whatever the playlist's length
//   changed    the player answers none of them (kControlOwnQueries), so the plug-in takes
//              the playlist route, and the playlist changed before each call: query 120
//              makes the player write it (both of Winamp 5.x's files), then it is read
//   unchanged  the same with the playlist as it was: the player answers 120 without
//              writing, and the playlist is read
// The changed route is taken only up to kChangedEntriesLimit entries (see there): the
// program says so first, on a line "changed-up-to N".
// A Win32 console program for the Wine session. One fake player holds the largest
// playlist; for each size a control makes the first N entries its playlist, the last of
// them playing (shared/player_control.h), so the sizes are measured in one process, in
// rounds that take every figure at every size.
//
//   songticker-bench-song-file --make WORK SIZES
//       writes WORK\entries.txt (the fake player's --entries: the largest size's entries)
//       and WORK\music\, the file of each size's playing entry
//   songticker-bench-song-file DLL WORK SIZES [--once]
//       with the fake player running (--profile winamp5 --entries WORK\entries.txt --dir
//       WORK\winamp5 --inidir Playlists --register): the figures
// SIZES: entries, comma-separated, smallest first ("10000,100000,1000000").
//
// First, at each size and by each route, one untimed "/xstsong", checked: it must give the
// playing entry's path, base name and size, and the player's counts (kControlCount) say
// which route it took. Lines:
//   text ROUTE SIZE SONGTEXT
//   took ROUTE SIZE HOW     memory (no query 120), playlist-written (one 120 and one
//                           write), playlist-unchanged (one 120, no write), or
//                           playlist-other (a DLL that asks 120 more or less than once)
// Then the figures, one line each: FIGURE SIZE FASTEST MEDIAN, microseconds per call of
// the fastest and the median round; for each "/xstsong" also "rounds FIGURE SIZE T1 T2 ...",
// every round's (see PrintFigure). Times come from QueryPerformanceCounter over a batch of
// calls; where a call needs something done before it (the playlist marked changed, the
// address asked for before it is read) each call is timed alone and that is left out.
// Exit status 1, with a message, when the player or the DLL cannot be had, a control is not
// understood, or a "/xstsong" gives another file or another route than its first one did
// (see SameRoute).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/line_count.h"
#include "bench/playlist_files.h"
#include "bench/round_figures.h"
#include "shared/player_control.h"
#include "songticker-host/plugin_exports.h"

namespace {

const char kWinampClass[] = "Winamp v1.x";
const char kTemplate[] = "np: %songname [%filename] [%basename] %fsize MiB";
const UINT kQueryTimeoutMs = 1000;
const UINT kPlaylistQueryTimeoutMs = 10000;
// After a change the player writes its whole playlist before it answers query 120, and one
// call waits at most a second for all of the player's answers: past this many entries the
// stand-in's write takes longer than that (about 4.5 s at 1,000,000 entries under Wine), so
// the plug-in rightly shows no file and the route has nothing to time. Its figures and its
// check stop here.
const long kChangedEntriesLimit = 100000;
// A figure whose cost grows with the playlist makes its batch of calls at this many
// entries, and fewer (at least one) at larger sizes.
const long kBatchEntries = 10000;
const int kRounds = 15;
// The plug-in reads a string of an answer through at most this many units, page by page.
const size_t kAnswerTextBound = 1040;
const size_t kPageBytes = 4096;
const double kMebibyte = 1048576.0;
const size_t kMaxSizes = 8;

struct Size {
  long entries;
  std::string songPath;  // the playing entry's file
  std::string expected;  // what every "/xstsong" holds: "[PATH] [BASE NAME] SIZE MiB"
};
std::vector<Size> sizes;
const Size* at;  // the size being measured

std::string work;   // WORK, a Windows path
char result[4096];  // the host's result buffer, as large as the host's
HWND player;
HANDLE playerProcess;  // opened once, for the figures that read its memory
std::string playlistPath;
std::wstring songPathWide;  // at's song, for the file's size
PluginExports plugin;       // the DLL under test

int Fail(const std::string& text) {
  std::fprintf(stderr, "songticker-bench-song-file: %s\n", text.c_str());
  return 1;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The size of size number k's song file: (k + 1) * 1.25 MiB, so each size shows its own.
long long SongBytes(size_t k) { return static_cast<long long>(k + 1) * 1310720; }

// "10000,100000": false when a piece is not a number above 0, or they do not grow.
bool ParseSizes(const char* text) {
  for (const char* p = text; *p;) {
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (end == p || n <= 0 || (!sizes.empty() && n <= sizes.back().entries)) return false;
    Size size;
    size.entries = n;
    sizes.push_back(size);
    p = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != '\0') return false;
  }
  for (size_t k = 0; k < sizes.size(); ++k) {
    Size& size = sizes[k];
    size_t index = static_cast<size_t>(size.entries - 1);
    size.songPath = work + "\\music\\" + BaseName(PlaylistEntry(index));
    char mib[32];
    std::snprintf(mib, sizeof mib, "%.2f", static_cast<double>(SongBytes(k)) / kMebibyte);
    size.expected = "[" + size.songPath + "] [" + BaseName(size.songPath) + "] " + mib + " MiB";
  }
  return !sizes.empty();
}

// The fake player's entries (PATH|ARTIST|TITLE|SECONDS), the largest size's, and the file
// of each size's playing entry, of its own size (sparse: nothing is written into it).
int MakeFiles() {
  CreateDirectoryA((work + "\\music").c_str(), nullptr);
  for (size_t k = 0; k < sizes.size(); ++k) {
    HANDLE file = CreateFileA(sizes[k].songPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("cannot make " + sizes[k].songPath);
    LARGE_INTEGER end;
    end.QuadPart = SongBytes(k);
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!ok) return Fail("cannot size " + sizes[k].songPath);
  }
  std::string path = work + "\\entries.txt";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return Fail("cannot write " + path);
  std::string chunk;
  size_t next = 0;  // the size whose playing entry comes next
  bool ok = true;
  for (long i = 0; i < sizes.back().entries && ok; ++i) {
    size_t index = static_cast<size_t>(i);
    bool playing = i == sizes[next].entries - 1;
    chunk += playing ? sizes[next++].songPath : PlaylistEntry(index);
    chunk += "|" + PlaylistArtist(index) + "|" + PlaylistTitle(index) + "|" +
             std::to_string(PlaylistSeconds(index)) + "\n";
    if (chunk.size() >= (1 << 20)) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      chunk.clear();
    }
  }
  if (ok) ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  if (std::fclose(file) != 0 || !ok) return Fail("cannot write " + path);
  return 0;
}

LRESULT Ask(WPARAM which, LPARAM query, UINT timeoutMs = kQueryTimeoutMs) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(player, WM_USER, which, query, SMTO_ABORTIFHUNG, timeoutMs, &answer);
  return static_cast<LRESULT>(answer);
}

LRESULT Control(WPARAM control, LPARAM value) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(player, kPlayerControl, control, value, SMTO_ABORTIFHUNG, kQueryTimeoutMs,
                      &answer);
  return static_cast<LRESULT>(answer);
}

WPARAM Playing() { return static_cast<WPARAM>(at->entries - 1); }

// The string at address in the player, read as the plug-in reads one: page by page, never
// past kAnswerTextBound units. Its length in units, 0 when it is unreadable or unterminated.
size_t ReadString(LRESULT address, size_t unit, std::string* text = nullptr) {
  static char bytes[kAnswerTextBound * 2];
  size_t bound = kAnswerTextBound * unit;
  size_t have = 0;
  UINT_PTR from = static_cast<UINT_PTR>(address);
  while (have < bound) {
    size_t inPage = kPageBytes - (from + have) % kPageBytes;
    size_t take = bound - have < inPage ? bound - have : inPage;
    SIZE_T got = 0;
    if (!ReadProcessMemory(playerProcess, reinterpret_cast<LPCVOID>(from + have), bytes + have,
                           take, &got) ||
        got != take)
      return 0;
    for (size_t i = have; i < have + take; i += unit)
      if (bytes[i] == 0 && (unit == 1 || bytes[i + 1] == 0)) {
        if (text) text->assign(bytes, i);
        return i / unit;
      }
    have += take;
  }
  return 0;
}

// What went wrong while the figures were timed.
long wrongResults = 0;  // a "/xstsong" without the playing entry's file
long wrongReads = 0;    // a read of the process, a string or the file that gave nothing

// The figures. Each call is one of what the plug-in does in "/xstsong", or the command.
void XstSong() {
  plugin.parseCommand("/xstsong", "", 0, result);
  if (std::strstr(result, at->expected.c_str()) == nullptr) ++wrongResults;
}

void ReadCaption() {
  static char caption[1200];
  GetWindowTextA(player, caption, sizeof caption);
}

typedef BOOL(WINAPI* IsWow64ProcessCall)(HANDLE process, PBOOL wow64);

// As the plug-in opens the player's process and compares widths, IsWow64Process looked up.
void OpenPlayerProcess() {
  DWORD id = 0;
  GetWindowThreadProcessId(player, &id);
  HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process");
  IsWow64ProcessCall isWow64 =
      reinterpret_cast<IsWow64ProcessCall>(reinterpret_cast<void (*)()>(found));
  BOOL own = FALSE;
  BOOL other = FALSE;
  if (isWow64 == nullptr || !isWow64(GetCurrentProcess(), &own) || !isWow64(process, &other))
    ++wrongReads;
  CloseHandle(process);
}

void AskVersion() { Ask(0, 0); }
void AskIndex() { Ask(0, 125); }
void AskWideFile() { Ask(Playing(), 214); }
void AskWideTitle() { Ask(Playing(), 213); }
void AskPosition() { Ask(0, 105); }
void AskLength() { Ask(1, 105); }
void AskSampleRate() { Ask(0, 126); }
void AskBitrate() { Ask(1, 126); }
void AskPlaylist() { Ask(0, 120, kPlaylistQueryTimeoutMs); }

LRESULT stringAddress;  // what the query before a read answered
void AddressOfWideFile() { stringAddress = Ask(Playing(), 214); }
void AddressOfWideTitle() { stringAddress = Ask(Playing(), 213); }
void ReadWideString() {
  if (ReadString(stringAddress, 2) == 0) ++wrongReads;
}

void ReadSongFileSize() {
  HANDLE file = CreateFileW(songPathWide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) ++wrongReads;
  CloseHandle(file);
}

long lineCount;
void ReadPlaylist() { lineCount = CountLines(playlistPath.c_str()); }

void MarkChanged() { Control(kControlPlaylistChanged, 0); }

// The route a "/xstsong" took, from the player's counts around it.
// RouteMixed: one query 120 each, some of them written (a batch of calls by the playlist
// route that began after a change).
enum Route { RouteMemory, RouteWritten, RouteUnchanged, RouteMixed, RouteOther };
const char* const kRouteNames[] = {"memory", "playlist-written", "playlist-unchanged",
                                   "playlist-mixed", "playlist-other"};

struct Counts {
  long queries;
  long writes;
};
Counts Count() {
  return Counts{static_cast<long>(Control(kControlCount, kCountPlaylistQueries)),
                static_cast<long>(Control(kControlCount, kCountPlaylistWrites))};
}

// The route of calls "/xstsong" calls between the counts from and to.
Route RouteOf(const Counts& from, const Counts& to, long calls) {
  long queries = to.queries - from.queries;
  long writes = to.writes - from.writes;
  if (queries == 0 && writes == 0) return RouteMemory;
  if (queries == calls && writes == calls) return RouteWritten;
  if (queries == calls && writes == 0) return RouteUnchanged;
  if (queries == calls && writes > 0 && writes < calls) return RouteMixed;
  return RouteOther;
}

// Whether a timed batch took the route its first, checked call took. The memory route's
// first call follows a change of the playlist: when the DLL takes the playlist route there,
// that call writes and the rest of a batch do not, which is still the same route.
bool SameRoute(int r, Route first, Route batch) {
  if (r == 0 && first != RouteMemory)
    return batch == RouteWritten || batch == RouteUnchanged || batch == RouteMixed;
  return batch == first;
}

struct Figure {
  const char* name;
  void (*call)();
  void (*before)();  // before each call, outside the time; null: the batch is timed whole
  int batch;         // calls per round
  bool scales;       // the batch falls with the playlist: batch * kBatchEntries / entries
  int route;         // for "/xstsong": the index in took[] its route is checked against; -1
  bool changed;      // taken only up to kChangedEntriesLimit entries
};

// The routes whose "/xstsong" is checked, in took[] order.
const char* const kRouteFigures[] = {"memory", "changed", "unchanged"};
const int kRoutes = 3;

// With the player's own queries answered: the memory route and its parts. Every query and
// read is the plug-in's, in its order: the string read after 214 (or 213) is the one that
// query has just put in the player's shared buffer.
const Figure kMemoryFigures[] = {
    {"xstsong_memory", XstSong, nullptr, 20, false, 0, false},
    {"caption", ReadCaption, nullptr, 200, false, -1, false},
    {"process", OpenPlayerProcess, nullptr, 100, false, -1, false},
    {"query_version", AskVersion, nullptr, 100, false, -1, false},
    {"query_index", AskIndex, nullptr, 100, false, -1, false},
    {"query_wide_file", AskWideFile, nullptr, 100, false, -1, false},
    {"read_wide_file", ReadWideString, AddressOfWideFile, 100, false, -1, false},
    {"query_wide_title", AskWideTitle, nullptr, 100, false, -1, false},
    {"read_wide_title", ReadWideString, AddressOfWideTitle, 100, false, -1, false},
    {"query_position", AskPosition, nullptr, 100, false, -1, false},
    {"query_length", AskLength, nullptr, 100, false, -1, false},
    {"query_sample_rate", AskSampleRate, nullptr, 100, false, -1, false},
    {"query_bitrate", AskBitrate, nullptr, 100, false, -1, false},
    {"file_size", ReadSongFileSize, nullptr, 100, false, -1, false},
};
// With them not answered: the playlist routes and their own parts (the caption, the
// process, the status queries and the file's size are the memory route's figures). The
// playlist is written by the changed figures before the unchanged ones read it.
const Figure kPlaylistFigures[] = {
    {"query_version_none", AskVersion, nullptr, 100, false, -1, false},
    {"xstsong_changed", XstSong, MarkChanged, 3, true, 1, true},
    {"query_120_changed", AskPlaylist, MarkChanged, 3, true, -1, true},
    {"query_120_unchanged", AskPlaylist, nullptr, 100, false, -1, false},
    {"xstsong_unchanged", XstSong, nullptr, 10, true, 2, false},
    {"playlist_read", ReadPlaylist, nullptr, 10, true, -1, false},
};

Route took[kRoutes][kMaxSizes];  // by route and size: what the first, checked call took
long wrongRoutes = 0;            // timed calls that took another route than the first

LARGE_INTEGER rate;

// Where the changed figures are not taken, the player writes the size's playlist here,
// untimed, as their last call would have, so that the unchanged figures find it written.
void WriteAhead() {
  MarkChanged();
  AskPlaylist();
}

// Whether figure is taken at size k.
bool Taken(const Figure& figure, size_t k) {
  return !figure.changed || sizes[k].entries <= kChangedEntriesLimit;
}

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 /
         static_cast<double>(rate.QuadPart);
}

// One round of figure at size k: the time per call in microseconds.
double Time(const Figure& figure, size_t k, bool once) {
  long batch = figure.batch;
  if (figure.scales) batch = batch * kBatchEntries / at->entries;
  if (once || batch < 1) batch = 1;
  Counts from = figure.route >= 0 ? Count() : Counts{0, 0};
  double total = 0;
  LARGE_INTEGER start, stop;
  if (figure.before == nullptr) {
    QueryPerformanceCounter(&start);
    for (long i = 0; i < batch; ++i) figure.call();
    QueryPerformanceCounter(&stop);
    total = Microseconds(start, stop);
  } else {
    for (long i = 0; i < batch; ++i) {
      figure.before();
      QueryPerformanceCounter(&start);
      figure.call();
      QueryPerformanceCounter(&stop);
      total += Microseconds(start, stop);
    }
  }
  if (figure.route >= 0 &&
      !SameRoute(figure.route, took[figure.route][k], RouteOf(from, Count(), batch)))
    ++wrongRoutes;
  return total / static_cast<double>(batch);
}

// Makes the first entries of the player's playlist the playlist, the last of them playing.
bool SetSize(size_t k) {
  at = &sizes[k];
  songPathWide.assign(at->songPath.begin(), at->songPath.end());  // the work path is ASCII
  return Control(kControlPlaylistLength, at->entries) == 1;
}

bool AnswerOwnQueries(bool on) { return Control(kControlOwnQueries, on ? 1 : 0) == 1; }

// One checked "/xstsong" by route r at size k, with before done first (outside the count).
bool Check(int r, size_t k, void (*before)()) {
  if (before) before();
  Counts from = Count();
  plugin.parseCommand("/xstsong", "", 0, result);
  took[r][k] = RouteOf(from, Count(), 1);
  std::printf("text %s %ld %s\n", kRouteFigures[r], at->entries, result);
  std::printf("took %s %ld %s\n", kRouteFigures[r], at->entries, kRouteNames[took[r][k]]);
  if (std::strstr(result, at->expected.c_str()) != nullptr) return true;
  std::fprintf(stderr,
               "songticker-bench-song-file: \"/xstsong\" (%s, %ld entries) gave \"%s\", "
               "expected it to hold \"%s\"\n",
               kRouteFigures[r], at->entries, result, at->expected.c_str());
  return false;
}

// The wide file the player answers for its playing entry, read from its memory: the
// playing entry's path, or the reads measure nothing.
bool CheckMemory() {
  std::string bytes;
  size_t units = ReadString(Ask(Playing(), 214), 2, &bytes);
  std::string path;
  for (size_t i = 0; i < units; ++i) path += bytes[2 * i];
  if (path == at->songPath) return true;
  Fail("query 214 at entry " + std::to_string(Playing()) + " gave \"" + path + "\", expected \"" +
       at->songPath + "\"");
  return false;
}

// FIGURE SIZE FASTEST MEDIAN; for "/xstsong" also every round's time, in round order, on a
// line "rounds FIGURE SIZE T1 T2 ...": figures of one round were measured close together,
// so their ratio round by round is what a change of the machine's load disturbs least.
void PrintFigure(const Figure& figure, long entries, const std::vector<double>& times) {
  std::printf("%s %ld %.2f %.2f\n", figure.name, entries, Fastest(times), Median(times));
  if (figure.route < 0) return;
  std::printf("rounds %s %ld", figure.name, entries);
  for (double time : times) std::printf(" %.2f", time);
  std::printf("\n");
}

int Measure(const char* dll, bool once) {
  // The player may still be reading its entries: give its window time to open.
  for (int wait = 0; wait < 1200 && player == nullptr; ++wait) {
    player = FindWindowA(kWinampClass, nullptr);
    if (player == nullptr) Sleep(100);
  }
  if (player == nullptr) return Fail("no Winamp 5.x window is running");
  DWORD id = 0;
  GetWindowThreadProcessId(player, &id);
  playerProcess = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (playerProcess == nullptr) return Fail("the player's process does not open");
  playlistPath = work + "\\winamp5\\Playlists\\Winamp.m3u";
  if (!LoadPlugin(dll, true, false, plugin)) return Fail("the DLL cannot be used");
  plugin.initialize(0, 0, nullptr);
  plugin.parseCommand("/xstsetsong", kTemplate, 0, result);

  std::printf("changed-up-to %ld\n", kChangedEntriesLimit);
  for (size_t k = 0; k < sizes.size(); ++k) {
    if (!SetSize(k))
      return Fail("the player has no playlist of " + std::to_string(at->entries) +
                  " entries (or no bench controls)");
    if (!AnswerOwnQueries(true) || !CheckMemory() || !Check(0, k, nullptr)) return 1;
    if (!AnswerOwnQueries(false)) return 1;
    if (sizes[k].entries <= kChangedEntriesLimit) {
      if (!Check(1, k, MarkChanged)) return 1;
    } else {
      WriteAhead();
    }
    if (!Check(2, k, nullptr)) return 1;
    ReadPlaylist();
    long lines = static_cast<long>(PlaylistLineCount(static_cast<size_t>(at->entries), true));
    if (lineCount != lines)
      return Fail(playlistPath + " has " + std::to_string(lineCount) + " lines, expected " +
                  std::to_string(lines));
  }
  std::fflush(stdout);

  const size_t memoryCount = sizeof kMemoryFigures / sizeof kMemoryFigures[0];
  const size_t playlistCount = sizeof kPlaylistFigures / sizeof kPlaylistFigures[0];
  std::vector<double> memoryTimes[memoryCount][kMaxSizes];
  std::vector<double> playlistTimes[playlistCount][kMaxSizes];
  QueryPerformanceFrequency(&rate);
  int rounds = once ? 1 : kRounds;
  // Each round takes the memory route at every size first, within a fraction of a second,
  // so a busy spell of the machine falls on all of its sizes alike; then the playlist
  // routes at every size. Each pass begins at another size from round to round, so no size
  // always follows the largest.
  for (int round = 0; round < rounds; ++round) {
    if (!AnswerOwnQueries(true)) return Fail("a control was not understood");
    for (size_t step = 0; step < sizes.size(); ++step) {
      size_t k = (step + static_cast<size_t>(round)) % sizes.size();
      if (!SetSize(k)) return Fail("a control was not understood");
      for (size_t f = 0; f < memoryCount; ++f)
        memoryTimes[f][k].push_back(Time(kMemoryFigures[f], k, once));
    }
    if (!AnswerOwnQueries(false)) return Fail("a control was not understood");
    for (size_t step = 0; step < sizes.size(); ++step) {
      size_t k = (step + static_cast<size_t>(round)) % sizes.size();
      if (!SetSize(k)) return Fail("a control was not understood");
      if (sizes[k].entries > kChangedEntriesLimit) WriteAhead();
      for (size_t f = 0; f < playlistCount; ++f)
        if (Taken(kPlaylistFigures[f], k))
          playlistTimes[f][k].push_back(Time(kPlaylistFigures[f], k, once));
    }
  }
  AnswerOwnQueries(true);
  if (wrongResults != 0)
    return Fail(std::to_string(wrongResults) + " timed \"/xstsong\" gave another file");
  if (wrongRoutes != 0)
    return Fail(std::to_string(wrongRoutes) +
                " timed batches of \"/xstsong\" took another route than their first call");
  if (wrongReads != 0) return Fail(std::to_string(wrongReads) + " timed reads gave nothing");
  for (size_t k = 0; k < sizes.size(); ++k) {
    for (size_t f = 0; f < memoryCount; ++f)
      PrintFigure(kMemoryFigures[f], sizes[k].entries, memoryTimes[f][k]);
    for (size_t f = 0; f < playlistCount; ++f)
      if (Taken(kPlaylistFigures[f], k))
        PrintFigure(kPlaylistFigures[f], sizes[k].entries, playlistTimes[f][k]);
  }
  plugin.uninitialize();
  FreeLibrary(plugin.module);
  CloseHandle(playerProcess);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: songticker-bench-song-file --make WORK SIZES | DLL WORK SIZES [--once]";
  if (argc < 4) return Fail(usage);
  work = argv[2];
  if (!ParseSizes(argv[3]) || sizes.size() > kMaxSizes) return Fail(usage);
  if (std::strcmp(argv[1], "--make") == 0) return MakeFiles();
  bool once = argc > 4 && std::strcmp(argv[4], "--once") == 0;
  return Measure(argv[1], once);
}

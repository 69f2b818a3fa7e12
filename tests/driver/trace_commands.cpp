// The programs' debug trace (OutputDebugStringA): the driver acts as the
// system's debug monitor. A program that writes a trace line finds the
// monitor's shared buffer "DBWIN_BUFFER" (the writer's process id, then the
// text), waits for "DBWIN_BUFFER_READY", fills the buffer and sets
// "DBWIN_DATA_READY"; "DBWinMutex" keeps writers apart. A thread of the
// driver copies each line out and hands the buffer back at once: while a
// monitor is present, a program's trace call waits for it.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "driver_commands.h"

namespace vemtra_e2e {

namespace {

constexpr DWORD kBufferBytes = 4096;

struct TraceMonitor {
  HANDLE mapping = nullptr;
  HANDLE bufferReady = nullptr;
  HANDLE dataReady = nullptr;
  HANDLE thread = nullptr;
  const char* view = nullptr;
  volatile LONG stop = 0;
  CRITICAL_SECTION lock;
  std::vector<std::pair<DWORD, std::string>> lines;  // writer's pid, text in the ANSI code page
};

TraceMonitor* glMonitor = nullptr;

DWORD WINAPI MonitorThread(void* arg) {
  TraceMonitor* m = static_cast<TraceMonitor*>(arg);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  SetEvent(m->bufferReady);
  while (!m->stop) {
    if (WaitForSingleObject(m->dataReady, 100) != WAIT_OBJECT_0) continue;
    DWORD pid = 0;
    memcpy(&pid, m->view, sizeof pid);
    const char* text = m->view + sizeof pid;
    size_t n = 0;
    while (n < kBufferBytes - sizeof pid && text[n] != '\0') ++n;
    std::string line(text, n);
    SetEvent(m->bufferReady);
    // One call may carry several lines; each ends with CR LF (or not at all).
    size_t from = 0;
    EnterCriticalSection(&m->lock);
    while (from < line.size()) {
      size_t end = line.find('\n', from);
      if (end == std::string::npos) end = line.size();
      std::string one = line.substr(from, end - from);
      if (!one.empty() && one.back() == '\r') one.pop_back();
      if (!one.empty()) m->lines.emplace_back(pid, std::move(one));
      from = end + 1;
    }
    LeaveCriticalSection(&m->lock);
  }
  return 0;
}

std::string AnsiToUtf8(const std::string& ansi) {
  if (ansi.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &wide[0], n);
  return Utf8(wide);
}

}  // namespace

void AddTraceCommands(std::map<std::string, Command>& t) {
  // trace_start -> (nothing): from now on the driver collects every
  // program's OutputDebugString lines; refused when another monitor is
  // already present
  t["trace_start"] = [](const Fields&) {
    if (glMonitor != nullptr) return Fields{};
    auto* m = new TraceMonitor;
    InitializeCriticalSection(&m->lock);
    m->mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferBytes, L"DBWIN_BUFFER");
    const bool other = GetLastError() == ERROR_ALREADY_EXISTS;
    m->bufferReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    m->dataReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    if (m->mapping == nullptr || other || m->bufferReady == nullptr || m->dataReady == nullptr) {
      throw CommandError(other ? "another debug monitor is running" : "cannot create the debug monitor's objects");
    }
    m->view = static_cast<const char*>(MapViewOfFile(m->mapping, FILE_MAP_READ, 0, 0, 0));
    if (m->view == nullptr) throw CommandError("cannot map DBWIN_BUFFER");
    m->thread = CreateThread(nullptr, 0, MonitorThread, m, 0, nullptr);
    if (m->thread == nullptr) throw CommandError("cannot start the monitor thread");
    glMonitor = m;
    return Fields{};
  };
  // trace_take [pid] -> {pid text}...: the lines collected since the last
  // take (of that process only, when given; the others are kept), each as
  // one field "pid<space>text", in UTF-8
  t["trace_take"] = [](const Fields& a) {
    if (glMonitor == nullptr) throw CommandError("trace_start first");
    const long long only = IntArgOr(a, 0, 0);
    std::vector<std::pair<DWORD, std::string>> taken, kept;
    EnterCriticalSection(&glMonitor->lock);
    for (auto& l : glMonitor->lines) {
      (only == 0 || l.first == (DWORD)only ? taken : kept).push_back(std::move(l));
    }
    glMonitor->lines = std::move(kept);
    LeaveCriticalSection(&glMonitor->lock);
    Fields out;
    out.reserve(taken.size());
    for (const auto& l : taken) out.push_back(std::to_string(l.first) + " " + AnsiToUtf8(l.second));
    return out;
  };
}

}  // namespace vemtra_e2e

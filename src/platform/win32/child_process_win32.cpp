// ChildProcess over Win32: CreateProcessW from an argument array quoted
// as the C runtime splits it again, the program in a job object of its
// own (ending the job ends whatever it started, and closing the job's
// handle does so too should this process die), pipes read by blocking
// reads that end when the last writer is gone.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/child_process.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

// The exit code the job is ended with: a status code (as a crash gives),
// which reads as "ended by force" (-1), like a signal on Linux.
constexpr UINT kEndedByForce = 0xC000013A;  // STATUS_CONTROL_C_EXIT

HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
intptr_t Id(HANDLE h) { return h == nullptr ? -1 : reinterpret_cast<intptr_t>(h); }

void CloseH(intptr_t* h) {
  if (*h != -1) CloseHandle(H(*h));
  *h = -1;
}

// One argument as the runtime's command-line splitting reads it back:
// quoted when it holds a blank or a quote (or is empty), a quote escaped
// by a backslash, and the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::wstring WideCommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += L' ';
    line += Quoted(WideOf(arg));
  }
  return line;
}

// A pipe whose read end stays here and whose write end the program gets.
bool MakePipe(OwnedHandle* read, OwnedHandle* write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 0)) return false;
  SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  read->Reset(r);
  write->Reset(w);
  return true;
}

// A pipe whose write end stays here and whose read end the program gets.
bool MakeInputPipe(OwnedHandle* read, OwnedHandle* write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 0)) return false;
  SetHandleInformation(w, HANDLE_FLAG_INHERIT, 0);
  read->Reset(r);
  write->Reset(w);
  return true;
}

// The job that ends with its handle and keeps the program's children.
HANDLE MakeJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

struct Started {
  HANDLE process = nullptr;
  HANDLE job = nullptr;
};

// Starts the program suspended, puts it into its job, then lets it run.
// Only the three standard handles are inherited, so no other handle of
// this process (another child's pipe, say) stays open in it.
Started Launch(const std::vector<std::string>& argv, HANDLE in, HANDLE out, HANDLE err) {
  HANDLE inherited[3] = {in, out, err};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return {};
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                            sizeof inherited, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = attributes;
  std::wstring program = WideOf(argv[0]);
  std::wstring line = WideCommandLine(argv);
  PROCESS_INFORMATION info{};
  BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                           nullptr, nullptr, &startup.StartupInfo, &info);
  DeleteProcThreadAttributeList(attributes);
  if (!ok) return {};
  Started started{info.hProcess, MakeJob()};
  if (started.job != nullptr && !AssignProcessToJobObject(started.job, info.hProcess)) {
    CloseHandle(started.job);
    started.job = nullptr;
  }
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  return started;
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  if (pid_ != -1 || waitThread_.joinable()) return false;
  std::string commandLine = CommandLineOf(argv);
  OwnedHandle outRead, outWrite, errRead, errWrite;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Its input reads as at its end at once, unless it is kept open for
  // WriteInput.
  OwnedHandle in, inWrite;
  if (keepInput_) {
    MakeInputPipe(&in, &inWrite);
  } else {
    in.Reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr));
  }
  Started started;
  if (!argv.empty() && in.ok() && MakePipe(&outRead, &outWrite) && MakePipe(&errRead, &errWrite)) {
    started = Launch(argv, in.get(), outWrite.get(), errWrite.get());
  }
  if (started.process == nullptr) {
    std::string message = "Unable to start " + commandLine + "\n";
    OnStdout(message);
    return false;
  }
  // The program holds its own ends now: the pipes end with its writers.
  outWrite.Close();
  errWrite.Close();
  in.Close();
  if (keepInput_) stdinWrite_ = Id(inWrite.Release());
  pid_ = Id(started.process);
  job_ = Id(started.job);
  stdoutRead_ = Id(outRead.Release());
  stderrRead_ = Id(errRead.Release());
  waitStop_ = Id(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  {
    std::lock_guard<std::mutex> hold(mutex_);
    reaped_ = false;
    readersOpen_ = 2;
  }
  exitStatus_ = -1;
  childRunning_ = true;
  OnStarted(commandLine);
  stdoutThread_ = std::thread(&ChildProcess::ReadLoop, this, stdoutRead_, false);
  stderrThread_ = std::thread(&ChildProcess::ReadLoop, this, stderrRead_, true);
  waitThread_ = std::thread(&ChildProcess::WaitLoop, this);
  return true;
}

bool ChildProcess::WriteInput(std::string_view data) {
  while (!data.empty() && stdinWrite_ != -1) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 20));
    if (!WriteFile(H(stdinWrite_), data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return stdinWrite_ != -1;
}

void ChildProcess::CloseInput() { CloseH(&stdinWrite_); }

bool ChildProcess::IsRunning() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return !reaped_;
}

bool ChildProcess::WaitForExit(int timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (timeoutMs < 0) {
    changed_.wait(hold, [this] { return reaped_; });
  } else {
    changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return reaped_; });
  }
  return reaped_;
}

void ChildProcess::ReadLoop(intptr_t pipe, bool isStderr) {
  char buffer[kChunkBytes + 1];
  for (;;) {
    DWORD n = 0;
    // Ends with the last writer (ERROR_BROKEN_PIPE) or when Close cancels it.
    if (!ReadFile(H(pipe), buffer, kChunkBytes, &n, nullptr)) break;
    if (n == 0) continue;
    buffer[n] = '\0';
    std::string_view chunk(buffer, n);
    if (isStderr) {
      OnStderr(chunk);
    } else {
      OnStdout(chunk);
    }
  }
  std::lock_guard<std::mutex> hold(mutex_);
  --readersOpen_;
  changed_.notify_all();
}

void ChildProcess::MarkEnded(int status) {
  std::lock_guard<std::mutex> hold(mutex_);
  reaped_ = true;
  exitStatus_ = status;
  childRunning_ = false;
  changed_.notify_all();
}

bool ChildProcess::TryReap(bool block) {
  if (WaitForSingleObject(H(pid_), block ? INFINITE : 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  bool ended = GetExitCodeProcess(H(pid_), &code) && code != STILL_ACTIVE;
  MarkEnded(ended && code < 0xC0000000 ? static_cast<int>(code) : -1);
  return true;
}

void ChildProcess::WaitLoop() {
  HANDLE both[2] = {H(pid_), H(waitStop_)};
  if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) TryReap(true);
  OnTerminated();
}

void ChildProcess::EndProgram() {
  if (pid_ == -1 || !IsRunning() || TryReap(false)) return;
  // A console program without a console has no polite request to end:
  // the job ends it and whatever it started.
  if (job_ != -1) {
    TerminateJobObject(H(job_), kEndedByForce);
  } else {
    TerminateProcess(H(pid_), kEndedByForce);
  }
  TryReap(true);
}

bool ChildProcess::WaitForReaders(int timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                           [this] { return readersOpen_ == 0; });
}

void ChildProcess::CloseHandles() {
  for (intptr_t* h : {&stdinWrite_, &stdoutRead_, &stderrRead_, &waitStop_, &job_, &pid_})
    CloseH(h);
}

void ChildProcess::Close() {
  childRunning_ = false;
  if (waitThread_.joinable()) {
    SetEvent(H(waitStop_));
    waitThread_.join();
  }
  EndProgram();
  if (stdoutThread_.joinable() || stderrThread_.joinable()) {
    // Pipes still open after the program ended are held by what it left
    // running in its job: that ends too, and any read still waiting is
    // cancelled.
    if (!WaitForReaders(kGraceMs) && job_ != -1) {
      TerminateJobObject(H(job_), kEndedByForce);
      WaitForReaders(kGraceMs);
    }
    for (intptr_t pipe : {stdoutRead_, stderrRead_}) CancelIoEx(H(pipe), nullptr);
    if (stdoutThread_.joinable()) stdoutThread_.join();
    if (stderrThread_.joinable()) stderrThread_.join();
  }
  CloseHandles();
}

}  // namespace lumo

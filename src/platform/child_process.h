#pragma once
// ChildProcess runs one external console program with its standard input,
// output and error on pipes, hands what it writes to virtual handlers, and
// watches for its end.
//
// The program is started from an argument array (argv[0] is the program's
// path; no shell is involved, so no file name can change what runs). Its
// standard input reads as already at its end. Each standard stream has a
// reader thread that delivers what the pipe gives, in chunks of at most
// kChunkBytes bytes followed by a NUL byte (a chunk may hold several lines
// or a part of one); a third thread waits for the program to end and reaps
// it.
//
// Threads: Start, IsRunning, WaitForExit, ExitStatus and Close are called
// from one owning thread. OnStarted runs on that thread inside Start,
// before the service threads exist; OnStdout and OnStderr run on their
// reader threads, concurrently with each other and with the owner;
// OnTerminated runs on the wait thread. Every chunk the program wrote
// before it ended has been delivered when Close returns, and no handler
// runs after that.
//
// A subclass with handlers calls Close in its own destructor, so that no
// handler runs while the object is being destroyed.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumo {

class ChildProcess {
 public:
  // The largest chunk handed to OnStdout/OnStderr, without its NUL.
  static constexpr size_t kChunkBytes = 4096;
  // How long Close lets a running program react to the request to end, and
  // then how long it waits for the readers to empty the pipes.
  static constexpr int kGraceMs = 1000;

  ChildProcess() = default;
  virtual ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with the arguments argv[1..]. On success calls
  // OnStarted(command line) and returns true. On failure (no such program,
  // not executable, no arguments) hands "Unable to start COMMAND-LINE\n" to
  // OnStdout and returns false; no thread is started. An object that has
  // already been started must be closed first (false otherwise).
  bool Start(const std::vector<std::string>& argv);

  // True from a successful start until the program has ended.
  bool IsRunning() const;

  // Blocks until the program has ended or `timeoutMs` passed (negative:
  // no limit); true when it is not running.
  bool WaitForExit(int timeoutMs = -1);

  // The program's exit code once it ended normally; -1 while it runs, when
  // it was never started, or when a signal ended it.
  int ExitStatus() const { return exitStatus_.load(); }

  // Ends everything: a program that still runs is asked to end (SIGTERM
  // to its process group) and, when it has not within kGraceMs, killed; it
  // is always reaped, so no zombie remains. Waits (at most kGraceMs) for
  // the readers to deliver what the program wrote; when something the
  // program started still holds its pipes then, its process group is
  // killed. Then the service threads end and every pipe is closed. Harmless when repeated or on an
  // object never started. The exit status stays readable until the next Start.
  void Close();

  // The command line as shown in messages: the arguments separated by
  // blanks, each one that holds a blank in double quotes.
  static std::string CommandLineOf(const std::vector<std::string>& argv);

  // Before Start: the program's standard input stays open for WriteInput
  // instead of reading as at its end.
  void KeepInputOpen() { keepInput_ = true; }
  // Hands `data` to the program's standard input, waiting while the
  // program has not read what came before; false when the input is closed
  // or the program no longer reads it. From one thread at a time, which
  // has stopped writing before the owner calls CloseInput or Close.
  bool WriteInput(std::string_view data);
  // The program's input reaches its end (Close does it too).
  void CloseInput();

 protected:
  virtual void OnStarted(std::string_view commandLine) {}
  // `chunk.data()[chunk.size()]` is a NUL byte.
  virtual void OnStdout(std::string_view chunk) {}
  virtual void OnStderr(std::string_view chunk) {}
  virtual void OnTerminated() {}

 private:
  void ReadLoop(intptr_t pipe, bool isStderr);
  void WaitLoop();
  void MarkEnded(int status);
  bool TryReap(bool block);
  void EndProgram();
  bool WaitForReaders(int timeoutMs);
  void CloseHandles();

  // The system's handles (descriptors and a process id on Linux, HANDLEs
  // on Windows); -1 when none.
  intptr_t pid_ = -1;         // the program (and its process group)
  intptr_t stdoutRead_ = -1;  // the parent's ends of the output pipes
  intptr_t stderrRead_ = -1;
  intptr_t stdinWrite_ = -1;  // the parent's end of the input, with KeepInputOpen
  bool keepInput_ = false;
  intptr_t waitStop_ = -1;  // eventfd or event: releases the wait thread
  intptr_t readStop_ = -1;  // eventfd: releases the reader threads (Linux)
  intptr_t job_ = -1;       // the job object that holds the program (Windows)
  std::thread stdoutThread_, stderrThread_, waitThread_;

  std::atomic<bool> childRunning_{false};
  std::atomic<int> exitStatus_{-1};
  mutable std::mutex mutex_;  // guards reaped_, readersOpen_
  std::condition_variable changed_;
  bool reaped_ = true;
  int readersOpen_ = 0;
};

}  // namespace lumo

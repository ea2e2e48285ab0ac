// lumo [OPTION]... [FILE]...: the player (shell/command_line.h). Exit
// status 0, 1 when start-up failed, 2 for an unknown option.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "platform/session_bus.h"
#include "shell/command_line.h"
#include "shell/player_shell.h"
#include "shell/single_instance.h"

namespace {

// Picks the window system before Qt starts: X11 (xcb) whenever there is an
// X display, since the global keys need it (Wayland sessions have
// XWayland, and Qt falls back to Wayland itself when the X display cannot
// be reached); Qt's own choice otherwise. False when there is no display
// at all.
bool ChooseWindowSystem() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (platform && *platform) return true;
  if (display && *display) {
    setenv("QT_QPA_PLATFORM", wayland && *wayland ? "xcb;wayland" : "xcb", 1);
    return true;
  }
  if (wayland && *wayland) return true;
  std::fprintf(stderr, "Lumo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
  return false;
}

// While Qt sets up the window system, its fatal message (no display it can
// reach) ends the start with status 1, as any failed start does, instead
// of an abort. Other messages go where they went before.
QtMessageHandler qtHandler = nullptr;

void EndStartOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "Lumo: the window system could not be started: %s\n",
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    _exit(1);
  }
  if (qtHandler != nullptr) {
    qtHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

// Ctrl+C and SIGTERM end the run the ordinary way (settings written),
// through a pipe that the event loop watches.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

void EndOnSignals(QApplication& app, QSocketNotifier** notifier) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(*notifier, &QSocketNotifier::activated, &app, [] { QApplication::exit(0); });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The shell from the start of the event loop to the end of its ShutDown.
// When the X server goes away, the window system library reports the
// broken connection and calls exit() from inside the loop, or from inside
// a window-system call of ShutDown; this handler then ends the run as a
// quit would (workers stopped, settings and playlist written) and leaves
// at once with status 1, before the rest of the program is torn down
// under threads that still run.
lumo::PlayerShell* runningShell = nullptr;

void EndOnLostDisplay() {
  lumo::PlayerShell* shell = runningShell;
  runningShell = nullptr;
  if (shell == nullptr) return;
  std::fprintf(stderr, "Lumo: the display connection broke; settings saved\n");
  shell->EndWithoutDisplay();
  std::fflush(nullptr);
  _exit(1);
}

// Help and version answer before any window system is needed (0), a
// refused option with status 2; -1 when the player is to start.
int AnswerCommandLine(const lumo::CommandLine& line) {
  using Action = lumo::CommandLine::Action;
  if (line.action == Action::kHelp) std::fputs(lumo::HelpText().c_str(), stdout);
  if (line.action == Action::kVersion) std::fputs(lumo::VersionText().c_str(), stdout);
  if (line.action == Action::kRefuse) {
    std::fprintf(stderr, "lumo: unknown option '%s'\nTry 'lumo --help'.\n", line.refused.c_str());
    return 2;
  }
  return line.action == Action::kPlay ? -1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The toolkit's own options (-platform, ...) are refused only once it
  // has had its look at them.
  const lumo::CommandLine early = lumo::ReadCommandLine({argv + 1, argv + argc});
  if (early.action != lumo::CommandLine::Action::kRefuse) {
    if (const int answered = AnswerCommandLine(early); answered >= 0) return answered;
  }
  if (!ChooseWindowSystem()) return 1;
  // Without a session bus the player runs without media controls (MPRIS).
  lumo::FindSessionBus();
  qtHandler = qInstallMessageHandler(EndStartOnFatal);
  QApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);
  QApplication::setQuitOnLastWindowClosed(false);
  QSocketNotifier* signalNotifier = nullptr;
  EndOnSignals(app, &signalNotifier);
  // The arguments as their bytes (Qt's own list decodes them as UTF-8,
  // which a name in another encoding does not survive); QApplication has
  // taken its own options out of argv.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const lumo::CommandLine line = lumo::ReadCommandLine(args);
  if (const int answered = AnswerCommandLine(line); answered >= 0) return answered;
  std::vector<std::string> files;
  for (size_t i : line.files) files.push_back(args[i]);
  // A player runs already: it takes the files, and this start ends.
  if (lumo::HandOffToRunningPlayer(files)) return 0;
  int status = 1;
  {
    lumo::PlayerShell shell;
    if (shell.StartUp(files)) {
      runningShell = &shell;
      std::atexit(EndOnLostDisplay);
      status = QApplication::exec();
    }
    shell.ShutDown();
    runningShell = nullptr;
  }
  return status;
}

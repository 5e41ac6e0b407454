#include "curses/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace korvin {

namespace {

// What the signal handlers may use: plain data, set before they are installed.
struct SignalState {
  int out_fd = -1;
  termios saved{};
  bool have_saved = false;
  // The bytes that put attributes, cursor and keypad back and move the
  // cursor to a fresh line after the last output: an emergency restore
  // writes them as they are.
  std::array<char, 512> reset{};
  volatile sig_atomic_t reset_len = 0;
  int wake_read = -1;
  int wake_write = -1;
};

SignalState g_signal;
volatile sig_atomic_t g_active = 0;     // a terminal is taken over
volatile sig_atomic_t g_waiting = 0;    // blocked in a wait
volatile sig_atomic_t g_interrupt = 0;  // SIGINT, to be read as Ctrl-Break
volatile sig_atomic_t g_terminate = 0;  // SIGTERM or SIGHUP, acted on at the wait

constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
std::array<struct sigaction, NSIG> g_previous{};
std::array<bool, NSIG> g_installed{};
std::terminate_handler g_previous_terminate = nullptr;

void wake_waiter() {
  if (g_signal.wake_write < 0) return;
  const char byte = 1;
  const ssize_t n = ::write(g_signal.wake_write, &byte, 1);
  (void)n;
}

// Async-signal-safe: the terminal modes as they were found, attributes,
// cursor and keypad reset, the cursor on a fresh line after the last output.
void emergency_restore() {
  if (!g_active) return;
  g_active = 0;
  if (g_signal.reset_len > 0) {
    const ssize_t n = ::write(g_signal.out_fd, g_signal.reset.data(),
                              static_cast<std::size_t>(g_signal.reset_len));
    (void)n;
  }
  if (g_signal.have_saved) tcsetattr(g_signal.out_fd, TCSANOW, &g_signal.saved);
}

extern "C" void on_end_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGINT) {
    g_interrupt = 1;
    wake_waiter();
  } else if (g_waiting) {
    // Blocked at a wait: the wait restores the terminal properly and ends.
    g_terminate = sig;
    wake_waiter();
  } else {
    emergency_restore();
    sigaction(sig, &g_previous[static_cast<std::size_t>(sig)], nullptr);
    raise(sig);  // delivered with the old action once this handler returns
  }
  errno = saved_errno;
}

extern "C" void on_fatal_signal(int sig, siginfo_t* info, void*) {
  emergency_restore();
  sigaction(sig, &g_previous[static_cast<std::size_t>(sig)], nullptr);
  // A fault repeats by itself when the handler returns; a sent signal does not.
  const bool fault = sig != SIGABRT && sig != SIGQUIT && info != nullptr && info->si_code > 0;
  if (!fault) raise(sig);
}

void on_terminate() {
  emergency_restore();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void install_handlers() {
  for (const int sig : kEndSignals) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (now.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked wait must wake
    sigaction(sig, &action, &g_previous[static_cast<std::size_t>(sig)]);
    g_installed[static_cast<std::size_t>(sig)] = true;
  }
  for (const int sig : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, &g_previous[static_cast<std::size_t>(sig)]);
    g_installed[static_cast<std::size_t>(sig)] = true;
  }
  g_previous_terminate = std::set_terminate(on_terminate);
}

void uninstall_handlers() {
  for (std::size_t sig = 0; sig < g_installed.size(); ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(static_cast<int>(sig), &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
  std::set_terminate(g_previous_terminate);
  g_previous_terminate = nullptr;
}

}  // namespace

bool signals_start(int out_fd, std::string& error) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("korvin: cannot set up the terminal: ") + std::strerror(errno);
    return false;
  }
  g_signal.wake_read = wake[0];
  g_signal.wake_write = wake[1];
  g_signal.out_fd = out_fd;
  g_signal.have_saved = tcgetattr(out_fd, &g_signal.saved) == 0;
  g_signal.reset_len = 0;
  g_interrupt = 0;
  g_terminate = 0;
  install_handlers();
  return true;
}

void signals_stop() {
  g_active = 0;
  uninstall_handlers();
  if (g_signal.wake_read >= 0) ::close(g_signal.wake_read);
  if (g_signal.wake_write >= 0) ::close(g_signal.wake_write);
  g_signal.wake_read = g_signal.wake_write = -1;
}

void signals_set_active(bool active) { g_active = active ? 1 : 0; }

void signals_set_reset_bytes(std::string_view bytes) {
  g_signal.reset_len = 0;
  const std::size_t n = std::min(bytes.size(), g_signal.reset.size());
  std::memcpy(g_signal.reset.data(), bytes.data(), n);
  g_signal.reset_len = static_cast<sig_atomic_t>(n);
}

int wait_for_input(int in_fd, int timeout_ms, bool with_input) {
  pollfd fds[2] = {{g_signal.wake_read, POLLIN, 0}, {in_fd, POLLIN, 0}};
  g_waiting = 1;
  int events = 0;
  if (!g_interrupt && !g_terminate) {
    if (poll(fds, with_input ? 2 : 1, timeout_ms) > 0 && with_input) events = fds[1].revents;
  }
  g_waiting = 0;
  char drain[64];
  while (::read(g_signal.wake_read, drain, sizeof drain) > 0) {
  }
  return events;
}

bool take_interrupt() {
  if (!g_interrupt) return false;
  g_interrupt = 0;
  return true;
}

bool interrupt_pending() { return g_interrupt != 0; }

int terminate_pending() { return g_terminate; }

}  // namespace korvin

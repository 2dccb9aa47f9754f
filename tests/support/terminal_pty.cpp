/*
 * Opens a pseudo-terminal pair, hands the terminal side out as a FILE and collects what is written
 * there on a reader thread. readLoop appends to received_ under the mutex and notes the time in
 * lastArrival_; take() uses that time to judge when output has ended, then empties the buffer.
 */
#include "tests/support/terminal_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace platform {
namespace {

long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Result<std::unique_ptr<PseudoTerminal>> PseudoTerminal::open(int rows, int columns) {
  // Owned from the start, so an early return closes through the destructor whatever was opened so
  // far.
  std::unique_ptr<PseudoTerminal> pty(new PseudoTerminal);
  pty->controller_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty->controller_ < 0 || grantpt(pty->controller_) != 0 || unlockpt(pty->controller_) != 0)
    return failure("cannot open a pseudo-terminal");
  const char* name = ptsname(pty->controller_);
  const int fd = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
  if (fd < 0) return failure("cannot open the pseudo-terminal's terminal side");
  pty->terminal_ = fdopen(fd, "r+");
  // Once fdopen succeeds the FILE owns the descriptor; only on failure must it be closed here.
  if (!pty->terminal_) {
    ::close(fd);
    return failure("cannot open the pseudo-terminal's terminal side");
  }
  pty->setSize(rows, columns);
  // Started last, when the descriptors are ready. The raw pointer stays valid when the unique_ptr
  // moves.
  pty->reader_ = std::thread([p = pty.get()] { p->readLoop(); });
  return pty;
}

PseudoTerminal::~PseudoTerminal() {
  stop_ = true;
  // The thread must end before the controller it polls is closed.
  if (reader_.joinable()) reader_.join();
  if (terminal_) fclose(terminal_);
  if (controller_ >= 0) ::close(controller_);
}

void PseudoTerminal::setSize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(controller_, TIOCSWINSZ, &size);
}

void PseudoTerminal::readLoop() {
  char buffer[4096];
  while (!stop_) {
    pollfd ready{controller_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stop_ while nothing arrives.
    if (poll(&ready, 1, 20) <= 0 || !(ready.revents & POLLIN)) continue;
    const ssize_t count = read(controller_, buffer, sizeof buffer);
    if (count <= 0) continue;
    std::lock_guard lock(mutex_);
    received_.append(buffer, static_cast<size_t>(count));
    lastArrival_ = nowMs();
  }
}

std::string PseudoTerminal::take() {
  // Empties the stdio buffer first. The wait below counts 30 ms from the later of its start and
  // the last arrival: begun at 1000 with bytes at 1010, it ends no sooner than 1040.
  fflush(terminal_);
  // The kernel hands written bytes on a moment later: wait for a quiet spell.
  const long start = nowMs();
  while (nowMs() - std::max(start, lastArrival_.load()) < 30) usleep(2000);
  std::lock_guard lock(mutex_);
  std::string out;
  out.swap(received_);
  return out;
}

}  // namespace platform

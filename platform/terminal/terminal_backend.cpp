#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_output.h"

namespace platform {
namespace {

// How long an Esc waits for the rest of a key sequence before it counts as the Esc key.
constexpr int kEscWaitMs = 25;
// How long a terminal may take to answer the graphics queries; one that keeps silent costs
// this once, at start.
constexpr int kAnswerWaitMs = 100;

// What the signal handlers need, prepared beforehand: they may only write and set modes.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios modes{};
  bool hasModes = false;
  char sequence[512] = {};
  size_t length = 0;
  int wakePipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
};
RestoreState gRestore;

constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGABRT, SIGBUS,  SIGFPE, SIGILL};
struct sigaction gPrevious[NSIG];
struct sigaction gPreviousWinch;

void restoreTerminal() {
  if (!gRestore.active) return;
  gRestore.active = 0;
  size_t done = 0;
  while (done < gRestore.length) {
    const ssize_t count = write(gRestore.fd, gRestore.sequence + done, gRestore.length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<size_t>(count);
  }
  if (gRestore.hasModes) tcsetattr(gRestore.fd, TCSANOW, &gRestore.modes);
}

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  restoreTerminal();
  // Ends the way the signal would have ended it (a crash signal comes again on return).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  gRestore.resized = 1;
  const char byte = 0;
  if (write(gRestore.wakePipe[1], &byte, 1) < 0) {
  }
  errno = savedErrno;
}

void installHandlers() {
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) {
    sigaction(signal, nullptr, &gPrevious[signal]);
    // A signal ignored by whoever started us (nohup, a shell's trap "") stays ignored.
    if (gPrevious[signal].sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
  struct sigaction winch {};
  winch.sa_handler = onResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &gPreviousWinch);
}

void removeHandlers() {
  for (int signal : kEndingSignals) sigaction(signal, &gPrevious[signal], nullptr);
  sigaction(SIGWINCH, &gPreviousWinch, nullptr);
}

// The terminal has gone: end as a hang-up does. Where SIGHUP is ignored (nohup) the program
// still cannot go on without its terminal, and a read would answer at once for ever: it ends.
[[noreturn]] void terminalGone() {
  raise(SIGHUP);
  restoreTerminal();
  _exit(128 + SIGHUP);
}

void restoreAtExit() {
  restoreTerminal();
}

bool utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

std::string termName() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

// Asks the terminal what it can show and reads the answers (up to the device attributes, which
// come last, or the time-out). Keys typed meanwhile come back in `typed`.
std::string askTerminal(const std::string& queries, std::string& typed) {
  std::string received;
  size_t done = 0;
  while (done < queries.size()) {
    const ssize_t count = write(STDOUT_FILENO, queries.data() + done, queries.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return received;
    done += static_cast<size_t>(count);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  for (;;) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    if (left <= 0) break;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int count = poll(&ready, 1, left);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
    if (parseTerminalAnswers(received).attributesSeen) break;
  }
  typed = parseTerminalAnswers(received).rest;
  return received;
}

// The cell size in pixels, where the terminal tells it; a usual size otherwise.
CellSize cellSize() {
  winsize size{};
  CellSize cell;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
    cell.width = size.ws_xpixel / size.ws_col;
    cell.height = size.ws_ypixel / size.ws_row;
  }
  return cell;
}

class TerminalBackend : public Backend {
 public:
  TerminalBackend(std::unique_ptr<TerminalOutput> output, TermKey* keys,
                  GraphicsOutput graphicsOutput)
      : output_(std::move(output)),
        keys_(keys),
        decoder_(termName()),
        graphicsOutput_(graphicsOutput) {}
  ~TerminalBackend() override {
    termkey_destroy(keys_);  // leaves keypad transmit mode
    output_.reset();         // gives the terminal back
    gRestore.active = 0;
    removeHandlers();
    for (int& fd : gRestore.wakePipe) {
      close(fd);
      fd = -1;
    }
  }

  void present(const CellPage& page) override {
    handleResize();
    output_->present(page);
  }
  void presentGraphics(const GraphicsScreen& graphics) override {
    handleResize();
    const CellSize cell = cellSize();
    // Converting costs tens of milliseconds: only a changed picture is sent again.
    if (output_->showsImage() && graphics.mode() == shownMode_ &&
        graphics.pixels() == shownPixels_ && graphics.textCells() == shownText_ &&
        cell.width == shownCell_.width && cell.height == shownCell_.height)
      return;
    auto bytes = renderGraphics(graphics, graphicsOutput_, cell);
    if (!bytes) return;
    std::vector<std::string> rows;
    if (graphicsOutput_ == GraphicsOutput::kSymbols) {
      std::string_view text = bytes.value();
      for (size_t end; (end = text.find('\n')) != std::string_view::npos;
           text.remove_prefix(end + 1))
        rows.emplace_back(text.substr(0, end));
      rows.emplace_back(text);
    } else {
      rows.push_back(std::move(bytes).value());
    }
    output_->presentImage(std::move(rows), graphicsRemoval(graphicsOutput_));
    shownMode_ = graphics.mode();
    shownPixels_ = graphics.pixels();
    shownText_ = graphics.textCells();
    shownCell_ = cell;
  }
  KeyPress waitKey() override {
    for (;;)
      if (auto key = nextKey(true)) return *key;
  }
  std::optional<KeyPress> pollKey() override { return nextKey(false); }
  AdapterClass detectAdapter() override {
    return output_->hasColours() ? adapter::kVgaColour : adapter::kMonochrome;
  }
  void suspend() override {
    termkey_stop(keys_);
    output_->suspend();
  }
  void resume() override {
    output_->resume();
    termkey_start(keys_);
  }

 private:
  void handleResize() {
    if (!gRestore.resized) return;
    gRestore.resized = 0;
    char drain[64];
    while (read(gRestore.wakePipe[0], drain, sizeof drain) > 0) {
    }
    winsize size{};
    if (ioctl(gRestore.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      output_->resize(size.ws_row, size.ws_col);
  }

  // Waits for input (or a resize) up to `timeoutMs` (-1: for ever); false on a time-out.
  bool waitForInput(int timeoutMs) {
    pollfd ready[2] = {{0, POLLIN, 0}, {gRestore.wakePipe[0], POLLIN, 0}};
    const int count = poll(ready, 2, timeoutMs);
    if (count == 0) return false;
    if (count > 0 && (ready[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) readInput();
    return true;
  }

  // What the terminal sent, through the guard into libtermkey (never more than it has room for).
  void readInput() {
    char bytes[256];
    const std::size_t room = std::min(sizeof bytes, termkey_get_buffer_remaining(keys_));
    if (room == 0) return;
    const ssize_t count = read(STDIN_FILENO, bytes, room);
    // EOF, or a read that fails (EIO once the terminal is gone): nothing more will come.
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) terminalGone();
    if (count < 0) return;
    guard_.defuse(bytes, static_cast<std::size_t>(count));
    termkey_push_bytes(keys_, bytes, static_cast<std::size_t>(count));
  }

  // The next key; when `block` is false only what has arrived already.
  std::optional<KeyPress> nextKey(bool block) {
    for (;;) {
      handleResize();
      if (!block) {
        pollfd ready{0, POLLIN, 0};
        if (poll(&ready, 1, 0) > 0) readInput();
      }
      TermKeyKey key;
      TermKeyResult result = termkey_getkey(keys_, &key);
      if (result == TERMKEY_RES_AGAIN) {
        // The start of a sequence, or a lone Esc: the rest has a short while to arrive.
        const auto now = std::chrono::steady_clock::now();
        if (!partialSince_) partialSince_ = now;
        const int waited = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *partialSince_).count());
        if (waited < kEscWaitMs) {
          if (!block) return std::nullopt;
          if (waitForInput(kEscWaitMs - waited)) continue;
        }
        guard_.reset();
        result = termkey_getkey_force(keys_, &key);
      }
      if (result == TERMKEY_RES_KEY) {
        partialSince_.reset();
        auto pc = decoder_.translate(keys_, key);
        // Keys typed while the notice asks for a larger terminal are not seen by the program.
        if (pc && output_->fits()) return pc;
        continue;
      }
      partialSince_.reset();
      if (result == TERMKEY_RES_EOF) terminalGone();
      if (!block) return std::nullopt;
      waitForInput(-1);
    }
  }

  std::unique_ptr<TerminalOutput> output_;
  TermKey* keys_;
  KeyDecoder decoder_;
  CsiGuard guard_;
  std::optional<std::chrono::steady_clock::time_point> partialSince_;
  GraphicsOutput graphicsOutput_;
  // The picture last sent, while it is shown.
  GraphicsMode shownMode_ = GraphicsMode::kText;
  std::vector<uint8_t> shownPixels_;
  std::vector<std::optional<TextCell>> shownText_;
  CellSize shownCell_;
};

}  // namespace

std::unique_ptr<Backend> openTerminalBackend(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  if (gRestore.wakePipe[0] >= 0) {
    error = "the terminal is already in use";
    return nullptr;
  }
  // Box characters need a UTF-8 terminal; a locale that says otherwise is usually just unset.
  // Only the character type changes: numbers keep their C form.
  if (!setlocale(LC_CTYPE, "") || !utf8Locale()) setlocale(LC_CTYPE, "C.UTF-8");

  if (pipe2(gRestore.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = "cannot set up the terminal's resize signal";
    return nullptr;
  }
  gRestore.fd = STDOUT_FILENO;
  gRestore.hasModes = tcgetattr(STDOUT_FILENO, &gRestore.modes) == 0;
  gRestore.length = 0;
  gRestore.resized = 0;
  gRestore.active = 1;
  // Before ncurses starts, so that it leaves these signals to us.
  installHandlers();
  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(restoreAtExit) == 0;

  auto fail = [&](std::string message) -> std::unique_ptr<Backend> {
    restoreTerminal();
    removeHandlers();
    for (int& fd : gRestore.wakePipe) {
      close(fd);
      fd = -1;
    }
    error = std::move(message);
    return nullptr;
  };

  const GraphicsEnvironment environment = GraphicsEnvironment::fromProcess();
  auto chosenGraphics = graphicsOverride(environment);
  if (!chosenGraphics) return fail(chosenGraphics.error());

  // NO_COLOR, set and not empty, asks every program for no colours.
  const char* noColour = std::getenv("NO_COLOR");
  auto output = TerminalOutput::open(stdout, stdin, nullptr, noColour && *noColour);
  if (!output) return fail(output.error());
  const std::string& sequence = output.value()->restoreSequence();
  gRestore.length = std::min(sequence.size(), sizeof gRestore.sequence);
  std::memcpy(gRestore.sequence, sequence.data(), gRestore.length);

  // Asked now, with the terminal's input unbuffered and before the key reader takes it.
  GraphicsOutput graphicsOutput = GraphicsOutput::kSymbols;
  std::string typed;
  if (chosenGraphics.value()) {
    graphicsOutput = *chosenGraphics.value();
  } else {
    const std::string answers = askTerminal(graphicsQueries(environment), typed);
    graphicsOutput = chooseGraphicsOutput(environment, answers).value();
  }

  TermKey* keys = termkey_new(STDIN_FILENO, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_UTF8 |
                                                TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_EINTR);
  if (!keys) {
    output.value().reset();
    return fail("cannot read keys from the terminal");
  }
  if (!typed.empty()) termkey_push_bytes(keys, typed.data(), typed.size());
  return std::make_unique<TerminalBackend>(std::move(output).value(), keys, graphicsOutput);
}

}  // namespace platform

#pragma once
// File descriptors open on a text, for the readers under test: a temporary
// file, or a pipe that a thread of its own feeds in writes of write_size
// bytes, so that the reader sees short reads; or a pipe that never ends.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>

class InputSource {
 public:
  InputSource(const std::string& text, bool pipe_it, std::size_t write_size = 3) {
    if (!pipe_it) {
      file_ = std::tmpfile();
      std::fwrite(text.data(), 1, text.size(), file_);
      std::fflush(file_);
      fd_ = dup(fileno(file_));
      lseek(fd_, 0, SEEK_SET);
      return;
    }
    // A reader that stops early (a refused input) closes the pipe on the
    // feeder: its write then fails instead of killing the test.
    std::signal(SIGPIPE, SIG_IGN);
    int p[2];
    if (pipe(p) != 0) return;
    fd_ = p[0];
    feeder_ = std::thread([text, write_size, w = p[1]] {
      for (std::size_t i = 0; i < text.size(); i += write_size) {
        if (write(w, text.data() + i, std::min(write_size, text.size() - i)) < 0) break;
      }
      close(w);
    });
  }
  ~InputSource() {
    close(fd_);
    if (feeder_.joinable()) feeder_.join();
    if (file_ != nullptr) std::fclose(file_);
  }
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;
  int fd() const { return fd_; }

 private:
  std::FILE* file_ = nullptr;
  int fd_ = -1;
  std::thread feeder_;
};

// A pipe whose writer repeats text until the pipe goes away: only a stop of
// the reader's own can end a run over it.
class EndlessPipe {
 public:
  explicit EndlessPipe(std::string text) {
    std::signal(SIGPIPE, SIG_IGN);
    int p[2];
    if (pipe(p) != 0) return;
    read_end_ = p[0];
    write_end_ = p[1];
    feeder_ = std::thread([this, text = std::move(text)] {
      while (!done_ && write(write_end_, text.data(), text.size()) > 0) {
      }
    });
  }
  ~EndlessPipe() {
    done_ = true;
    if (read_end_ >= 0) close(read_end_);  // a write blocked on a full pipe fails
    if (feeder_.joinable()) feeder_.join();
    if (write_end_ >= 0) close(write_end_);
  }
  EndlessPipe(const EndlessPipe&) = delete;
  EndlessPipe& operator=(const EndlessPipe&) = delete;
  int fd() const { return read_end_; }

 private:
  int read_end_ = -1;
  int write_end_ = -1;
  std::atomic<bool> done_{false};
  std::thread feeder_;
};

#include "table/plot/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace korvin {
namespace {

// The named temporary file that a signal handler must remove: a fixed buffer,
// because the handler may use nothing that allocates.
char g_temporary[4096];
volatile sig_atomic_t g_armed = 0;
constexpr int kCleanupSignals[] = {SIGTERM, SIGINT};
struct sigaction g_previous[2];

void remove_temporary(int signal_number) {
  if (g_armed) ::unlink(g_temporary);
  for (std::size_t i = 0; i < 2; ++i)
    if (kCleanupSignals[i] == signal_number) ::sigaction(signal_number, &g_previous[i], nullptr);
  ::raise(signal_number);
}

// Removes the named temporary on SIGTERM and SIGINT while it may exist. It is
// armed with a name before the file takes it, so that no moment is left
// uncovered; the names are random, so that it is never another's file.
class TemporaryGuard {
 public:
  TemporaryGuard() {
    struct sigaction action {};
    action.sa_handler = remove_temporary;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < 2; ++i) ::sigaction(kCleanupSignals[i], &action, &g_previous[i]);
  }
  ~TemporaryGuard() {
    disarm();
    for (std::size_t i = 0; i < 2; ++i) ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

  void arm(const std::string& name) {
    disarm();
    if (name.size() >= sizeof g_temporary) return;
    std::memcpy(g_temporary, name.c_str(), name.size() + 1);
    // The name is whole before the handler may read it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_armed = 1;
  }
  void disarm() {
    g_armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
};

bool write_all(int fd, std::string_view data, void (*after_first_write)()) {
  constexpr std::size_t kPart = 1 << 16;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, std::min(kPart, data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (done == 0 && after_first_write != nullptr) after_first_write();
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temporary_name(const std::string& path) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())
                                                             << 20);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return path + suffix;
}

// The permission bits the new file should end with: those of the file it
// replaces, else what a plain write would give (0666 less the umask).
bool existing_mode(const std::string& path, mode_t& mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  mode = st.st_mode & 0777;
  return true;
}

// Writes contents to a new file with no name, then gives it a temporary name
// and renames that over path. Returns -1 when the file system has no
// unnamed files, so that the caller goes the named way.
int replace_unnamed(const std::string& path, std::string_view contents,
                    const detail::ReplaceOptions& options) {
  int fd = ::open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : 0;
  mode_t mode;
  bool ok = write_all(fd, contents, options.after_first_write);
  if (ok && existing_mode(path, mode)) (void)::fchmod(fd, mode);
  int saved = errno;
  std::string temporary;
  TemporaryGuard guard;
  if (ok) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      temporary = temporary_name(path);
      guard.arm(temporary);
      linked = ::linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!linked) guard.disarm();
      if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
      // No /proc to name the file by: without it, go the named way.
      ::close(fd);
      return -1;
    }
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    errno = saved;
    return 0;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return 0;
  }
  return 1;
}

bool replace_named(const std::string& path, std::string_view contents,
                   const detail::ReplaceOptions& options) {
  mode_t mode = 0;
  bool keep_mode = existing_mode(path, mode);
  std::string temporary;
  TemporaryGuard guard;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporary_name(path);
    guard.arm(temporary);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) guard.disarm();
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, contents, options.after_first_write);
  if (ok && keep_mode) (void)::fchmod(fd, mode);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) ::unlink(temporary.c_str());
  errno = saved;
  return ok;
}

}  // namespace

namespace detail {

bool replace_file(const std::string& path, std::string_view contents, const ReplaceOptions& options,
                  std::string& error) {
  int done = options.unnamed ? replace_unnamed(path, contents, options) : -1;
  bool ok = done == 1 || (done == -1 && replace_named(path, contents, options));
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

}  // namespace detail

bool replace_file(const std::string& path, std::string_view contents, std::string& error) {
  return detail::replace_file(path, contents, {}, error);
}

}  // namespace korvin

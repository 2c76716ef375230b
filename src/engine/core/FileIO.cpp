// The whole-file helpers: every write goes through a temporary file in the same folder, flushed to disk
// before it is renamed over the old file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/DataFolder.h"
#include "engine/core/FileIO.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailErrno(const std::string& what, const fs::path& path, int error) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// Closes the descriptor on every path out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

std::atomic<unsigned> tempCounter{0};

// The test hook, read by every write on any thread.
std::mutex faultMutex;
FileIO::FaultHook faultHook;
int faultWrites = 0;

// The errno the hook gives this write, 0 without a hook.
int Fault(const fs::path& path) {
  FileIO::FaultHook hook;
  int write = 0;
  {
    std::lock_guard lock(faultMutex);
    if (!faultHook) return 0;
    hook = faultHook;
    write = ++faultWrites;
  }
  return hook(write, path);
}

// The temporary file of a write to folder/name: ".{name}.tmp{pid}-{n}".
fs::path TempPath(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return folder / ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                   std::to_string(tempCounter.fetch_add(1)));
}

// The writer's pid in a temporary file's name, or 0 when the name is not one of ours.
long TempOwner(const std::string& name) {
  const size_t tmp = name.rfind(".tmp");
  if (name.size() < 2 || name[0] != '.' || tmp == std::string::npos || tmp == 0) return 0;
  const size_t dash = name.find('-', tmp);
  if (dash == std::string::npos || dash == tmp + 4 || dash + 1 == name.size()) return 0;
  for (size_t i = tmp + 4; i < name.size(); ++i)
    if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
  if (dash - (tmp + 4) > 9) return 0;
  return std::stol(name.substr(tmp + 4, dash - tmp - 4));
}

}  // namespace

std::vector<std::uint8_t> FileIO::LoadFile(const fs::path& path, std::uintmax_t maxBytes) {
  // Opened without waiting: a FIFO would otherwise block until a writer comes, and is refused below.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) FailErrno("cannot open", path, errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) FailErrno("cannot read", path, errno);
  if (!S_ISREG(info.st_mode)) throw std::runtime_error("not a regular file: " + path.string());
  const std::uintmax_t limit = std::min<std::uintmax_t>(maxBytes, INT_MAX);
  if (std::uintmax_t(info.st_size) > limit)
    throw std::runtime_error("file too large to load (" + std::to_string(info.st_size) + " bytes, at most " +
                             std::to_string(limit) + "): " + path.string());
  std::vector<std::uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailErrno("cannot read", path, errno);
    if (n == 0) break;  // the file shrank while we read it: keep what is there
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

bool FileIO::IsSpecial(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return !S_ISREG(info.st_mode);
  // Nothing there, or a link that leads nowhere (or round in circles).
  return ::lstat(path.c_str(), &info) == 0;
}

void FileIO::WriteToFile(const fs::path& path, std::span<const std::uint8_t> bytes, WriteMode mode) {
  if (const int error = Fault(path)) FailErrno("cannot create", path, error);
  const fs::path temp = TempPath(path);
  Fd file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (file.fd < 0) FailErrno("cannot create", temp, errno);
  auto fail = [&](const char* what) {
    const int error = errno;
    ::close(file.Release());
    ::unlink(temp.c_str());
    FailErrno(what, path, error);
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write");
    done += size_t(n);
  }
  if (mode == WriteMode::Durable && ::fsync(file.fd) != 0) fail("cannot flush");
  if (::close(file.Release()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    FailErrno("cannot close", path, error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    FailErrno("cannot replace", path, error);
  }
  DataFolder::Flush();
}

void FileIO::SaveFile(const fs::path& path, std::string_view text) {
  WriteToFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int FileIO::RemoveLeftoverTemps(const fs::path& folder) {
  int removed = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const long owner = TempOwner(entry.path().filename().string());
    // A live writer (this process or another one sharing the folder) keeps its file.
    if (owner <= 0 || ::kill(pid_t(owner), 0) == 0 || errno != ESRCH) continue;
    if (fs::remove(entry.path(), error)) ++removed;
  }
  return removed;
}

fs::path FileIO::KeepAside(const fs::path& path) {
  if (const int error = Fault(path)) FailErrno("cannot keep aside", path, error);
  const auto copy = [&path](int n) {
    fs::path aside = path;
    aside += ".damaged-" + std::to_string(n);
    return aside;
  };
  for (int n = 1; n <= MaxDamagedCopies; ++n) {
    const fs::path aside = copy(n);
    struct stat info {};
    if (::lstat(aside.c_str(), &info) == 0) continue;
    // link + unlink never replaces a copy that appeared meanwhile, unlike rename.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) FailErrno("cannot keep aside", path, errno);
      DataFolder::Flush();
      return aside;
    }
    if (errno == EEXIST) continue;
    // A folder, or a file system without hard links: the name was checked free just above.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) FailErrno("cannot keep aside", path, errno);
    if (::rename(path.c_str(), aside.c_str()) != 0) FailErrno("cannot keep aside", path, errno);
    DataFolder::Flush();
    return aside;
  }
  // Every name is taken: the oldest copy makes room.
  int oldest = 1;
  std::int64_t oldestTime = INT64_MAX;
  for (int n = 1; n <= MaxDamagedCopies; ++n) {
    struct stat info {};
    if (::lstat(copy(n).c_str(), &info) != 0) continue;
    const std::int64_t time = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (time < oldestTime) {
      oldestTime = time;
      oldest = n;
    }
  }
  const fs::path aside = copy(oldest);
  std::error_code error;
  fs::remove_all(aside, error);
  if (error) FailErrno("cannot make room to keep aside", path, error.value());
  if (::rename(path.c_str(), aside.c_str()) != 0) FailErrno("cannot keep aside", path, errno);
  DataFolder::Flush();
  return aside;
}

void FileIO::SetFaultHook(FaultHook hook) {
  std::lock_guard lock(faultMutex);
  faultHook = std::move(hook);
  faultWrites = 0;
}

bool FileIO::InstallFault(std::string_view description) {
  const size_t colon = description.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string kind(description.substr(0, colon));
  int from = 0;
  const std::string_view number = description.substr(colon + 1);
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), from);
  if (error != std::errc() || end != number.data() + number.size() || from < 1) return false;
  if (kind == "kill") {
    SetFaultHook([from](int write, const fs::path&) {
      if (write == from) ::kill(::getpid(), SIGKILL);
      return 0;
    });
  } else if (kind == "full" || kind == "readonly") {
    const int code = kind == "full" ? ENOSPC : EROFS;
    SetFaultHook([from, code](int write, const fs::path&) { return write >= from ? code : 0; });
  } else {
    return false;
  }
  return true;
}

}  // namespace Mahjong

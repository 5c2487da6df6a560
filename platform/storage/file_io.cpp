#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "storage_error.h"

#if defined(_WIN32)
#error "platform/storage: the file operations are written for POSIX systems (Linux, Android, macOS)"
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace td {
namespace {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, std::error_code ec) {
  throw StorageError(what + " " + path.string() + ": " + ec.message(), ec);
}

// Closes on every path out, so an exception never leaks a descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now and reports the error that close() may carry (delayed write errors).
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

void syncDirectoryOf(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) fail("cannot flush the folder", dir, lastError());
}

}  // namespace

bool directoryExists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void createDirectories(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) fail("cannot create the folder", path, ec);
  if (!directoryExists(path))
    fail("cannot create the folder", path, std::make_error_code(std::errc::not_a_directory));
}

bool readFile(const std::filesystem::path& path, std::vector<std::byte>& out, std::size_t maxBytes) {
  out.clear();
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return false;
    fail("cannot open", path, lastError());
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", path, lastError());
  if (!S_ISREG(st.st_mode)) fail("cannot read", path, std::make_error_code(std::errc::is_a_directory));
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    throw StorageError("cannot read " + path.string() + ": it holds " + std::to_string(st.st_size) +
                       " bytes, more than the " + std::to_string(maxBytes) + " allowed");
  }
  // One byte more than the size lets a file that grew meanwhile show up instead of being cut short.
  out.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::error_code ec = lastError();
      out.clear();
      fail("cannot read", path, ec);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > maxBytes) {
      out.clear();
      throw StorageError("cannot read " + path.string() + ": it grew past the " + std::to_string(maxBytes) +
                         " bytes allowed while being read");
    }
    if (got == out.size()) out.resize(out.size() * 2);
  }
  out.resize(got);
  return true;
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  return tmp;
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         Durability durability, Spare spare) {
  const std::filesystem::path tmp = temporaryPathFor(path);
  // No O_TRUNC: emptying a file with data makes ext4 flush it on close, as a rename over one does.
  Descriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0) fail("cannot create", tmp, lastError());
  auto abandon = [&](const char* what) {
    std::error_code ec = lastError();
    ::unlink(tmp.c_str());
    fail(what, tmp, ec);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) abandon("cannot write");
  if (static_cast<std::size_t>(st.st_size) > bytes.size() &&
      ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    abandon("cannot write");
  }
  if (durability == Durability::kPowerLoss && ::fsync(fd.get()) != 0) abandon("cannot flush");
  if (fd.close() != 0) abandon("cannot write");

  // Either step replaces the name in one go: a reader sees the old bytes or the new ones.
  bool swapped = false;
#if defined(RENAME_EXCHANGE)
  if (spare == Spare::kReuse) {
    swapped = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
    // ENOENT: the first write of the file; EINVAL, ENOSYS: no swap here. A plain rename does.
    if (!swapped && errno != ENOENT && errno != EINVAL && errno != ENOSYS) {
      std::error_code ec = lastError();
      throw StorageError("cannot replace " + path.string() + ": " + ec.message(), ec);
    }
  }
#endif
  if (!swapped && ::rename(tmp.c_str(), path.c_str()) != 0) {
    std::error_code ec = lastError();
    ::unlink(tmp.c_str());
    throw StorageError("cannot replace " + path.string() + ": " + ec.message(), ec);
  }
  if (durability == Durability::kPowerLoss) syncDirectoryOf(path);
}

std::filesystem::path keepAside(const std::filesystem::path& path) {
  constexpr int kMaxCopies = 100000;
  for (int n = 1; n <= kMaxCopies; ++n) {
    std::filesystem::path target = path;
    target += ".corrupt-" + std::to_string(n);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) fail("cannot keep aside", path, lastError());
      // This file system cannot refuse to replace; fall through to look before renaming.
#endif
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    fail("cannot keep aside", path, lastError());
  }
  throw StorageError("cannot keep aside " + path.string() + ": " + std::to_string(kMaxCopies) +
                     " damaged copies are kept already");
}

}  // namespace td

/*
 * Carries out the storage layer's file operations as POSIX calls and hands errno back through `ec`
 * instead of throwing. The one shared object holds no state: descriptors from openForReading and
 * createNew belong to the caller, who must close them. `ec` is written only on failure and not
 * cleared on success, so a caller that tests it rather than the return value must pass in a clean
 * one. Where renameat2 or its flags are absent, a swap reports not_supported and no-replace checks
 * the target name itself.
 */
#include "platform/storage/file_system.h"

#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#error "platform/storage: the file operations are written for POSIX systems (Linux, Android, macOS)"
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Phones' C library declares renameat2 from API level 30 on, though the kernel's flags are seen below it;
// there the swap is reported unsupported and no-replace looks before renaming.
#if defined(__ANDROID__) && __ANDROID_API__ < 30
#define TD_HAS_RENAMEAT2 0
#else
// Only half of the test: the code below also asks whether RENAME_EXCHANGE or RENAME_NOREPLACE is
// defined, so headers without these flags get the fallback.
#define TD_HAS_RENAMEAT2 1
#endif

namespace td {

std::string_view describe(FileKind kind) {
  switch (kind) {
    case FileKind::kMissing:
      return "missing";
    case FileKind::kRegular:
      return "a regular file";
    case FileKind::kDirectory:
      return "a directory";
    case FileKind::kSymlink:
      return "a symbolic link";
    case FileKind::kFifo:
      return "a FIFO";
    case FileKind::kSocket:
      return "a socket";
    case FileKind::kCharDevice:
      return "a character device";
    case FileKind::kBlockDevice:
      return "a block device";
    case FileKind::kOther:
      break;
  }
  return "not a regular file";
}

namespace {

// Must run straight after the failed call, since any further library call may overwrite errno.
std::error_code lastError() {
  return {errno, std::generic_category()};
}

FileKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  return FileKind::kOther;
}

class PosixFileSystem final : public FileSystem {
 public:
  FileKind kindOf(const std::filesystem::path& path, std::error_code& ec) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return kindOfMode(st.st_mode);
    // A missing name is an answer, not an error, so `ec` stays untouched. Other failures also
    // return kMissing, and only `ec` tells them apart.
    if (errno == ENOENT) return FileKind::kMissing;
    ec = lastError();
    return FileKind::kMissing;
  }

  // A link whose target is gone counts as kMissing here, while kindOf on the same path says
  // kSymlink. A path that runs through a regular file gives kMissing with ENOTDIR, which
  // createDirectories accepts so that it can climb to the file in the way.
  FileKind targetKindOf(const std::filesystem::path& path, std::error_code& ec) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return kindOfMode(st.st_mode);
    if (errno == ENOENT) return FileKind::kMissing;
    ec = lastError();
    return FileKind::kMissing;
  }

  int openForReading(const std::filesystem::path& path, bool followLinks, std::error_code& ec) override {
    // Non-blocking so that a FIFO cannot hold the game at its start; it is refused by its kind after.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) ec = lastError();
    return fd;
  }

  int createNew(const std::filesystem::path& path, std::error_code& ec) override {
    // O_EXCL makes the call fail on any taken name, even a dangling link, so an existing file is
    // never opened or cut short. Mode 0600 lets only the owner read and write.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) ec = lastError();
    return fd;
  }

  // Asks the descriptor, not the name, so the answer is about the file really opened even if the
  // name has since been given to another. `size` is set only on success.
  FileKind kindOf(int fd, std::uint64_t& size, std::error_code& ec) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ec = lastError();
      return FileKind::kOther;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return kindOfMode(st.st_mode);
  }

  std::ptrdiff_t read(int fd, std::span<std::byte> into, std::error_code& ec) override {
    for (;;) {
      ssize_t n = ::read(fd, into.data(), into.size());
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      ec = lastError();
      return -1;
    }
  }

  // May write fewer bytes than given, so callers loop over the rest, as writeFileAtomically does.
  // A call interrupted by a signal before it wrote anything is simply repeated.
  std::ptrdiff_t write(int fd, std::span<const std::byte> bytes, std::error_code& ec) override {
    for (;;) {
      ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      ec = lastError();
      return -1;
    }
  }

  bool flush(int fd, std::error_code& ec) override {
    if (::fsync(fd) == 0) return true;
    ec = lastError();
    return false;
  }

  bool close(int fd, std::error_code& ec) override {
    // close() may carry a delayed write error; the descriptor is gone either way.
    if (::close(fd) == 0) return true;
    // Not repeated on EINTR, unlike read and write: the number may already belong to a file that
    // another thread has opened.
    ec = lastError();
    return false;
  }

  bool rename(const std::filesystem::path& from, const std::filesystem::path& to,
              std::error_code& ec) override {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    ec = lastError();
    return false;
  }

  bool exchange(const std::filesystem::path& a, const std::filesystem::path& b,
                std::error_code& ec) override {
#if defined(RENAME_EXCHANGE) && TD_HAS_RENAMEAT2
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    // Both mean that the swap itself is unavailable, from the file system or the kernel. Folding
    // them into not_supported lets writeFileAtomically go on with a plain rename; ENOENT and the
    // rest pass through as they are.
    if (errno == EINVAL || errno == ENOSYS) {
      ec = std::make_error_code(std::errc::not_supported);
    } else {
      ec = lastError();
    }
#else
    (void)a;
    (void)b;
    ec = std::make_error_code(std::errc::not_supported);
#endif
    return false;
  }

  bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec) override {
#if defined(RENAME_NOREPLACE) && TD_HAS_RENAMEAT2
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A taken name ends here with EEXIST, on which keepAside tries its next number. Only EINVAL
    // and ENOSYS go on to the check below.
    if (errno != EINVAL && errno != ENOSYS) {
      ec = lastError();
      return false;
    }
#endif
    // This file system cannot refuse to replace: look before renaming.
    struct stat st {};
    // lstat rather than stat, so that a dangling link also counts as a taken name.
    if (::lstat(to.c_str(), &st) == 0) {
      ec = std::make_error_code(std::errc::file_exists);
      return false;
    }
    return rename(from, to, ec);
  }

  bool remove(const std::filesystem::path& path, std::error_code& ec) override {
    if (::unlink(path.c_str()) == 0) return true;
    ec = lastError();
    return false;
  }

  bool flushDirectory(const std::filesystem::path& dir, std::error_code& ec) override {
    // fsync needs a descriptor, so the folder is opened just for this call. An empty path stands
    // for the current folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      ec = lastError();
      return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // Read before the close below, which may change errno.
    if (!ok) ec = lastError();
    ::close(fd);
    return ok;
  }

  bool createDirectory(const std::filesystem::path& path, std::error_code& ec) override {
    // Makes one level only, so the parent must exist; createDirectories goes from the top down for
    // this reason. Mode 0700 keeps other users out.
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    ec = lastError();
    return false;
  }
};

}  // namespace

FileSystem& systemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace td

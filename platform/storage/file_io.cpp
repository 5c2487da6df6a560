#include "platform/storage/file_io.h"

#include <string>

#include "platform/storage/storage_error.h"

namespace td {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, std::error_code ec) {
  throw StorageError(what, path.string(), ec.message(), ec);
}

[[noreturn]] void notRegular(const std::string& what, const std::filesystem::path& path, FileKind kind) {
  throw StorageError(what, path.string(), "it is " + std::string(describe(kind)) + ", not a regular file",
                     std::make_error_code(std::errc::invalid_argument));
}

// Closes on every path out, so an exception never leaks a descriptor.
class Descriptor {
 public:
  Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    std::error_code ignored;
    if (fd_ >= 0) fs_.close(fd_, ignored);
  }
  int get() const { return fd_; }
  /// Closes now and reports the error that closing may carry (delayed write errors).
  bool close(std::error_code& ec) {
    const int fd = fd_;
    fd_ = -1;
    return fs_.close(fd, ec);
  }

 private:
  FileSystem& fs_;
  int fd_;
};

std::filesystem::path folderOf(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

// The spare name must be free before a new file can be made under it.
void clearSpare(const std::filesystem::path& tmp, FileSystem& fs, AtomicWrite& report) {
  std::error_code ec;
  const FileKind kind = fs.kindOf(tmp, ec);
  if (ec) fail("cannot look at", tmp, ec);
  if (kind == FileKind::kMissing) return;
  if (kind != FileKind::kRegular) {
    // Not ours to delete, and it would stop every save: out of the way, under a name that says why.
    report.spareKeptAside = keepAside(tmp, fs);
    report.spareKind = kind;
    return;
  }
  if (!fs.remove(tmp, ec) && ec != std::errc::no_such_file_or_directory) fail("cannot remove", tmp, ec);
}

}  // namespace

bool directoryExists(const std::filesystem::path& path, FileSystem& fs) {
  std::error_code ec;
  return fs.targetKindOf(path, ec) == FileKind::kDirectory && !ec;
}

bool fileExists(const std::filesystem::path& path, FileSystem& fs) {
  std::error_code ec;
  return fs.targetKindOf(path, ec) == FileKind::kRegular && !ec;
}

void createDirectories(const std::filesystem::path& path, FileSystem& fs) {
  std::vector<std::filesystem::path> missing;
  std::filesystem::path p = path.lexically_normal();
  while (!p.empty()) {
    std::error_code ec;
    const FileKind kind = fs.targetKindOf(p, ec);
    if (ec && ec != std::errc::not_a_directory) fail("cannot create the folder", path, ec);
    if (kind == FileKind::kDirectory) break;
    if (kind != FileKind::kMissing) {
      fail("cannot create the folder", path, std::make_error_code(std::errc::not_a_directory));
    }
    missing.push_back(p);
    if (p == p.parent_path() || p.parent_path().empty()) break;
    p = p.parent_path();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    std::error_code ec;
    if (!fs.createDirectory(*it, ec)) {
      if (ec == std::errc::file_exists && directoryExists(*it, fs)) continue;
      fail("cannot create the folder", path, ec);
    }
    // A folder's name lives in the folder above it: without this a power cut could lose the folder
    // with every file later saved in it.
    if (!fs.flushDirectory(folderOf(*it), ec)) fail("cannot flush the folder", folderOf(*it), ec);
  }
}

bool readFile(const std::filesystem::path& path, std::vector<std::byte>& out, std::size_t maxBytes,
              Links links, FileSystem& fs) {
  out.clear();
  std::error_code ec;
  Descriptor fd(fs, fs.openForReading(path, links == Links::kFollow, ec));
  if (fd.get() < 0) {
    // ENOTDIR: a file stands where a folder above would be, so this one cannot exist either.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return false;
    // A link is refused by O_NOFOLLOW, a socket cannot be opened at all: say what it is.
    std::error_code kindError;
    const FileKind kind =
        links == Links::kFollow ? fs.targetKindOf(path, kindError) : fs.kindOf(path, kindError);
    if (!kindError && kind != FileKind::kRegular && kind != FileKind::kMissing)
      notRegular("cannot read", path, kind);
    fail("cannot open", path, ec);
  }
  std::uint64_t size = 0;
  const FileKind kind = fs.kindOf(fd.get(), size, ec);
  if (ec) fail("cannot read", path, ec);
  if (kind != FileKind::kRegular) notRegular("cannot read", path, kind);
  if (size > maxBytes) {
    throw StorageError("cannot read", path.string(),
                       "it holds " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(maxBytes) + " allowed");
  }
  // One byte more than the size lets a file that grew meanwhile show up instead of being cut short.
  out.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  while (got < out.size()) {
    const std::ptrdiff_t n = fs.read(fd.get(), std::span(out).subspan(got), ec);
    if (n < 0) {
      out.clear();
      fail("cannot read", path, ec);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > maxBytes) {
      out.clear();
      throw StorageError("cannot read", path.string(),
                         "it grew past the " + std::to_string(maxBytes) + " bytes allowed while being read");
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

AtomicWrite writeFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                                Durability durability, Backup backup, FileSystem& fs) {
  AtomicWrite report;
  const std::filesystem::path tmp = temporaryPathFor(path);
  clearSpare(tmp, fs, report);

  // A new file every time: never writing into a file that has had a name lets readers of the old one
  // see only the old bytes.
  std::error_code ec;
  Descriptor fd(fs, fs.createNew(tmp, ec));
  if (fd.get() < 0) fail("cannot create", tmp, ec);
  auto abandon = [&](const char* what, std::error_code why) {
    std::error_code ignored;
    fs.remove(tmp, ignored);
    fail(what, tmp, why);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::ptrdiff_t n = fs.write(fd.get(), bytes.subspan(done), ec);
    if (n < 0) abandon("cannot write", ec);
    if (n == 0) abandon("cannot write", std::make_error_code(std::errc::io_error));
    done += static_cast<std::size_t>(n);
  }
  // The data must be on the device before a name points at it, or a power cut can leave the name
  // on an empty file.
  if (durability == Durability::kPowerLoss && !fs.flush(fd.get(), ec)) abandon("cannot flush", ec);
  if (!fd.close(ec)) abandon("cannot write", ec);

  bool swapped = false;
  if (backup == Backup::kKeepPrevious) {
    swapped = fs.exchange(tmp, path, ec);
    // ENOENT: the first write of the file; ENOTSUP: no swap here. A plain rename does.
    if (!swapped && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_supported) {
      abandon("cannot replace", ec);
    }
  }
  if (!swapped && !fs.rename(tmp, path, ec)) {
    std::error_code why = ec;
    std::error_code ignored;
    fs.remove(tmp, ignored);
    fail("cannot replace", path, why);
  }
  if (durability == Durability::kPowerLoss && !fs.flushDirectory(folderOf(path), ec)) {
    // The new file has its name; only its reaching the device is in doubt.
    fail("cannot flush the folder", folderOf(path), ec);
  }
  return report;
}

std::filesystem::path keepAside(const std::filesystem::path& path, FileSystem& fs) {
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    std::filesystem::path target = path;
    target += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    if (fs.renameNoReplace(path, target, ec)) return target;
    if (ec == std::errc::file_exists) continue;
    fail("cannot keep aside", path, ec);
  }
  throw StorageError("cannot keep aside", path.string(),
                     std::to_string(kMaxKeptAside) + " damaged copies are kept already");
}

}  // namespace td

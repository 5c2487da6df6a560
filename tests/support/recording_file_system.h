// A file system in memory that records every operation and can tell what a power cut would leave.
//
// Its model of a disk: a file's bytes reach the device only when the file is flushed; the names in a
// folder (creations, renames, swaps, removals) reach it when the folder is flushed, and before that a
// cut may keep any prefix of the folder's changes, in the order they were made (as a journal does).
// A name is reachable only while every folder above it is. Tests can also make an operation fail.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/file_system.h"

namespace testsupport {

class RecordingFileSystem final : public td::FileSystem {
 public:
  /// Asked before each operation with its name ("createNew", "write", "flush", "close", "rename",
  /// "exchange", "renameNoReplace", "remove", "flushDirectory", "createDirectory", "openForReading")
  /// and path; an error it returns makes the operation fail with it.
  using Injector = std::function<std::error_code(const std::string& op, const std::filesystem::path& path)>;
  /// Called after each operation that changes something.
  using Observer = std::function<void()>;

  RecordingFileSystem() { model_.names["/"] = newInode(td::FileKind::kDirectory); }

  void inject(Injector f) { inject_ = std::move(f); }
  void observe(Observer f) { observe_ = std::move(f); }
  const std::vector<std::string>& operations() const { return ops_; }

  /// Puts a file in place as if it had been there, flushed, for a long time (folders above it too).
  void seed(const std::filesystem::path& path, const std::string& bytes) {
    for (std::filesystem::path p = path.parent_path(); p != "/" && !p.empty(); p = p.parent_path()) {
      if (!model_.names.contains(p.string())) model_.names[p.string()] = newInode(td::FileKind::kDirectory);
    }
    int id = newInode(td::FileKind::kRegular);
    model_.inodes[id].data = model_.inodes[id].durable = bytes;
    model_.names[path.string()] = id;
    model_.durableNames = model_.names;
  }
  /// A folder (and those above it) as if it had been there for a long time.
  void seedFolder(const std::filesystem::path& path) {
    for (std::filesystem::path p = path; p != "/" && !p.empty(); p = p.parent_path()) {
      if (!model_.names.contains(p.string())) model_.names[p.string()] = newInode(td::FileKind::kDirectory);
    }
    model_.durableNames = model_.names;
  }
  /// The bytes that reads of `path` see now, or nothing when it names no regular file.
  std::optional<std::string> contents(const std::filesystem::path& path) const {
    auto id = lookup(path);
    if (!id || model_.inodes.at(*id).kind != td::FileKind::kRegular) return std::nullopt;
    return model_.inodes.at(*id).data;
  }
  /// Every name reachable now, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [name, id] : model_.names)
      if (lookup(name)) out.push_back(name);
    return out;
  }

  /// Every state that a power cut now could leave, each as a file system of its own.
  std::vector<RecordingFileSystem> crashStates() const {
    // Folders with changes not yet flushed, and how many each has.
    std::vector<std::string> folders;
    for (const Change& c : model_.pending)
      if (std::find(folders.begin(), folders.end(), c.folder) == folders.end()) folders.push_back(c.folder);
    std::vector<std::size_t> counts(folders.size(), 0);
    for (const Change& c : model_.pending)
      ++counts[static_cast<std::size_t>(std::find(folders.begin(), folders.end(), c.folder) -
                                        folders.begin())];

    std::vector<RecordingFileSystem> out;
    std::vector<std::size_t> keep(folders.size(), 0);  // how many changes of each folder survive
    for (;;) {
      RecordingFileSystem cut;
      cut.model_.inodes = model_.inodes;
      cut.model_.nextInode = model_.nextInode;
      cut.model_.names = model_.durableNames;
      std::vector<std::size_t> seen(folders.size(), 0);
      for (const Change& c : model_.pending) {
        auto f =
            static_cast<std::size_t>(std::find(folders.begin(), folders.end(), c.folder) - folders.begin());
        if (seen[f]++ < keep[f]) apply(cut.model_.names, c);
      }
      for (auto& [id, inode] : cut.model_.inodes) inode.data = inode.durable;
      cut.model_.durableNames = cut.model_.names;
      out.push_back(std::move(cut));
      std::size_t i = 0;
      while (i < keep.size() && keep[i] == counts[i]) keep[i++] = 0;
      if (i == keep.size()) break;
      ++keep[i];
    }
    return out;
  }

  // ---- td::FileSystem ----

  td::FileKind kindOf(const std::filesystem::path& path, std::error_code& ec) override {
    ec.clear();
    auto id = lookup(path);
    return id ? model_.inodes.at(*id).kind : td::FileKind::kMissing;
  }
  td::FileKind targetKindOf(const std::filesystem::path& path, std::error_code& ec) override {
    return kindOf(path, ec);
  }

  int openForReading(const std::filesystem::path& path, bool, std::error_code& ec) override {
    if (failed("openForReading", path, ec)) return -1;
    auto id = lookup(path);
    if (!id) return error(ec, ENOENT);
    return openDescriptor(*id, false);
  }

  int createNew(const std::filesystem::path& path, std::error_code& ec) override {
    if (failed("createNew", path, ec)) return -1;
    if (lookup(path)) return error(ec, EEXIST);
    if (!folderExists(path.parent_path())) return error(ec, ENOENT);
    int id = newInode(td::FileKind::kRegular);
    change({Change::kLink, folderName(path), path.string(), {}, id});
    done("createNew " + path.string());
    return openDescriptor(id, true);
  }

  td::FileKind kindOf(int fd, std::uint64_t& size, std::error_code& ec) override {
    ec.clear();
    const Inode& inode = model_.inodes.at(open_.at(fd).inode);
    size = inode.data.size();
    return inode.kind;
  }

  std::ptrdiff_t read(int fd, std::span<std::byte> into, std::error_code& ec) override {
    ec.clear();
    Open& o = open_.at(fd);
    const std::string& data = model_.inodes.at(o.inode).data;
    if (model_.inodes.at(o.inode).kind == td::FileKind::kDirectory) return error(ec, EISDIR);
    std::size_t n = std::min(into.size(), data.size() - std::min(data.size(), o.position));
    for (std::size_t i = 0; i < n; ++i) into[i] = static_cast<std::byte>(data[o.position + i]);
    o.position += n;
    return static_cast<std::ptrdiff_t>(n);
  }

  std::ptrdiff_t write(int fd, std::span<const std::byte> bytes, std::error_code& ec) override {
    Open& o = open_.at(fd);
    if (failed("write", {}, ec)) return -1;
    if (!o.writable) return error(ec, EBADF);
    std::string& data = model_.inodes.at(o.inode).data;
    if (data.size() < o.position + bytes.size()) data.resize(o.position + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) data[o.position + i] = static_cast<char>(bytes[i]);
    o.position += bytes.size();
    done("write " + std::to_string(bytes.size()));
    return static_cast<std::ptrdiff_t>(bytes.size());
  }

  bool flush(int fd, std::error_code& ec) override {
    if (failed("flush", {}, ec)) return false;
    Inode& inode = model_.inodes.at(open_.at(fd).inode);
    inode.durable = inode.data;
    done("flush");
    return true;
  }

  bool close(int fd, std::error_code& ec) override {
    open_.erase(fd);
    return !failed("close", {}, ec);
  }

  bool rename(const std::filesystem::path& from, const std::filesystem::path& to,
              std::error_code& ec) override {
    if (failed("rename", to, ec)) return false;
    auto src = lookup(from);
    if (!src || !folderExists(to.parent_path())) return refuse(ec, ENOENT);
    if (auto dst = lookup(to); dst && model_.inodes.at(*dst).kind == td::FileKind::kDirectory)
      return refuse(ec, EISDIR);
    change({Change::kRename, folderName(to), from.string(), to.string(), *src});
    done("rename " + from.string() + " " + to.string());
    return true;
  }

  bool exchange(const std::filesystem::path& a, const std::filesystem::path& b,
                std::error_code& ec) override {
    if (failed("exchange", b, ec)) return false;
    if (!lookup(a) || !lookup(b)) return refuse(ec, ENOENT);
    change({Change::kExchange, folderName(b), a.string(), b.string(), 0});
    done("exchange " + a.string() + " " + b.string());
    return true;
  }

  bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec) override {
    if (failed("renameNoReplace", to, ec)) return false;
    if (lookup(to)) return refuse(ec, EEXIST);
    return rename(from, to, ec);
  }

  bool remove(const std::filesystem::path& path, std::error_code& ec) override {
    if (failed("remove", path, ec)) return false;
    auto id = lookup(path);
    if (!id) return refuse(ec, ENOENT);
    if (model_.inodes.at(*id).kind == td::FileKind::kDirectory) return refuse(ec, EISDIR);
    change({Change::kUnlink, folderName(path), path.string(), {}, *id});
    done("remove " + path.string());
    return true;
  }

  bool flushDirectory(const std::filesystem::path& dir, std::error_code& ec) override {
    if (failed("flushDirectory", dir, ec)) return false;
    if (!folderExists(dir)) return refuse(ec, ENOENT);
    const std::string folder = dir.lexically_normal().string();
    std::vector<Change> rest;
    for (const Change& c : model_.pending) {
      if (c.folder == folder) {
        apply(model_.durableNames, c);
      } else {
        rest.push_back(c);
      }
    }
    model_.pending = std::move(rest);
    done("flushDirectory " + folder);
    return true;
  }

  bool createDirectory(const std::filesystem::path& path, std::error_code& ec) override {
    if (failed("createDirectory", path, ec)) return false;
    if (lookup(path)) return refuse(ec, EEXIST);
    if (!folderExists(path.parent_path())) return refuse(ec, ENOENT);
    int id = newInode(td::FileKind::kDirectory);
    change({Change::kLink, folderName(path), path.string(), {}, id});
    done("createDirectory " + path.string());
    return true;
  }

 private:
  struct Inode {
    td::FileKind kind = td::FileKind::kRegular;
    std::string data;     // what reads see
    std::string durable;  // what a power cut keeps
  };
  struct Change {
    enum Kind { kLink, kUnlink, kRename, kExchange } kind;
    std::string folder;
    std::string a, b;
    int inode;
  };
  struct Model {
    std::map<int, Inode> inodes;
    int nextInode = 1;
    std::map<std::string, int> names;         // full path -> inode, as reads see them
    std::map<std::string, int> durableNames;  // as of the folders' last flushes
    std::vector<Change> pending;              // changes of names since, in order
  };
  struct Open {
    int inode;
    bool writable;
    std::size_t position = 0;
  };

  static void apply(std::map<std::string, int>& names, const Change& c) {
    switch (c.kind) {
      case Change::kLink:
        names[c.a] = c.inode;
        break;
      case Change::kUnlink:
        names.erase(c.a);
        break;
      case Change::kRename:
        names.erase(c.a);
        names[c.b] = c.inode;
        break;
      case Change::kExchange: {
        auto ia = names.find(c.a), ib = names.find(c.b);
        if (ia != names.end() && ib != names.end()) std::swap(ia->second, ib->second);
        break;
      }
    }
  }

  static std::string folderName(const std::filesystem::path& path) {
    std::string f = path.lexically_normal().parent_path().string();
    return f.empty() ? "/" : f;
  }

  std::optional<int> lookup(const std::filesystem::path& path) const {
    const std::filesystem::path p = path.lexically_normal();
    for (std::filesystem::path up = p.parent_path(); !up.empty() && up != "/"; up = up.parent_path()) {
      auto it = model_.names.find(up.string());
      if (it == model_.names.end() || model_.inodes.at(it->second).kind != td::FileKind::kDirectory)
        return std::nullopt;
      if (up == up.parent_path()) break;
    }
    auto it = model_.names.find(p.string());
    if (it == model_.names.end()) return std::nullopt;
    return it->second;
  }
  bool folderExists(const std::filesystem::path& dir) const {
    auto id = lookup(dir.empty() ? std::filesystem::path("/") : dir);
    return id && model_.inodes.at(*id).kind == td::FileKind::kDirectory;
  }

  int newInode(td::FileKind kind) {
    int id = model_.nextInode++;
    model_.inodes[id].kind = kind;
    return id;
  }
  int openDescriptor(int inode, bool writable) {
    int fd = nextFd_++;
    open_[fd] = {inode, writable, 0};
    return fd;
  }
  void change(Change c) {
    apply(model_.names, c);
    model_.pending.push_back(std::move(c));
  }
  static int error(std::error_code& ec, int e) {
    ec = {e, std::generic_category()};
    return -1;
  }
  static bool refuse(std::error_code& ec, int e) {
    error(ec, e);
    return false;
  }
  bool failed(const std::string& op, const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    if (inject_) ec = inject_(op, path);
    if (ec) ops_.push_back(op + " failed: " + ec.message());
    return static_cast<bool>(ec);
  }
  void done(std::string what) {
    ops_.push_back(std::move(what));
    if (observe_) observe_();
  }

  Model model_;
  std::map<int, Open> open_;
  int nextFd_ = 3;
  std::vector<std::string> ops_;
  Injector inject_;
  Observer observe_;
};

}  // namespace testsupport

// tugdoll-save: shows and writes the game's save files, and says where the game keeps them.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "game/persistence/binary_serializer.h"
#include "game/persistence/nrbf_reader.h"
#include "game/persistence/nrbf_writer.h"
#include "game/persistence/record_codec.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/file_io.h"
#include "platform/storage/storage_error.h"
#include "record_json.h"

namespace {

constexpr const char* kWriteHelp = R"(Reads one record as JSON on standard input, the form that "dump" prints
({"class": CLASS, "members": {...}}) or only its members object, and writes it to FILE as the
game would (through a temporary file, so FILE is whole or untouched). Every member of CLASS must
be given with its type (Int32: a whole number; Single: a number, or "NaN", "Infinity",
"-Infinity"; Boolean: true or false; Select: an array of booleans, of any length), and
no other key. A Single may also carry "NAME.bits", its 32-bit pattern as "0x" + 8 hex digits:
alone it gives the value; beside the number both must name the same value, and the bits are
what is written (this is how a NaN payload or the sign of a zero survives). On any error
nothing is written.)";

// Carries a finished message up to main, which prints it and exits with 1. The commands turn the
// storage, format and JSON errors they expect into this type, since main's last handler catches
// nothing else.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Library messages can span several lines; each break becomes one space, so an error stays a
// single line on standard error. "a\r\nb" comes out with two spaces.
std::string oneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

// A record's JSON is a few hundred bytes; anything near this is no record.
constexpr std::size_t kMaxInputBytes = 1 << 20;

// Reads until end of input, in chunks of up to 64 KiB, and gives up as soon as the total would
// pass the limit, so an endless pipe cannot fill the memory. Empty input returns an empty string,
// which the JSON parser then refuses.
std::string readStandardInput() {
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // A signal can interrupt the wait before a byte arrives; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(std::string("standard input: cannot read: ") + std::strerror(errno));
    if (n == 0) return text;
    // Checked before the append, so text never grows past the limit. Exactly 1048576 bytes still
    // pass; one more is refused.
    if (text.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      throw Failure("standard input: more than the " + std::to_string(kMaxInputBytes) +
                    " bytes allowed for one record");
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

int dump(const std::string& file) {
  std::vector<std::byte> bytes;
  try {
    // Failure does not derive from StorageError, so this throw passes the handler below with its
    // own message.
    if (!td::readFile(file, bytes, nrbf::kMaxStreamBytes, td::Links::kFollow))
      throw Failure(file + ": no such file");
  } catch (const td::StorageError& e) {
    throw Failure(e.what());
  }
  try {
    // The whole JSON text is built before the first character is printed, so a file that cannot be
    // decoded leaves standard output empty.
    std::cout << recordToJson(nrbf::read(bytes, allRecordLayouts())).dump() << "\n";
  } catch (const nrbf::Error& e) {
    throw Failure(file + ": " + e.what());
  }
  return 0;
}

// The class is checked before standard input is read, so a mistyped name fails at once instead of
// waiting for input.
int write(const std::string& className, const std::string& file) {
  const nrbf::RecordLayout* layout = nullptr;
  std::string names;
  // The loop goes on after a match because names must list every class for the error message.
  for (const nrbf::RecordLayout* s : allRecordLayouts()) {
    if (s->className == className) layout = s;
    names += (names.empty() ? "" : ", ") + std::string(s->className);
  }
  if (layout == nullptr) throw Failure("unknown class \"" + className + "\"; expected one of " + names);
  const std::string input = readStandardInput();
  OrderedJson doc;
  try {
    doc = OrderedJson::parse(input);
  } catch (const OrderedJson::parse_error& e) {
    throw Failure("standard input: " + std::string(e.what()));
  }
  std::vector<std::byte> bytes;
  try {
    // The record is checked and encoded in memory first. FILE is touched only by the step after
    // this one, so refused input leaves it as it was.
    nrbf::write(recordFromJson(*layout, doc), bytes);
  } catch (const JsonRecordError& e) {
    throw Failure("standard input: " + std::string(e.what()));
  }
  try {
    td::writeFileAtomically(file, bytes);
  } catch (const td::StorageError& e) {
    throw Failure(e.what());
  }
  return 0;
}

int path(const std::optional<std::string>& dataDir) {
  try {
    // The data path is set before the folder is asked for below. Without --data-dir an empty
    // optional is passed, which leaves the choice to resolveDataDirectory.
    BinarySerializer::persistentDataPath =
        td::resolveDataDirectory(dataDir ? std::optional<std::filesystem::path>(*dataDir) : std::nullopt)
            .string();
  } catch (const td::StorageError& e) {
    throw Failure(e.what());
  }
  std::cout << BinarySerializer::GetDirectoryPath() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows and writes the save files of Tugdoll.", "tugdoll-save"};
  // Exactly one subcommand must be given; none or two is a parse error.
  app.require_subcommand(1);
  app.set_version_flag("--version", "tugdoll-save " TUGDOLL_VERSION, "Print the version and stop");

  std::string dumpFile;
  CLI::App* dumpCmd = app.add_subcommand("dump", "Prints the record in FILE as one JSON object.");
  dumpCmd->add_option("FILE", dumpFile, "a save file")->required();

  std::string className, writeFile;
  CLI::App* writeCmd = app.add_subcommand("write", "Writes the JSON record on standard input to FILE.");
  writeCmd->footer(kWriteHelp);
  writeCmd->add_option("CLASS", className, "CarIndexData, StoreManagerData, PlayerData or PlayerCanvasData")
      ->required();
  writeCmd->add_option("FILE", writeFile, "the save file to write")->required();

  std::optional<std::string> dataDir;
  CLI::App* pathCmd = app.add_subcommand("path", "Prints the folder where the game keeps its save files.");
  pathCmd->add_option("--data-dir", dataDir, "the app's data directory, as the game's --data-dir");

  try {
    // CLI11 reports --help and --version by throwing. Both types derive from ParseError, so their
    // handlers must stand before the general one, or a request for help would end as an error with
    // exit code 1.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "tugdoll-save: " << oneLine(e.what()) << " (see tugdoll-save --help)\n";
    return 1;
  }

  try {
    if (dumpCmd->parsed()) return dump(dumpFile);
    if (writeCmd->parsed()) return write(className, writeFile);
    if (pathCmd->parsed()) return path(dataDir);
  } catch (const Failure& e) {
    std::cerr << "tugdoll-save: " << oneLine(e.what()) << "\n";
    return 1;
  }
  // Reached only if no subcommand was parsed, which require_subcommand(1) has already refused.
  return 1;
}

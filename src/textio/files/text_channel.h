// One open text file of the run, as TextFiles hands it out: a TextReader
// gives the lines of an existing file, a TextWriter writes a file in 512-byte
// blocks. Each knows its file's name as the program holds it (named in
// messages), its resolved name and the host file it opened, and marks every
// failure it hands on with that name and whether it arose reading or writing.
// Once closed, every use of one fails with 52; closing it again does nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "textio/files/block_writer.h"
#include "textio/files/file_system.h"
#include "textio/files/line_reader.h"

namespace novrak {

class TextChannel {
 public:
  TextChannel(const TextChannel&) = delete;
  TextChannel& operator=(const TextChannel&) = delete;

  const std::string& name() const { return name_; }
  const std::string& resolved_name() const { return resolved_name_; }
  // The host file opened, kept after closing.
  const FileIdentity& identity() const { return identity_; }

 protected:
  TextChannel(std::string_view name, std::string resolved_name, const FileIdentity& identity)
      : name_(name), resolved_name_(std::move(resolved_name)), identity_(identity) {}
  ~TextChannel() = default;

  [[noreturn]] static void raise_closed() { raise_failure(FailureCode::kBadFileNameOrNumber); }

  // Runs `operation`; a Failure from it leaves marked with this file and `use`.
  template <typename Operation>
  decltype(auto) on_file(FileUse use, Operation&& operation) const {
    return novrak::on_file(use, name_, operation);
  }

 private:
  std::string name_;
  std::string resolved_name_;
  FileIdentity identity_;
};

class TextReader : public TextChannel {
 public:
  TextReader(std::string_view name, std::string resolved_name, std::unique_ptr<ReadableFile> file)
      : TextChannel(name, std::move(resolved_name), file->identity()), lines_(std::move(file)) {}

  bool is_open() const { return lines_.open(); }

  // True when the file is at its end (no more bytes, or Ctrl-Z); may read
  // from the file to find out, and fail as a read does.
  bool end_of_file() {
    return on_file(FileUse::kReading, [&] { return lines().end_of_file(); });
  }
  // The next line without its line end. The view stays valid until the next
  // call. Fails with 62 at the end, 5 for a line of 32,767 characters or more.
  std::string_view read_line() {
    return on_file(FileUse::kReading, [&] { return lines().read_line(); });
  }
  // The next block of whole lines (see LineReader::read_block); an empty
  // block at the end of the file. Fails as read_line does.
  LineBlock read_block() {
    return on_file(FileUse::kReading, [&] { return lines().read_block(); });
  }
  // True when the file is a pipe, terminal or device, whose reads may wait
  // for data to arrive.
  bool input_may_wait() { return lines().file_may_wait(); }

  // Releases the file. A failure while releasing it leaves the reader closed
  // all the same.
  void close();

 private:
  LineReader& lines() {
    if (!lines_.open()) raise_closed();
    return lines_;
  }

  LineReader lines_;
};

class TextWriter : public TextChannel {
 public:
  TextWriter(std::string_view name, std::string resolved_name, std::unique_ptr<WritableFile> file)
      : TextChannel(name, std::move(resolved_name), file->identity()), blocks_(std::move(file)) {}

  // False once closed, also by a full disk.
  bool is_open() const { return blocks_.open(); }

  // Adds the bytes (and CR LF when `end_line`) to the buffer; whole 512-byte
  // blocks reach the file as the buffer fills. A full disk (61) closes the
  // writer before the failure reaches the caller; any other failed write
  // drops its block and leaves the writer open.
  void write_text(std::string_view text, bool end_line);

  // Writes what waits and releases the file, cutting its old content first
  // if nothing was written. A failure while closing leaves the writer closed
  // all the same.
  void close();

 private:
  BlockWriter blocks_;
};

}  // namespace novrak

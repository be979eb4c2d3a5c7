// One open channel: its file's name as the program holds it, the resolved
// name, and either the reading or the writing state of that file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "textio/files/block_writer.h"
#include "textio/files/file_system.h"
#include "textio/files/line_reader.h"

namespace novrak {

class TextChannel {
 public:
  TextChannel(std::string_view name, std::string resolved_name,
              std::unique_ptr<ReadableFile> file)
      : name_(name),
        resolved_name_(std::move(resolved_name)),
        reader_(std::in_place, std::move(file)) {}
  TextChannel(std::string_view name, std::string resolved_name,
              std::unique_ptr<WritableFile> file)
      : name_(name),
        resolved_name_(std::move(resolved_name)),
        writer_(std::in_place, std::move(file)) {}

  const std::string& name() const { return name_; }
  const std::string& resolved_name() const { return resolved_name_; }
  // Null on a writing channel.
  LineReader* reader() { return reader_ ? &*reader_ : nullptr; }
  // Null on a reading channel.
  BlockWriter* writer() { return writer_ ? &*writer_ : nullptr; }

  // Releases the file, first writing what waits on a writing channel.
  void close() {
    if (reader_) {
      reader_->close();
    } else {
      writer_->close();
    }
  }

 private:
  std::string name_;
  std::string resolved_name_;
  // Held in place: the reading state is reached for every line.
  std::optional<LineReader> reader_;
  std::optional<BlockWriter> writer_;
};

}  // namespace novrak

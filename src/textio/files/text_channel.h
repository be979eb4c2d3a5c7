// One open channel: the resolved name of its file and either the reading or
// the writing state of that file.
#pragma once

#include <memory>
#include <string>

#include "textio/files/block_writer.h"
#include "textio/files/file_system.h"
#include "textio/files/line_reader.h"

namespace novrak {

class TextChannel {
 public:
  TextChannel(std::string resolved_name, std::unique_ptr<ReadableFile> file)
      : resolved_name_(std::move(resolved_name)),
        reader_(std::make_unique<LineReader>(std::move(file))) {}
  TextChannel(std::string resolved_name, std::unique_ptr<WritableFile> file)
      : resolved_name_(std::move(resolved_name)),
        writer_(std::make_unique<BlockWriter>(std::move(file))) {}

  const std::string& resolved_name() const { return resolved_name_; }
  // Null on a writing channel.
  LineReader* reader() { return reader_.get(); }
  // Null on a reading channel.
  BlockWriter* writer() { return writer_.get(); }

  // Releases the file, first writing what waits on a writing channel.
  void close() {
    if (reader_) {
      reader_->close();
    } else {
      writer_->close();
    }
  }

 private:
  std::string resolved_name_;
  std::unique_ptr<LineReader> reader_;
  std::unique_ptr<BlockWriter> writer_;
};

}  // namespace novrak

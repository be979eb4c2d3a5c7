// Writes a text file in blocks of 512 bytes: a block reaches the file when
// the buffer is full and another byte is to be added, the rest at closing.
// The file's old content is cut away just before the first block is written,
// or at closing when nothing was written.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "textio/files/file_system.h"

namespace novrak {

class BlockWriter {
 public:
  static constexpr std::size_t kBlockSize = 512;

  explicit BlockWriter(std::unique_ptr<WritableFile> file);

  // Adds the bytes unchanged. A write that fails drops the block and leaves
  // the writer open, except a full disk: then the file keeps the bytes the
  // host accepted, is released, and 61 is raised.
  void write(std::string_view bytes);
  // Cuts the old content if still pending, writes what waits in the buffer
  // and releases the file. Fails like a write, or as releasing fails; the
  // file is released all the same.
  void close();
  // False once closed, or once a full disk has released the file.
  bool open() const { return file_ != nullptr; }

 private:
  void write_block();

  std::unique_ptr<WritableFile> file_;
  char buffer_[kBlockSize];
  std::size_t waiting_ = 0;  // bytes in buffer_
  bool emptying_pending_ = true;
};

}  // namespace novrak

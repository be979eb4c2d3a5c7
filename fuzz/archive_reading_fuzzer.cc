// Fuzzes the archive reader over arbitrary bytes through the file-system
// seam: an in-memory file handed out in blocks of a chosen size. Whatever the
// bytes, the reader must not crash, leak or run away with memory; the only
// failure it raises is 57 (damage, in libarchive's words); a file it does not
// take for an archive comes back byte for byte; every member it hands out
// has a name without '/', and no NUL in its first 4 KiB.
//
// Input: the first byte chooses the block size (1 + (b0 >> 1) * 257 bytes)
// and, by its lowest bit, whether the file can move (as a disk file) or is
// read as a stream; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "textio/files/archive_reader.h"
#include "textio/files/file_system.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class MemoryFile : public novrak::ReadableFile {
 public:
  MemoryFile(std::string_view bytes, std::size_t block, bool can_move)
      : bytes_(bytes), block_(block), can_move_(can_move) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, block_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  void close() override {}
  bool may_wait() const override { return false; }
  novrak::FileIdentity identity() const override { return {}; }
  std::optional<std::uint64_t> seek(std::int64_t offset, SeekFrom from) override {
    if (!can_move_) return std::nullopt;
    const std::int64_t size = static_cast<std::int64_t>(bytes_.size());
    const std::int64_t position = from == SeekFrom::kFromStart ? offset : size + offset;
    if (position < 0 || position > size) return std::nullopt;
    position_ = static_cast<std::size_t>(position);
    return position_;
  }

 private:
  std::string_view bytes_;
  std::size_t block_;
  bool can_move_;
  std::size_t position_ = 0;
};

std::string all_bytes(novrak::ReadableFile& file, std::size_t limit) {
  std::string bytes;
  char buffer[8192];
  while (const std::size_t n = file.read(buffer, sizeof buffer)) {
    bytes.append(buffer, std::min(n, limit - std::min(limit, bytes.size())));
  }
  return bytes;
}

void check_failure(const novrak::Failure& failure) {
  check(failure.code() == novrak::FailureCode::kDeviceIoError);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block = 1 + static_cast<std::size_t>(data[0] >> 1) * 257;
  const bool can_move = (data[0] & 1) == 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<novrak::ReadableFile> file = std::make_unique<MemoryFile>(bytes, block, can_move);
  std::unique_ptr<novrak::ArchiveReader> archive =
      novrak::ArchiveReader::open(file, "C:\\IN\\FUZZ.GZ");
  if (!archive) {
    check(all_bytes(*file, bytes.size() + 1) == bytes);
    return 0;
  }
  try {
    while (archive->next_member("")) {
      check(archive->member_name().find('/') == std::string::npos);
      const std::unique_ptr<novrak::ReadableFile> member = archive->member_file();
      try {
        // Members may unpack to far more than the input: only the start is kept.
        const std::string start = all_bytes(*member, novrak::ArchiveReader::kTextProbeSize);
        check(std::memchr(start.data(), 0, start.size()) == nullptr);
      } catch (const novrak::Failure& failure) {
        check_failure(failure);
      }
    }
  } catch (const novrak::Failure& failure) {
    check_failure(failure);
  }
  archive->close();
  return 0;
}

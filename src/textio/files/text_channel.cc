/*
 * Runs each close and write inside on_file, and does nothing when a closed channel is closed
 * again.
 */
#include "textio/files/text_channel.h"

#include "textio/line_rules.h"

namespace novrak {

void TextReader::close() {
  if (!is_open()) return;
  on_file(FileUse::kClosing, [&] { lines_.close(); });
}

void TextWriter::write_text(std::string_view text, bool end_line) {
  // The closed check sits inside on_file too, so failure 52 also leaves marked with this file's
  // name.
  on_file(FileUse::kWriting, [&] {
    if (!is_open()) raise_closed();
    blocks_.write(text);
    if (end_line) blocks_.write(line_rules::kLineEnd);
  });
}

void TextWriter::close() {
  if (!is_open()) return;
  on_file(FileUse::kClosing, [&] { blocks_.close(); });
}

}  // namespace novrak

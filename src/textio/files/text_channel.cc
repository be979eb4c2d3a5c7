#include "textio/files/text_channel.h"

#include "failure/diagnostics.h"
#include "textio/line_rules.h"

namespace novrak {

void TextChannel::note_closing() const { note_file_in_hand(FileUse::kClosing, name_); }

void TextReader::close() {
  if (!is_open()) return;
  note_closing();
  lines_.close();
}

void TextWriter::write_text(std::string_view text, bool end_line) {
  on_file(FileUse::kWriting, [&] {
    if (!is_open()) raise_closed();
    blocks_.write(text);
    if (end_line) blocks_.write(line_rules::kLineEnd);
  });
}

void TextWriter::close() {
  if (!is_open()) return;
  note_closing();
  blocks_.close();
}

}  // namespace novrak

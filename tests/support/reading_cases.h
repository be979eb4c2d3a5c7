// The lines a text file's bytes give, read with the end-of-file test before
// every line: one table for the line reader and for the model the
// differential tests hold the program to.
#pragma once

#include <string>
#include <vector>

namespace novrak::testing {

struct ReadingCase {
  std::string bytes;
  std::vector<std::string> lines;
};

inline const ReadingCase kReadingCases[] = {
    {"", {}},
    {"abc", {"abc"}},
    {"abc\r\n", {"abc"}},
    {"abc\r\n\x1a", {"abc"}},
    {"\x1a", {}},
    {"\x1a"
     "abc\r\n",
     {}},
    {"abc\x1a"
     "def\r\n",
     {"abc"}},
    {"abc\r", {"abc"}},
    {"abc\r\r\n", {"abc", ""}},
    {"abc\ndef\n", {"abc", "def"}},
    {"abc\n\rdef\r\n", {"abc", "", "def"}},
    {"abc\r\n\n", {"abc", ""}},
    {"abc\n", {"abc"}},
    {"\n", {""}},
    {"abc\n\r\n", {"abc", ""}},
    {std::string("AB\r\0\nCD\r\n", 8), {"AB", "", "CD"}},  // the NUL parts the CR from the LF
    {std::string("a\0b\r\n", 5), {"ab"}},
    {std::string("abc\r\n\0\0", 7), {"abc", ""}},
    {"\r\n", {""}},
    {"a\n\n\rb\r\rc\n\r\rd", {"a", "", "", "b", "", "c", "", "", "d"}},
    {std::string("a\n\0\rb", 5), {"a", "", "b"}},
    {std::string("\0\0\0", 3), {""}},
    {"\r\r\n\r", {"", "", ""}},
    {"a\rb\r\nc", {"a", "b", "c"}},
    {"\t\x80\xff\x1b\r\n", {"\t\x80\xff\x1b"}},
    {"one\r\ntwo\r\n\x1a\r\nthree\r\n", {"one", "two"}},
    // A byte-order mark is dropped where the file begins, and only there.
    {"\xEF\xBB\xBF", {}},
    {"\xEF\xBB\xBF\r\n", {""}},
    {"\xEF\xBB\xBF\n", {""}},
    {"\xEF\xBB\xBF"
     "abc\r\n",
     {"abc"}},
    {"\xEF\xBB\xBF\x1a"
     "abc\r\n",
     {}},
    {"\xEF\xBB\xBF\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}},
    {"abc\r\n\xEF\xBB\xBF"
     "def",
     {"abc",
      "\xEF\xBB\xBF"
      "def"}},
    {std::string("\0\xEF\xBB\xBFx", 5), {"\xEF\xBB\xBFx"}},
    {"\xEF", {"\xEF"}},
    {"\xEF\xBB", {"\xEF\xBB"}},
    {"\xEF\xBB\r\n", {"\xEF\xBB"}},
    {"\xEF\xBB\x1a", {"\xEF\xBB"}},
    {"\xBB\xBF", {"\xBB\xBF"}},
    // Line ends where a pass's 16-, 32- and 64-byte pieces meet.
    {std::string(15, 'a') + "\r\nb", {std::string(15, 'a'), "b"}},
    {std::string(31, 'a') + "\r\nb", {std::string(31, 'a'), "b"}},
    {std::string(63, 'a') + "\r\nb", {std::string(63, 'a'), "b"}},
    {std::string(63, 'a') + "\rb\r\n", {std::string(63, 'a'), "b"}},
    {std::string(64, 'a') + "\r\nb", {std::string(64, 'a'), "b"}},
    {"a\r\n" + std::string(60, 'b') + "\r", {"a", std::string(60, 'b')}},
    {"a\r\n" + std::string(20, 'b') + '\0' + "c\r\nd", {"a", std::string(20, 'b') + "c", "d"}},
    {"a\r\n" + std::string(45, 'b') + '\0' + "c\r\nd", {"a", std::string(45, 'b') + "c", "d"}},
};

}  // namespace novrak::testing

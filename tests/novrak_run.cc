#include "novrak_run.h"

namespace novrak::testing {

std::string summary_text(const SummaryValues& values) {
  return "NOVRAK version 1.0\r\n"
         "A SysOp utility to compare BBS file lists\r\n"
         "\r\n"
         "On this run\r\n"
         "Configuration file used ....... " +
         values.configuration + "\r\n" + "Name of master list of files... " + values.master +
         "\r\n" + "File names begin in column....." + values.start_column + "\r\n" +
         "# of file lists to process ...." + values.list_count + "\r\n" +
         "Writing list of new files to... " + values.new_files + "\r\n" +
         "Adding category code at column." + values.category + "\r\n" + "\r\n";
}

void NovrakRun::put(const std::string& name, std::string_view text) const {
  write_file(dir_.file(name), crlf(text));
}

void NovrakRun::put_bytes(const std::string& name, std::string_view bytes) const {
  write_file(dir_.file(name), bytes);
}

std::optional<std::string> NovrakRun::file(const std::string& name) const {
  return read_file(dir_.file(name));
}

ProcessResult NovrakRun::run(const std::vector<std::string>& arguments,
                             std::optional<std::string> input,
                             std::optional<long> file_size_limit) const {
  ProcessOptions options;
  options.input = std::move(input);
  options.file_size_limit = file_size_limit;
  return run_with(arguments, std::move(options));
}

ProcessResult NovrakRun::run_with(const std::vector<std::string>& arguments,
                                  ProcessOptions options) const {
  options.working_directory = dir_.path();
  return run_process(NOVRAK_BINARY, arguments, options);
}

}  // namespace novrak::testing

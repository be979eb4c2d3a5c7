/*
 * Shows the settings of a run on the console as labels with their values, then asks whether to go
 * on. Both functions only read the settings, so these must be complete before the call.
 * confirm_run returns when the run should proceed and otherwise ends it through end_run.
 */
#include "run/summary.h"

#include "failure/run_end.h"
#include "textio/console/console.h"
#include "textio/text.h"

namespace novrak {
namespace {

constexpr std::string_view kBanner = "NOVRAK version 1.0";
constexpr std::string_view kPurpose = "A SysOp utility to compare BBS file lists";
constexpr std::string_view kOnThisRun = "On this run";
constexpr std::string_view kConfigurationLabel = "Configuration file used ....... ";
constexpr std::string_view kMasterLabel = "Name of master list of files... ";
constexpr std::string_view kStartColumnLabel = "File names begin in column.....";
constexpr std::string_view kListCountLabel = "# of file lists to process ....";
constexpr std::string_view kNewFilesLabel = "Writing list of new files to... ";
constexpr std::string_view kCategoryLabel = "Adding category code at column.";
constexpr std::string_view kNoCategory = " <none>";
constexpr std::string_view kMultilineLabel = "Keeping continuation lines.....";
constexpr std::string_view kAnyCaseLabel = "Accepting lower-case names.....";
constexpr std::string_view kDropEmptyLabel = "Leaving out empty headers......";
constexpr std::string_view kFlagSet = " yes";
constexpr std::string_view kQuestion = "A to abort, anything else runs";

}  // namespace

void show_summary(Console& console, const RunSettings& settings) {
  console.put_line(kBanner);
  console.put_line(kPurpose);
  console.put_line("");
  console.put_line(kOnThisRun);
  console.put_text(kConfigurationLabel);
  console.put_line(settings.configuration_name);
  console.put_text(kMasterLabel);
  console.put_line(settings.master_name);
  console.put_text(kStartColumnLabel);
  console.put_number_line(settings.master_start_column);
  console.put_text(kListCountLabel);
  // list_count() leaves out slot 0, so a configuration without lists shows 0.
  console.put_number_line(settings.list_count());
  console.put_text(kNewFilesLabel);
  console.put_line(settings.new_files_name);
  console.put_text(kCategoryLabel);
  if (settings.category_column > 0) {
    console.put_number_line(settings.category_column);
  } else {
    console.put_line(kNoCategory);
  }
  // The flags show only when set, so a run without them shows what it always
  // has.
  if (settings.multiline) {
    console.put_text(kMultilineLabel);
    console.put_line(kFlagSet);
  }
  if (settings.any_case) {
    console.put_text(kAnyCaseLabel);
    console.put_line(kFlagSet);
  }
  if (settings.drop_empty_headers) {
    console.put_text(kDropEmptyLabel);
    console.put_line(kFlagSet);
  }
  console.put_line("");
}

void confirm_run(Console& console, const RunSettings& settings) {
  // A batch run is never asked, so it does not wait for a reply.
  if (settings.batch) return;
  // The whole reply is compared after upper-casing: "a" aborts, while "AB" or an empty reply runs.
  // Aborting is the user's choice and ends with the success status.
  if (upper_cased(console.ask_reply(kQuestion)) == "A") end_run(ExitStatus::kSuccess);
}

}  // namespace novrak

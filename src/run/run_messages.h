// The wording of the run's events and of the problems --check shows: a BBS
// list skipped or cut short, a pattern that matches nothing, a slip in the
// configuration, a missing configuration or master list, a failed ending.
// The diagnose_ calls write their line through write_diagnostic_line (so
// only when diagnostics are written); the _text calls give the same texts
// without "novrak: ".
#pragma once

#include <string>
#include <string_view>

#include "failure/failure.h"

namespace novrak {

// "novrak: NAME: TEXT (error N), skipped"
void diagnose_skipped_list(std::string_view name, const Failure& failure);
// "novrak: NAME line N: TEXT (error N), rest of the list skipped"
void diagnose_cut_short_list(std::string_view name, long line_number, const Failure& failure);
// "novrak: PATTERN: no file matches, skipped"
void diagnose_unmatched_pattern(std::string_view pattern);
// "novrak: NAME: TEXT (error N), reaches the new-files list NEW, skipped"
void diagnose_list_reaching_new_files(std::string_view name, const Failure& failure,
                                      std::string_view new_files);
// "novrak: CONFIGURATION line N: TEXT", for a slip in the configuration
// ("not a keyword, ignored: LINE").
void diagnose_configuration_line(std::string_view configuration, long line_number,
                                 std::string_view text);
// "novrak: NAME: TEXT (error N), missing configuration file", followed by
// "novrak: try 'novrak --help'" when NAME begins with "-" (a mistyped option).
void diagnose_missing_configuration(std::string_view name, const Failure& failure);
// "novrak: NAME: TEXT (error N), missing master file list"
void diagnose_missing_master(std::string_view name, const Failure& failure);
// "novrak: error N (TEXT) while reading NAME" (or opening, writing, closing),
// followed by ": DETAIL" when the failure carries a detail.
void diagnose_failure(const Failure& failure, FileUse use, std::string_view name);
// The texts of the lines above without "novrak: ", for a report that shows
// them on standard output.
std::string skipped_list_text(std::string_view name, const Failure& failure);
// The same for an /ADDLIST= with no name, told by the keyword, since the
// line it stands on names it: "/ADDLIST=: TEXT (error N), skipped".
std::string unnamed_list_text(const Failure& failure);
std::string unmatched_pattern_text(std::string_view pattern);
std::string cut_short_list_text(std::string_view name, long line_number, const Failure& failure);
// "CONFIGURATION line N: TEXT"
std::string configuration_line_text(std::string_view configuration, long line_number,
                                    std::string_view text);
// "CONFIGURATION line N"
std::string configuration_line_name(std::string_view configuration, long line_number);
// "not a keyword, ignored: LINE"
std::string not_a_keyword_text(std::string_view line);
std::string missing_configuration_text(std::string_view name, const Failure& failure);
std::string missing_master_text(std::string_view name, const Failure& failure);
// "TEXT (error N)", or "TEXT (error N: DETAIL)"
std::string failure_description(const Failure& failure);
// "NAME: TEXT (error N), CONSEQUENCE"
std::string open_failure_text(std::string_view name, const Failure& failure,
                              std::string_view consequence);

// As diagnose_failure with the file the failure names; "novrak: error N
// (TEXT)" when it names none.
void diagnose_unhandled_failure(const Failure& failure);

}  // namespace novrak

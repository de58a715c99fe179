// ArchiveTool: the commands of glenmoor-archive (list, test, extract, pack) over the media archive
// reader and the archive writer.
//
// RunArchiveTool takes the arguments after the program name and writes reports to out and problems to err;
// it returns the process exit code (0 only when everything asked for succeeded). Files are read whole;
// extraction writes only below its target folder and refuses names that would leave it. Packing stores
// every input under its path as given (a folder's files below the folder's path; "." for a folder's
// files at the top), dropping a leading '/' and ".." parts with a warning.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace archive {

int RunArchiveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace archive

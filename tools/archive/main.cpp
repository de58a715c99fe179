/*
 * Passes the command-line arguments to RunArchiveTool and returns its exit code.
 */
#include <iostream>

#include "tools/archive/ArchiveTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return archive::RunArchiveTool(args, std::cout, std::cerr);
}

/*
 * Parses the command line, fills in a default data folder when none is given, and runs the
 * program, turning a thrown std::exception into exit status 2.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
  using namespace tessaro::app;
  ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // A code that is set, even 0, ends the program here, before the data folder is settled.
  if (parsed.exitCode) {
    std::fprintf(*parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
    return *parsed.exitCode;
  }
  Options& options = parsed.options;
  if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaro: %s\n", e.what());
    return 2;
  }
}

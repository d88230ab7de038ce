#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace tessaro::app {

// Where the options come from: the desktop's command line, or a page's address (web/pre.js
// turns ?seed=7&autoplay into --seed=7 --autoplay). Both follow the same rules; a page ignores
// names it does not know, since links gather parameters of their own on the way.
enum class CommandLineSource { kDesktop, kPage };

struct ParsedCommandLine {
  Options options;
  // Set when the process must end without running: 0 after --help or --version, else a refusal.
  std::optional<int> exitCode;
  std::string message;               // the help, the version or the refusal, as the player reads it
  std::vector<std::string> ignored;  // a page's parameters that mean nothing to the game
};

// The one parser of the game's options. `args` excludes the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   CommandLineSource source = CommandLineSource::kDesktop);

}  // namespace tessaro::app

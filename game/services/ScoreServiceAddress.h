#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// The score service's address as the settings and the command line give it: "http://" or
// "https://", a host (with a port, if any) and an optional path the API lives under. The answer
// has no trailing '/', so "/v1/..." is appended to it. None for any other scheme, no host, a
// user name or password in it, a query, a fragment, spaces or control characters.
std::optional<std::string> ScoreServiceAddress(std::string_view text);

}  // namespace tessaro

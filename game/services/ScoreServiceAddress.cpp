/*
 * Checks the text of a service address and turns it into a prefix for request paths. The whole
 * text is first tested for blanks and control characters, then the scheme is split off, and what
 * stands before the first '/' must pass as a host. The path is kept as written, apart from slashes
 * at its end.
 */
#include "game/services/ScoreServiceAddress.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

namespace {

bool Printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparison; as
    // unsigned they pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
  });
}

// Letters, digits, '-', '.', and one optional ":port" at the end; or an IPv6 literal in [].
bool ValidHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    const size_t close = host.find(']');
    // A `close` of 1 means "[]", a literal with nothing in it.
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view inside = host.substr(1, close - 1);
    const bool hex = std::all_of(inside.begin(), inside.end(), [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
    // For "[::1]:8080" this leaves ":8080", of which the digits are then checked.
    host.remove_prefix(close + 1);
    if (!hex) return false;
    if (host.empty()) return true;
    if (host.front() != ':') return false;
    host.remove_prefix(1);
    return !host.empty() && host.size() <= 5 &&
           std::all_of(host.begin(), host.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  const size_t colon = host.find(':');
  std::string_view name = host.substr(0, colon);
  if (name.empty()) return false;
  const bool nameOk = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  });
  // A second colon falls into the port and fails there: "a:1:2" gives the port "1:2".
  if (!nameOk || colon == std::string_view::npos) return nameOk;
  const std::string_view port = host.substr(colon + 1);
  return !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> ScoreServiceAddress(std::string_view text) {
  if (!Printable(text)) return std::nullopt;
  std::string_view rest;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (text.substr(0, scheme.size()) == scheme) rest = text.substr(scheme.size());
  }
  // Empty both when no scheme matched and when nothing follows it.
  if (rest.empty()) return std::nullopt;
  if (rest.find_first_of("?#@\\") != std::string_view::npos) return std::nullopt;
  const size_t slash = rest.find('/');
  if (!ValidHost(rest.substr(0, slash))) return std::nullopt;
  std::string address(text.substr(0, text.size() - rest.size()));
  address += rest;
  while (address.back() == '/') address.pop_back();
  return address;
}

}  // namespace tessaro

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace tessaro {

// The display name as the score service takes it: trimmed of spaces at both ends, then 1 to 16
// characters, each a letter (of any script), a digit, a space, '_' or '-'. None otherwise,
// including text that is not valid UTF-8.
std::optional<std::string> ValidDisplayName(std::string_view name);

// Who this install is to the score service: a random install id, a secret token that proves it
// (the service keeps only a hash of it) and an optional display name, all in the preference
// store. The id and the token are drawn on first use from the system's secure random source,
// never from the game's seeded one: a seed must not reproduce anyone's token. The token is
// never written to the log.
class PlayerIdentity {
 public:
  explicit PlayerIdentity(engine::PreferenceStore& prefs);

  // 32 lowercase hex digits.
  const std::string& installId() const { return installId_; }
  // 64 lowercase hex digits; for request bodies only.
  const std::string& token() const { return token_; }
  // "" when the player has given none.
  std::string name() const;
  // Stores a valid name (trimmed) and answers it; answers none and keeps the old one otherwise.
  // An empty text clears the name.
  std::optional<std::string> SetName(std::string_view name);

 private:
  engine::PreferenceStore& prefs_;
  std::string installId_;
  std::string token_;
};

// `bytes` random bytes from the system's secure source, as lowercase hex.
std::string SecureRandomHex(size_t bytes);

}  // namespace tessaro

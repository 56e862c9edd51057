#pragma once
// The checks every request of the local web console passes: the token
// written at start to a file only the server's user can read (sent in a
// header, never kept in a cookie), and the Host and Origin of a request
// made to the console itself.
#include <string>
#include <string_view>

namespace quarn {

// 32 random bytes as 64 hexadecimal digits; empty when the system gives
// no random bytes.
std::string NewConsoleToken();
// Writes the token to `path` with mode 0600 (atomically). False (logged)
// when it cannot.
bool WriteConsoleTokenFile(const std::string& path, const std::string& token);
// Compares in constant time.
bool ConsoleTokenMatches(std::string_view given, std::string_view token);
// "127.0.0.1:<port>" or "localhost:<port>" (the port must match).
bool ConsoleHostAllowed(std::string_view host, int port);
// Empty (no Origin header) or "http://127.0.0.1:<port>" / "http://localhost:<port>".
bool ConsoleOriginAllowed(std::string_view origin, int port);
// The operator name a request gives, reduced to at most 32 printable ASCII
// characters (never used as anything but log text).
std::string ConsoleWho(std::string_view remoteAddr, int remotePort, std::string_view user);

}  // namespace quarn

#pragma once
// .\Setup.json: the service endpoints and identity of this server.
#include <string>
#include <string_view>

namespace quarn {

struct TGameConfig;

enum class TSetupJsonResult { Missing, Loaded, Failed };

// Decodes the file's bytes by their leading mark: EF BB BF UTF-8, FF FE
// UTF-16LE, FE FF UTF-16BE; the 32-bit marks are refused; no mark: GBK.
// False (and `err`) when refused or not decodable.
bool DecodeSetupJsonBytes(std::string_view bytes, std::string& utf8, std::string* err);

// Reads the endpoint sections into the fields (every key of the registered
// endpoint descriptors). A missing file leaves the fields and returns
// Missing; a file that is not a JSON object, a section that is not an
// object, or a value of the wrong kind is logged (naming the file) and
// returns Failed, with the fields read so far changed.
TSetupJsonResult ReadSetupJson(const std::string& path, TGameConfig& c);

// Checks what the start needs of the endpoints: the gate, database-server
// and session-server addresses and ports set, every port within 0..65535,
// the gate allow list made of address literals. Logs one line per problem.
bool ValidateEndpoints(const TGameConfig& c);

}  // namespace quarn

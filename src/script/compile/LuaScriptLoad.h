#pragma once
// The Lua path of the script compiler (internal to the compiler and its
// tests).
#include <string>

struct lua_State;

namespace quarn {

class TNormNpc;

// Loads the ".lua" script into a new Lua state of the NPC, runs the chunk
// once and, for a merchant, reads "pricerate", "itemstype" and "goods".
// txtPath names the script in the goods messages.
void LoadLuaScript(TNormNpc* NPC, const std::string& luaPath, const std::string& txtPath);

// The first line of an encoded Lua file begins with this.
inline constexpr const char* kLuaEncodedMarker = "585845515015";

// The script of an encoded file's bytes (a byte-order mark may lead; the
// marker line; then each script line as hexadecimal text), its lines
// joined by CR LF; false for bytes that are no encoded file.
bool DecodeLuaScriptBytes(std::string bytes, std::string& chunk);

// An encoded file: its decoded lines are loaded into L as one chunk and the
// load status is returned. Any other file: -1.
int CheckDecodeLua(lua_State* L, const std::string& filename);

}  // namespace quarn

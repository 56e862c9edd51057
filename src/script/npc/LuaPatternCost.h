#pragma once
// The cost of a Lua string pattern match, counted before the library runs
// it. Lua's matcher backtracks without limit inside one C call, where the
// time budget's hook never runs: a pattern such as ("a-"):rep(20) .. "b"
// on a long run of "a" would hold the thread for good. The count walks the
// same steps as the library's matcher (each match step, each character an
// expansion tries, each character a balance scans) and stops at the limit.
// A pattern the library would refuse as malformed counts as cheap: the
// library then raises its own error.
#include <cstddef>
#include <cstdint>

namespace quarn {

// Most steps one call of string.find, match, gmatch or gsub may take.
inline constexpr std::int64_t kLuaPatternMaxSteps = 10'000'000;

enum class TLuaPatternCall : std::uint8_t { Find, Match, Gmatch, Gsub };

struct TLuaPatternArgs {
  TLuaPatternCall kind = TLuaPatternCall::Find;
  std::int64_t nInit = 1;     // find and match: the start (Lua's rules for negatives)
  bool boPlain = false;       // find: a plain search, no pattern
  std::int64_t nMaxRepl = 0;  // gsub: the most replacements
};

// True when the whole call (every match a gsub or a full gmatch loop would
// try) takes at most maxSteps steps. s and p must be followed by a zero
// byte, as Lua's strings are.
bool LuaPatternWithinSteps(const char* s, std::size_t ls, const char* p, std::size_t lp, const TLuaPatternArgs& a,
                           std::int64_t maxSteps);

}  // namespace quarn

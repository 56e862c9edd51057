#pragma once
// One named variable: players' saved variables, guild variables and the
// system variables all use this record.
#include <cstdint>
#include <string>

namespace quarn {

enum class TVarType : std::uint8_t { vNone = 0, VInteger = 1, VString = 2 };

struct TVarInfo {
  std::string sUserID;    // owner; "system" for every system variable
  std::string sUserName;  // owner's display name, empty for system variables
  std::string sName;      // upper-cased
  std::string sValue;     // integers as decimal text
  TVarType btType = TVarType::vNone;
  bool bUse = false;             // declared by a script in this run
  std::int64_t tUpdateTime = 0;  // Unix time of the last change
  std::uint8_t nJoinType = 0;
};

}  // namespace quarn

#pragma once
// The server's own copy of the character and hero rows in a standalone
// world (SQLite): each character save the server sends to the database
// server also writes the columns that the rankings, the name check, the
// renames and the console's queries read. On SQL Server these tables are
// the database server's and are never written from here.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class TDbThread;
struct THumData;

// This server's own request number (no peer uses it): one row copy.
inline constexpr std::uint32_t kTmCopyCharacter = 0x51C0'0001u;

// The columns of one character or hero row as a save carries them.
struct TCharCopyRow {
  enum class TKind { Character, Hero, DeleteHero };
  TKind kind = TKind::Character;
  std::string userId;
  std::string name;
  std::int64_t sex = 0, job = 0, level = 0, reLevel = 0, exp = 0;
  std::string feature;
  std::string sysVar;  // 400 bytes, little-endian
  std::string money;   // 800 bytes, little-endian
  std::string appendString;
  std::string dearName, heroName, heroUserId;
  std::string masterName, masterUserId;
  std::int64_t serverId = 0;
  // What the login visit check and the offline character view read.
  std::string account, mapName;
  std::int64_t hair = 0, hairColor = 0, x = 0, y = 0, hp = 0, mp = 0, quavBoxOpened = 0;
  std::string uVal;  // 1,020 bytes, little-endian
};

// The row of a character or hero save (`userId` the character's or the
// hero's id, `masterUserId` a hero's master); none without a user id or name.
std::unique_ptr<TCharCopyRow> CharCopyRowOf(const THumData& d, TCharCopyRow::TKind kind, const std::string& userId,
                                            const std::string& masterUserId, std::int64_t serverId);
// Writes one row (upsert, or the hero's delete). Lost when the connection
// failed (the request stays queued); a refused row is logged and dropped.
bool WriteCharCopy(TDbThread& db, const TCharCopyRow& row, bool& lost);
// Registers kTmCopyCharacter (record: TCharCopyRow, freed by the worker).
void InstallCharCopy(TDbThread& db);

}  // namespace quarn

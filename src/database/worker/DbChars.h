#pragma once
// Character queries on the SQL worker: the name check and renames of
// characters and heroes, the console's level, online-time and money
// queries (answered in the worker's reply slot), and the online-count
// samples.
#include <cstdint>
#include <string>

namespace quarn {

class TDbThread;

// Name check results.
inline constexpr std::uint8_t kNameFree = 0;
inline constexpr std::uint8_t kNameTaken = 3;
inline constexpr std::uint8_t kNameBadLength = 5;
inline constexpr std::size_t kNameMinBytes = 3;
inline constexpr std::size_t kNameMaxBytes = 30;

// 5 for a name outside 3..30 GBK bytes (nothing asked), 3 when a character
// or hero has the trimmed name (or the database cannot say), else 0.
std::uint8_t QueryHumName(TDbThread& db, const std::string& name);
// Renames a character in one transaction: its row, its spouse's rows
// (when `renameSpouseRows`) and its heroes' master name. The name check's
// code; 3 also when no character row changed (the name was taken meanwhile
// or the old name and user id do not match), and then nothing is renamed.
std::uint8_t ChangeHumname(TDbThread& db, const std::string& oldName, const std::string& newName,
                           const std::string& userId, bool renameSpouseRows);
// Renames a hero (its row and its master's hero name), one transaction;
// 3 when no hero row changed.
std::uint8_t ChangeHeroName(TDbThread& db, const std::string& oldName, const std::string& newName,
                            const std::string& heroUserId);
// One online-count sample; nothing while the database is not connected.
void AddLineNum(TDbThread& db, std::int64_t unixTime, std::int32_t count);

// Requests 1111 (kind 1 level, 2 online time) and 3508 (money type 1..99):
// the reply slot gets "<ident>;<user id>;<value>" or "-1".
void QueryUserState(TDbThread& db, const std::string& userId, std::int64_t kind);
void QueryUserMoneyCnt(TDbThread& db, const std::string& userId, std::int64_t moneyType);

// Registers requests 1111 and 3508.
void InstallCharQueries(TDbThread& db);

}  // namespace quarn

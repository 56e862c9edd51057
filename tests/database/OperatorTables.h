#pragma once
// The operator's own SQL Server tables, made from the column lists the
// game's documents give for each table and nothing else: none of the
// project's own SQLite schema (its extra columns such as the trading
// tables' FLD_ID, its keys, indexes and defaults). The server never creates
// or alters those tables, so a statement that names a column or table they
// lack fails on every operator's database.
//
// OperatorTables() compiles a statement against them (SQLite's prepare
// resolves every table and column it names; nothing runs). The test
// connections of the SQL workers (CuttableConnection, MakeTestDbConnection
// and the other factories) pass each statement they send through
// CheckOnOperatorTables, so every statement the workers' tests reach is
// checked there, and one that leans on a missing name fails its test.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quarn::test {

// One table per line of its documented columns.
inline constexpr const char* kOperatorTablesScript = R"SQL(
CREATE TABLE TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE, tUpdateTime, FLD_JOINTYPE);
CREATE TABLE TBL_ITEM_EX_ABIL (FLD_MAKEINDEX, FLD_EX_ABIL);
CREATE TABLE TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_SEX, FLD_JOB, FLD_LEVEL, FLD_RELEVEL, FLD_EXP,
  FLD_FEATURE, FLD_SYSVAR, FLD_MONEY, FLD_appendstring, FLD_DEARNAME, FLD_HERONAME, FLD_HEROUSERID, FLD_SERVERID,
  FLD_DELETED, FLD_UPDATEDATETIME, FLD_ACCOUNT, FLD_LOCKHUM, FLD_REALACCOUNT, FLD_LOCKDATE, FLD_ISBUYCHAR,
  FLD_STORAGEPWD, FLD_UVAR, FLD_MAPNAME, FLD_CX, FLD_CY, FLD_DIR, FLD_HAIR, FLD_HAIRCOLOR, FLD_HP, FLD_MP,
  FLD_StatusTimeArr, FLD_HOMEMAP, FLD_HOMEX, FLD_HOMEY, FLD_BONUS_DC, FLD_BONUS_MC, FLD_BONUS_SC, FLD_BONUS_AC,
  FLD_BONUS_MAC, FLD_BONUS_HP, FLD_BONUS_MP, FLD_BONUS_HIT, FLD_BONUS_SPEED, FLD_BONUS_X2, FLD_BONUSPOINT,
  FLD_MASTERNAME, FLD_MASTER, FLD_PAYMENTPOINT, FLD_PKPOINT, FLD_ALLOWGROUP, FLD_BTF9, FLD_ATTACKMODE,
  FLD_INCHEALTH, FLD_INCSPELL, FLD_INCHEALING, FLD_FIGHTZONEDIE, FLD_LOCKLOGON, FLD_HUNGRYSTATE,
  FLD_ALLOWGUILDRECALL, FLD_GROUPRECALLTIME, FLD_ALLOWGROUPRECALL, FLD_EE, FLD_QUESTUNITOPEN, FLD_QUESTUNIT,
  FLD_QUESTFLAG, FLD_SDKID, FLD_MARRYCOUNT, FLD_OFFLINE_TIME, FLD_SUCKDAMAGECOUNT, FLD_SUCKDAMAGEBILI,
  FLD_SUCKDAMAGERATE, FLD_QUAVITEMBOXOPENED);
CREATE TABLE TBL_HERO (FLD_USERID, FLD_CHARACTER, FLD_SEX, FLD_JOB, FLD_LEVEL, FLD_RELEVEL, FLD_EXP, FLD_FEATURE,
  FLD_MASTERNAME, FLD_HEROMASTERUSERID, FLD_DELETED);
CREATE TABLE TBL_LINE (Time, Num);
CREATE TABLE pay (Id, PayId, sGameOrder, sRoleId, Account, sChrName, nExtid, SdkId, ServerId, ProductId, Gold,
  nRealGold, Drawout, tOrderTime, CreateTime, DrawLevel, DrawTime);
CREATE TABLE diypay (Id, sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, CreateTime, DrawOut, DrawLevel,
  DrawTime);
CREATE TABLE TBL_CONFIG (StartTime, sRegionServerName, HfCount, HfTime, TongServerIP, TongServerPort, KuafuIP,
  KuafuPort, kuafustate, kuafuinfo, FLD_SERCONFIG, FLD_SVRSTATE, recharge_config);
CREATE TABLE Qrn_Disble_List (Id, sAccount, sUserId, sIpAddr, nVerify, sTab, dCreateTime);
CREATE TABLE Qrn_Disble_Chat (Id, sUserId, nChannel, nTime, sTab, dCreateTime);
CREATE TABLE O2OTb (id, Appid, Objid, ObjStatus, Objparam, DayTimeTo, SKey, SValue, P1, P2, P3, P4, P5, PS);
CREATE TABLE O2OStrTb (id, Appid, Objid, ObjStatus, Objparam, DayTimeTo, SKey, SValue, P1, P2, P3, P4, P5, PS);
CREATE TABLE Tbl_Mail (Id, Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, Deleted,
  dRecvTime, dDeleteTime);
CREATE TABLE TBL_FRIEND (FLD_USERID, FLD_FUSERID, FLD_JOB);
CREATE TABLE TBL_BLACK (FLD_USERID, FLD_BUSERID, FLD_JOB);
CREATE TABLE TBL_Revenge (FLD_USERID, FLD_FUSERID);
CREATE TABLE TBL_ITEM_PAIMAI (FLD_MAKEINDEX, FLD_INDEX, FLD_DURA, FLD_DURAMAX, FLD_BTVALUE, FLD_ADDVALUE, FLD_WHERE,
  FLD_OVERLAP, FLD_USERID, FLD_TYPE, FLD_PRICE, FLD_ADDTIME, FLD_USERLIST, FLD_JOINUSERLIST, FLD_LASTPRICE,
  FLD_CURRUSERID, FLD_PAGE, FLD_LASTTIME, FLD_FLAG, FLD_ID, FLD_STDMODE, FLD_QUALITY, FLD_JOB, FLD_LEVEL,
  FLD_GUILDID, FLD_MEGUILDRATE, FLD_EXTENDINFO, FLD_ExtendTimeCnt, FLD_ExtendTime, FLD_ItemStr, FLD_SMAKEINDEX);
CREATE TABLE TBL_GUILD_INFO (sGuildID, sGuildName, sNotice, Level, nGold, nExp, btAutoJoin, dCreateTime, btDeleted,
  nJoinLevel, btContriLvl, nMemberCount, sRank1, sRank2, sRank3, sRank4, sRank5, nBuildPoint, nAurae, nStability,
  nFlourishing, FLD_SERVERID, MaxExp, sFocusGuildConfig, sRankList, sAllianceGuildConfig, sGuildJoinConfig,
  nStorageMaxCount, sStorageItemJson, sStorageItemAppendString, sStorageInOutLog, nMasterOffTime, nRevoltTime,
  sRevoltList);
CREATE TABLE TBL_GUILD_MEMBER (sGuildID, sGuildName, sUserID, btRank, btJob, btJoin, nLevel, nAuth);
CREATE TABLE TBL_QUESTINFO (questid, questStatus, questMsg, questdate);
CREATE TABLE TBL_WENDRIX_SELL (FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE,
  FLD_UPDATEEDATE, FLD_STATE, FLD_DECSTATE, FLD_GETSTATE, FLD_STATUS, FLD_PAYORDER);
CREATE TABLE tlog_wendrix_sell (FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE,
  FLD_UPDATEEDATE, FLD_STATE, FLD_DECSTATE, FLD_GETSTATE, FLD_PAYORDER, FLD_STATUS);
CREATE TABLE TBL_WENDRIX_SELLITEM (FLD_ORDER, FLD_USERID, FLD_BUYUSERID, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE,
  FLD_ITEMINFO);
CREATE TABLE userresource (userid, DataID, ResourceData);
)SQL";

// The server's own tables that it makes on the operator's database where
// they are missing (the move ledger: docs/two-store-moves.md gives its text
// for an operator who makes it himself): their columns.
inline constexpr const char* kServerOwnTablesScript = R"SQL(
CREATE TABLE TBL_MOVE_LEDGER (FLD_SEQ, FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE, FLD_CREATEDATE);
)SQL";

// The table the tests name to have a statement refused on purpose.
inline constexpr std::string_view kRefusedOnPurposeTable = "NO_SUCH_TABLE";

// The CREATE TABLE statement of one of them ("" for a table not among
// them): to make a game file's table the operator's.
inline std::string OperatorTableStatement(std::string_view table) {
  const std::string_view script(kOperatorTablesScript);
  const std::string head = "CREATE TABLE " + std::string(table) + " (";
  const std::size_t at = script.find(head);
  if (at == std::string_view::npos) return {};
  return std::string(script.substr(at, script.find(';', at) - at));
}

class OperatorTablesDb {
 public:
  OperatorTablesDb() {
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, kOperatorTablesScript, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, kServerOwnTablesScript, nullptr, nullptr, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "the operator's tables cannot be made: " << (m_db ? sqlite3_errmsg(m_db) : "no memory");
  }
  ~OperatorTablesDb() { sqlite3_close(m_db); }
  OperatorTablesDb(const OperatorTablesDb&) = delete;
  OperatorTablesDb& operator=(const OperatorTablesDb&) = delete;

  // The name a statement takes from beyond the operator's tables ("no such
  // column: FLD_ID"), or nothing: it compiles there (what else fails,
  // such as an upsert that wants a unique key of SQLite's own, is not a
  // question of names).
  std::optional<std::string> Missing(std::string_view sql) {
    std::lock_guard<std::mutex> g(m_mu);
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) return std::nullopt;
    const std::string why = sqlite3_errmsg(m_db);
    for (const char* names : {"no such column", "no such table", "has no column named"})
      if (why.find(names) != std::string::npos) return why;
    return std::nullopt;
  }

 private:
  std::mutex m_mu;
  sqlite3* m_db = nullptr;
};

inline OperatorTablesDb& OperatorTables() {
  static OperatorTablesDb db;
  return db;
}

// A statement of the workers' kinds (reads and writes of rows): others
// (the project's own schema work, PRAGMA) have nothing to do with the
// operator's tables.
inline bool RowStatement(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
  if (word != "SELECT" && word != "INSERT" && word != "UPDATE" && word != "DELETE" && word != "WITH" &&
      word != "REPLACE")
    return false;
  return sql.find("sqlite_") == std::string_view::npos && sql.find("pragma_") == std::string_view::npos;
}

// Checks a statement (in SQLite's dialect) a worker sends; a text that
// names what the operator's tables lack fails the running test, once per
// text for the whole program.
inline void CheckOnOperatorTables(std::string_view sql) {
  if (!RowStatement(sql) || sql.find(kRefusedOnPurposeTable) != std::string_view::npos) return;
  static std::mutex mu;
  static std::set<std::string> seen;
  {
    std::lock_guard<std::mutex> g(mu);
    if (!seen.insert(std::string(sql)).second) return;
  }
  if (auto why = OperatorTables().Missing(sql))
    ADD_FAILURE() << "a statement leans on what the operator's tables lack (" << *why << "): " << sql;
}

}  // namespace quarn::test

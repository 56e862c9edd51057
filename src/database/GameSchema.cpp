/*
 * Chooses the game database's back end from the settings and brings a SQLite file up to the
 * tables, columns and indexes the server needs. A connection is made first and passed to
 * PrepareGameDb once it is open; a SQL Server connection leaves there at once, as its tables are
 * not made here. For SQLite a single query of the table names decides between a short path for a
 * file that has them and a full path that alters old tables and runs the whole schema text. Both
 * paths end with the same character columns and order number indexes, and both can be run again on
 * a finished file without changing it.
 */
#include "database/GameSchema.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/GameConfig.h"
#include "foundation/Log.h"

namespace quarn {

// The statements use IF NOT EXISTS, so running the text on an existing file adds whole tables and
// indexes but leaves the columns of a table already there as they are. A new column in an old
// table therefore needs an ALTER TABLE as well, in PrepareGameDb or in kCharacterColumns. A new
// table also has to be made known to PrepareGameDb's table check, or a file that passes the check
// will not get it. AddMoveTable cuts statements out of this text at each semicolon, so the
// ledger's statements must not hold one inside a literal or a comment.
std::string_view SqliteGameSchema() {
  // Character and hero rows are this server's own copy in a standalone
  // world: each character save also writes the columns the queries read.
  static constexpr std::string_view kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS TBL_VAR (
  FLD_USERID    TEXT    NOT NULL,
  FLD_VAR_NAME  TEXT    NOT NULL COLLATE NOCASE,
  FLD_TYPE      INTEGER NOT NULL DEFAULT 0,
  FLD_VAR_VALUE TEXT    NOT NULL DEFAULT '',
  tUpdateTime   DATETIME,
  FLD_JOINTYPE  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (FLD_USERID, FLD_VAR_NAME, FLD_TYPE)
);
CREATE INDEX IF NOT EXISTS IX_TBL_VAR_NAME ON TBL_VAR (FLD_VAR_NAME);
CREATE TABLE IF NOT EXISTS TBL_ITEM_EX_ABIL (
  FLD_MAKEINDEX INTEGER NOT NULL PRIMARY KEY,
  FLD_EX_ABIL   TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS TBL_CHARACTER (
  FLD_USERID       TEXT    NOT NULL PRIMARY KEY,
  FLD_CHARACTER    TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  FLD_SEX          INTEGER NOT NULL DEFAULT 0,
  FLD_JOB          INTEGER NOT NULL DEFAULT 0,
  FLD_LEVEL        INTEGER NOT NULL DEFAULT 0,
  FLD_RELEVEL      INTEGER NOT NULL DEFAULT 0,
  FLD_EXP          INTEGER NOT NULL DEFAULT 0,
  FLD_FEATURE      TEXT    NOT NULL DEFAULT '',
  FLD_SYSVAR       BLOB,
  FLD_MONEY        BLOB,
  FLD_appendstring TEXT    NOT NULL DEFAULT '',
  FLD_DEARNAME     TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  FLD_HERONAME     TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  FLD_HEROUSERID   TEXT    NOT NULL DEFAULT '',
  FLD_SERVERID     INTEGER NOT NULL DEFAULT 0,
  FLD_DELETED      INTEGER NOT NULL DEFAULT 0,
  FLD_UPDATEDATETIME DATETIME,
  FLD_ACCOUNT      TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_CHARACTER_NAME ON TBL_CHARACTER (FLD_CHARACTER);
CREATE INDEX IF NOT EXISTS IX_TBL_CHARACTER_HEROUSERID ON TBL_CHARACTER (FLD_HEROUSERID);
CREATE TABLE IF NOT EXISTS TBL_HERO (
  FLD_USERID           TEXT    NOT NULL PRIMARY KEY,
  FLD_CHARACTER        TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  FLD_SEX              INTEGER NOT NULL DEFAULT 0,
  FLD_JOB              INTEGER NOT NULL DEFAULT 0,
  FLD_LEVEL            INTEGER NOT NULL DEFAULT 0,
  FLD_RELEVEL          INTEGER NOT NULL DEFAULT 0,
  FLD_EXP              INTEGER NOT NULL DEFAULT 0,
  FLD_FEATURE          TEXT    NOT NULL DEFAULT '',
  FLD_MASTERNAME       TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  FLD_HEROMASTERUSERID TEXT    NOT NULL DEFAULT '',
  FLD_DELETED          INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_TBL_HERO_NAME ON TBL_HERO (FLD_CHARACTER);
CREATE TABLE IF NOT EXISTS TBL_LINE (
  Time INTEGER NOT NULL,
  Num  INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS pay (
  Id         INTEGER PRIMARY KEY AUTOINCREMENT,
  PayId      TEXT    NOT NULL DEFAULT '',
  sGameOrder TEXT    NOT NULL,
  sRoleId    TEXT    NOT NULL DEFAULT '',
  Account    TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  sChrName   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  nExtid     INTEGER NOT NULL DEFAULT 0,
  SdkId      TEXT    NOT NULL DEFAULT '',
  ServerId   TEXT    NOT NULL DEFAULT '',
  ProductId  INTEGER NOT NULL DEFAULT 0,
  Gold       INTEGER NOT NULL DEFAULT 0,
  nRealGold  INTEGER NOT NULL DEFAULT 0,
  Drawout    INTEGER NOT NULL DEFAULT 0,
  tOrderTime DATETIME,
  CreateTime DATETIME,
  DrawLevel  INTEGER NOT NULL DEFAULT 0,
  DrawTime   DATETIME
);
CREATE TABLE IF NOT EXISTS diypay (
  Id         INTEGER PRIMARY KEY AUTOINCREMENT,
  sGameOrder TEXT    NOT NULL DEFAULT '',
  sRoleId    TEXT    NOT NULL DEFAULT '',
  Account    TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  nExtid     INTEGER NOT NULL DEFAULT 0,
  ProductId  INTEGER NOT NULL DEFAULT 0,
  Gold       INTEGER NOT NULL DEFAULT 0,
  CreateTime DATETIME,
  DrawOut    INTEGER NOT NULL DEFAULT 0,
  DrawLevel  INTEGER NOT NULL DEFAULT 0,
  DrawTime   DATETIME
);
CREATE TABLE IF NOT EXISTS TBL_CONFIG (
  StartTime         DATETIME,
  sRegionServerName TEXT,
  HfCount           INTEGER,
  HfTime            DATETIME,
  TongServerIP      TEXT,
  TongServerPort    INTEGER,
  KuafuIP           TEXT,
  KuafuPort         INTEGER,
  kuafustate        INTEGER,
  kuafuinfo         TEXT,
  FLD_SERCONFIG     TEXT,
  FLD_SVRSTATE      INTEGER,
  recharge_config   TEXT
);
CREATE TABLE IF NOT EXISTS Qrn_Disble_List (
  Id          INTEGER PRIMARY KEY AUTOINCREMENT,
  sAccount    TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  sUserId     TEXT    NOT NULL DEFAULT '',
  sIpAddr     TEXT    NOT NULL DEFAULT '',
  nVerify     INTEGER NOT NULL DEFAULT -1,
  sTab        TEXT    NOT NULL DEFAULT '',
  dCreateTime TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS Qrn_Disble_Chat (
  Id          INTEGER PRIMARY KEY AUTOINCREMENT,
  sUserId     TEXT    NOT NULL DEFAULT '',
  nChannel    INTEGER NOT NULL DEFAULT 0,
  nTime       INTEGER NOT NULL DEFAULT -1,
  sTab        TEXT    NOT NULL DEFAULT '',
  dCreateTime TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS O2OTb (
  id        INTEGER NOT NULL PRIMARY KEY,
  Appid     INTEGER NOT NULL DEFAULT 0,
  Objid     INTEGER NOT NULL DEFAULT 0,
  ObjStatus INTEGER NOT NULL DEFAULT 0,
  Objparam  INTEGER NOT NULL DEFAULT 0,
  DayTimeTo INTEGER NOT NULL DEFAULT 0,
  SKey      INTEGER NOT NULL DEFAULT 0,
  SValue    INTEGER NOT NULL DEFAULT 0,
  P1 INTEGER NOT NULL DEFAULT 0, P2 INTEGER NOT NULL DEFAULT 0, P3 INTEGER NOT NULL DEFAULT 0,
  P4 INTEGER NOT NULL DEFAULT 0, P5 INTEGER NOT NULL DEFAULT 0,
  PS        TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS O2OStrTb (
  id        INTEGER NOT NULL PRIMARY KEY,
  Appid     INTEGER NOT NULL DEFAULT 0,
  Objid     INTEGER NOT NULL DEFAULT 0,
  ObjStatus INTEGER NOT NULL DEFAULT 0,
  Objparam  INTEGER NOT NULL DEFAULT 0,
  DayTimeTo INTEGER NOT NULL DEFAULT 0,
  SKey      TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  SValue    INTEGER NOT NULL DEFAULT 0,
  P1 INTEGER NOT NULL DEFAULT 0, P2 INTEGER NOT NULL DEFAULT 0, P3 INTEGER NOT NULL DEFAULT 0,
  P4 INTEGER NOT NULL DEFAULT 0, P5 INTEGER NOT NULL DEFAULT 0,
  PS        TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS Tbl_Mail (
  Id          INTEGER PRIMARY KEY AUTOINCREMENT,
  Type        INTEGER NOT NULL DEFAULT 0,
  UserID      TEXT    NOT NULL DEFAULT '',
  SendName    TEXT    NOT NULL DEFAULT '',
  Lable       TEXT    NOT NULL DEFAULT '',
  Memo        TEXT    NOT NULL DEFAULT '',
  Item        TEXT    NOT NULL DEFAULT '',
  dCreateTime TEXT    NOT NULL DEFAULT '',
  ReadFlag    INTEGER NOT NULL DEFAULT 0,
  RecvFlag    INTEGER NOT NULL DEFAULT 0,
  Deleted     INTEGER NOT NULL DEFAULT 0,
  dRecvTime   TEXT,
  dDeleteTime TEXT
);
CREATE INDEX IF NOT EXISTS IX_Tbl_Mail_UserID ON Tbl_Mail (UserID);
CREATE TABLE IF NOT EXISTS TBL_FRIEND (
  FLD_USERID  TEXT NOT NULL DEFAULT '',
  FLD_FUSERID TEXT NOT NULL DEFAULT '',
  FLD_JOB     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_FRIEND_USERID ON TBL_FRIEND (FLD_USERID);
CREATE TABLE IF NOT EXISTS TBL_BLACK (
  FLD_USERID  TEXT NOT NULL DEFAULT '',
  FLD_BUSERID TEXT NOT NULL DEFAULT '',
  FLD_JOB     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_BLACK_USERID ON TBL_BLACK (FLD_USERID);
CREATE TABLE IF NOT EXISTS TBL_Revenge (
  FLD_USERID  TEXT NOT NULL DEFAULT '',
  FLD_FUSERID TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_Revenge_USERID ON TBL_Revenge (FLD_USERID);
CREATE TABLE IF NOT EXISTS TBL_ITEM_PAIMAI (
  FLD_MAKEINDEX     INTEGER NOT NULL DEFAULT 0,
  FLD_INDEX         INTEGER NOT NULL DEFAULT 0,
  FLD_DURA          INTEGER NOT NULL DEFAULT 0,
  FLD_DURAMAX       INTEGER NOT NULL DEFAULT 0,
  FLD_BTVALUE       BLOB,
  FLD_ADDVALUE      BLOB,
  FLD_WHERE         INTEGER NOT NULL DEFAULT 0,
  FLD_OVERLAP       INTEGER NOT NULL DEFAULT 0,
  FLD_USERID        TEXT    NOT NULL DEFAULT '',
  FLD_TYPE          INTEGER NOT NULL DEFAULT 0,
  FLD_PRICE         INTEGER NOT NULL DEFAULT 0,
  FLD_ADDTIME       INTEGER NOT NULL DEFAULT 0,
  FLD_USERLIST      TEXT    NOT NULL DEFAULT '',
  FLD_JOINUSERLIST  TEXT    NOT NULL DEFAULT '',
  FLD_LASTPRICE     INTEGER NOT NULL DEFAULT 0,
  FLD_CURRUSERID    TEXT    NOT NULL DEFAULT '',
  FLD_PAGE          INTEGER NOT NULL DEFAULT 0,
  FLD_LASTTIME      INTEGER NOT NULL DEFAULT 0,
  FLD_FLAG          INTEGER NOT NULL DEFAULT 0,
  FLD_ID            INTEGER NOT NULL DEFAULT 0,
  FLD_STDMODE       INTEGER NOT NULL DEFAULT 0,
  FLD_QUALITY       INTEGER NOT NULL DEFAULT 0,
  FLD_JOB           INTEGER NOT NULL DEFAULT 3,
  FLD_LEVEL         INTEGER NOT NULL DEFAULT 0,
  FLD_GUILDID       TEXT    NOT NULL DEFAULT '',
  FLD_MEGUILDRATE   INTEGER NOT NULL DEFAULT 0,
  FLD_EXTENDINFO    BLOB,
  FLD_ExtendTimeCnt INTEGER NOT NULL DEFAULT 0,
  FLD_ExtendTime    INTEGER NOT NULL DEFAULT 0,
  FLD_ItemStr       TEXT    NOT NULL DEFAULT '',
  FLD_SMAKEINDEX    TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_ITEM_PAIMAI_FLAG ON TBL_ITEM_PAIMAI (FLD_FLAG, FLD_LEVEL DESC, FLD_ADDTIME, FLD_SMAKEINDEX);
CREATE INDEX IF NOT EXISTS IX_TBL_ITEM_PAIMAI_STDMODE ON TBL_ITEM_PAIMAI (FLD_STDMODE);
CREATE INDEX IF NOT EXISTS IX_TBL_ITEM_PAIMAI_PRICE ON TBL_ITEM_PAIMAI (FLD_FLAG, FLD_PRICE, FLD_LEVEL DESC, FLD_ADDTIME, FLD_SMAKEINDEX);
CREATE INDEX IF NOT EXISTS IX_TBL_ITEM_PAIMAI_PRICEDESC ON TBL_ITEM_PAIMAI (FLD_FLAG, FLD_PRICE DESC, FLD_LEVEL DESC, FLD_ADDTIME, FLD_SMAKEINDEX);
CREATE INDEX IF NOT EXISTS IX_TBL_ITEM_PAIMAI_SMAKEINDEX ON TBL_ITEM_PAIMAI (FLD_SMAKEINDEX);
CREATE INDEX IF NOT EXISTS IX_TBL_ITEM_PAIMAI_MAKEINDEX ON TBL_ITEM_PAIMAI (FLD_MAKEINDEX);
CREATE TABLE IF NOT EXISTS TBL_GUILD_INFO (
  sGuildID     TEXT    NOT NULL PRIMARY KEY,
  sGuildName   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
  sNotice      TEXT    NOT NULL DEFAULT '',
  Level        INTEGER NOT NULL DEFAULT 0,
  nGold        INTEGER NOT NULL DEFAULT 0,
  nExp         INTEGER NOT NULL DEFAULT 0,
  btAutoJoin   INTEGER NOT NULL DEFAULT 0,
  dCreateTime  DATETIME,
  btDeleted    INTEGER NOT NULL DEFAULT 0,
  nJoinLevel   INTEGER NOT NULL DEFAULT 0,
  btContriLvl  INTEGER NOT NULL DEFAULT 0,
  nMemberCount INTEGER NOT NULL DEFAULT 0,
  sRank1 TEXT NOT NULL DEFAULT '', sRank2 TEXT NOT NULL DEFAULT '', sRank3 TEXT NOT NULL DEFAULT '',
  sRank4 TEXT NOT NULL DEFAULT '', sRank5 TEXT NOT NULL DEFAULT '',
  nBuildPoint  INTEGER NOT NULL DEFAULT 0,
  nAurae       INTEGER NOT NULL DEFAULT 0,
  nStability   INTEGER NOT NULL DEFAULT 0,
  nFlourishing INTEGER NOT NULL DEFAULT 0,
  FLD_SERVERID INTEGER NOT NULL DEFAULT 0,
  MaxExp       INTEGER NOT NULL DEFAULT 0,
  sFocusGuildConfig        TEXT NOT NULL DEFAULT '',
  sRankList                TEXT NOT NULL DEFAULT '',
  sAllianceGuildConfig     TEXT NOT NULL DEFAULT '',
  sGuildJoinConfig         TEXT NOT NULL DEFAULT '',
  nStorageMaxCount         INTEGER NOT NULL DEFAULT 0,
  sStorageItemJson         TEXT NOT NULL DEFAULT '',
  sStorageItemAppendString TEXT NOT NULL DEFAULT '',
  sStorageInOutLog         TEXT NOT NULL DEFAULT '',
  nMasterOffTime           INTEGER NOT NULL DEFAULT 0,
  nRevoltTime              INTEGER NOT NULL DEFAULT 0,
  sRevoltList              TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS TBL_GUILD_MEMBER (
  sGuildID   TEXT    NOT NULL,
  sGuildName TEXT    NOT NULL DEFAULT '',
  sUserID    TEXT    NOT NULL,
  btRank     INTEGER NOT NULL DEFAULT 0,
  btJob      INTEGER NOT NULL DEFAULT 0,
  btJoin     INTEGER NOT NULL DEFAULT 0,
  nLevel     INTEGER NOT NULL DEFAULT 0,
  nAuth      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_TBL_GUILD_MEMBER ON TBL_GUILD_MEMBER (sGuildID, sUserID);
CREATE TABLE IF NOT EXISTS TBL_QUESTINFO (
  questid     INTEGER NOT NULL PRIMARY KEY,
  questStatus INTEGER NOT NULL DEFAULT 0,
  questMsg    TEXT    NOT NULL DEFAULT '',
  questdate   DATETIME
);
CREATE TABLE IF NOT EXISTS TBL_WENDRIX_SELL (
  FLD_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  FLD_USERID      TEXT    NOT NULL DEFAULT '',
  FLD_BUYUSERID   TEXT    NOT NULL DEFAULT '',
  FLD_MONEYID     INTEGER NOT NULL DEFAULT 0,
  FLD_MONEY       INTEGER NOT NULL DEFAULT 0,
  FLD_ORDER       TEXT    NOT NULL DEFAULT '',
  FLD_CREATEDATE  DATETIME,
  FLD_UPDATEEDATE DATETIME,
  FLD_STATE       INTEGER NOT NULL DEFAULT 0,
  FLD_DECSTATE    INTEGER NOT NULL DEFAULT 0,
  FLD_GETSTATE    INTEGER NOT NULL DEFAULT 0,
  FLD_STATUS      INTEGER NOT NULL DEFAULT 0,
  FLD_PAYORDER    TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_WENDRIX_SELL_ORDER ON TBL_WENDRIX_SELL (FLD_ORDER);
CREATE INDEX IF NOT EXISTS IX_TBL_WENDRIX_SELL_USER ON TBL_WENDRIX_SELL (FLD_USERID, FLD_MONEYID, FLD_STATE);
CREATE INDEX IF NOT EXISTS IX_TBL_WENDRIX_SELL_PAYORDER ON TBL_WENDRIX_SELL (FLD_PAYORDER);
CREATE TABLE IF NOT EXISTS tlog_wendrix_sell (
  FLD_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  FLD_USERID      TEXT    NOT NULL DEFAULT '',
  FLD_BUYUSERID   TEXT    NOT NULL DEFAULT '',
  FLD_MONEYID     INTEGER NOT NULL DEFAULT 0,
  FLD_MONEY       INTEGER NOT NULL DEFAULT 0,
  FLD_ORDER       TEXT    NOT NULL DEFAULT '',
  FLD_CREATEDATE  DATETIME,
  FLD_UPDATEEDATE DATETIME,
  FLD_STATE       INTEGER NOT NULL DEFAULT 0,
  FLD_DECSTATE    INTEGER NOT NULL DEFAULT 0,
  FLD_GETSTATE    INTEGER NOT NULL DEFAULT 0,
  FLD_PAYORDER    TEXT    NOT NULL DEFAULT '',
  FLD_STATUS      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_tlog_wendrix_sell_PAYORDER ON tlog_wendrix_sell (FLD_PAYORDER);
CREATE TABLE IF NOT EXISTS TBL_WENDRIX_SELLITEM (
  FLD_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  FLD_ORDER       TEXT    NOT NULL DEFAULT '',
  FLD_USERID      TEXT    NOT NULL DEFAULT '',
  FLD_BUYUSERID   TEXT    NOT NULL DEFAULT '',
  FLD_CREATEDATE  DATETIME,
  FLD_UPDATEEDATE DATETIME,
  FLD_STATE       INTEGER NOT NULL DEFAULT 0,
  FLD_ITEMINFO    TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS IX_TBL_WENDRIX_SELLITEM_ORDER ON TBL_WENDRIX_SELLITEM (FLD_ORDER);
CREATE TABLE IF NOT EXISTS TBL_MOVE_LEDGER (
  FLD_SEQ        INTEGER PRIMARY KEY AUTOINCREMENT,
  FLD_MOVEID     TEXT    NOT NULL,
  FLD_USERID     TEXT    NOT NULL,
  FLD_KIND       TEXT    NOT NULL DEFAULT '',
  FLD_SIDE       TEXT    NOT NULL DEFAULT '',
  FLD_CREATEDATE DATETIME,
  UNIQUE (FLD_MOVEID, FLD_USERID)
);
CREATE INDEX IF NOT EXISTS IX_TBL_MOVE_LEDGER_USER ON TBL_MOVE_LEDGER (FLD_USERID, FLD_SEQ);
CREATE TABLE IF NOT EXISTS userresource (
  userid       TEXT    NOT NULL COLLATE NOCASE,
  DataID       INTEGER NOT NULL,
  ResourceData TEXT    NOT NULL DEFAULT '',
  PRIMARY KEY (userid, DataID)
);
)SQL";
  // The view points at a literal that lives for the whole run, so callers may keep it or cut
  // pieces from it. COLLATE NOCASE on a column also holds for its keys and indexes: in TBL_VAR the
  // names Gold and gold, for the same user and type, are one primary key. SQLite folds only the
  // ASCII letters this way; other letters must match exactly. The ledger's UNIQUE pair allows two
  // users to share one move, but not one user to stand in it twice.
  return kSchema;
}

// The caller owns the connection returned. No table is checked or made here; that is the work of
// PrepareGameDb, which needs the connection open.
std::unique_ptr<ISqlConnection> MakeGameDbConnection(const TGameConfig& cfg, const std::filesystem::path& programDir) {
  // The flag alone decides. When it is off, the server address, name and login in the settings are
  // not looked at and the local file is used.
  if (cfg.boQuarnDBSection) {
    TOdbcLogin login;
    login.driver = kSqlServerOdbcDriver;
    login.server = cfg.sQuarnDBIpAddr;
    login.port = cfg.nQuarnDBPort;
    login.database = cfg.sQuarnDBName;
    login.user = cfg.sQuarnDBUser;
    login.password = cfg.sQuarnDBPsw;
    // The kind given here must match the driver chosen above, because PrepareGameDb later tells
    // the back ends apart by the dialect's kind.
    return MakeOdbcConnection(OdbcConnectionString(login), TSqlKind::SqlServer);
  }
  // The file is looked for beside the program and not in the working directory, so starting the
  // server from another folder still finds the same data.
  return MakeSqliteConnection((programDir / kGameDbFileName).string());
}

namespace {

// The character columns of the platform trading (the lock, the kept
// account, the bought flag) and of the whole-row read of a character: added
// to every file that lacks them (the rows they were made for keep defaults).
struct TCharColumn {
  // Must be written in the same case as in the file: AddCharacterColumns compares names exactly,
  // while SQLite itself treats column names as equal whatever their case.
  const char* name;
  // The type and constraints as they follow the name in ALTER TABLE. SQLite accepts a NOT NULL
  // column there only with a default that is not null, because the rows already in the table need
  // a value.
  const char* decl;
};
// None of these columns is in the CREATE TABLE text of TBL_CHARACTER, so a new file gets them
// through ALTER TABLE just as an old one does. The BLOB columns have no default and read as NULL
// in rows that were there before, so a reader has to accept NULL for them. A column is added to
// this list alone; the next connection that opens finds it absent and adds it.
constexpr TCharColumn kCharacterColumns[] = {
    {"FLD_LOCKHUM", "INTEGER NOT NULL DEFAULT 0"},    {"FLD_REALACCOUNT", "TEXT NOT NULL DEFAULT ''"},
    {"FLD_LOCKDATE", "TEXT NOT NULL DEFAULT ''"},     {"FLD_ISBUYCHAR", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_STORAGEPWD", "TEXT NOT NULL DEFAULT ''"},   {"FLD_UVAR", "BLOB"},
    {"FLD_MAPNAME", "TEXT NOT NULL DEFAULT ''"},      {"FLD_CX", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_CY", "INTEGER NOT NULL DEFAULT 0"},         {"FLD_DIR", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_HAIR", "INTEGER NOT NULL DEFAULT 0"},       {"FLD_HAIRCOLOR", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_HP", "INTEGER NOT NULL DEFAULT 0"},         {"FLD_MP", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_StatusTimeArr", "BLOB"},                    {"FLD_HOMEMAP", "TEXT NOT NULL DEFAULT ''"},
    {"FLD_HOMEX", "INTEGER NOT NULL DEFAULT 0"},      {"FLD_HOMEY", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BONUS_DC", "INTEGER NOT NULL DEFAULT 0"},   {"FLD_BONUS_MC", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BONUS_SC", "INTEGER NOT NULL DEFAULT 0"},   {"FLD_BONUS_AC", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BONUS_MAC", "INTEGER NOT NULL DEFAULT 0"},  {"FLD_BONUS_HP", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BONUS_MP", "INTEGER NOT NULL DEFAULT 0"},   {"FLD_BONUS_HIT", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BONUS_SPEED", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_BONUS_X2", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BONUSPOINT", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_MASTERNAME", "TEXT NOT NULL DEFAULT ''"},
    {"FLD_MASTER", "INTEGER NOT NULL DEFAULT 0"},     {"FLD_PAYMENTPOINT", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_PKPOINT", "INTEGER NOT NULL DEFAULT 0"},    {"FLD_ALLOWGROUP", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_BTF9", "INTEGER NOT NULL DEFAULT 0"},       {"FLD_ATTACKMODE", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_INCHEALTH", "INTEGER NOT NULL DEFAULT 0"},  {"FLD_INCSPELL", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_INCHEALING", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_FIGHTZONEDIE", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_LOCKLOGON", "INTEGER NOT NULL DEFAULT 0"},  {"FLD_HUNGRYSTATE", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_ALLOWGUILDRECALL", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_GROUPRECALLTIME", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_ALLOWGROUPRECALL", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_EE", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_QUESTUNITOPEN", "BLOB"},                    {"FLD_QUESTUNIT", "BLOB"},
    {"FLD_QUESTFLAG", "BLOB"},                        {"FLD_SDKID", "TEXT NOT NULL DEFAULT ''"},
    {"FLD_MARRYCOUNT", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_OFFLINE_TIME", "REAL NOT NULL DEFAULT 0"},
    {"FLD_SUCKDAMAGECOUNT", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_SUCKDAMAGEBILI", "INTEGER NOT NULL DEFAULT 0"},
    {"FLD_SUCKDAMAGERATE", "INTEGER NOT NULL DEFAULT 0"}, {"FLD_QUAVITEMBOXOPENED", "INTEGER NOT NULL DEFAULT 0"},
};

bool AddCharacterColumns(ISqlConnection& c) {
  std::vector<std::string> have;
  if (c.Exec("PRAGMA table_info(TBL_CHARACTER)", {}, [&](const TSqlRow& r) {
        // Field 1 of a table_info row is the column's name; field 0 is only its number.
        have.push_back(r.Text(1));
        return true;
      }) != TSqlStatus::Ok) {
    OutErrorLog("game database: the character columns cannot be read: " + c.LastError());
    return false;
  }
  // The missing columns are added in one transaction (a new file misses
  // them all): one commit, and a failure leaves the table as it was.
  std::optional<TSqlTransaction> tx;
  // A plain search through the names for each column is enough, as both lists are short and this
  // runs only when a connection opens.
  for (const TCharColumn& col : kCharacterColumns) {
    bool found = false;
    for (const std::string& h : have)
      if (h == col.name) found = true;
    if (found) continue;
    // The transaction starts at the first absent column, so opening a file that is already
    // complete takes no write lock. It is declared outside the loop so that it spans all the ALTER
    // statements; inside, each column would be a transaction of its own.
    if (!tx) {
      tx.emplace(c);
      // The constructor cannot return a result, so the start has to be checked here, before the
      // first ALTER runs.
      if (tx->Status() != TSqlStatus::Ok) {
        OutErrorLog("game database: the character columns cannot be added: " + c.LastError());
        return false;
      }
    }
    // SQL takes no bound parameters for names or declarations, so the statement is put together as
    // text. Both parts come from the constant list above and never from input.
    if (c.Exec(std::string("ALTER TABLE TBL_CHARACTER ADD COLUMN ") + col.name + " " + col.decl, {}) !=
        TSqlStatus::Ok) {
      OutErrorLog(std::string("game database: character column ") + col.name + " cannot be added: " + c.LastError());
      return false;
    }
  }
  // An empty tx means that no column was absent and there is nothing to commit. The columns count
  // as added only after this commit succeeds, so its failure is reported like a failed ALTER.
  if (tx && tx->Commit() != TSqlStatus::Ok) {
    OutErrorLog("game database: the character columns cannot be added: " + c.LastError());
    return false;
  }
  return true;
}

// The move ledger (DbMoves.h) came after every other table: a file made
// before it gains the table.
bool AddMoveTable(ISqlConnection& c) {
  // One statement at a time: every back end of the file takes them.
  const std::string_view schema = SqliteGameSchema();
  // The two positions mark out the ledger's part of the schema: from its CREATE TABLE up to the
  // next table's, which takes in the index between them. The ledger must therefore stay in front
  // of userresource in the text; in the other order the loop below would have nothing to run.
  std::size_t at = schema.find("CREATE TABLE IF NOT EXISTS TBL_MOVE_LEDGER");
  const std::size_t to = schema.find("CREATE TABLE IF NOT EXISTS userresource");
  // Both markers are matched letter for letter, so a change of spacing or name in the schema has
  // to be made here too. Otherwise this returns false and the database is not accepted.
  if (at == std::string_view::npos || to == std::string_view::npos) return false;
  // Runs twice with the present text: first the CREATE TABLE, then the CREATE INDEX. After the
  // second, the next text found is the userresource statement, so at equals to and the loop ends.
  while (at < to) {
    const std::size_t end = schema.find(';', at);
    if (end == std::string_view::npos || end > to) break;
    // The piece ends before its semicolon. On a file that has the ledger, IF NOT EXISTS makes both
    // statements do nothing.
    if (c.Exec(schema.substr(at, end - at), {}) != TSqlStatus::Ok) {
      OutErrorLog("game database: the move ledger cannot be made: " + c.LastError());
      return false;
    }
    // Steps over the semicolon and the line break to the next statement. At the end of the text
    // the result is npos, which is greater than to and also ends the loop.
    at = schema.find_first_not_of(" \r\n", end + 1);
  }
  return true;
}

// The platform's order number is the unit of exactly once: one row per
// number in each order table (rows without a number aside). A file that
// holds two rows of one number keeps them: the index is not made (said in
// the error log) and the recharge claim still refuses the second.
void AddOrderNumberIndexes(ISqlConnection& c) {
  struct TOrderColumn {
    const char* table;
    const char* column;
  };
  // The recharge orders' numbers, and the open platform gold sales' orders
  // (a finished sale moves to its log table).
  for (const TOrderColumn& o : {TOrderColumn{"pay", "sGameOrder"}, TOrderColumn{"diypay", "sGameOrder"},
                                TOrderColumn{"TBL_WENDRIX_SELL", "FLD_ORDER"}}) {
    // For the first entry this gives an index UX_pay_sGameOrder on pay (sGameOrder) WHERE
    // sGameOrder <> ''. The condition keeps rows with an empty number out of the index, so there
    // can be many of those, while two rows numbered A1 are refused.
    const std::string sql = std::string("CREATE UNIQUE INDEX IF NOT EXISTS UX_") + o.table + "_" + o.column + " ON " +
                            o.table + " (" + o.column + ") WHERE " + o.column + " <> ''";
    // A failure does not stop the server: the function returns nothing and goes on to the next
    // table. As the index is then still absent, each later connection tries again, and it is made
    // at the first opening after the double rows are gone.
    if (c.Exec(sql, {}) != TSqlStatus::Ok)
      OutErrorLog(std::string("game database: ") + o.table + " holds two rows of one order number (" + o.column +
                  "); the unique index is not made until they are told apart: " + c.LastError());
  }
}

}  // namespace

// Call it on an open connection before any other use of the game tables. False means that the
// check or a needed table or column failed, and the reason is usually in the error log; an order
// number index that could not be made does not count as a failure.
bool PrepareGameDb(ISqlConnection& c) {
  if (c.Dialect().Kind() != TSqlKind::Sqlite) return true;
  // Every connection of the process comes here when it opens (the SQL
  // worker, the cross server's settings reader, the stores, the trading
  // worker), some on threads of their own: one at a time, so that the
  // tables and columns of a new file are made once, by the first, and the
  // others find them made.
  static std::mutex schemaMu;
  // Held until the function returns, on every path. Locking only the check would let two threads
  // both find a new file empty and both start to set it up.
  std::lock_guard<std::mutex> one(schemaMu);
  // TBL_VAR marks a file set up before; the key/value, resource, mail,
  // list, guild, auction, recharge and trading tables came later and are
  // added to such a file.
  bool present = false;
  // Counts the listed tables other than TBL_VAR. Table names are unique in a file, so each adds at
  // most one.
  std::int64_t later = 0;
  const TSqlStatus st = c.Exec(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('TBL_VAR', 'O2OTb', 'O2OStrTb', "
      "'userresource', 'Tbl_Mail', 'TBL_FRIEND', 'TBL_BLACK', 'TBL_Revenge', 'TBL_GUILD_INFO', 'TBL_ITEM_PAIMAI', "
      "'diypay', 'TBL_QUESTINFO', 'TBL_WENDRIX_SELL', 'tlog_wendrix_sell', 'TBL_WENDRIX_SELLITEM')",
      {}, [&](const TSqlRow& r) {
        // The comparison and the IN list are exact as to case, so a name must be spelled as in its
        // CREATE TABLE: Tbl_Mail, not TBL_MAIL.
        if (r.Text(0) == "TBL_VAR")
          present = true;
        else
          ++later;
        return true;
      });
  // Without this check a failed query would leave present false and the file would be taken for a
  // new one, skipping the changes an old file needs.
  if (st != TSqlStatus::Ok) {
    OutErrorLog("game database: the tables cannot be checked: " + c.LastError());
    return false;
  }
  // 14 is the number of names in the query besides TBL_VAR, and the two must change together. A
  // file with TBL_VAR and eleven of the others gives 11 and takes the full path below; once that
  // has made the rest, the next opening counts 14 and stops here. With a name added but the number
  // left, no complete file would come this way again.
  if (present && later == 14) {
    AddOrderNumberIndexes(c);
    // The whole schema is not run on this path, so the ledger, which the count above does not
    // include, has to be asked for by itself.
    return AddMoveTable(c) && AddCharacterColumns(c);
  }
  // Files made before the guild tables: the character rows gain the column
  // the member load reads (an error only says it is there already).
  if (present) c.Exec("ALTER TABLE TBL_CHARACTER ADD COLUMN FLD_UPDATEDATETIME DATETIME", {});
  // Files made before the platform trading: the character rows gain the
  // account an account change writes.
  if (present) c.Exec("ALTER TABLE TBL_CHARACTER ADD COLUMN FLD_ACCOUNT TEXT NOT NULL DEFAULT ''", {});
  // Files made before the recharge orders: the order rows gain their id
  // (numbered as their row ids, and so is every later row), paid and drawn
  // times and level; the settings row its recharge text.
  if (present) {
    // The results are ignored on purpose, since a column that is there already makes its ALTER
    // fail. Id is added as a plain INTEGER because SQLite cannot add a primary key column to an
    // existing table, so nothing numbers it by itself; the two statements after the loop do that.
    // If the file has no pay table at all, these fail too and the schema script makes it complete.
    for (const char* alter : {"ALTER TABLE pay ADD COLUMN Id INTEGER", "ALTER TABLE pay ADD COLUMN CreateTime DATETIME",
                              "ALTER TABLE pay ADD COLUMN DrawLevel INTEGER NOT NULL DEFAULT 0",
                              "ALTER TABLE pay ADD COLUMN DrawTime DATETIME",
                              "ALTER TABLE TBL_CONFIG ADD COLUMN recharge_config TEXT"})
      c.Exec(alter, {});
    // Must come after the ALTER that adds Id. The old row with rowid 7 gets Id 7, and rows that
    // have an Id keep it, so a second run changes nothing.
    c.Exec("UPDATE pay SET Id = rowid WHERE Id IS NULL", {});
    // Does for later rows what the update did for old ones: an insert without an Id gets its own
    // rowid. In a table made by the schema, Id is the primary key and so the rowid itself, never
    // NULL after an insert, and the trigger would not fire.
    c.Exec("CREATE TRIGGER IF NOT EXISTS pay_order_id AFTER INSERT ON pay WHEN NEW.Id IS NULL "
           "BEGIN UPDATE pay SET Id = NEW.rowid WHERE rowid = NEW.rowid; END",
           {});
  }
  // The script comes first because the character columns need TBL_CHARACTER, which a new file has
  // only after it. The move ledger is part of the script, so this path does not call AddMoveTable.
  if (!RunSqliteScript(c, SqliteGameSchema()) || !AddCharacterColumns(c)) return false;
  // Needs the three order tables, so it has to follow the script.
  AddOrderNumberIndexes(c);
  // present still holds what was found before the script ran; a query made now would find TBL_VAR
  // in every file.
  if (!present) OutDebugLog("game database: a new database file was set up");
  return true;
}

}  // namespace quarn

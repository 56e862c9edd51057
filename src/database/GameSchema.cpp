#include "database/GameSchema.h"

#include "config/GameConfig.h"
#include "foundation/Log.h"

namespace quarn {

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
  FLD_UPDATEDATETIME DATETIME
);
CREATE INDEX IF NOT EXISTS IX_TBL_CHARACTER_NAME ON TBL_CHARACTER (FLD_CHARACTER);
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
  tOrderTime DATETIME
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
  FLD_SVRSTATE      INTEGER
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
CREATE TABLE IF NOT EXISTS userresource (
  userid       TEXT    NOT NULL COLLATE NOCASE,
  DataID       INTEGER NOT NULL,
  ResourceData TEXT    NOT NULL DEFAULT '',
  PRIMARY KEY (userid, DataID)
);
)SQL";
  return kSchema;
}

std::unique_ptr<ISqlConnection> MakeGameDbConnection(const TGameConfig& cfg, const std::filesystem::path& programDir) {
  if (cfg.boQuarnDBSection) {
    TOdbcLogin login;
    login.driver = kSqlServerOdbcDriver;
    login.server = cfg.sQuarnDBIpAddr;
    login.port = cfg.nQuarnDBPort;
    login.database = cfg.sQuarnDBName;
    login.user = cfg.sQuarnDBUser;
    login.password = cfg.sQuarnDBPsw;
    return MakeOdbcConnection(OdbcConnectionString(login), TSqlKind::SqlServer);
  }
  return MakeSqliteConnection((programDir / kGameDbFileName).string());
}

bool PrepareGameDb(ISqlConnection& c) {
  if (c.Dialect().Kind() != TSqlKind::Sqlite) return true;
  // TBL_VAR marks a file set up before; the key/value, resource, mail and
  // list tables came later and are added to such a file.
  bool present = false;
  std::int64_t later = 0;
  const TSqlStatus st = c.Exec(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('TBL_VAR', 'O2OTb', 'O2OStrTb', "
      "'userresource', 'Tbl_Mail', 'TBL_FRIEND', 'TBL_BLACK', 'TBL_Revenge', 'TBL_GUILD_INFO')",
      {}, [&](const TSqlRow& r) {
        if (r.Text(0) == "TBL_VAR")
          present = true;
        else
          ++later;
        return true;
      });
  if (st != TSqlStatus::Ok) {
    OutErrorLog("game database: the tables cannot be checked: " + c.LastError());
    return false;
  }
  if (present && later == 8) return true;
  // Files made before the guild tables: the character rows gain the column
  // the member load reads (an error only says it is there already).
  if (present) c.Exec("ALTER TABLE TBL_CHARACTER ADD COLUMN FLD_UPDATEDATETIME DATETIME", {});
  if (!RunSqliteScript(c, SqliteGameSchema())) return false;
  if (!present) OutDebugLog("game database: a new database file was set up");
  return true;
}

}  // namespace quarn

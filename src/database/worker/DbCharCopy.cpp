/*
 * Flattens a character or hero save into a TCharCopyRow and writes that row through the SQL
 * worker. CharCopyRowOf copies the values out of THumData, so the row no longer depends on the
 * save record when the worker gets to it. The handler set up by InstallCharCopy passes the queued
 * row to WriteCharCopy, whose `lost` flag alone decides whether the request ends as Lost or Done.
 */
#include "database/worker/DbCharCopy.h"

#include <cstring>

#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/HumData.h"

namespace quarn {
namespace {

template <class T, std::size_t N>
std::string CharCopyBytesOf(const T (&arr)[N]) {
  // sizeof counts the whole array in bytes, not its elements. No length is stored with the bytes,
  // so a reader has to know the exact size of the column.
  std::string s(sizeof arr, '\0');
  std::memcpy(s.data(), arr, sizeof arr);  // the host is little-endian, as the column is
  return s;
}

}  // namespace

// Fills the row in stages by kind: a delete needs just the two ids, a hero stops after its
// master's name, a character goes on to the end. The result is null for an empty user id of
// whatever kind, so callers must check it before queueing.
std::unique_ptr<TCharCopyRow> CharCopyRowOf(const THumData& d, TCharCopyRow::TKind kind, const std::string& userId,
                                            const std::string& masterUserId, std::int64_t serverId) {
  auto row = std::make_unique<TCharCopyRow>();
  row->kind = kind;
  row->userId = userId;
  row->masterUserId = masterUserId;
  if (row->userId.empty()) return nullptr;
  // Leaves before `d` is read, so a delete needs no name and the empty-name check below does not
  // apply to it.
  if (kind == TCharCopyRow::TKind::DeleteHero) return row;
  row->name = d.sChrName.Get();
  if (row->name.empty()) return nullptr;
  row->sex = d.btSex;
  row->job = d.btJob;
  row->level = d.Abil.Level;
  row->reLevel = d.btReLevel;
  row->exp = d.Abil.Exp;
  row->feature = d.sFeathure.Get();
  // The fields below stay at their defaults for a hero; the TBL_HERO statement in WriteCharCopy
  // binds none of them.
  if (kind == TCharCopyRow::TKind::Hero) {
    row->masterName = d.sMasterName.Get();
    return row;
  }
  row->sysVar = CharCopyBytesOf(d.SysVar);
  row->money = CharCopyBytesOf(d.MoneyArr);
  row->appendString = d.AppendString;
  row->dearName = d.sDearName.Get();
  row->heroName = d.sHeroChrName.Get();
  row->heroUserId = d.sHeroUid.Get();
  row->serverId = serverId;
  row->account = d.sAccount.Get();
  row->mapName = d.sCurMap.Get();
  row->hair = d.btHair;
  row->hairColor = d.btHairColor;
  row->x = d.wCurX;
  row->y = d.wCurY;
  row->hp = d.Abil.HP;
  row->mp = d.Abil.MP;
  row->quavBoxOpened = d.boQuavItemBoxOpened ? 1 : 0;
  row->uVal = CharCopyBytesOf(d.Uval);
  return row;
}

bool WriteCharCopy(TDbThread& db, const TCharCopyRow& r, bool& lost) {
  const TSqlDialect& dl = db.Dialect();
  // Starting at Refused means that a kind matching no case is logged and dropped, not reported as
  // written.
  TSqlStatus st = TSqlStatus::Refused;
  switch (r.kind) {
    case TCharCopyRow::TKind::Character:
      // Values are bound by position: the key first, then one for each listed column in the same
      // order, 1 + 24 = 25 here. A new column needs its value at the matching place.
      st = db.Exec(dl.Upsert("TBL_CHARACTER", {"FLD_USERID"},
                             {"FLD_CHARACTER", "FLD_SEX", "FLD_JOB", "FLD_LEVEL", "FLD_RELEVEL", "FLD_EXP",
                              "FLD_FEATURE", "FLD_SYSVAR", "FLD_MONEY", "FLD_appendstring", "FLD_DEARNAME",
                              "FLD_HERONAME", "FLD_HEROUSERID", "FLD_SERVERID", "FLD_ACCOUNT", "FLD_MAPNAME",
                              "FLD_HAIR", "FLD_HAIRCOLOR", "FLD_CX", "FLD_CY", "FLD_HP", "FLD_MP",
                              "FLD_QUAVITEMBOXOPENED", "FLD_UVAR"}),
                   {SqlText(r.userId), SqlText(r.name), SqlInt(r.sex), SqlInt(r.job), SqlInt(r.level),
                    SqlInt(r.reLevel), SqlInt(r.exp), SqlText(r.feature), TSqlBytes{r.sysVar}, TSqlBytes{r.money},
                    SqlText(r.appendString), SqlText(r.dearName), SqlText(r.heroName), SqlText(r.heroUserId),
                    SqlInt(r.serverId), SqlText(r.account), SqlText(r.mapName), SqlInt(r.hair), SqlInt(r.hairColor),
                    SqlInt(r.x), SqlInt(r.y), SqlInt(r.hp), SqlInt(r.mp), SqlInt(r.quavBoxOpened),
                    TSqlBytes{r.uVal}});
      break;
    case TCharCopyRow::TKind::Hero:
      st = db.Exec(dl.Upsert("TBL_HERO", {"FLD_USERID"},
                             {"FLD_CHARACTER", "FLD_SEX", "FLD_JOB", "FLD_LEVEL", "FLD_RELEVEL", "FLD_EXP",
                              "FLD_FEATURE", "FLD_MASTERNAME", "FLD_HEROMASTERUSERID"}),
                   {SqlText(r.userId), SqlText(r.name), SqlInt(r.sex), SqlInt(r.job), SqlInt(r.level),
                    SqlInt(r.reLevel), SqlInt(r.exp), SqlText(r.feature), SqlText(r.masterName),
                    SqlText(r.masterUserId)});
      break;
    case TCharCopyRow::TKind::DeleteHero:
      // Both ids must match, so a hero row that now belongs to another master stays.
      st = db.Exec("DELETE FROM " + dl.Table("TBL_HERO") + " WHERE FLD_USERID = ? AND FLD_HEROMASTERUSERID = ?",
                   {SqlText(r.userId), SqlText(r.masterUserId)});
      break;
  }
  lost = st == TSqlStatus::Lost;
  if (st == TSqlStatus::Refused) OutErrorLog("character copy of " + r.userId + " refused; dropped");
  return st == TSqlStatus::Ok;
}

void InstallCharCopy(TDbThread& db) {
  // A refused row also ends as Done, because sending the same values again would not help; only a
  // lost connection keeps the request.
  db.Register(kTmCopyCharacter, {[](TDbThread& t, std::uint64_t, void* p) {
                                   auto* row = static_cast<TCharCopyRow*>(p);
                                   bool lost = false;
                                   if (row) WriteCharCopy(t, *row, lost);
                                   return lost ? TDbResult::Lost : TDbResult::Done;
                                 },
                                 TDbRecord::Worker, &DbFreeRecord<TCharCopyRow>});
}

}  // namespace quarn

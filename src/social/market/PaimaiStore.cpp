/*
 * Keeps the table TBL_ITEM_PAIMAI in line with the auction list and answers searches from it.
 * PaimaiStoreLoad feeds the rows to the list through a callback and posts rows it had to repair
 * back to the worker as updates. InstallPaimaiStore registers two worker messages: one inserts,
 * deletes or updates a row by its operation number, the other searches. A search uses SQL only to
 * filter and order keys; the details shown come from the find hook. Rows are identified by the
 * item's key text, with the numeric make index as fallback for rows without one.
 */
#include "social/market/PaimaiStore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"

namespace quarn {

namespace {

using TPaimaiJson = nlohmann::ordered_json;

// Null while no item manager exists, so callers must test the result.
const TItem* PaimaiStoreDef(std::int32_t idx) {
  const TItemMagange* m = ItemManager();
  return m ? m->GetItem(idx) : nullptr;
}

// Empty parts are dropped: "a,,b," gives a and b. The loop runs to at == size so that a last part
// without a comma is still taken.
std::vector<std::string> PaimaiSplitIds(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= s.size()) {
    const std::size_t next = std::min(s.find(',', at), s.size());
    if (next > at) out.push_back(s.substr(at, next - at));
    at = next + 1;
  }
  return out;
}

// The ids are not escaped, so an id must hold no comma if PaimaiSplitIds is to read it back whole.
std::string PaimaiJoinIds(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) {
    if (!out.empty()) out += ',';
    out += s;
  }
  return out;
}

// A whole number from a JSON number or a decimal text; nothing else.
bool PaimaiJsonInt(const TPaimaiJson& v, std::int64_t& out) {
  // A JSON float is refused even when whole, so 3 passes and 3.0 does not.
  if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
    return true;
  }
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const char* first = s.data() + b;
  const char* last = s.data() + e + 1;
  // The whole trimmed text must be consumed: " 12 " gives 12, while "12a", "+5" and a number too
  // large for 64 bits fail.
  const auto r = std::from_chars(first, last, out);
  return r.ec == std::errc() && r.ptr == last;
}

// A scalar filter: absent or not a whole number reads as 0.
std::int64_t PaimaiJsonField(const TPaimaiJson& j, const char* name) {
  auto it = j.find(name);
  std::int64_t v = 0;
  // Returns 0 itself instead of v, because a failed parse may have written to v: "12a" leaves 12
  // there.
  if (it == j.end() || !PaimaiJsonInt(*it, v)) return 0;
  return v;
}

std::string PaimaiDump(const TPaimaiJson& j) {
  return j.dump(-1, ' ', false, TPaimaiJson::error_handler_t::replace);
}

}  // namespace

std::string PaimaiRowKey(const std::string& sMakeIndex, std::int32_t serverId, std::int64_t makeIndex) {
  // The stored key text wins; only a row without one gets a key built from the server id and the
  // make index.
  if (!sMakeIndex.empty()) return sMakeIndex;
  return MakeIndexText(serverId, makeIndex);
}

std::int64_t PaimaiStoreLoad(TDbThread& db, const TPaimaiStoreHooks& h,
                             const std::function<bool(std::unique_ptr<TPaimai>)>& add) {
  const std::int32_t serverId = h.serverId ? h.serverId() : 0;
  const std::int32_t showTime = h.showTime ? h.showTime() : 0;
  // Copies of the repaired listings wait here until the query has ended, and are posted only if it
  // succeeded.
  std::vector<std::unique_ptr<TPaimai>> repaired;
  std::int64_t taken = 0;
  const TSqlStatus s = db.Exec(
      "SELECT FLD_MAKEINDEX, FLD_USERID, FLD_TYPE, FLD_PRICE, FLD_ADDTIME, FLD_USERLIST, FLD_JOINUSERLIST, "
      "FLD_LASTPRICE, FLD_CURRUSERID, FLD_PAGE, FLD_LASTTIME, FLD_FLAG, FLD_ID, FLD_GUILDID, FLD_MEGUILDRATE, "
      "FLD_LEVEL, FLD_EXTENDINFO, FLD_ItemStr, FLD_ExtendTimeCnt, FLD_ExtendTime, FLD_SMAKEINDEX FROM " +
          db.Dialect().ReadTable("TBL_ITEM_PAIMAI"),
      {}, [&](const TSqlRow& r) {
        // The numbers in the reads below are positions in the SELECT list above, so a column added
        // there must go at the end or shift them all.
        auto p = std::make_unique<TPaimai>();
        p->UserID = r.Text(1);
        p->btType = static_cast<std::uint8_t>(r.Int(2));
        p->nCurrPrice = static_cast<std::int32_t>(r.Int(3));
        p->nAddTime = static_cast<std::int32_t>(r.Int(4));
        p->sJoin = r.Text(5);
        // Both forms are kept: PaimaiStoreUpdate writes the text sJoin back, while PaimaiStoreAdd
        // builds the column from joinList. Code that changes one must change the other.
        p->joinList = PaimaiSplitIds(p->sJoin);
        p->enjoyList = PaimaiSplitIds(r.Text(6));
        p->nLastPrice = static_cast<std::int32_t>(r.Int(7));
        p->sCurrUser = r.Text(8);
        p->btPage = static_cast<std::uint8_t>(r.Int(9));
        p->nLastTime = static_cast<std::int32_t>(r.Int(10));
        p->btFlag = static_cast<std::uint8_t>(r.Int(11));
        p->nId = static_cast<std::int32_t>(r.Int(12));
        p->sGuildID = r.Text(13);
        p->MeGuildRate = static_cast<std::uint8_t>(r.Int(14));
        p->nLevel = static_cast<std::int32_t>(r.Int(15));
        p->nExtendTimeCnt = static_cast<std::int32_t>(r.Int(18));
        p->nExtendTime = static_cast<std::int32_t>(r.Int(19));
        // The table has no column for this; each load takes the current setting.
        p->nReadTime = showTime;
        bool repair = false;
        // An end time of 0 means the row has none. It gets a run of kPaimaiRepairRunSecs from its
        // listing time, and the flag has the new end written back to the table.
        if (p->nExtendTime == 0) {
          p->nExtendTime = p->nAddTime + kPaimaiRepairRunSecs;
          repair = true;
        }
        auto item = std::make_unique<TUserItem>();
        item->Fromstring(r.Text(17), true);
        // Newer rows hold the extended data as JSON text, older ones as the
        // block's bytes.
        std::string raw;
        if (r.Size() > 16) {
          if (const auto* b = std::get_if<TSqlBytes>(&r.cols[16]))
            raw = b->data;
          else
            raw = r.Text(16);
        }
        item->extdt.SetExtendInfo(std::string_view(raw).substr(0, 255));
        // When the data does not read as JSON it is taken as the raw block. Clear comes first
        // because the attempt above has already put the text into the record, and the copy is
        // capped at kPaimaiExtendBytes.
        if (!JsonItemExt2Bin(*item) && item->GetwIndex() > 0) {
          item->extdt.Clear();
          std::memcpy(item->extdt.btExtendInfo, raw.data(), std::min(raw.size(), kPaimaiExtendBytes));
        }
        const std::string key = PaimaiRowKey(r.Text(20), serverId, r.Int(0));
        // Returning true goes on to the next row, so a row without a key is skipped and does not
        // end the load.
        if (key.empty()) return true;
        item->SetsMakeIndex(key);
        p->SellItemObj = std::move(item);
        // Copied before add, because the original is moved away there.
        std::unique_ptr<TPaimai> copy = repair ? PaimaiCopy(*p) : nullptr;
        // A refused listing is logged, not counted and not repaired; its row stays in the table.
        if (!add(std::move(p))) {
          OutErrorLog("拍卖行道具sMakeIndex冲突1 TDbThread.LoadPaimaiItem; sMakeIndex: " + key);
          return true;
        }
        ++taken;
        if (copy) repaired.push_back(std::move(copy));
        return true;
      });
  // Listings handed to add before the failure stay with the receiver; -1 says only that the load
  // did not finish.
  if (s != TSqlStatus::Ok) return -1;
  // Operation 3 is the update in InstallPaimaiStore. release() gives the record to the queue, and
  // the free function registered there deletes it.
  for (auto& p : repaired) db.PostMsg(static_cast<std::uint32_t>(TM_PAIMAI), 3, p.release());
  return taken;
}

// Ok alone does not prove that a row exists: a listing without an item, a key already present and
// an item without definition also return Ok. Only `written` tells an insert from these.
TSqlStatus PaimaiStoreAdd(TDbThread& db, const TPaimai& p, bool* written) {
  if (written) *written = false;
  if (!p.SellItemObj) return TSqlStatus::Ok;
  const TUserItem& item = *p.SellItemObj;
  const std::string key = item.MakeIndexEx();
  const TSqlDialect& d = db.Dialect();
  bool present = false;
  TSqlStatus s = db.Exec("SELECT FLD_SMAKEINDEX FROM " + d.Table("TBL_ITEM_PAIMAI") + " WHERE FLD_SMAKEINDEX = ?",
                         {SqlText(key)}, [&](const TSqlRow&) {
                           present = true;
                           // One hit settles the question, so the scan stops.
                           return false;
                         });
  if (s != TSqlStatus::Ok) return s;
  if (present) {
    OutErrorLog("拍卖行道具sMakeIndex冲突2 TDbThread.AddPaimaiItem; sMakeIndex: " + key);
    return TSqlStatus::Ok;
  }
  OutDebugLogF(">>>>TDbThread.AddPaimaiItem(%s-%lld-%d,%d)", p.UserID.c_str(),
               static_cast<long long>(item.GetMakeIndex()), item.GetwIndex(), p.nLastPrice);
  // The definition supplies mode, quality and job, the columns PaimaiStoreQuery filters by;
  // without them the row could not be searched properly.
  const TItem* def = PaimaiStoreDef(item.GetwIndex());
  if (!def) {
    OutErrorLog("auction listing " + key + " of " + p.UserID + ": item " + std::to_string(item.GetwIndex()) +
                " has no definition; no row written");
    return TSqlStatus::Ok;
  }
  // Stored as raw bytes, which PaimaiStoreLoad copies back when its JSON attempt fails.
  const std::string block(reinterpret_cast<const char*>(item.extdt.btExtendInfo), kPaimaiExtendBytes);
  // The order must match the column list of the INSERT below, 31 entries in each. The placeholders
  // are counted from this array, so they follow a change here by themselves, but the column names
  // do not.
  const TSqlValue values[] = {
      SqlInt(item.GetMakeIndex()), SqlInt(item.GetwIndex()), SqlInt(item.GetDura()), SqlInt(item.DuraMax),
      TSqlBytes{}, TSqlBytes{}, SqlInt(item.btWhere), SqlInt(item.GetnOverLap()),
      SqlText(p.UserID), SqlInt(p.btType), SqlInt(p.nCurrPrice), SqlInt(p.nAddTime),
      SqlText(PaimaiJoinIds(p.joinList)), SqlText(PaimaiJoinIds(p.enjoyList)), SqlInt(p.nLastPrice),
      SqlText(p.sCurrUser), SqlInt(p.btPage), SqlInt(p.nLastTime), SqlInt(p.btFlag), SqlInt(p.nId),
      SqlInt(def->StdMode), SqlInt(def->nQuality), SqlInt(def->btJob), SqlInt(p.nLevel), SqlText(p.sGuildID),
      SqlInt(p.MeGuildRate), TSqlBytes{block}, SqlInt(p.nExtendTimeCnt), SqlInt(p.nExtendTime),
      SqlText(UserItemAsString(&item, true)), SqlText(key)};
  const TSqlStatus inserted = db.Exec("INSERT INTO " + d.Table("TBL_ITEM_PAIMAI") +
                     " (FLD_MAKEINDEX, FLD_INDEX, FLD_DURA, FLD_DURAMAX, FLD_BTVALUE, FLD_ADDVALUE, FLD_WHERE, "
                     "FLD_OVERLAP, FLD_USERID, FLD_TYPE, FLD_PRICE, FLD_ADDTIME, FLD_USERLIST, FLD_JOINUSERLIST, "
                     "FLD_LASTPRICE, FLD_CURRUSERID, FLD_PAGE, FLD_LASTTIME, FLD_FLAG, FLD_ID, FLD_STDMODE, "
                     "FLD_QUALITY, FLD_JOB, FLD_LEVEL, FLD_GUILDID, FLD_MEGUILDRATE, FLD_EXTENDINFO, "
                     "FLD_ExtendTimeCnt, FLD_ExtendTime, FLD_ItemStr, FLD_SMAKEINDEX) VALUES (" +
                     SqlPlaceholders(std::size(values)) + ")",
                 std::span<const TSqlValue>(values));
  if (inserted == TSqlStatus::Ok && written) *written = true;
  return inserted;
}

// Rows written before the key column existed are matched by make index.
#define QUARN_PAIMAI_ROW_MATCH " WHERE FLD_SMAKEINDEX = ? OR (COALESCE(FLD_SMAKEINDEX, '') = '' AND FLD_MAKEINDEX = ?)"

// Writes only what changes while a listing runs. The item, its key, guild, level and the search
// columns taken from the definition keep their inserted values.
TSqlStatus PaimaiStoreUpdate(TDbThread& db, const TPaimai& p) {
  if (!p.SellItemObj) return TSqlStatus::Ok;
  return db.Exec("UPDATE " + db.Dialect().Table("TBL_ITEM_PAIMAI") +
                     " SET FLD_PAGE = ?, FLD_ADDTIME = ?, FLD_PRICE = ?, FLD_USERLIST = ?, FLD_JOINUSERLIST = ?, "
                     "FLD_LASTPRICE = ?, FLD_CURRUSERID = ?, FLD_LASTTIME = ?, FLD_FLAG = ?, FLD_TYPE = ?, "
                     "FLD_ExtendTimeCnt = ?, FLD_ExtendTime = ?" QUARN_PAIMAI_ROW_MATCH,
                 {SqlInt(p.btPage), SqlInt(p.nAddTime), SqlInt(p.nCurrPrice), SqlText(p.sJoin),
                  SqlText(PaimaiJoinIds(p.enjoyList)), SqlInt(p.nLastPrice), SqlText(p.sCurrUser), SqlInt(p.nLastTime),
                  SqlInt(p.btFlag), SqlInt(p.btType), SqlInt(p.nExtendTimeCnt), SqlInt(p.nExtendTime),
                  SqlText(p.SellItemObj->MakeIndexEx()), SqlInt(p.SellItemObj->GetMakeIndex())});
}

TSqlStatus PaimaiStoreDel(TDbThread& db, const TPaimai& p) {
  if (!p.SellItemObj) return TSqlStatus::Ok;
  const TUserItem& item = *p.SellItemObj;
  OutDebugLogF(">>>>TDbThread.DelPaimaiItem(%s-%lld- smakeindex=%s -%d,%d)", p.UserID.c_str(),
               static_cast<long long>(item.GetMakeIndex()), item.MakeIndexEx().c_str(), item.GetwIndex(),
               p.nLastPrice);
  // The make index counts only for rows with an empty key, so a row that shares the number but has
  // its own key is left alone. The statement therefore binds key and make index, in that order.
  return db.Exec("DELETE FROM " + db.Dialect().Table("TBL_ITEM_PAIMAI") + QUARN_PAIMAI_ROW_MATCH,
                 {SqlText(item.MakeIndexEx()), SqlInt(item.GetMakeIndex())});
}

#undef QUARN_PAIMAI_ROW_MATCH

TSqlStatus PaimaiStoreQuery(TDbThread& db, const TPaimaiStoreHooks& h, const TPaimaiQuery& q) {
  const TPaimaiJson j = TPaimaiJson::parse(q.sBody, nullptr, false);
  // A body that is no object gets no answer at all, unlike a bad filter further down, which is
  // answered with an empty list.
  if (!j.is_object()) return TSqlStatus::Ok;
  const std::int64_t src = PaimaiJsonField(j, "src");
  const std::int64_t page = PaimaiJsonField(j, "page");
  auto answer = [&](const std::string& body) {
    // Page and src are echoed, so the client can tell which search the answer belongs to.
    if (h.send) h.send(q.sUserID, SM_QUERYPAIMAI, page, src, body);
  };
  // Request values reach the SQL only as bound parameters; the text is built from constants and
  // placeholders. Each clause must add its parameters at the moment it is appended, or the two
  // orders drift apart.
  std::vector<TSqlValue> params;
  std::string sql = " WHERE FLD_FLAG = 0";
  if (src == 1) {
    // A guild search by a player without a guild is answered with an empty body, not with "[]".
    if (q.sGuildID.empty()) {
      answer({});
      return TSqlStatus::Ok;
    }
    sql += " AND FLD_GUILDID = ?";
    params.push_back(SqlText(q.sGuildID));
  }
  // The two list filters: whole numbers only, anything else ends the
  // search with an empty answer.
  std::vector<std::int64_t> modes, indexes;
  // An absent or null f1 and an empty array all mean no filter on the mode.
  if (auto f1 = j.find("f1"); f1 != j.end() && !f1->is_null()) {
    if (!f1->is_array()) {
      answer("[]");
      return TSqlStatus::Ok;
    }
    for (const auto& e : *f1) {
      std::int64_t v = 0;
      if (!PaimaiJsonInt(e, v)) {
        answer("[]");
        return TSqlStatus::Ok;
      }
      modes.push_back(v);
    }
  }
  if (auto f6 = j.find("f6"); f6 != j.end() && f6->is_string()) {
    const std::string& text = f6->get_ref<const std::string&>();
    // An f6 that is empty, too long or not a text is ignored, so the search runs without the index
    // filter.
    if (!text.empty() && text.size() <= kPaimaiIndexFilterMax) {
      std::size_t at = 0;
      while (at <= text.size()) {
        const std::size_t next = std::min(text.find(',', at), text.size());
        std::int64_t v = 0;
        // Each part is read as a decimal text, so "12, 13" works. An empty part fails: "12," ends
        // the search with "[]", unlike PaimaiSplitIds, which skips such parts.
        if (!PaimaiJsonInt(TPaimaiJson(text.substr(at, next - at)), v)) {
          answer("[]");
          return TSqlStatus::Ok;
        }
        indexes.push_back(v);
        at = next + 1;
      }
    }
  }
  if (!modes.empty()) {
    sql += " AND FLD_STDMODE IN (" + SqlPlaceholders(modes.size()) + ")";
    for (std::int64_t v : modes) params.push_back(SqlInt(v));
  }
  // Here 0 is a real value, so leaving f2 out searches job 0. Rows of job 3 match as well: f2 = 1
  // finds jobs 1 and 3. Only an f2 of 3 or more drops the filter.
  if (const std::int64_t job = PaimaiJsonField(j, "f2"); job < 3) {
    sql += " AND (FLD_JOB = ? OR FLD_JOB = 3)";
    params.push_back(SqlInt(job));
  }
  // For quality and currency, 0 or an unreadable value means no filter.
  if (const std::int64_t quality = PaimaiJsonField(j, "f3"); quality != 0) {
    sql += " AND FLD_QUALITY = ?";
    params.push_back(SqlInt(quality));
  }
  if (const std::int64_t currency = PaimaiJsonField(j, "f4"); currency != 0) {
    sql += " AND FLD_TYPE = ?";
    params.push_back(SqlInt(currency));
  }
  if (!indexes.empty()) {
    sql += " AND FLD_INDEX IN (" + SqlPlaceholders(indexes.size()) + ")";
    for (std::int64_t v : indexes) params.push_back(SqlInt(v));
  }
  // 1 puts the highest price first, 2 the lowest; any other value leaves the order to level,
  // listing time and key.
  const std::int64_t order = PaimaiJsonField(j, "f5");
  sql += " ORDER BY ";
  if (order == 1) sql += "FLD_PRICE DESC, ";
  if (order == 2) sql += "FLD_PRICE ASC, ";
  // (The key last: the same rows come in the same order every time.)
  sql += "FLD_LEVEL DESC, FLD_ADDTIME, FLD_SMAKEINDEX";

  TPaimaiJson hits = TPaimaiJson::array();
  // The upper bound keeps page * kPaimaiPageHits within 32 bits; pages outside the range are
  // answered as empty.
  if (page < 0 || page > INT32_MAX / kPaimaiPageHits) {
    answer(PaimaiDump(hits));
    return TSqlStatus::Ok;
  }
  // Both are zero-based positions among the listed hits, last included. If a page held 10 hits,
  // page 2 would run from 20 to 29.
  const std::int64_t first = page * kPaimaiPageHits, last = first + kPaimaiPageHits - 1;
  const bool liveOnly = PaimaiJsonField(j, "timeFlag") == 1;
  const std::int32_t serverId = h.serverId ? h.serverId() : 0;
  const std::int64_t protect = h.protectTime ? h.protectTime() : 0;
  const std::int64_t now = GetUnixTime();
  // Rows are read in growing windows: rows that are not listed take no
  // place, so the window grows until the page is full or the rows end.
  const TSqlDialect& d = db.Dialect();
  // Starts at twice the rows needed to reach the end of the page: with 10 hits a page, page 2
  // would begin with 60 rows.
  std::int64_t window = std::max<std::int64_t>((last + 1) * 2, kPaimaiPageHits * 2);
  std::int64_t counted = 0, read = 0;
  const auto pass = [&](const TSqlRow& r) {
    ++read;
    const std::string key = PaimaiRowKey(r.Text(1), serverId, r.Int(0));
    // A row whose key the find hook does not know is passed over. What is shown comes from the
    // hook's view, so a price newer than the row appears as it now stands.
    std::optional<TPaimaiView> v = h.find ? h.find(key) : std::nullopt;
    if (!v || (liveOnly && v->nExtendTime <= now)) return true;
    // Hits of earlier pages are counted but not built, which is how the page offset works when
    // skipped rows take no place.
    const std::int64_t n = counted++;
    if (n < first) return true;
    TPaimaiJson o;
    o["useritem"] = v->item ? TPaimaiJson::parse(UserItemToClient(*v->item, v->UserID), nullptr, false)
                            : TPaimaiJson::object();
    o["index"] = v->nId;
    o["userid"] = v->UserID;
    o["guildid"] = v->sGuildID;
    o["type"] = v->btType;
    o["price"] = v->nCurrPrice;
    o["lastprice"] = v->nLastPrice;
    o["time"] = v->nAddTime;
    o["lasttime"] = v->nLastTime;
    o["flag"] = v->btFlag;
    o["meguildrate"] = v->MeGuildRate;
    o["curruserid"] = v->sCurrUser;
    o["endtime"] = v->nExtendTime;
    o["joinuser"] = std::find(v->joinList.begin(), v->joinList.end(), q.sUserID) != v->joinList.end() ? 1 : 0;
    o["showtime"] = static_cast<std::int64_t>(v->nAddTime) + v->nReadTime;
    // Earliest time for the next bid: nLastTime 1000 with a protection of 30 gives 1030. Once the
    // listing was extended, a later end time replaces it, so an end of 1200 gives 1200. With
    // neither, the field is left out.
    std::int64_t canBid = 0;
    if (v->nLastTime > 0) {
      canBid = v->nLastTime + protect;
      o["canbidtime"] = canBid;
    }
    if (v->nExtendTimeCnt > 0 && canBid < v->nExtendTime) o["canbidtime"] = v->nExtendTime;
    hits.push_back(std::move(o));
    // False on the last hit of the page stops the reading early.
    return n < last;
  };
  for (;;) {
    // Each pass reads again from the first row with a larger window, so the counters and hits must
    // start afresh or earlier hits would appear twice.
    counted = read = 0;
    hits = TPaimaiJson::array();
    const TSqlStatus s = db.Exec("SELECT " + d.Top(window) + "FLD_MAKEINDEX, FLD_SMAKEINDEX FROM " +
                                     d.ReadTable("TBL_ITEM_PAIMAI") + sql + d.Limit(window),
                                 params, pass);
    // A failed query sends no answer; the status goes up so that the handler can report a lost
    // connection.
    if (s != TSqlStatus::Ok) return s;
    // Stops when the page is full, when the table gave fewer rows than asked, or when the window
    // has reached its limit. In the last case the page may come out short. Otherwise the window
    // grows fourfold, for example from 60 to 240.
    if (counted > last || read < window || window >= kPaimaiMaxWindow) break;
    window *= 4;
  }
  answer(PaimaiDump(hits));
  return TSqlStatus::Ok;
}

void InstallPaimaiStore(TDbThread& db, TPaimaiStoreHooks hooks) {
  // Shared, so that the hooks live on inside the registered handler after this call returns.
  auto h = std::make_shared<TPaimaiStoreHooks>(std::move(hooks));
  db.Register(static_cast<std::uint32_t>(TM_PAIMAI),
              {[](TDbThread& t, std::uint64_t op, void* p) {
                 // The handler only borrows the record; the free function given with the
                 // registration disposes of it.
                 auto* listing = static_cast<TPaimai*>(p);
                 if (!listing) return TDbResult::Done;
                 TSqlStatus s = TSqlStatus::Ok;
                 // 1 inserts, 2 deletes, 3 updates; any other number touches nothing and counts as
                 // done.
                 if (op == 1) s = PaimaiStoreAdd(t, *listing);
                 if (op == 2) s = PaimaiStoreDel(t, *listing);
                 if (op == 3) s = PaimaiStoreUpdate(t, *listing);
                 // Only Lost is passed on to the worker; every other status, a failed statement
                 // included, ends the job as done.
                 return s == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TPaimai>});
  db.Register(static_cast<std::uint32_t>(TM_QUERYPAI),
              {[h](TDbThread& t, std::uint64_t, void* p) {
                 auto* q = static_cast<TPaimaiQuery*>(p);
                 if (!q) return TDbResult::Done;
                 return PaimaiStoreQuery(t, *h, *q) == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TPaimaiQuery>});
}

}  // namespace quarn

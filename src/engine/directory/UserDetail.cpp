/*
 * Writes character summaries to the text-keyed store and reads them back by user id or by name.
 * SetHumanDetail cuts the texts to their limits, writes the summary when it differs from the
 * stored one, then points the name index at the user id. A look-up by name follows the index to
 * the id, loads the summary through GetHumanDetailByID and checks the name. Without a store
 * argument, DetailStore supplies the installed one.
 */
#include "engine/directory/UserDetail.h"

#include "engine/kv/StrKeyValueStore.h"
#include "foundation/TextCoding.h"
#include "foundation/records/ShortText.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HexCoding.h"

namespace quarn {
namespace {

IStrKeyValueStore* DetailStore(IStrKeyValueStore* s) { return s ? s : StrO2OStore(); }

}  // namespace

std::string DetailCutText(const std::string& utf8, std::size_t n) {
  const std::string gbk = Utf8ToGbk(utf8);
  // A text that fits is returned as it came, without a round trip through GBK.
  if (gbk.size() <= n) return utf8;
  return GbkToUtf8(std::string(CutGbkBytes(gbk, n)));
}

std::string DetailNameKey(const std::string& name) { return StrEncodestring(Utf8ToGbk(name)); }

std::string TUserDetail::ToStr() const {
  THumanDetailObj o;
  o.RoleName = RoleName;
  o.Userid = Userid;
  o.job = job;
  o.level = level;
  o.GildName = GildName;
  o.Sex = Sex;
  o.ZSlevel = ZSlevel;
  return o.asstring(true);
}

void TUserDetail::FromStr(const std::string& text) {
  *this = TUserDetail{};
  // Two digits make a byte, so 7 characters count as 3 bytes and stop here; 8 are the fewest that
  // get parsed.
  if (text.size() / 2 <= 3) return;
  THumanDetailObj o;
  const TMsgReadResult r = o.ReadString(text, true);
  if (!r.Ok()) return;
  RoleName = DetailCutText(o.RoleName, kDetailMaxName);
  Userid = o.Userid;
  job = o.job;
  level = o.level;
  GildName = DetailCutText(o.GildName, kDetailMaxGuild);
  Sex = o.Sex;
  ZSlevel = o.ZSlevel;
}

void SetHumanDetail(const TUserDetail& now, IStrKeyValueStore* store) {
  IStrKeyValueStore* s = DetailStore(store);
  if (!s || now.Userid.empty()) return;
  TUserDetail cur = now;
  cur.RoleName = DetailCutText(now.RoleName, kDetailMaxName);
  cur.GildName = DetailCutText(now.GildName, kDetailMaxGuild);
  std::int64_t v = 0;
  std::string ps;
  if (s->GetKValuePs(kDetailApp, kDetailSummaryObj, now.Userid, v, ps)) {
    TUserDetail old;
    old.FromStr(ps);
    // Compared as stored (cut), so a long name is not written on every step.
    if (old.job == cur.job && old.ZSlevel == cur.ZSlevel && old.Sex == cur.Sex && old.level == cur.level &&
        old.GildName == cur.GildName && old.RoleName == cur.RoleName)
      return;
  }
  s->SetKValuePS(kDetailApp, kDetailSummaryObj, now.Userid, 1, cur.ToStr(), true);
  // The key is made from the uncut name. An index entry under a former name is not removed here.
  const std::string key = DetailNameKey(now.RoleName);
  if (s->GetKValuePs(kDetailApp, kDetailNameObj, key, v, ps) && ps == now.Userid) return;
  s->SetKValuePS(kDetailApp, kDetailNameObj, key, 1, now.Userid, true);
}

TUserDetail GetHumanDetailByID(const std::string& userId, IStrKeyValueStore* store) {
  TUserDetail d;
  IStrKeyValueStore* s = DetailStore(store);
  std::int64_t v = 0;
  std::string ps;
  if (s && s->GetKValuePs(kDetailApp, kDetailSummaryObj, userId, v, ps)) d.FromStr(ps);
  return d;
}

TUserDetail GetHumanDetailByName(const std::string& name, IStrKeyValueStore* store) {
  IStrKeyValueStore* s = DetailStore(store);
  std::int64_t v = 0;
  std::string uid;
  if (!s || !s->GetKValuePs(kDetailApp, kDetailNameObj, DetailNameKey(name), v, uid)) return {};
  TUserDetail d = GetHumanDetailByID(uid, s);
  // Compared in cut form, as SetHumanDetail stored it. This also turns away a former name whose
  // index entry leads to a character now named otherwise.
  if (d.RoleName != DetailCutText(name, kDetailMaxName)) return {};
  return d;
}

std::string UserIDToName(const std::string& userId, IStrKeyValueStore* store) {
  return GetHumanDetailByID(userId, store).RoleName;
}

}  // namespace quarn

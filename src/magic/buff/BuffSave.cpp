// A player's saved buffs ("sys_P_Buff"), the client's buff list, the id
// list and the item status buffs.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/buff/Buff.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// Turns a player's buffs into saved text and back, and describes a carrier's state to the client.
// Save writes what BuildSaveText produces only if it differs from m_sOldBuffSaveField, and
// LoadBuff parses the same layout and hands each entry to DoAddBuff. GetBuff merges status timers,
// flags and the custom buff table into the JSON kept in m_sBuff. GetAllBuff tests much the same
// states for a bare id list, so a new status has to be considered in both. AddStatusBuff starts or
// changes a buff for a status slot.
constexpr std::size_t kStatusBuffSlots = 20;  // AddStatusBuff: indexes 0..19
constexpr std::int32_t kStallBuffId = 208;
constexpr std::int32_t kAutoColorBuffId = 1123;
constexpr std::int32_t kCoolBuffId = 1113;
constexpr std::int32_t kLockBuffId = 71;
constexpr std::int32_t kNpcLockBuffId = 69;
constexpr std::int32_t kUnSettleBuffId = 70;
constexpr std::int32_t kPhantomBuffId = 222;
constexpr std::int32_t kGroupJobBuffId = 49;

// The whole text must be one number that fits: "12x", an empty field or an overflow all give def.
std::int64_t SaveToInt(std::string_view s, std::int64_t def) {
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : def;
}

// Trailing characters, infinity and not-a-number read as 0. LoadBuff still tells such a field from
// an endless buff, because it compares the text itself with "0".
double SaveToFloat(const std::string& s) {
  if (s.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v) ? v : 0;
}

std::string FloatText(double v) {
  // Fifteen digits leave about ten decimals on a five-digit day number, far finer than a
  // millisecond. The longest result fits the buffer easily.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Splits at `sep`, skipping empty fields.
std::vector<std::string> SplitFields(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The bound is inclusive so that start may reach the end of the text, where an empty rest is
  // skipped: "a;;b;" gives a and b.
  while (start <= s.size()) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) at = s.size();
    if (at > start) out.emplace_back(s.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

// The difference is taken signed, so an end already past gives a negative count. Rounding is to
// nearest: 2600 ms left reads as 3 seconds.
std::int64_t SecLeft(std::int64_t endTick, Tick now) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(endTick - static_cast<std::int64_t>(now)) / 1000.0));
}

}  // namespace

std::string TBuff::BuildSaveText() {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  std::string text;
  const Tick now = GetTickCount64();
  for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
    const TBuffState& s = *m_CustBuffs[i];
    const TBuffInfo& d = *s.biBuffInfo;
    // Save type 0 marks buffs that do not outlast the session.
    if (d.ttBuffTimeType.iSaveType == 0) continue;
    std::int64_t run = 0;
    // What is stored is the milliseconds left, since tick counts mean nothing after a restart. A
    // buff without a running time stores 0.
    if (s.tRunTime != 0) run = static_cast<std::int64_t>(s.tStartTime + s.tRunTime) - static_cast<std::int64_t>(now);
    if (run < 0) run = 0;
    const TOtherParam& p = s.OtherParam;
    std::string params;
    // All-zero parameters are left out; LoadBuff reads the empty field as zeros again.
    if (p.nParam1 || p.nParam2 || p.nParam3 || p.nParam4 || p.nParam5 || p.nParam6) {
      TOtherParamObj o;
      o.Param1 = p.nParam1;
      o.Param2 = p.nParam2;
      o.Param3 = p.nParam3;
      o.Param4 = p.nParam4;
      o.Param5 = p.nParam5;
      o.Param6 = p.nParam6;
      params = o.asstring(true);
    }
    std::string pairs;
    if (s.hasAbil)
      for (const TAddExInfo& a : s.arrAbil) {
        if (!pairs.empty()) pairs += ',';
        pairs += std::to_string(a.nParam1) + "=" + std::to_string(a.nParam2);
      }
    if (pairs.empty() && !params.empty()) pairs = "0=0";
    if (!text.empty()) text += ';';
    // A buff 12 without end date, at stack 2, with no running time and the pair 3=50 is written as
    // 12=0#2#0#3=50# with an empty last field. The order must match the split in LoadBuff.
    text += std::to_string(d.iBuffId) + "=" + (s.tOverTime == 0 ? std::string("0") : FloatText(s.tOverTime)) + "#" +
            std::to_string(s.iOverLap) + "#" + std::to_string(run) + "#" + pairs + "#" + params;
  }
  return text;
}

// Returns the text whether or not it was written, and an empty string for a carrier whose buffs
// are not saved.
std::string TBuff::Save() {
  if (!IsSavingCarrier()) return {};
  std::string text = BuildSaveText();
  if (text == m_sOldBuffSaveField) return text;
  m_ObjBase->PlayerCore()->SetSaveVar(kBuffSaveField, text);
  m_sOldBuffSaveField = text;
  return text;
}

void TBuff::LoadBuff() {
  if (!IsSavingCarrier() || !CarrierValid()) return;
  IPlayerCore* p = m_ObjBase->PlayerCore();
  const std::string text = p->GetSaveVar(kBuffSaveField);
  // Remembered as already stored, so a Save that yields the same text writes nothing.
  m_sOldBuffSaveField = text;
  const double now = BuffNow();
  const std::int64_t seen = p->GetSysVal(kBuffStepSysVal);
  // Without a stamp from an earlier step the current time stands in, so no absence is credited.
  const double lastSeen = seen != 0 ? UnixToLocalDateTime(seen) : now;
  for (const std::string& entry : SplitFields(text, ';')) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      OutErrorLog("[TBuff.LoadBuff] " + m_ObjBase->m_sCharName + ": saved buff without id dropped: " + entry);
      continue;
    }
    // An unreadable id becomes 0. An entry whose id has no definition is passed over without a log
    // line.
    const std::int64_t id = SaveToInt(std::string_view(entry).substr(0, eq), 0);
    std::shared_ptr<const TBuffInfo> info = FindBuffInfo(static_cast<std::int32_t>(id));
    if (!info) continue;
    // end # stack # run # pairs # params (params: the rest)
    std::string rest = entry.substr(eq + 1);
    std::string fields[5];
    // Only the first four separators split the entry, so a '#' inside the parameters survives in
    // the last field. If the entry is short, the fields not reached stay empty and take their
    // defaults.
    for (int f = 0; f < 4; ++f) {
      const std::size_t at = rest.find('#');
      if (at == std::string::npos) {
        fields[f] = rest;
        rest.clear();
        break;
      }
      fields[f] = rest.substr(0, at);
      rest.erase(0, at + 1);
    }
    fields[4] = rest;
    double end = SaveToFloat(fields[0]);
    const std::int64_t stack = SaveToInt(fields[1], 1);
    std::int64_t run = 0;
    if (end > 0) {
      // Type 2 stops the clock while the player is away. With a saved end of 100.5, last seen at
      // 100.25 and now 103, a quarter day is left: run is 21600000 ms and the new end 103.25.
      if (info->ttBuffTimeType.iSaveType == 2) {
        run = static_cast<std::int64_t>(std::trunc((end - lastSeen) * 86400000.0));
        end = now + (end - lastSeen);
      } else if (info->ttBuffTimeType.iSaveType == 1) {
        // Type 1 keeps the saved end date, so time away counts; only the running time is worked
        // out afresh from now.
        run = static_cast<std::int64_t>(std::trunc((end - now) * 86400000.0));
      }
      if (run < 0) run = 0;
    }
    std::vector<TAddExInfo> pairs;
    for (const std::string& pair : SplitFields(fields[3], ',')) {
      const std::size_t at = pair.find('=');
      TAddExInfo a;
      // A pair without '=' puts the whole text in the first number and 0 in the second, because
      // substr up to npos takes everything.
      a.nParam1 = SaveToInt(std::string_view(pair).substr(0, at), 0);
      a.nParam2 = at == std::string::npos ? 0 : SaveToInt(std::string_view(pair).substr(at + 1), 0);
      pairs.push_back(a);
    }
    TOtherParam params;
    if (!fields[4].empty()) {
      TOtherParamObj o;
      TMsgReadResult r = o.ReadString(fields[4], true);
      // A failed read costs only the parameters; the buff itself is still added.
      if (r.Status != TMsgReadStatus::Ok) {
        OutErrorLog("[TBuff.LoadBuff] " + m_ObjBase->m_sCharName + ": parameters of buff " + std::to_string(id) +
                    " do not decode; read as 0");
      } else {
        params.nParam1 = o.Param1;
        params.nParam2 = o.Param2;
        params.nParam3 = o.Param3;
        params.nParam4 = o.Param4;
        params.nParam5 = o.Param5;
        params.nParam6 = o.Param6;
      }
    }
    // Clamped before narrowing: 70000 becomes 65535, where a bare cast would wrap to 4464.
    const auto st = static_cast<std::uint16_t>(std::clamp<std::int64_t>(stack, 0, 65535));
    // Null says the entry carried no pairs at all, which differs from passing an empty list.
    const std::vector<TAddExInfo>* pp = fields[3].empty() ? nullptr : &pairs;
    // Three outcomes: an end still ahead restores the buff with it, the exact text "0" restores
    // one without end date, and an expired or unreadable end drops the entry.
    if (now < end)
      DoAddBuff(info, end, st, nullptr, pp, static_cast<std::uint64_t>(run), &params);
    else if (fields[0] == "0")
      DoAddBuff(info, 0, st, nullptr, pp, static_cast<std::uint64_t>(run), &params);
  }
}

// Returns nothing; the finished text is left in m_sBuff. The rows come in the order of the tests
// below, and ordered_json keeps the keys of a row in the order they are set.
void TBuff::GetBuff(std::int32_t kind) {
  using nlohmann::ordered_json;
  TBaseObject& o = *m_ObjBase;
  const Tick now = GetTickCount64();
  const bool playerLike = o.CheckPlayer() || o.CheckHero();
  IPlayerCore* pc = o.PlayerCore();
  const auto& t = o.m_wStatusTimeArr;
  ordered_json arr = ordered_json::array();
  // Takes a timer in milliseconds and cuts it to whole seconds, so 900 ms shows as 0.
  auto timed = [&](std::int32_t id, std::int32_t timer) {
    ordered_json e;
    e["id"] = id;
    e["time"] = timer / 1000;
    arr.push_back(std::move(e));
  };
  // Expects seconds, so callers holding milliseconds or ticks convert first.
  auto param1 = [&](std::int32_t id, std::int64_t time) {
    ordered_json e;
    e["id"] = id;
    e["param"] = 1;
    e["time"] = time;
    arr.push_back(std::move(e));
  };
  if (t[POISON_STONE] > 0) timed(POISON_STONE, t[POISON_STONE]);
  if (t[STATE_HITPOWERUP] > 0) timed(STATE_HITPOWERUP, t[STATE_HITPOWERUP]);
  if (t[STATE_MAGPOWERUP] > 0) timed(STATE_MAGPOWERUP, t[STATE_MAGPOWERUP]);
  if (t[STATE_STONE] > 0) timed(STATE_STONE, t[STATE_STONE]);
  if (o.m_boAutoChangeColor) arr.push_back({{"id", kAutoColorBuffId}});
  if (t[STATE_BUBBLEDEFENCEUP] > 0) {
    ordered_json e;
    e["id"] = STATE_BUBBLEDEFENCEUP;
    e["param"] = 1;
    e["time"] = t[STATE_BUBBLEDEFENCEUP] / 1000;
    // Only players and heroes get the value from MagicEffectParam2; others send 0.
    e["p1"] = playerLike ? MagicEffectParam2(31) : 0;
    arr.push_back(std::move(e));
  }
  // the green and the red poison: the time the running poison has left
  for (const std::int32_t kind : {POISON_DECHEALTH, POISON_DAMAGEARMOR})
    if (const std::int64_t left = o.GetNewPosionTime(kind); left > 0) arr.push_back({{"id", kind}, {"time", left}});
  if (t[STATE_TRANSPARENT] > 0) timed(STATE_TRANSPARENT, t[STATE_TRANSPARENT]);
  if (o.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime > 0)
    arr.push_back({{"id", BUFF_VERTIGO}, {"time", SecLeft(o.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime, now)}});
  if (o.m_boStoneMode) arr.push_back({{"id", STATE_STONE}});
  if (t[STATE_DEFENCEUP] > 0) param1(STATE_DEFENCEUP, t[STATE_DEFENCEUP] / 1000);
  if (t[STATE_MAGDEFENCEUP] > 0) {
    ordered_json e;
    e["id"] = STATE_MAGDEFENCEUP;
    e["param"] = 1;
    e["param1"] = o.m_nMagDefenceType;
    e["time"] = t[STATE_MAGDEFENCEUP] / 1000;
    arr.push_back(std::move(e));
  }
  if (o.m_nBronBuffID > 0) arr.push_back({{"id", o.m_nBronBuffID}});
  if (o.CheckPlayer() && pc && pc->StallFlag()) arr.push_back({{"id", kStallBuffId}});
  if (t[POISON_COOL] > 0) param1(kCoolBuffId, t[POISON_COOL] / 1000);
  // This state goes out under the stone id, while GetAllBuff lists it under its own.
  if (t[POISON_SPIDER] > 0) param1(STATE_STONE, t[POISON_SPIDER] / 1000);
  if (t[POISON_LOWATTACK] > 0) param1(POISON_LOWATTACK, t[POISON_LOWATTACK] / 1000);
  // Colour 255 counts as no colour and gives no row.
  if (o.m_FullBodyColorEnable && o.m_FullBodyColor != 255)
    arr.push_back({{"id", BUFF_BODYCOLOR}, {"color", o.m_FullBodyColor}});
  const std::int64_t unixNow = GetUnixTime();
  // The end times in m_wStatusArrValue3 are set against unix time, unlike the temporary slots,
  // which hold ticks and go through SecLeft.
  if (!o.m_boCanHit || !o.m_boCanSpell) param1(kLockBuffId, o.m_wStatusArrValue3[8].nTime - unixNow);
  if (o.m_boNpcLock) param1(kNpcLockBuffId, o.m_wStatusArrValue3[9].nTime - unixNow);
  if (o.m_boUnSettle) param1(kUnSettleBuffId, o.m_wStatusArrValue3[14].nTime - unixNow);
  for (int slot : {TEMP_SOULSEPARATION, TEMP_POXUEKILL, TEMP_STATE_YYRING}) {
    const TStatusTempInfo& st = o.m_wStatusTempTimeArr[slot];
    // A slot with a second or less to go is left out. Two of the slots carry the id to show in
    // nID; the third always uses BUFF_YYRING.
    if (st.nTime - static_cast<std::int64_t>(now) > 1000)
      param1(slot == TEMP_STATE_YYRING ? BUFF_YYRING : st.nID, SecLeft(st.nTime, now));
  }
  if (t[STATE_THRUNDERTHORNS] > 0) param1(STATE_THRUNDERTHORNS, t[STATE_THRUNDERTHORNS] / 1000);
  if (t[STATE_FLOWERTRANWOOD] > 0) param1(STATE_FLOWERTRANWOOD, t[STATE_FLOWERTRANWOOD] / 1000);
  if (o.m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime > 0)
    // seconds left, as the other timed rows (the stored end tick means nothing to a client)
    param1(BUFF_FLOWERTRANJADE, std::max<std::int64_t>(0, SecLeft(o.m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime, now)));
  if (t[STATE_STEELBODY] > 0) param1(STATE_STEELBODY, t[STATE_STEELBODY] / 1000);
  if (o.CheckPlayer() && pc && pc->PhantomValue() > 0)
    arr.push_back({{"id", kPhantomBuffId}, {"param", pc->PhantomValue()}});
  if (o.CheckPlayer() && pc && o.m_nGroup3JobCnt > 0) {
    std::int32_t exp = 0, hp = 0, cnt = 0;
    // Without a loaded configuration the row is still sent, with zeros for the values looked up.
    if (const TGameConfig* cfg = g_DataConfig.Get()) cfg->GetGroup3Job(o.m_nGroup3JobCnt, o.m_nGroup3Jobbufftype, exp, hp, cnt);
    arr.push_back({{"id", kGroupJobBuffId}, {"exParam1", o.m_nGroup3JobCnt}, {"exParam2", exp}, {"exParam3", hp}});
  }
  {
    // The lock covers just the custom table; the status fields above are read without it.
    std::lock_guard<std::recursive_mutex> lk(m_Lock);
    for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
      const TBuffState& s = *m_CustBuffs[i];
      if (!s.biBuffInfo->bSendToClient) continue;
      ordered_json e;
      e["id"] = s.Id();
      // A buff with no running time sends no time key.
      if (s.tRunTime > 1) e["time"] = s.GetRemainingTime(now);
      // Stack and first parameter share one key, and a stack of 2 or more wins: stack 3 with
      // parameter 7 sends 3, stack 1 with parameter 7 sends 7.
      if (s.iOverLap >= 2)
        e["param"] = s.iOverLap;
      else if (s.OtherParam.nParam1 > 0)
        e["param"] = s.OtherParam.nParam1;
      arr.push_back(std::move(e));
    }
  }
  // Kind 1 asks for an extra transparent row; Run passes 0 and gets none.
  if (kind == 1) arr.push_back({{"id", BUFF_TRANSPARENT}, {"time", 1}});
  ordered_json root;
  root["UserID"] = o.m_sUserID;
  root["buff"] = std::move(arr);
  // Invalid UTF-8 in the user id would make dump throw under the default handler; here the bad
  // bytes are replaced. An indent of -1 keeps the text on one line.
  m_sBuff = root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The list is emptied first, and an id may appear twice: a carrier with both the stone timer and
// stone mode gets STATE_STONE two times.
void TBuff::GetAllBuff(std::vector<std::int32_t>& list) {
  list.clear();
  TBaseObject& o = *m_ObjBase;
  IPlayerCore* pc = o.PlayerCore();
  const auto& t = o.m_wStatusTimeArr;
  for (int s : {POISON_STONE, STATE_HITPOWERUP, STATE_MAGPOWERUP, STATE_STONE})
    if (t[s] > 0) list.push_back(s);
  if (o.m_boAutoChangeColor) list.push_back(kAutoColorBuffId);
  if (t[STATE_BUBBLEDEFENCEUP] > 0) list.push_back(STATE_BUBBLEDEFENCEUP);
  for (const std::int32_t kind : {POISON_DECHEALTH, POISON_DAMAGEARMOR})
    if (o.GetNewPosionTime(kind) > 0) list.push_back(kind);
  if (t[STATE_TRANSPARENT] > 0) list.push_back(STATE_TRANSPARENT);
  if (o.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime > 0) list.push_back(BUFF_VERTIGO);
  // Transparency is read from its slot here, whereas GetBuff adds that row only when its caller
  // passes kind 1.
  if (o.m_wStatusTempTimeArr[TEMP_TRANSPARENT].nTime > 0) list.push_back(BUFF_TRANSPARENT);
  if (o.m_boStoneMode) list.push_back(STATE_STONE);
  if (t[STATE_DEFENCEUP] > 0) list.push_back(STATE_DEFENCEUP);
  if (t[STATE_MAGDEFENCEUP] > 0) list.push_back(STATE_MAGDEFENCEUP);
  if (o.m_nBronBuffID > 0) list.push_back(o.m_nBronBuffID);
  if (o.CheckPlayer() && pc && pc->StallFlag()) list.push_back(kStallBuffId);
  if (t[POISON_COOL] > 0) list.push_back(POISON_COOL);
  if (t[POISON_SPIDER] > 0) list.push_back(POISON_SPIDER);
  if (t[POISON_LOWATTACK] > 0) list.push_back(POISON_LOWATTACK);
  if (o.m_FullBodyColorEnable && o.m_FullBodyColor != 255) list.push_back(BUFF_BODYCOLOR);
  if (!o.m_boCanHit || !o.m_boCanSpell) list.push_back(kLockBuffId);
  if (o.m_boNpcLock) list.push_back(kNpcLockBuffId);
  if (o.m_boUnSettle) list.push_back(kUnSettleBuffId);
  // For these slots any end tick above 0 counts, while GetBuff wants more than a second left.
  if (o.m_wStatusTempTimeArr[TEMP_SOULSEPARATION].nTime > 0) list.push_back(TEMP_SOULSEPARATION);
  if (o.m_wStatusTempTimeArr[TEMP_POXUEKILL].nTime > 0) list.push_back(TEMP_POXUEKILL);
  if (o.m_wStatusTempTimeArr[TEMP_STATE_YYRING].nTime > 0) list.push_back(BUFF_YYRING);
  if (t[STATE_THRUNDERTHORNS] > 0) list.push_back(STATE_THRUNDERTHORNS);
  if (t[STATE_FLOWERTRANWOOD] > 0) list.push_back(STATE_FLOWERTRANWOOD);
  if (o.m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime > 0) list.push_back(BUFF_FLOWERTRANJADE);
  if (t[STATE_STEELBODY] > 0) list.push_back(STATE_STEELBODY);
  if (o.CheckPlayer() && pc && pc->PhantomValue() > 0) list.push_back(kPhantomBuffId);
  if (o.CheckPlayer() && pc && o.m_nGroup3JobCnt > 0) list.push_back(kGroupJobBuffId);
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  // All custom buffs are listed, including those that GetBuff holds back because bSendToClient is
  // off.
  for (std::size_t i = m_CustBuffs.size(); i-- > 0;) list.push_back(m_CustBuffs[i]->Id());
}

// False means an invalid carrier or a slot index out of range. True does not prove that a buff was
// added: an unknown id or an unchanged duration also ends in true.
bool TBuff::AddStatusBuff(std::int32_t id, std::uint32_t statusIdx, std::int32_t duration, const TOtherParam& params) {
  if (!CarrierValid() || statusIdx >= kStatusBuffSlots) return false;
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  const TBuffState* s = FindBuffState(id);
  // A buff not held counts as -1, so an ordinary duration of 0 or more differs from it and leads
  // to an add.
  const std::int64_t c = s ? static_cast<std::int32_t>(static_cast<std::uint32_t>(s->tRunTime)) : -1;
  std::shared_ptr<const TBuffInfo> info = FindBuffInfo(id);
  // Asking again with the duration already running leaves the buff alone instead of restarting it:
  // held at 5000, a call with 5000 does nothing and one with 8000 adds it anew. Other save types
  // are not handled here.
  if (duration != c && info && info->ttBuffTimeType.iSaveType == 2) {
    std::int64_t run = 0;
    const double end = info->ttBuffTimeType.GetOverTime(BuffNow(), run, duration);
    // A negative run is raised to 0 first, since the unsigned cast would turn it into an enormous
    // time.
    DoAddBuff(info, end, 0, m_ObjBase, nullptr, static_cast<std::uint64_t>(std::max<std::int64_t>(0, run)), &params);
  }
  return true;
}

}  // namespace quarn

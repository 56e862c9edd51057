// The cross server's frames on the home server: dispatch by ident, the data
// frames of travelling players and the refresh fan-out.
#include "links/kuafu/KuafuInbound.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/user/KuafuLink.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "links/kuafu/KuaFu.h"
#include "links/kuafu/KuafuMessages.h"
#include "links/kuafu/KuafuStateRecords.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlaySocial.h"
#include "player/items/PlayItemUtil.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The text of a coded body: the bytes up to the first zero.
std::string_view KuafuInZeroText(const std::uint8_t* p, std::size_t n) {
  const char* c = reinterpret_cast<const char*>(p);
  const void* z = n ? std::memchr(c, 0, n) : nullptr;
  return std::string_view(c, z ? static_cast<std::size_t>(static_cast<const char*>(z) - c) : n);
}

// How an intercepted report is queued to the player.
enum class TKuafuInFields { Recog4, Four, Zeros, TagOnly, GoldRecog };
struct TKuafuInRow {
  std::int32_t nIdent;      // the cross server's report
  std::int32_t nQueued;     // the player's message
  TKuafuInFields fields;
  bool boText;              // the decoded text goes with it
  bool boRaw = false;       // the text as it came (not decoded)
};

// The reports queued as they are for the player's handler of the family.
constexpr TKuafuInRow kKuafuInRows[] = {
    {MG_KUAFU_PICKUPGOLD, GM_KUAFU_PICKUPGOLD, TKuafuInFields::GoldRecog, false},
    {MG_KUAFU_PICKUP, GM_KUAFU_PICKUP, TKuafuInFields::TagOnly, true, true},
    {MS_KUAFU_WINEXP, GM_KUAFU_WINEXP, TKuafuInFields::Recog4, false},
    {MG_KUAFU_HPMP, GM_KUAFU_HPMP, TKuafuInFields::Recog4, true},
    {MS_KUAFU_DECMP, GM_KUAFU_DECMP, TKuafuInFields::Recog4, false},
    {MS_KUAFU_POWERUP, GM_KUAFU_POWERUP, TKuafuInFields::Zeros, true},
    {MG_KAUFU_MOVE, GM_KUAFU_MOVE, TKuafuInFields::Zeros, true},
    {MS_KUAFU_VALSAVE, GM_KUAFU_VALSAVE, TKuafuInFields::Recog4, true},
    {MS_KUAFU_CLICKNPC, GM_KUAFU_CLICKNPC, TKuafuInFields::Recog4, true},
    {MS_KUAFU_QFUNC, GM_KUAFU_QFUNC, TKuafuInFields::Recog4, true},
    {MG_KUAFU_NPCDLGSELECT, GM_KUAFU_NPCDLGSELECT, TKuafuInFields::Zeros, true},
    {MS_KUAFU_BUFFCHANGE, GM_KUAFU_BUFFCHANGE, TKuafuInFields::Zeros, true},
    {MS_KUAFU_REALIVETIME, GM_KUAFU_REALIVETIME, TKuafuInFields::Recog4, true},
    {MS_KUAFU_UVAL, GM_KUAFU_UVAL, TKuafuInFields::Four, true},
    {MG_KUAFU_FLAG, GM_KUAFU_FLAG, TKuafuInFields::Four, true},
    {MG_KUAFU_DIYVAL, GM_KUAFU_DIYVAL, TKuafuInFields::Four, true},
    {MG_KUAFU_DROPITEM, GM_KUAFU_DROPITEM, TKuafuInFields::Four, true},
    {MG_KUAFU_DROPITEMHINT, GM_KUAFU_DROPITEMHINT, TKuafuInFields::Four, true},
    {MG_KUAFU_MONEYTOSERVER, GM_KUAFU_MONEYTOSERVER, TKuafuInFields::Four, true},
    {MG_KUAFU_GUILDMSG, GM_KUAFU_GUILDMSG, TKuafuInFields::Four, true},
    {MG_KUAFU_SAYMSG, GM_KUAFU_SAYMSG, TKuafuInFields::Four, true},
    {MG_KUAFU_CHECK_PICKUP, GM_KUAFU_CHECK_PICKUP, TKuafuInFields::Four, true},
    {MG_KUAFU_MONEYTOSERVEREX, GM_KUAFU_MONEYTOSERVEREX, TKuafuInFields::Four, true},
    // Written on the player's own thread (the rows below).
    {MG_KAUFU_PKPOINT, RM_KUAFU_PKPOINT, TKuafuInFields::Recog4, false},
    {MG_KUAFU_CHANGEMODE, RM_KUAFU_ATTACKMODE, TKuafuInFields::Recog4, false},
    {MS_KUAFU_FIGHTFLAG, RM_KUAFU_FIGHTFLAG, TKuafuInFields::Recog4, false},
    {MG_KUAFU_MAGICTRAIN, RM_KUAFU_MAGICTRAIN, TKuafuInFields::Zeros, true},
    {MS_KUAFU_POSITION, RM_KUAFU_POSITION, TKuafuInFields::Zeros, true},
    {MS_KUAFU_REALIVE, RM_KUAFU_REALIVE, TKuafuInFields::Zeros, false},
    {MS_KUAFU_KILLER, RM_KUAFU_KILLER, TKuafuInFields::Recog4, true},
    {SM_SENDNOTICE, RM_KUAFU_NOTICE, TKuafuInFields::Zeros, false},
};

const TKuafuInRow* KuafuInRow(std::int32_t nIdent) {
  for (const TKuafuInRow& r : kKuafuInRows)
    if (r.nIdent == nIdent) return &r;
  return nullptr;
}

void KuafuInQueue(TPlayObject& p, const TKuafuInRow& r, const TDefaultMessage& dm, std::string_view coded) {
  std::int64_t w = 0, n1 = 0, n2 = 0, n3 = 0;
  switch (r.fields) {
    case TKuafuInFields::Recog4:
      w = n1 = n2 = n3 = dm.Recog;
      break;
    case TKuafuInFields::Four:
      w = dm.Recog;
      n1 = dm.Param;
      n2 = dm.Tag;
      n3 = dm.Series;
      break;
    case TKuafuInFields::GoldRecog:
      w = n1 = n2 = dm.Recog;
      break;
    case TKuafuInFields::TagOnly:
      w = dm.Tag;
      break;
    case TKuafuInFields::Zeros:
      break;
  }
  std::string text;
  if (r.boText) text = r.boRaw ? std::string(coded) : DeCodeString(coded);
  if (r.nIdent == MS_KUAFU_KILLER && text.empty()) return;  // nothing to write
  p.QueueKuafuLinkMsg(r.nQueued, w, n1, n2, n3, text);
}

// ---- the player's rows (on its own thread) ----

TKuaFu* KuafuInLink() { return KuafuObj(); }

bool KuafuRowSendLogin(TPlayObject& p, TProcessMessage&) {
  if (TKuaFu* k = KuafuInLink()) k->SendPlayerLogin(&p);
  return true;
}

bool KuafuRowPkPoint(TPlayObject& p, TProcessMessage& m) {
  p.Abil().m_nPkPoint = static_cast<std::int32_t>(m.wParam);
  // Only the client is told: SendAbility would also hand the home's copy of
  // the abilities (HP and MP included) back to the cross server, over what
  // happened there since.
  const TDefaultMessage dm = MakeDefaultMsg(SM_ABILITY, 0, 0, 0, 0);
  p.SendSocket(&dm, p.Abil().GetAbil(false, p.m_sUserID));
  return true;
}

bool KuafuRowAttackMode(TPlayObject& p, TProcessMessage& m) {
  p.m_btAttatckMode = static_cast<std::uint8_t>(m.wParam & 0xFF);
  return true;
}

bool KuafuRowFightFlag(TPlayObject& p, TProcessMessage&) {
  p.m_boFightFlag = true;
  p.m_FightTick.Update(0);
  return true;
}

bool KuafuRowMagicTrain(TPlayObject& p, TProcessMessage& m) {
  KuafuMagicTrain(p, GbkToUtf8(m.sMsg));
  return true;
}

bool KuafuRowPosition(TPlayObject& p, TProcessMessage& m) {
  KuafuMakePosition(p, GbkToUtf8(m.sMsg));
  return true;
}

bool KuafuRowRealive(TPlayObject& p, TProcessMessage&) {
  p.m_boDeath = false;
  p.Abil().m_WAbil.HP = p.Abil().m_WAbil.MaxHP;
  return true;
}

bool KuafuRowKiller(TPlayObject& p, TProcessMessage& m) {
  if (m.sMsg.empty()) return true;
  p.m_btByKillRate = static_cast<std::int8_t>(m.wParam & 0xFF);
  p.m_sByKillName = GbkToUtf8(m.sMsg);
  return true;
}

// The notice page of the player's login on the cross server: the start of
// the trip is complete. A late page (the wait had timed out) completes it
// only while the player stands on a cross-server map and the link is up;
// else the cross server's user is closed again.
bool KuafuRowNotice(TPlayObject& p, TProcessMessage& m) {
  const auto id = static_cast<std::int32_t>(m.wParam);
  TKuaFu* link = KuafuInLink();
  IKuafuTripSide* side = KuafuTripSide();
  if (!link || !side) {
    OutErrorLogF("[TKuaFu] notice page of %s dropped: no %s", p.NameCopy().c_str(),
                 link ? "trip manager" : "cross-server link");
    return true;
  }
  if (p.m_boKuafu) return true;  // already travelling
  if (!link->Connected()) {
    // The link dropped after the page came: its end of every trip has
    // passed this player by (it was not travelling yet), so the start
    // fails and the player stays at home.
    link->DelPlayer(id);
    if (side->KuafuID(p) == id) p.m_boWainKuafu = false;
    OutDataLogF(">>>Kuafu step 4 %s: the link is down, the trip is not made", p.NameCopy().c_str());
    return true;
  }
  if (!p.m_boWainKuafu) {
    const bool onCrossMap = p.m_PEnvir != nullptr && p.m_PEnvir->Flag.boKuafu;
    if (!onCrossMap || side->KuafuID(p) != id) {
      TDefaultMessage close = MakeDefaultMsg(GM_KUAFU_CLOSEUSER, 0, 0, 0, 0);
      std::string body(sizeof close, '\0');
      StoreHead(body.data(), close);
      link->SendKuafuData(id, body);
      link->DelPlayer(id);
      OutDataLogF(">>>Kuafu step 4 %s: late, the trip is not made", p.NameCopy().c_str());
      return true;
    }
  }
  OutDebugLogF(">>>Kuafu step 4 %s", p.NameCopy().c_str());
  const std::string json = KuafuNoticeJson(p);
  p.m_boKuafu = true;
  p.SendAbility(true);
  p.m_boWainKuafu = false;
  side->SendKuafu(p, MakeDefaultMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0), EncodeString(json));
  side->SendAbilToKuafu(p);
  side->SendKuafuAdvAbil(p);
  // The extras of the traveller's items, for the item views there.
  std::string sExtras;
  std::int32_t nExtrasZip = 0;
  if (GetKuafuItemAdvAbil(p, sExtras, nExtrasZip))
    side->SendKuafu(p, MakeDefaultMsg(GM_KUAFU_ITEMADVABIL, nExtrasZip, 0, 0, 0), sExtras);
  p.SendDefMessage(SM_KUAFU_END, 0, 0, 0, 0, {});
  return true;
}

// The money kind a gold pile's report adds to.
constexpr std::int32_t kKuafuGoldMoney = 1;

bool KuafuIsPickUpReport(const std::uint8_t* Buffer, std::int32_t nMsgLen) {
  if (nMsgLen < static_cast<std::int32_t>(sizeof(TDefaultMessage))) return false;
  const std::int32_t ident = LoadHead<TDefaultMessage>(Buffer).Ident;
  return ident == MG_KUAFU_PICKUP || ident == MG_KUAFU_PICKUPGOLD;
}

// The coded text behind the head of a report.
std::string_view KuafuReportText(const std::uint8_t* Buffer, std::int32_t nMsgLen) {
  return KuafuInZeroText(Buffer + sizeof(TDefaultMessage), static_cast<std::size_t>(nMsgLen) - sizeof(TDefaultMessage));
}

// An item report that came before under the id (by its item's key): a
// repeat moves nothing. Logged.
bool KuafuRepeatedPickUp(TKuaFu& link, std::int32_t nID, const TUserItem& item, const std::string& sWho) {
  if (link.NotePickUp(nID, item.MakeIndexEx())) return false;
  OutErrorLogF("[TKuaFu] pick-up report of item %s for id %d (%s) came again; the repeat is dropped",
               item.MakeIndexEx().c_str(), nID, sWho.c_str());
  return true;
}

// A report for a traveller: an item report that came before is dropped
// (one that does not read goes on to the player's handler, which says so).
bool KuafuNewPickUp(TKuaFu& link, std::int32_t nID, const std::uint8_t* Buffer, std::int32_t nMsgLen,
                    const std::string& sWho) {
  const TDefaultMessage dm = LoadHead<TDefaultMessage>(Buffer);
  if (dm.Ident != MG_KUAFU_PICKUP) return true;
  const std::unique_ptr<TUserItem> item = KuafuPickItemOf(KuafuReportText(Buffer, nMsgLen), dm.Tag, sWho, false);
  return !item || !KuafuRepeatedPickUp(link, nID, *item, sWho);
}

// A pick-up report of a trip that no traveller holds any more. The item,
// gold and currencies go by mail to its user id, whether the player is
// still here or not: the mail table is the one store that takes them (a
// hand-over into the bag would live in memory until the record's next
// save). Only an id nobody travelled under drops it.
void KuafuPickUpAfterTrip(TKuaFu& link, std::int32_t nID, const std::uint8_t* Buffer, std::int32_t nMsgLen) {
  const TDefaultMessage dm = LoadHead<TDefaultMessage>(Buffer);
  TKuafuEndedTrip trip;
  if (!link.EndedTrip(nID, trip)) {
    OutErrorLogF("[TKuaFu] pick-up report %d for id %d dropped: no trip is known under it", dm.Ident, nID);
    return;
  }
  auto mailMoney = [&](std::int32_t nKind, std::int64_t nCount) {
    if (nCount <= 0) return;
    if (MailMoneyToUser(trip.sUserID, nKind, nCount, kBagFullMailId)) {
      OutDataLogF("[TKuaFu] %lld of money %d picked up on the cross server by %s mailed: its trip has ended",
                  static_cast<long long>(nCount), nKind, trip.sCharName.c_str());
      return;
    }
    OutErrorLogF("[TKuaFu] %lld of money %d picked up on the cross server by %s (%s) after its trip could not be "
                 "mailed",
                 static_cast<long long>(nCount), nKind, trip.sCharName.c_str(), trip.sUserID.c_str());
  };
  if (dm.Ident == MG_KUAFU_PICKUPGOLD) {
    mailMoney(kKuafuGoldMoney, dm.Recog);
    return;
  }
  const std::unique_ptr<TUserItem> item = KuafuPickItemOf(KuafuReportText(Buffer, nMsgLen), dm.Tag, trip.sCharName);
  if (!item || KuafuRepeatedPickUp(link, nID, *item, trip.sCharName)) return;
  const TItem* std = StdItemOf(item->GetwIndex());
  if (std == nullptr) return;
  if (std->nIdx <= 99) {
    mailMoney(std->nIdx, std::max(item->GetnOverLap(), 0));
    return;
  }
  std::unique_ptr<TUserItem> copy = KuafuHomeCopy(*item, trip.sAccount);
  const std::string key = copy->MakeIndexEx();
  if (MailItemToUser(trip.sUserID, trip.sCharName, *copy, *std, kBagFullMailId)) {
    OutDataLogF("[TKuaFu] item %d (%s) picked up on the cross server by %s mailed: its trip has ended", std->nIdx,
                key.c_str(), trip.sCharName.c_str());
    return;
  }
  OutErrorLog("[TKuaFu] item picked up on the cross server by " + trip.sCharName + " (" + trip.sUserID +
              ") after its trip could not be mailed: " + key + " " + UserItemAsString(copy.get(), true));
}

}  // namespace

std::string KuafuNoticeJson(TPlayObject& p) {
  nlohmann::ordered_json j;
  ICreatureGuild* g = p.m_MyGuild;
  j["guildname"] = g ? g->GuildName() : std::string();
  j["rankno"] = g ? g->GetUserRank(p.m_sUserID) : 0;
  j["guildid"] = g ? g->GuildID() : std::string();
  j["relevel"] = p.m_btReLevel;
  const TPlaySocialHooks& social = PlaySocialHooks();
  j["groupowner"] = social.GroupOwnerName ? social.GroupOwnerName(p) : std::string();
  j["Setup"] = std::to_string(p.m_SysVal[0]);
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void InstallKuafuPlayerRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_KUAFU_SENDLOGIN, "RM_KUAFU_SENDLOGIN", &KuafuRowSendLogin);
    RegisterPlayOperate(RM_KUAFU_NOTICE, "RM_KUAFU_NOTICE", &KuafuRowNotice);
    RegisterPlayOperate(RM_KUAFU_PKPOINT, "RM_KUAFU_PKPOINT", &KuafuRowPkPoint);
    RegisterPlayOperate(RM_KUAFU_ATTACKMODE, "RM_KUAFU_ATTACKMODE", &KuafuRowAttackMode);
    RegisterPlayOperate(RM_KUAFU_FIGHTFLAG, "RM_KUAFU_FIGHTFLAG", &KuafuRowFightFlag);
    RegisterPlayOperate(RM_KUAFU_MAGICTRAIN, "RM_KUAFU_MAGICTRAIN", &KuafuRowMagicTrain);
    RegisterPlayOperate(RM_KUAFU_POSITION, "RM_KUAFU_POSITION", &KuafuRowPosition);
    RegisterPlayOperate(RM_KUAFU_REALIVE, "RM_KUAFU_REALIVE", &KuafuRowRealive);
    RegisterPlayOperate(RM_KUAFU_KILLER, "RM_KUAFU_KILLER", &KuafuRowKiller);
  });
}

void ProcessMakeSocketStr(TKuaFu& link, std::int32_t nSocket, std::int32_t /*nIndex*/, const std::uint8_t* Buffer,
                          std::int32_t nMsgLen) {
  const bool pickUp = KuafuIsPickUpReport(Buffer, nMsgLen);
  TPlayObject* p = link.GetPlayer(nSocket);
  if (p != nullptr && p->m_boGhost) {
    link.DelPlayer(nSocket);
    p = nullptr;
  }
  if (p == nullptr) {
    // No traveller under the id (the home server ended the trip, or its
    // player left): what the player picked up there just before still
    // reaches it; the rest of what comes for the id is dropped.
    if (pickUp) KuafuPickUpAfterTrip(link, nSocket, Buffer, nMsgLen);
    return;
  }
  if (pickUp && !KuafuNewPickUp(link, nSocket, Buffer, nMsgLen, p->NameCopy())) return;
  if (nMsgLen < 0) {
    const std::size_t n = static_cast<std::size_t>(-static_cast<std::int64_t>(nMsgLen));
    p->SendSocket(nullptr, GbkToUtf8(KuafuInZeroText(Buffer, n)));
    return;
  }
  if (nMsgLen < static_cast<std::int32_t>(sizeof(TDefaultMessage))) return;
  const TDefaultMessage dm = LoadHead<TDefaultMessage>(Buffer);
  try {
    const std::uint8_t* rest = Buffer + sizeof(TDefaultMessage);
    const std::size_t restLen = static_cast<std::size_t>(nMsgLen) - sizeof(TDefaultMessage);
    const std::string_view coded = KuafuInZeroText(rest, restLen);
    if (dm.Ident == MS_KUAFU_MAGICHEAL) {
      p->Msg().SendDelayMsg(p, RM_MAGHEALING, 0, dm.Recog, 0, 0, DeCodeString(coded), 300);
      return;
    }
    if (const TKuafuInRow* r = KuafuInRow(dm.Ident)) {
      if (r->nIdent == SM_SENDNOTICE) {
        p->QueueMsg(RM_KUAFU_NOTICE, nSocket, 0, 0, 0, {}, 0);
        return;
      }
      KuafuInQueue(*p, *r, dm, coded);
      return;
    }
    p->Msg().SendBuff(&dm, rest, static_cast<int>(restLen));
  } catch (const std::exception&) {
    OutErrorLogF("TRecMsgThread.ProcessMakeSocketStr Error:%d", dm.Ident);
  }
}

int ProcessRefMsg(const TKuafuLinkEnv& env, const std::uint8_t* Buffer, std::int32_t nMsgLen) {
  if (Buffer == nullptr || nMsgLen < 1) return 0;
  const std::string_view s(reinterpret_cast<const char*>(Buffer), static_cast<std::size_t>(nMsgLen) - 1);
  if (s.size() < kKuafuRefHeadChars) {
    OutErrorLogF("[TKuaFu] refresh message of %zu bytes dropped: shorter than its head", s.size());
    return 0;
  }
  const std::string_view head = s.substr(0, kKuafuRefHeadChars);
  const std::string_view data = s.substr(kKuafuRefHeadChars);
  const std::size_t slash = data.find('/');
  const std::string_view body = data.substr(0, slash == std::string_view::npos ? data.size() : slash);
  std::string_view targets = slash == std::string_view::npos ? std::string_view() : data.substr(slash);
  int sent = 0;
  while (!targets.empty()) {
    while (!targets.empty() && targets.front() == '/') targets.remove_prefix(1);
    const std::size_t end = targets.find('/');
    const std::string_view target = targets.substr(0, end);
    targets = end == std::string_view::npos ? std::string_view() : targets.substr(end);
    if (target.empty()) continue;
    const std::size_t colon = target.find(':');
    const std::string_view sock = target.substr(0, colon);
    const std::string_view gate = colon == std::string_view::npos ? std::string_view() : target.substr(colon + 1);
    const std::int32_t nSock = StrToIntDef(sock, -1);
    const std::int32_t nGate = StrToIntDef(gate, -1);
    if (nSock < 0 || nGate < 0) continue;
    std::string t;
    t.reserve(head.size() + body.size() + 1 + sock.size() + 1);
    t.append(head).append(body).append("/").append(sock);
    t.push_back('\0');
    std::string frame = MakeGateFrame(static_cast<std::uint16_t>(GM_SENDREFMSG), 0, 0, 0, t);
    if (env.AddGateBuffer && env.AddGateBuffer(nGate, std::move(frame))) {
      ++sent;
    } else {
      OutErrorLogF("[TKuaFu] refresh message for gate %d dropped: no such gate", nGate);
    }
  }
  return sent;
}

void KuafuDispatchFrame(TKuaFu& link, const TMsgHeader& head, const std::uint8_t* body, std::size_t len) {
  const TKuafuLinkEnv& env = link.Env();
  switch (head.wIdent) {
    case GM_DATA:
      ProcessMakeSocketStr(link, head.nSocket, head.wGSocketIdx, body, head.nLength);
      return;
    case GM_SERVERUSERINDEX:
      link.ServerUserIndex(head.nSocket, head.wUserListIndex);
      return;
    case GM_DATA_SYS_KUAFU:
      if (env.SendKuafuSysMsg)
        env.SendKuafuSysMsg(std::string_view(reinterpret_cast<const char*>(body), len));
      return;
    case GM_SENDMSG:
      if (env.SendKuafuWorldMsg) {
        std::string frame(sizeof(TMsgHeader), '\0');
        StoreHead(frame.data(), head);
        frame.append(reinterpret_cast<const char*>(body), len);
        env.SendKuafuWorldMsg(frame);
      }
      return;
    case GM_SENDREFMSG:
      ProcessRefMsg(env, body, head.nLength);
      return;
    case GM_CHECKSERVER:
    case GM_DATA_GROBAL:
    default:
      return;  // skipped by its length
  }
}

}  // namespace quarn

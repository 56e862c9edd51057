// Messages to players (system, centre, moving, top-board and positioned
// lines, the timed message, raw Lua messages, notices, system mail, the
// filter and red-point switches) and the task panel.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/ItemManager.h"
#include "lua/world/ClientFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptPay.h"
#include "player/items/PlayItemUtil.h"
#include "player/PlayTimedScript.h"
#include "script/actions/UiActions.h"
#include "script/npc/MyLua.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

// The least delay of a timed message.
constexpr std::int64_t kMsgMinDelayMs = 1000;
constexpr std::int64_t kMsgMsPerSecond = 1000;
// Client types of the JSON system lines.
constexpr int kMsgTypeMove = 5, kMsgTypeCenter = 6, kMsgTypeTopBoard = 8, kMsgTypeCustom = 10,
              kMsgTypeNew = 13, kMsgTypeTimed = 14;
// The sender name of system mail.
constexpr const char* kMsgMailSender = "系统";
// A hero's notice to itself reaches its master with this before the text.
constexpr const char* kMsgHeroPrefix = "(英雄)";
// Task texts are script arguments 3 to 12.
constexpr int kMsgTaskTexts = 10;

using TAudienceRow = std::pair<std::int64_t, TLuaAudience>;

// Compact JSON on one line, with non-ASCII text left as UTF-8. The replace handler matters because
// script text may hold invalid UTF-8: the default handler would throw, while this one puts a
// replacement character in its place. The ordered type keeps the keys in the order the callers add
// them.
std::string MsgJson(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The audience a mode selects in a function's table.
std::optional<TLuaAudience> MsgAudienceOf(std::initializer_list<TAudienceRow> table, std::int64_t mode) {
  for (const TAudienceRow& r : table)
    if (r.first == mode) return r.second;
  // A mode missing from the table selects nobody, and the callers then send nothing.
  return std::nullopt;
}

// Argument 1 as a player object; nullptr (logged by the resolver) when none.
TPlayObject* MsgPlayer(TMyLua& lua, lua_State* L, const char* sFunc) {
  TBaseObject* c = GetBaseObj(lua, L, sFunc);
  // A creature that is not a player object also ends as nullptr through the cast.
  return c ? dynamic_cast<TPlayObject*>(c) : nullptr;
}

// Every tag (letters case-blind) replaced by the value.
std::string MsgReplaceTag(const std::string& text, char letter, const std::string& value) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The letter must be passed in lower case, since only the text's side is lowered. With 's' and
    // the value Bob, "Hi %S" becomes "Hi Bob"; a '%' at the very end or before another letter is
    // copied unchanged. The inserted value is not scanned again within this call.
    if (text[i] == '%' && i + 1 < text.size() &&
        std::tolower(static_cast<unsigned char>(text[i + 1])) == letter) {
      out += value;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A whole decimal integer (optional sign); nullopt otherwise.
std::optional<std::int64_t> MsgNumber(const std::string& s) {
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars accepts a minus but no plus, so a leading plus is skipped by hand: "+5" gives 5.
  if (b != e && *b == '+') ++b;
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(b, e, v);
  // The whole text must be used up and fit 64 bits: "12a", "", "+" and an overflowing number all
  // give nullopt, so callers can tell "not a number" from 0.
  if (b == e || ec != std::errc() || ptr != e) return std::nullopt;
  return v;
}

bool MsgWorld(std::int32_t wIdent, const std::string& body) {
  auto w = LuaHostWorld();
  // The world hooks are optional; one that is not set is reported through LuaHostWorldMissing and
  // the send is skipped.
  if (!w->WorldBody) {
    LuaHostWorldMissing("world send");
    return false;
  }
  w->WorldBody(wIdent, body);
  return true;
}

// Shared body of the four task calls, which differ only in nState: 0 pick, 1 change, 2 complete, 3
// delete. Argument 2 is passed as the first value of SendNewTaskInfo, cut to 32 bits.
void MsgTask(TMyLua& lua, lua_State* L, const char* sFunc, std::int32_t nState) {
  TBaseObject* c = GetBaseObj(lua, L, sFunc);
  // Being a TPlayObject is not enough here: the object must also pass CheckPlayer, or the call
  // does nothing.
  auto* p = c && c->CheckPlayer() ? dynamic_cast<TPlayObject*>(c) : nullptr;
  if (!p) return;
  std::vector<std::string> texts;
  texts.reserve(kMsgTaskTexts);
  // All ten texts are read and passed on, so the list has a fixed length whatever the script
  // supplied.
  for (int i = 0; i < kMsgTaskTexts; ++i) texts.push_back(LuaArgText(L, 3 + i));
  p->SendNewTaskInfo(static_cast<std::int32_t>(LuaArgInt(L, 2)), nState, texts);
}

}  // namespace

bool SendToAudience(TLuaAudience who, TPlayObject* p, const std::string& body) {
  // World is handled before the null check because it needs no player; p may be nullptr for this
  // audience alone.
  if (who == TLuaAudience::World) return MsgWorld(SM_SYSMESSAGE, body);
  if (!p) return false;
  switch (who) {
    case TLuaAudience::Player: p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, body); break;
    case TLuaAudience::Map:
      // A player without a map, or a map without a play manager, means no line is sent; the guild
      // and group cases likewise do nothing when the social sender is absent. The result is still
      // true, so true does not prove that a line went out.
      if (TPlayManager* pm = p->m_PEnvir ? PlayManageOf(p->m_PEnvir) : nullptr)
        pm->SendBaroadCast(SM_SYSMESSAGE, 0, 0, 0, 0, body);
      break;
    case TLuaAudience::Guild:
      if (IUiSocialSends* s = UiSocialSends()) s->SendGuildText(*p, body);
      break;
    case TLuaAudience::Group:
      if (IUiSocialSends* s = UiSocialSends()) s->SendGroupText(*p, body);
      break;
    case TLuaAudience::World: break;
  }
  return true;
}

// Turns "item#count#bind" entries joined by '&' into a JSON array. For example, "100#2#1&200#3"
// gives Count 2, Index 100, Bind 1 and then Count 3, Index 200, Bind 1, the second entry taking
// over the bind of the first. An empty string or one with no usable entry gives an empty array.
std::string MailAttachmentJson(const std::string& sItems) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  // Declared outside the loop so that its value carries from one entry to the next; it is 0 until
  // an entry supplies a number.
  std::int64_t bind = 0;
  std::size_t from = 0;
  // The test is <= so that an empty last entry is still visited; from then becomes size + 1 and
  // the loop ends.
  while (from <= sItems.size()) {
    std::size_t amp = sItems.find('&', from);
    if (amp == std::string::npos) amp = sItems.size();
    const std::string entry = sItems.substr(from, amp - from);
    from = amp + 1;
    std::vector<std::string> f;
    std::size_t pos = 0;
    for (;;) {
      const std::size_t hash = entry.find('#', pos);
      f.push_back(entry.substr(pos, hash == std::string::npos ? std::string::npos : hash - pos));
      if (hash == std::string::npos) break;
      pos = hash + 1;
    }
    // Short entries are padded with empty fields so that f[1] and f[2] can be read; extra fields
    // stay and are ignored.
    f.resize(std::max<std::size_t>(f.size(), 3));
    std::int64_t index = 0;
    // A first field that is a whole number is taken as the item index itself; otherwise it is
    // looked up as an item name. An item whose name is all digits therefore cannot be reached by
    // name.
    if (auto n = MsgNumber(f[0]))
      index = *n;
    else if (TItemMagange* items = ItemManager())
      index = items->GetStdItemIdx(f[0]);
    const std::int64_t count = MsgNumber(f[1]).value_or(-1);
    if (auto b = MsgNumber(f[2])) bind = *b;  // else the entry before's stays
    // Entries with a missing or non-positive count, or no valid index, are left out. The bind was
    // read before this test, so even a skipped entry can set it for those after it.
    if (count < 1 || index <= 0) continue;
    nlohmann::ordered_json e;
    e["Count"] = count;
    e["Index"] = index;
    e["Bind"] = bind;
    out.push_back(std::move(e));
  }
  return MsgJson(out);
}

int SendMsg(TMyLua& lua, lua_State* L) {
  const std::int64_t kind = LuaArgInt(L, 2);
  const std::string text = LuaArgText(L, 3);
  // The world line goes out before argument 1 is resolved, so this kind works without a player;
  // the others need one.
  if (kind == 2) return (MsgWorld(SM_SYSMESSAGE, text), 0);
  auto who = MsgAudienceOf({{1, TLuaAudience::Player}, {3, TLuaAudience::Guild}, {4, TLuaAudience::Map},
                            {5, TLuaAudience::Group}},
                           kind);
  if (!who) return 0;
  if (TPlayObject* p = MsgPlayer(lua, L, "SendMsg")) SendToAudience(*who, p, text);
  return 0;
}

int SendMsgNew(TMyLua& lua, lua_State* L) {
  nlohmann::ordered_json j;
  j["Type"] = kMsgTypeNew;
  j["FColor"] = LuaArgInt(L, 2);
  j["BColor"] = LuaArgInt(L, 3);
  j["Msg"] = LuaArgText(L, 4);
  j["time"] = LuaArgInt(L, 6);
  const std::int64_t mode = LuaArgInt(L, 5);
  // World mode needs no player here either. Mode numbers are particular to each function: guild is
  // 2 in this one but 3 in SendMsg, so the tables cannot be shared.
  if (mode == 1) return (MsgWorld(SM_SYSMESSAGE, MsgJson(j)), 0);
  auto who = MsgAudienceOf({{0, TLuaAudience::Player}, {2, TLuaAudience::Guild}, {3, TLuaAudience::Map},
                            {4, TLuaAudience::Group}},
                           mode);
  if (!who) return 0;
  if (TPlayObject* p = MsgPlayer(lua, L, "SendMsgNew")) SendToAudience(*who, p, MsgJson(j));
  return 0;
}

int SendMoveMsg(TMyLua& lua, lua_State* L) {
  // The player is resolved first, so unlike SendMsg even the world mode does nothing without one.
  TPlayObject* p = MsgPlayer(lua, L, "SendMoveMsg");
  if (!p) return 0;
  auto who = MsgAudienceOf({{0, TLuaAudience::Player}, {1, TLuaAudience::World}, {2, TLuaAudience::Guild},
                            {3, TLuaAudience::Map}, {4, TLuaAudience::Group}},
                           LuaArgInt(L, 2));
  if (!who) return 0;
  nlohmann::ordered_json j;
  j["FColor"] = LuaArgInt(L, 3);
  j["BColor"] = LuaArgInt(L, 4);
  j["Y"] = LuaArgInt(L, 5);
  j["Count"] = LuaArgInt(L, 6);
  j["Msg"] = LuaArgText(L, 7);
  j["Type"] = kMsgTypeMove;
  SendToAudience(*who, p, MsgJson(j));
  return 0;
}

int SendCenterMsg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = MsgPlayer(lua, L, "SendCenterMsg");
  if (!p) return 0;
  nlohmann::ordered_json j;
  j["Type"] = kMsgTypeCenter;
  j["FColor"] = LuaArgInt(L, 2);
  j["BColor"] = LuaArgInt(L, 3);
  j["Msg"] = LuaArgText(L, 4);
  j["Time"] = LuaArgInt(L, 6);
  const std::string label = LuaArgText(L, 7);
  // The label is added only when it starts with '@'; otherwise the key is absent from the JSON,
  // not empty.
  if (!label.empty() && label[0] == '@') j["Label"] = label;
  const std::string body = MsgJson(j);
  // The mode is read as text, so anything that is not a whole number falls back to 0, the player
  // alone.
  const std::int64_t mode = MsgNumber(LuaArgText(L, 5)).value_or(0);
  // Mode 5 also goes to the player alone, but sends SM_CLEARDELAYGOTO ahead of the new line.
  if (mode == 5) {
    p->SendDefMessage(SM_CLEARDELAYGOTO, 0, 0, 0, 0, {});
    SendToAudience(TLuaAudience::Player, p, body);
    return 0;
  }
  auto who = MsgAudienceOf({{0, TLuaAudience::Player}, {1, TLuaAudience::World}, {2, TLuaAudience::Guild},
                            {4, TLuaAudience::Map}, {7, TLuaAudience::Group}},
                           mode);
  if (who) SendToAudience(*who, p, body);
  return 0;
}

int SendTopChatBoardMsg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = MsgPlayer(lua, L, "SendTopChatBoardMsg");
  if (!p) return 0;
  const std::int64_t mode = LuaArgInt(L, 2);
  const auto fc = static_cast<int>(LuaArgInt(L, 3)), bc = static_cast<int>(LuaArgInt(L, 4));
  const auto time = static_cast<int>(LuaArgInt(L, 5));
  const std::string text = LuaArgText(L, 6);
  const auto kind = static_cast<int>(LuaArgInt(L, 7));
  // Mode 0 goes to the whole world through its own hook with separate values instead of JSON. Only
  // this mode replaces %s with the player's name; the others send the text as written.
  if (mode == 0) {
    auto w = LuaHostWorld();
    if (!w->WorldTopChat) {
      LuaHostWorldMissing("top board send");
      return 0;
    }
    const std::string board = MsgReplaceTag(text, 's', p->m_sCharName);
    // The sender's name and ID go along for kind 0 only. In the JSON modes below the rule differs:
    // there they are blank for kind 1 and filled for every other kind.
    if (kind == 0)
      w->WorldTopChat(board, fc, bc, time, p->m_sCharName, p->m_sUserID, kind);
    else
      w->WorldTopChat(board, fc, bc, time, {}, {}, kind);
    return 0;
  }
  auto who = MsgAudienceOf({{1, TLuaAudience::Player}, {2, TLuaAudience::Guild}, {3, TLuaAudience::Map},
                            {4, TLuaAudience::Group}},
                           mode);
  if (!who) return 0;
  nlohmann::ordered_json j;
  j["Msg"] = text;
  j["FColor"] = fc;
  j["BColor"] = bc;
  j["SendName"] = kind == 1 ? std::string() : p->m_sCharName;
  j["SendId"] = kind == 1 ? std::string() : p->m_sUserID;
  j["Type"] = kMsgTypeTopBoard;
  j["Time"] = time;
  SendToAudience(*who, p, MsgJson(j));
  return 0;
}

int SendCustomMsg(TMyLua& lua, lua_State* L) {
  const std::int64_t kind = LuaArgInt(L, 2);
  const std::string text = LuaArgText(L, 3);
  const auto fc = static_cast<int>(LuaArgInt(L, 4)), bc = static_cast<int>(LuaArgInt(L, 5));
  const auto x = static_cast<int>(LuaArgInt(L, 6)), y = static_cast<int>(LuaArgInt(L, 7));
  auto w = LuaHostWorld();
  // Kind 0 needs no player and passes no map name; kind 4 below uses the same hook with the name
  // of the player's map.
  if (kind == 0) {
    if (w->WorldCustomMsg)
      w->WorldCustomMsg(text, fc, bc, x, y, {});
    else
      LuaHostWorldMissing("positioned text send");
    return 0;
  }
  // Refused before the player is resolved, so an unknown kind does not reach the resolver.
  if (kind < 1 || kind > 4) return 0;
  TPlayObject* p = MsgPlayer(lua, L, "SendCustomMsg");
  if (!p) return 0;
  switch (kind) {
    case 1: p->SendCustomMsg(text, fc, bc, x, y); break;
    case 2:
      if (IUiSocialSends* s = UiSocialSends()) s->SendGroupCustomMsg(*p, text, fc, bc, x, y);
      break;
    case 3:
      if (IUiSocialSends* s = UiSocialSends()) s->SendGuildCustomMsg(*p, text, fc, bc, x, y);
      break;
    case 4:
      if (w->WorldCustomMsg)
        w->WorldCustomMsg(text, fc, bc, x, y, p->m_sMapName);
      else
        LuaHostWorldMissing("positioned text send");
      break;
    default: break;
  }
  return 0;
}

int SendDelayMsg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = MsgPlayer(lua, L, "SendDelayMsg");
  if (!p) return 0;
  const std::int64_t seconds = LuaArgInt(L, 3);
  // Zero or negative seconds still wait one second: 0 gives 1000 ms and 5 gives 5000 ms. The
  // client is sent the seconds as the script gave them, without this minimum.
  const std::int64_t ms = std::max(seconds * kMsgMsPerSecond, kMsgMinDelayMs);
  p->m_nTimeTick = GetTickCount64() + static_cast<Tick>(ms);
  p->m_boChangeMapClaer = LuaArgInt(L, 5) > 0;
  p->m_sTimeMsgLabel = LuaArgText(L, 6);
  // The NPC index of the running script is kept beside the label, so both are at hand when the
  // time is up.
  p->m_TimeMsgNpc = lua.NpcIdx;
  nlohmann::ordered_json j;
  j["Type"] = kMsgTypeTimed;
  j["Msg"] = LuaArgText(L, 2);
  j["FColor"] = LuaArgInt(L, 4);
  j["Time"] = seconds;
  j["X"] = LuaArgInt(L, 7);
  j["isDelete"] = p->m_boChangeMapClaer;
  p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, MsgJson(j));
  // Raised last, after the deadline, label and NPC are filled in, so the flag does not stand over
  // values from an earlier message.
  p->m_boTimeMsg = true;
  return 0;
}

int GuildNoticeMsg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = MsgPlayer(lua, L, "GuildNoticeMsg");
  if (!p) return 0;
  const auto fc = static_cast<int>(LuaArgInt(L, 2)), bc = static_cast<int>(LuaArgInt(L, 3));
  std::string text = MsgReplaceTag(LuaArgText(L, 4), 's', p->m_sCharName);
  // %m is replaced only while the player is on a map; otherwise the tag stays in the text.
  if (p->m_PEnvir) text = MsgReplaceTag(text, 'm', p->m_PEnvir->sMapDesc);
  std::string who = LuaArgText(L, 5);
  // The target word is matched in any letter case. Whatever is not SELF, GROUP or MAP, an empty
  // word included, goes to the world.
  std::transform(who.begin(), who.end(), who.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  // Builds the JSON for the SELF and GROUP targets. The sender is the calling object, so a line
  // passed to a hero's master still carries the hero's name and ID.
  auto lineOf = [&](const std::string& msg) {
    nlohmann::ordered_json j;
    j["Msg"] = msg;
    j["FColor"] = fc;
    j["BColor"] = bc;
    j["Type"] = 0;
    j["SendName"] = p->m_sCharName;
    j["SendId"] = p->m_sUserID;
    return MsgJson(j);
  };
  auto w = LuaHostWorld();
  if (who == "SELF") {
    TPlayObject* target = p;
    std::string msg = text;
    // A hero's line goes to its master instead; with no valid master nothing is sent.
    if (p->CheckHero()) {
      target = p->m_Master ? dynamic_cast<TPlayObject*>(p->m_Master.Get()) : nullptr;
      msg = kMsgHeroPrefix + text;
    }
    if (target && ValidCret(target)) target->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, lineOf(msg));
  } else if (who == "GROUP") {
    SendToAudience(TLuaAudience::Group, p, lineOf(text));
  } else if (who == "MAP") {
    if (w->MapLine)
      w->MapLine(text, fc, bc, p->m_sMapName, p->m_sCharName, p->m_sUserID);
    else
      LuaHostWorldMissing("map line send");
  } else {
    if (w->WorldLine)
      w->WorldLine(text, fc, bc);
    else
      LuaHostWorldMissing("world line send");
  }
  return 0;
}

// Needs no player, only a map name; the text goes out as given, without JSON around it. An unknown
// map or an empty text ends the call quietly.
int SendMapMsg(TMyLua&, lua_State* L) {
  const std::string map = LuaArgText(L, 1), text = LuaArgText(L, 2);
  if (map.empty() || text.empty()) return 0;
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps ? maps->FindMap(map) : nullptr;
  if (!e) return 0;
  if (TPlayManager* pm = PlayManageOf(e)) pm->SendBaroadCast(SM_SYSMESSAGE, 0, 0, 0, 0, text);
  return 0;
}

int SendLuaMsg(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = MsgPlayer(lua, L, "SendLuaMsg"))
    p->SendDefMessage(SM_LUAMSG, LuaArgInt(L, 2), LuaArgInt(L, 3), LuaArgInt(L, 4), LuaArgInt(L, 5),
                      LuaArgText(L, 6));
  return 0;
}

int SendRefLuaMsg(TMyLua& lua, lua_State* L) {
  // Same argument order as SendLuaMsg, but sent as RM_LUAMSG through the object's SendRefMsg and
  // not straight to the one client.
  if (TPlayObject* p = MsgPlayer(lua, L, "SendRefLuaMsg"))
    p->uMsg->SendRefMsg(RM_LUAMSG, LuaArgInt(L, 2), LuaArgInt(L, 3), LuaArgInt(L, 4), LuaArgInt(L, 5),
                        LuaArgText(L, 6));
  return 0;
}

int FilterGlobalMsg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "FilterGlobalMsg");
  if (!p) return 0;
  p->m_boFilterGlobalMsg = LuaArgInt(L, 2) > 0;
  // A counter, not a flag: each call raises it by one, even when the filter value did not change.
  ++p->m_boRefConfigToGate;
  return 0;
}

int SendRedVartoCLient(TMyLua& lua, lua_State* L) {
  // Nothing is sent here; the call only raises the flag.
  if (TPlayObject* p = GetPlayObj(lua, L, "SendRedVartoCLient")) p->m_boRedPointSendNow = true;
  return 0;
}

int SendMail(TMyLua&, lua_State* L) {
  // With nKuafuServer at 1 the call ends before any argument is read, and no mail is made.
  if (g_DataConfig.Get()->nKuafuServer == 1) return 0;
  auto w = LuaHostWorld();
  std::string receiver = LuaArgText(L, 1);
  // "#Bob" names a character: if the lookup finds Bob, the receiver becomes his user ID. If not,
  // the text is kept as written, '#' included.
  if (!receiver.empty() && receiver[0] == '#' && w->PlayerByName) {
    if (TPlayObject* online = w->PlayerByName(receiver.substr(1))) receiver = online->m_sUserID;
  }
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = static_cast<std::int32_t>(LuaArgInt(L, 2));
  mail->sSendName = kMsgMailSender;
  mail->sUserID = receiver;
  mail->sLable = LuaArgText(L, 3);
  mail->sMemo = LuaArgText(L, 4);
  const std::string items = LuaArgText(L, 5);
  if (!items.empty()) mail->sItem = MailAttachmentJson(items);
  // Money the call took from a player before pays for the mail: it is a
  // move of that player's record (player/PlayScriptPay.h).
  if (TPlayObject* payer = ScriptPayer()) {
    // The mail and the payment are handed over in one call, and the return keeps the same mail
    // from also going through DeliverMail.
    MailFromRecord(*payer, std::move(mail), TakeScriptPayment(*payer));
    return 0;
  }
  if (!w->DeliverMail) {
    LuaHostWorldMissing("mail sender (the mail is dropped)");
    return 0;
  }
  w->DeliverMail(std::move(mail));
  return 0;
}

int NewPickTask(TMyLua& lua, lua_State* L) {
  MsgTask(lua, L, "NewPickTask", 0);
  return 0;
}

int NewChangeTask(TMyLua& lua, lua_State* L) {
  MsgTask(lua, L, "NewChangeTask", 1);
  return 0;
}

int NewCompleteTask(TMyLua& lua, lua_State* L) {
  MsgTask(lua, L, "NewCompleteTask", 2);
  return 0;
}

int NewDeleteTask(TMyLua& lua, lua_State* L) {
  MsgTask(lua, L, "NewDeleteTask", 3);
  return 0;
}

int TaskTopShow(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = GetPlayObj(lua, L, "TaskTopShow"))
    p->SendDefMessage(SM_TASKTOPSHOW, 0, LuaArgInt(L, 2), 0, 0, {});
  return 0;
}

}  // namespace quarn::luahost

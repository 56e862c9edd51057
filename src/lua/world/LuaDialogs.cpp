// NPC dialogs and client panels: the page, the message box, links and web
// pages, the upgrade dialog, the progress bar, merchants' pages and guides,
// buttons, icons, sounds, client switches and the NPC message table.
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "lua/world/ClientFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "script/actions/UiActions.h"
#include "script/npc/MerchantThreads.h"
#include "script/npc/MyLua.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"

namespace quarn::luahost {

namespace {

// The icon slots a script may write (slot 10 is the system's).
constexpr std::int64_t kDialogIconSlots = 10;
// The longest icon effect source, in GBK bytes.
constexpr std::size_t kDialogIconSrcMax = 50;
// Client switches a script may set: bits 0 to 5 of the first system word.
constexpr std::int64_t kDialogClientSwitches = 6;
// Bit 6 (value 64) shares the word with the switches but lies just past bits 0 to 5, so
// ClientSWITCH cannot change it; ClientShowFashion does.
constexpr std::uint32_t kDialogFashionBit = 1u << 6;
// SM_NotifyClientConfig's tag for the fashion look.
constexpr std::int64_t kDialogFashionTag = 112;
// The guide follows a far merchant's move after this delay.
constexpr std::uint32_t kDialogGuideDelayMs = 300;
constexpr std::int32_t kDialogGuideTargetType = 100;
// RM_CDM_MAPMOVE's kind of a guided move.
constexpr std::int64_t kDialogGuideMoveKind = 1;

// The replace handler turns invalid UTF-8 from a script into the replacement character; by default
// dump would throw on it. The ordered type keeps the fields in the order they were added.
std::string DialogJson(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A player (type code 0): the dialogs act on player fields only.
TPlayObject* DialogPlayer(TMyLua& lua, lua_State* L, const char* sFunc) {
  TBaseObject* c = GetBaseObj(lua, L, sFunc);
  return c && c->CheckPlayer() ? dynamic_cast<TPlayObject*>(c) : nullptr;
}

// AddButton and DelButton must build the same key to find each other's entry. The separator keeps
// pairs apart: (1, 23) gives "1#23" and (12, 3) gives "12#3", which would otherwise both be "123".
std::string DialogButtonKey(std::int64_t index, std::int64_t subid) {
  return std::to_string(index) + "#" + std::to_string(subid);
}

// Strips spaces and control characters from both ends; a text of nothing else becomes empty. The
// unsigned cast matters where char is signed: bytes of 0x80 and above, as in Chinese text, would
// be negative and be cut off as blanks.
std::string DialogTrim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The guide message to a merchant, sent to the client as SM_MISSACT.
std::string DialogGuideJson(const TMerchantPlace& m) {
  nlohmann::ordered_json j;
  j["mapID"] = m.sMapName;
  j["x"] = m.nX;
  j["y"] = m.nY;
  j["targetType"] = kDialogGuideTargetType;
  j["targetIndex"] = nlohmann::ordered_json::array({m.nIdx});
  return DialogJson(j);
}

// The first live merchant of the list that `match` accepts; the list is
// walked under its lock (a reload changes it meanwhile otherwise).
template <class F>
TNormNpc* DialogFindMerchant(F&& match) {
  // Without registries the answer is the same as for no match: nullptr.
  TEngineRegistries* r = MonsterRegistries();
  if (!r) return nullptr;
  TNormNpc* found = nullptr;
  r->WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
    for (IEngineMerchant* em : list) {
      auto* n = dynamic_cast<TNormNpc*>(em);
      // The list may hold entries that are not NPCs, are no longer valid or are already ghosts.
      // They are skipped before match runs, so match can read the NPC's fields directly.
      if (!n || !ValidNpc(n) || n->MsgIsGhost()) continue;
      const int verdict = match(*n);  // 1 take it, 0 go on, -1 stop without it
      if (verdict == 0) continue;
      if (verdict > 0) found = n;
      break;
    }
  });
  return found;
}

// The queued text is GBK while SendDefMessage is given UTF-8 here, as the JSON builders in this
// file do, hence the conversion. OpenNPCShowEx queues the guide as RM_MISSACT and relies on this
// handler to get it to the client.
bool DialogOpMissAct(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_MISSACT, 0, 0, 0, 0, GbkToUtf8(m.sMsg));
  return false;
}

}  // namespace

void RegisterLuaClientOperates() { RegisterPlayOperate(RM_MISSACT, "RM_MISSACT", &DialogOpMissAct); }

int Say(TMyLua& lua, lua_State* L) {
  // Has its own handler so that a failure is logged as "TMyLua.Say;" with the current label. The
  // script continues and gets no value in either case.
  try {
    TPlayObject* p = DialogPlayer(lua, L, "Say");
    TNormNpc* npc = lua.NpcIdx;
    if (!p || !npc || !ValidNpc(npc)) return 0;
    const std::string text = LuaArgText(L, 2);
    // Kept on the player as the page he was last shown; MessageBox appends its button texts to it.
    p->m_NPCSayMsg = text;
    nlohmann::ordered_json j;
    j["UserID"] = npc->m_sUserID;
    j["index"] = npc->m_nIdx;
    j["Name"] = npc->m_sCharName;
    j["sMsg"] = text;
    // The page goes out as plain text in the ANSI code page, not coded.
    const std::string body = Utf8ToGbk(DialogJson(j));
    TDefaultMessage h = MakeDefaultMsg(SM_MERCHANTSAY, 0, 0, 0, 0);
    // The length counts bytes of the converted body, so it has to be taken after Utf8ToGbk: two
    // Chinese characters are 4 bytes in GBK but 6 in UTF-8.
    h.nLength = static_cast<std::int32_t>(body.size());
    p->SendSocket(&h, body);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("TMyLua.Say;%s", lua.GetCurLabel().c_str()), e);
  }
  return 0;
}

int MessageBox(TMyLua& lua, lua_State* L) {
  TPlayObject* p = DialogPlayer(lua, L, "MessageBox");
  TNormNpc* npc = lua.NpcIdx;
  if (!p || !npc) return 0;
  const std::string msg = LuaArgText(L, 2), b1 = LuaArgText(L, 3), b2 = LuaArgText(L, 4);
  // A box with no button text leaves the stored page alone. Otherwise each text goes on a line of
  // its own, and the first line is added even when only the second button has a text: "" and "No"
  // append "\r\n\r\nNo".
  if (!(b1 + b2).empty()) {
    p->m_NPCSayMsg += "\r\n" + b1;
    if (!b2.empty()) p->m_NPCSayMsg += "\r\n" + b2;
  }
  // SendMenuMsg takes a view of the NPC, not the NPC itself, so its id, index and map are copied
  // out first.
  TMerchantView v;
  v.sUserID = npc->m_sUserID;
  v.nIdx = npc->m_nIdx;
  v.envir = npc->m_PEnvir;
  p->SendMenuMsg(v, msg, b1, b2);
  return 0;
}

int OpenHyperLink(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "OpenHyperLink");
  auto* p = c ? dynamic_cast<TPlayObject*>(c) : nullptr;
  const std::int64_t id = LuaArgInt(L, 2);
  // Argument 2 has to be positive; for 0 or a negative number nothing is sent and no error is
  // raised.
  if (p && id > 0) p->SendDefMessage(SM_OPENHYPERLINK, id, LuaArgInt(L, 3), 0, 0, {});
  return 0;
}

int OpenWebSite(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "OpenWebSite");
  if (!p) return 0;
  nlohmann::ordered_json j;
  j["url"] = LuaArgText(L, 2);
  p->SendDefMessage(SM_OPENWEB, 0, 0, 0, 0, DialogJson(j));
  return 0;
}

int OpenUpGradeDlg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = DialogPlayer(lua, L, "OpenUpGradeDlg");
  if (!p) return 0;
  const std::string title = LuaArgText(L, 2);
  // Trimming only serves this test: a title of blanks opens nothing, while any other title is sent
  // with its blanks intact.
  if (DialogTrim(title).empty()) return 0;
  nlohmann::ordered_json j;
  j["Title"] = title;
  j["Flag"] = "4";
  j["UserID"] = p->m_sUserID;
  j["Recovery"] = 0;
  p->SendDefMessage(SM_OPENITEMBOX, 0, 0, 0, 0, DialogJson(j));
  return 0;
}

int ShowProgressBardlg(TMyLua& lua, lua_State* L) {
  TPlayObject* p = DialogPlayer(lua, L, "ShowProgressBardlg");
  if (!p) return 0;
  const std::int64_t seconds = LuaArgInt(L, 2);
  const std::int64_t dis = LuaArgInt(L, 5);
  // The state of the running bar is stored on the player before the client is told to start, so
  // the server has it when the client answers. A second call overwrites the bar in progress.
  p->m_boJump = true;
  // The server keeps the end as an absolute Unix time, the client gets the duration: at time 1000
  // with 5 seconds, 1005 is stored and "time": 5 is sent.
  p->m_nJumpTime = static_cast<decltype(p->m_nJumpTime)>(GetUnixTime() + seconds);
  p->m_sJumpSucc = LuaArgText(L, 3);
  p->m_btDisJump = static_cast<std::uint8_t>(dis & 0xFF);
  p->m_sJumpFail = LuaArgText(L, 6);
  p->m_btNoDisJump = static_cast<std::uint8_t>(LuaArgInt(L, 7) & 0xFF);
  // Records where the player stood when the bar started, map and coordinates together.
  p->m_pBarMap = p->m_PEnvir;
  p->m_pBarMapX = p->m_nCurrX;
  p->m_pBarMapY = p->m_nCurrY;
  nlohmann::ordered_json j;
  // Only the displayed text passes through ProgressBarText; arguments 3 and 6 are stored as given.
  j["msg"] = ProgressBarText(LuaArgText(L, 4));
  j["time"] = seconds;
  j["dis"] = dis;
  p->SendDefMessage(SM_STARTOPENBOX, 0, 0, 0, 0, DialogJson(j));
  return 0;
}

int OpenNPCShow(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "OpenNPCShow");
  if (!p) return 0;
  const std::int64_t idx = LuaArgInt(L, 2), range = LuaArgInt(L, 3);
  // Only both being negative is reported as a script error; one negative value alone is let
  // through to the search.
  if (idx < 0 && range < 0) {
    ScriptActionError(L, "OpenNPCShow");
    return 0;
  }
  if (!p->m_PEnvir) return 0;
  // Only a merchant of the player's own map can be near him: it is looked
  // for there, on his thread.
  if (TMerchant* m = MerchantNearPlayer(*p, idx, range)) m->GotoLable(p, "@Main");
  return 0;
}

int OpenNPCShowEx(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "OpenNPCShowEx");
  if (!p) return 0;
  const std::int64_t idx = LuaArgInt(L, 2), range = LuaArgInt(L, 3);
  std::int64_t scatter = LuaArgInt(L, 4);
  if (idx < 0 && range < 0) {
    ScriptActionError(L, "OpenNPCShowEx");
    return 0;
  }
  if (scatter < 1) scatter = 2;
  // Takes the first live entry with this index. The cast leaves nullptr if that NPC is not a
  // TMerchant, which ends the call like a missing one.
  auto* m = dynamic_cast<TMerchant*>(DialogFindMerchant([&](TNormNpc& n) { return n.m_nIdx == idx ? 1 : 0; }));
  if (!m || !p->m_PEnvir) return 0;
  // The merchant may stand on a map of another world thread: its place is
  // taken there, the guide is sent from the player's thread.
  WithMerchantPlace(*m, 0, *p, [range, scatter](TPlayObject& pl, const TMerchantPlace& at) {
    // Checked again because the callback runs separately from the check above, and the player may
    // have left his map by then.
    if (!pl.m_PEnvir) return;
    const bool sameMap = at.envir == pl.m_PEnvir;
    const std::string guide = DialogGuideJson(at);
    // Coordinates are compared only on the same map, since they mean nothing across maps. With
    // range 5 and a merchant at x 106, a player at x 100 is moved (6 > 5) and one at x 101 is not,
    // if y is near too. A range of 0 or less never moves him: he gets the guide on the merchant's
    // map and nothing elsewhere.
    if (range > 0 && (!sameMap || std::llabs(at.nX - pl.m_nCurrX) > range || std::llabs(at.nY - pl.m_nCurrY) > range)) {
      // Clamped before narrowing: a plain cast would turn a scatter of 4294967296 into 0.
      const std::int32_t spread = static_cast<std::int32_t>(std::min<std::int64_t>(scatter, INT32_MAX));
      const std::int32_t x = at.nX + GameRandom(spread);
      const std::int32_t y = at.nY + GameRandom(spread);
      OutDebugLog(StrFormat(">>23>>%s %s %d %d", pl.m_sCharName.c_str(), at.sMapName.c_str(), x, y));
      // The move is queued first and the guide follows after the delay, so that the client is not
      // guided on the old map.
      pl.uMsg->SendMsg(&pl, RM_CDM_MAPMOVE, 0, x, y, kDialogGuideMoveKind, at.sMapName);
      pl.uMsg->SendDelayMsg(&pl, RM_MISSACT, 0, 0, 0, 0, guide, kDialogGuideDelayMs);
    } else if (sameMap) {
      // Already near enough, or no move was asked for: the guide goes out without delay.
      pl.uMsg->SendMsg(&pl, RM_MISSACT, 0, 0, 0, 0, guide);
    }
  });
  return 0;
}

int AddButton(TMyLua& lua, lua_State* L) {
  TPlayObject* p = DialogPlayer(lua, L, "AddButton");
  if (!p) return 0;
  const std::int64_t index = LuaArgInt(L, 2), subid = LuaArgInt(L, 3);
  const std::string content = LuaArgText(L, 4);
  nlohmann::ordered_json j;
  j["index"] = index;
  j["subid"] = subid;
  j["content"] = content;
  p->SendDefMessage(SM_BUTTON, 0, 0, 0, 0, DialogJson(j));
  // Remembers the content under its key, so adding the same index and subid again replaces the
  // earlier entry.
  p->m_BtnNpcCallList[DialogButtonKey(index, subid)] = content;
  return 0;
}

int DelButton(TMyLua& lua, lua_State* L) {
  TPlayObject* p = DialogPlayer(lua, L, "DelButton");
  if (!p) return 0;
  const std::int64_t index = LuaArgInt(L, 2), subid = LuaArgInt(L, 3);
  nlohmann::ordered_json j;
  j["index"] = index;
  j["subid"] = subid;
  // The 1 marks a removal, where AddButton sends 0 in the same message. It is sent even if no such
  // button is stored; the erase is then a no-op.
  p->SendDefMessage(SM_BUTTON, 1, 0, 0, 0, DialogJson(j));
  p->m_BtnNpcCallList.erase(DialogButtonKey(index, subid));
  return 0;
}

int SetIcon(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "SetIcon");
  if (!c) return 0;
  const std::int64_t slot = LuaArgInt(L, 2);
  // Accepts slots 0 to 9, which keeps scripts out of the system's slot 10.
  if (slot < 0 || slot >= kDialogIconSlots) return 0;
  const std::string src(CutGbk(LuaArgText(L, 4), kDialogIconSrcMax));
  // The script's order differs from SetIcon's: the source is argument 4 but is passed before
  // argument 3. Numbers are narrowed to the parameter's width, so 300 in one of the last three
  // arrives as 44.
  c->SetIcon(static_cast<std::int32_t>(slot), src, static_cast<std::int8_t>(LuaArgInt(L, 3)),
             static_cast<std::int16_t>(LuaArgInt(L, 5)), static_cast<std::int16_t>(LuaArgInt(L, 6)),
             static_cast<std::uint8_t>(LuaArgInt(L, 7)), static_cast<std::uint8_t>(LuaArgInt(L, 8)),
             static_cast<std::uint8_t>(LuaArgInt(L, 9)));
  return 0;
}

int PlaySound(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "PlaySound");
  if (!p) return 0;
  nlohmann::ordered_json j;
  j["id"] = LuaArgInt(L, 2);
  j["playcount"] = LuaArgInt(L, 3);
  const std::string body = DialogJson(j);
  // Argument 4 selects the listeners: 0 the player alone, 1 the world, 2 his map, 4 those reached
  // by SendRefMsg. Other values, 3 included, play nothing.
  switch (LuaArgInt(L, 4)) {
    case 0: p->SendDefMessage(SM_PLAYSOUND, 0, 0, 0, 0, body); break;
    case 1: {
      // The world send is a hook that may not be installed; the call then reports it as missing
      // and the script carries on. The local copy w keeps the result of LuaHostWorld for both the
      // test and the call.
      auto w = LuaHostWorld();
      if (w->WorldBody)
        w->WorldBody(SM_PLAYSOUND, body);
      else
        LuaHostWorldMissing("world send");
      break;
    }
    case 2:
      if (TPlayManager* pm = p->m_PEnvir ? PlayManageOf(p->m_PEnvir) : nullptr)
        pm->SendBaroadCast(SM_PLAYSOUND, 0, 0, 0, 0, body);
      break;
    case 4: p->uMsg->SendRefMsg(RM_PLAYSOUND, 0, 0, 0, 0, body); break;
    default: break;
  }
  return 0;
}

int ClientSWITCH(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ClientSWITCH");
  if (!p) return 0;
  const std::int64_t bit = LuaArgInt(L, 2);
  // The range test must precede the shift, as shifting by a negative or too large count is
  // undefined. Bit 3, for example, gives the mask 8.
  if (bit < 0 || bit >= kDialogClientSwitches) return 0;
  const std::uint32_t mask = 1u << bit;
  // Only the value 1 switches on; 0, 2 or any other number clears the bit. The other bits of the
  // word stay as they are.
  if (LuaArgInt(L, 3) == 1)
    p->m_SysVal[0] |= mask;
  else
    p->m_SysVal[0] &= ~mask;
  p->ClientSendPlaySetup();
  return 0;
}

int ClientShowFashion(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ClientShowFashion");
  if (!p) return 0;
  const std::int64_t value = LuaArgInt(L, 2);
  // Reduced to 0 or 1 so that it compares with the script's value; the masked word itself would be
  // 64.
  const std::int64_t current = (p->m_SysVal[0] & kDialogFashionBit) ? 1 : 0;
  // Setting the state the player already has sends nothing, which spares the client message and
  // the feature update.
  if (current == value) return 0;
  if (value == 0)
    p->m_SysVal[0] &= ~kDialogFashionBit;
  else
    p->m_SysVal[0] |= kDialogFashionBit;
  // Sent after the bit is changed; any value other than 0 is reported to the client as 1.
  p->SendDefMessage(SM_NotifyClientConfig, 0, 0, kDialogFashionTag, value == 0 ? 0 : 1, {});
  p->FeatureChanged(0, p->Bodyt().GetClodthID(), 0, false);
  return 0;
}

int RegNPCMsg(TMyLua&, lua_State* L) {
  TEngineRegistries* r = MonsterRegistries();
  if (!r) {
    LuaHostWorldMissing("NPC message table");
    return 0;
  }
  const auto nMsg = static_cast<std::int32_t>(LuaArgInt(L, 1));
  const auto nIdx = static_cast<std::int32_t>(LuaArgInt(L, 2));
  // An index without a merchant is ignored quietly, and this comes before the duplicate test, so
  // such a call never throws.
  if (!r->FindMerchant(nIdx)) return 0;
  // A message id belongs to one NPC, and 0 from the lookup means it is free. Once 500 is
  // registered for NPC 7, another call with 500 throws, even for NPC 7 again. Nothing here catches
  // it, so the error reaches the caller of this function and the first entry stays.
  if (r->GetNPCIdxByMsgID(nMsg) != 0) throw std::runtime_error("Key重复");
  r->AddNPCMessage(nMsg, nIdx);
  return 0;
}

}  // namespace quarn::luahost

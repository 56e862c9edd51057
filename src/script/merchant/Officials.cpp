/*
 * Answers the clicks and typed requests players make at the guild official and the castle
 * official. A selection arrives as a label, optionally followed by a carriage return and typed
 * input; the script's own section for that label runs first, then the built-in request of the same
 * name, if the player may jump there. The requests check the player's standing and means, then act
 * through the guild and castle interfaces, which may be absent and are tested before use. Costs
 * are tied to an accepted request, so a refusal leaves gold, items and treasury as they were. The
 * last part fills the officials' tags in dialogue text.
 */
#include "script/merchant/Officials.h"

#include <exception>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "script/textvars/TextVars.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/words/WordDict.h"
#include "items/bag/Bagt.h"
#include "monsters/npc/NpcCastle.h"
#include "monsters/npc/NpcGuilds.h"
#include "monsters/npc/Officials.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "player/items/PlayItemUtil.h"
#include "script/merchant/MerchantTrade.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptPlayer.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// The gold a founding costs: currency 1.
constexpr std::int32_t kOfficialGoldId = 1;

constexpr const char kNoCastle[] = "NPC不属于城堡！！！";
// The siege item's name in "你没有…！！！": the first two parts keep at most
// this many GBK bytes.
constexpr std::size_t kMissingItemHeadBytes = 20;
// From this permission up, a player can open the castle official's dialogue without belonging to
// the owning guild. It opens the page only: CastleOfficialUserSelect still demands the guild
// master for everything but "@exit".
constexpr std::int32_t kGateMasterPermission = 3;

// Only the blank character counts, so tabs stay. Text made of blanks alone comes back empty, which
// the callers treat as no name given.
std::string TrimSpaces(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

void RedHint(TPlayObject& p, const std::string& s) { p.SysMsg(s, c_Red, t_Hint); }
void GreenHint(TPlayObject& p, const std::string& s) { p.SysMsg(s, c_Green, t_Hint); }

void Run(TNormNpc& npc, TPlayObject& p, const std::string& label, bool boExtJmp = false) {
  TScriptPlayerRef ref(&p);
  GotoLable(npc, ref.get(), label, boExtJmp);
}

void Close(TNormNpc& npc, TPlayObject& p) {
  TScriptPlayerRef ref(&p);
  if (ref.get()) ref.get()->SendNpcClose(npc.m_sUserID);
}

// With no label remembered, "@main" is stored as well as run, so the player's next step back finds
// it too.
void Back(TNormNpc& npc, TPlayObject& p) {
  if (p.m_sScriptGoBackLable.empty()) p.m_sScriptGoBackLable = "@main";
  Run(npc, p, p.m_sScriptGoBackLable);
}

// Rank 1 is the guild's master. A player without a guild is answered false before the rank is
// asked for.
bool IsGuildMaster(TPlayObject& p) { return p.m_MyGuild && p.m_MyGuild->GetUserRank(p.m_sUserID) == 1; }

// n has to be the length of prefix. The size test comes first, so a shorter label is refused
// instead of being compared as a fragment.
bool StartsNoCase(const std::string& s, const char* prefix, std::size_t n) {
  return s.size() >= n && SameTextAscii(s.substr(0, n), prefix);
}

void MenuMsg(TNormNpc& npc, TPlayObject& p, const std::string& text) {
  TMerchantView v;
  v.sUserID = npc.m_sUserID;
  v.nIdx = npc.m_nIdx;
  v.envir = npc.m_PEnvir;
  p.SendMenuMsg(v, text, "", "");
}

// The empty result for any other state is a signal: OfficialVariableText then leaves the tag in
// the text.
std::string GateWord(TCastleGate g) {
  switch (g) {
    case TCastleGate::Destroyed: return "损坏";
    case TCastleGate::Open: return "开启";
    case TCastleGate::Closed: return "关闭";
    default: return {};
  }
}

// The search resumes behind the inserted value, not at its start, so a value that contains the tag
// itself cannot make the loop endless.
void ReplaceTag(std::string& msg, const std::string& sVariable, const std::string& value) {
  const std::string tag = "<" + sVariable + ">";
  for (std::size_t at = msg.find(tag); at != std::string::npos; at = msg.find(tag, at + value.size()))
    msg.replace(at, tag.size(), value);
}

// The reply of a treasury move.
std::string TreasuryReply(std::int32_t code, bool withdrawal, const std::string& sOwnGuild) {
  // Success and unlisted codes give an empty reply. Only the refusals -2 and -3 read differently
  // for a withdrawal and a deposit.
  switch (code) {
    case -1: return "只有行会 " + sOwnGuild + " 的掌门人才能使用！！！";
    case -2: return withdrawal ? "该城内没有这么多金币." : "你没有那么多金币.";
    case -3: return withdrawal ? "您无法携带更多的东西了。" : "你已经达到在城内存放货物的限制了。";
    case -4: return "输入的金币数不正确！！！";
    default: return {};
  }
}

void Hire(TCastleOfficial& npc, TPlayObject& p, const std::string& sIndex, bool archer) {
  if (!npc.m_Castle) return RedHint(p, kNoCastle);
  // Script indexes count from 1 and the message carries them from 0: "3" is posted as 2. The value
  // is widened to 64 bits before 1 is subtracted, so the smallest 32-bit number does not overflow.
  const std::int32_t n = Str_ToInt(sIndex, 0);
  INpcCastle* castles = NpcCastle();
  // Hiring is handed to the thread of the castle's map as a message, since the official may stand
  // on a map run by another thread. The guard or archer is therefore not there yet when Hire
  // returns, and the price is not taken here.
  TEnvirnoment* map = castles ? castles->CastleMap(castles->MainCastle()) : nullptr;
  TEnvirThread* thread = map ? EnvirThreadOf(map) : nullptr;
  if (!thread) {
    OutErrorLog("[castle official] no castle map to hire on for " + p.m_sCharName);
    return;
  }
  thread->PostMsg(archer ? TM_CASTLE_ARCHERGEN : TM_CASTLE_GUARDGEN,
                  static_cast<std::uint64_t>(static_cast<std::int64_t>(n) - 1), static_cast<IWorldPlayer*>(&p));
}

}  // namespace

// ---- guild official ----

std::int32_t ReQuestBuildGuild(TGuildOfficial& npc, TPlayObject& p, const std::string& sGuildName) {
  const std::string name = TrimSpaces(sGuildName);
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t price = cfg->nBuildGuildPrice;
  TUserItem* horn = p.Bagt().GetItemsByStdName(cfg->sWomaHorn);
  std::int32_t code = 0;
  // A bad name is the weakest refusal: the chain below overwrites -4, so a guild member who sends
  // an empty name is told -1, not -4.
  if (name.empty()) code = -4;
  if (p.m_MyGuild)
    code = -1;
  else if (price >= 0 && p.m_nGold < static_cast<std::uint64_t>(price))
    code = -2;
  else if (!horn)
    code = -3;
  // The founding is tried only when every check passed. The pay callback holds this function's
  // locals, horn included, by reference, so AddGuild has to call it before this function returns.
  if (code == 0) {
    INpcGuilds* guilds = NpcGuilds();
    // The horn item and the price go before any row of the guild, as the
    // founder's side of the founding: its rows are written with it, and the
    // founder is answered once they are.
    const auto pay = [&](TMoveSide& paid) {
      if (price > 0) {
        if (!p.DecGold(static_cast<std::uint64_t>(price), MerchantReason(npc))) return false;
        // The amount goes into the record as a negative change, matching the gold just taken from
        // the player.
        paid.money.emplace_back(kOfficialGoldId, -price);
      }
      if (!MoveTakeItemPieces(p, horn->MakeIndexEx(), StackPieces(horn->GetnOverLap()), paid,
                              "唯一ID删除ReQuestBuildGuild")) {
        // The gold has already left the player here, so it is put back before the refusal;
        // otherwise a horn that cannot be taken would still cost the price.
        if (price > 0) p.IncGold(static_cast<std::uint64_t>(price), MerchantReason(npc));
        return false;
      }
      return true;
    };
    bool answerLater = false;
    if (!guilds || !guilds->AddGuild(name, &p, pay, &answerLater)) {
      // Every refusal from AddGuild ends as -4, a failed payment inside the callback included.
      code = -4;
    } else if (guilds->TakeMemberGuild(&p)) {
      p.RefShowName();
    }
    // With a deferred answer neither SM_BUILDGUILD message is sent from here; sending one as well
    // would answer the founder twice. The returned 0 then means accepted, not yet confirmed.
    if (code == 0 && answerLater) return code;  // the founding's commit answers
  }
  if (code < 0)
    p.SendDefMessage(SM_BUILDGUILD_FAIL, code, 0, 0, 0, {});
  else
    p.SendDefMessage(SM_BUILDGUILD_OK, 0, 0, 0, 0, {});
  return code;
}

// Returns true on every path, refusals included, so the result does not tell whether a war was
// declared. The player learns of a missing guild or short gold from the red hint.
bool ReQuestGuildWar(TGuildOfficial& npc, TPlayObject& p, const std::string& sGuildID) {
  INpcGuilds* guilds = NpcGuilds();
  if (!guilds || !guilds->FindGuild(sGuildID)) {
    RedHint(p, "行会 " + sGuildID + " 不存在！！！");
    return true;
  }
  const std::int64_t price = g_DataConfig->nGuildWarPrice;
  // The sign is tested before the cast: a negative price turned unsigned would be a huge number
  // that no purse could meet. Such a price counts as free, as nothing is taken further down
  // either.
  if (price >= 0 && p.m_nGold < static_cast<std::uint64_t>(price)) {
    RedHint(p, "你没有足够的金币！！！");
    return true;
  }
  // The fee is taken only for a request the guilds accepted.
  if (guilds->ReQuestGuildWar(&p, sGuildID) && price > 0)
    p.DecGold(static_cast<std::uint64_t>(price), MerchantReason(npc));
  return true;
}

void ReQuestCastleWar(TGuildOfficial& npc, TPlayObject& p, const std::string& /*sIndex*/) {
  // Only the game castle exists: the index names nothing more.
  INpcCastle* castles = NpcCastle();
  TUserCastle* castle = castles ? castles->MainCastle() : nullptr;
  // Only a guild master may register, and not one whose guild side already belongs to the castle.
  // With no castle at all this test can pass; the request then ends in the last refusal, with the
  // item kept.
  if (!IsGuildMaster(p) || (castle && castles->IsMember(castle, &p))) return RedHint(p, "你的请求被取消！！！");
  const std::string piece = g_DataConfig->sZumaPiece;
  TUserItem* item = p.Bagt().GetItemsByStdName(piece);
  if (!item) {
    // The lead-in takes 6 of the 20 GBK bytes, which leaves 14 for the item's name, or seven
    // Chinese characters. The exclamation marks are added after the cut and do not count.
    const std::string head = std::string(CutGbk("你没有" + piece, kMissingItemHeadBytes));
    return RedHint(p, head + "！！！");
  }
  // The attacker is registered before the item is touched, so a refused registration costs
  // nothing.
  if (castle && p.m_MyGuild && castles->NpcAddAttacker(castle, p.m_sGuildName)) {
    // The make index is copied and the client told while the item still exists; after DelItem2 the
    // item pointer must not be used.
    const std::string mi = item->GetsMakeIndex();
    p.SendDelItems(*item, 0);
    p.Bagt().DelItem2(mi, piece, 1, false, std::string(), false, "唯一ID删除ReQuestCastleWar");
    Run(npc, p, "~@request_ok");
  } else {
    RedHint(p, "你现在无法请求攻城！！！");
  }
}

void DoNate(TGuildOfficial&, TPlayObject& p) { p.SendDefMessage(SM_DONATE_OK, 0, 0, 0, 0, {}); }

void GuildOfficialUserSelect(TGuildOfficial& npc, TPlayObject& p, const std::string& sData) {
  TScriptPlayerRef ref(&p);
  UserSelect(npc, ref.get(), sData);
  // Other selections have been handled by UserSelect above and need nothing more. The emptiness
  // test has to precede the look at the first character.
  if (sData.empty() || sData[0] != '@') return;
  try {
    const std::size_t cr = sData.find('\r');
    // Without a carriage return the whole string is the label and the input stays empty:
    // "@@guildwar\rRed" splits into "@@guildwar" and "Red".
    const std::string label = sData.substr(0, cr);
    const std::string input = cr == std::string::npos ? std::string() : sData.substr(cr + 1);
    const bool boCanJmp = p.LableIsCanJmp(label);
    // A label the player may not jump to still goes to the runner, marked as an external jump, but
    // none of the built-in requests below is reached for it.
    GotoLable(npc, ref.get(), label, !boCanJmp);
    if (!boCanJmp) return;
    if (SameTextAscii(label, "@@buildguildnow"))
      ReQuestBuildGuild(npc, p, input);
    else if (SameTextAscii(label, "@@guildwar"))
      ReQuestGuildWar(npc, p, input);
    else if (SameTextAscii(label, "@@donate"))
      DoNate(npc, p);
    else if (StartsNoCase(label, "@requestcastlewarnow", 20))
      ReQuestCastleWar(npc, p, label.substr(20));
    else if (SameTextAscii(label, "@exit"))
      Close(npc, p);
    else if (SameTextAscii(label, "@back"))
      Back(npc, p);
  } catch (const std::exception&) {
    MainOutMessage("[Exception] TGuildOfficial::UserSelect... ");
  }
}

// ---- castle official ----

bool CleanCastleInput(const std::string& sInput, std::string& out) {
  // The steps depend on their order. Control characters go first so that blanks hidden behind them
  // are trimmed; the word check sees the text after the cut, the same text that will be shown; the
  // second trim removes a blank the cut may have left at the end. Sixteen Chinese characters, 32
  // GBK bytes, are cut to fifteen.
  std::string s;
  s.reserve(sInput.size());
  for (char c : sInput)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) s += c;
  s = std::string(CutGbk(TrimSpaces(s), kCastleInputBytes));
  // Cleared before the word check, so a refusal cannot leave older text in the caller's string.
  // Callers test for empty text themselves.
  out.clear();
  if (GetWordList()->WordExists(s)) return false;
  out = TrimSpaces(s);
  return true;
}

void CastleOfficialClick(TCastleOfficial& npc, TPlayObject& p) {
  if (!npc.m_Castle) return RedHint(p, kNoCastle);
  INpcCastle* castles = NpcCastle();
  // Members of the owning guild may all open the page, not just its master. Anyone else gets no
  // dialogue and no message.
  if ((castles && castles->IsMasterGuild(npc.m_Castle, &p)) || p.m_btPermission >= kGateMasterPermission) {
    TScriptPlayerRef ref(&p);
    Click(npc, ref.get());
  }
}

namespace {

// A gate or wall repair at the treasury's cost.
template <class TRepair>
void RepairAtTreasury(TCastleOfficial& npc, TPlayObject& p, std::int64_t price, TRepair repair) {
  INpcCastle* castles = NpcCastle();
  TCastleState st;
  if (!npc.m_Castle || !castles || !castles->State(npc.m_Castle, st)) return RedHint(p, kNoCastle);
  // The funds are compared before the repair is tried, and the gold is taken only once the repair
  // reports success. With 500 in the treasury and a price of 800 nothing is repaired; a repair
  // that was not needed costs nothing.
  if (st.nTotalGold < price) return RedHint(p, "城内资金不足！！！");
  if (repair(*castles)) {
    castles->TakeGold(npc.m_Castle, price);
    GreenHint(p, "修理成功。");
  } else {
    GreenHint(p, "城门不需要修理！！！");
  }
}

}  // namespace

// nIndex follows the labels: 0 for "@repairdoornow", 1 for "@repairldoornow", 2 for
// "@repairrdoornow". The same numbering serves the gate controls and the gate state tags.
void RepairDoor(TCastleOfficial& npc, TPlayObject& p, std::int32_t nIndex) {
  RepairAtTreasury(npc, p, g_DataConfig->nRepairDoorPrice,
                   [&](INpcCastle& c) { return c.RepairDoor(npc.m_Castle, nIndex); });
}

void RepairWallNow(TCastleOfficial& npc, TPlayObject& p, std::int32_t nWallIndex) {
  RepairAtTreasury(npc, p, g_DataConfig->nRepairWallPrice,
                   [&](INpcCastle& c) { return c.RepairWall(npc.m_Castle, nWallIndex); });
}

void HireGuard(TCastleOfficial& npc, TPlayObject& p, const std::string& sIndex) { Hire(npc, p, sIndex, false); }

void HireArcher(TCastleOfficial& npc, TPlayObject& p, const std::string& sIndex) { Hire(npc, p, sIndex, true); }

void SendCustemMsg(TCastleOfficial&, TPlayObject& p, const std::string& sMsg) {
  // The flag is a permit for one shout. It is cleared only when the text goes out, so a refused or
  // empty text leaves the player free to try again.
  if (!p.m_boSendMsgFlag) return;
  std::string text;
  if (!CleanCastleInput(sMsg, text) || text.empty()) {
    OutDebugLog("[castle official] the shout of " + p.m_sCharName + " was refused");
    return;
  }
  p.m_boSendMsgFlag = false;
  WorldSubsystems().SendBroadCastMsgType(p.m_sCharName + ": " + text, t_Castle);
}

void CastleOfficialUserSelect(TCastleOfficial& npc, TPlayObject& p, const std::string& sData) {
  TScriptPlayerRef ref(&p);
  UserSelect(npc, ref.get(), sData);
  try {
    INpcCastle* castles = NpcCastle();
    // Tested before the label is looked at, so that everything below can use the castle and the
    // interface without asking again.
    if (!npc.m_Castle || !castles) return RedHint(p, kNoCastle);
    if (sData.empty() || sData[0] != '@') return;
    const std::size_t cr = sData.find('\r');
    const std::string label = sData.substr(0, cr);
    const std::string input = cr == std::string::npos ? std::string() : sData.substr(cr + 1);
    p.m_sScriptLable = sData;
    // Both tests are needed: the first accepts the master of any guild, the second any member of
    // the owning guild. Together they leave the owning guild's master, and everyone else can only
    // close the dialogue.
    if (!IsGuildMaster(p) || !castles->IsMasterGuild(npc.m_Castle, &p)) {
      if (SameTextAscii(label, "@exit"))
        Close(npc, p);
      else
        MenuMsg(npc, p, "你没有权利使用");
      return;
    }
    const bool boCanJmp = p.LableIsCanJmp(label);
    // An empty shout stops before the label's script section runs, so that section does not act
    // for a message that is never sent.
    if (SameTextAscii(label, "@@sendmsg") && input.empty()) return;
    GotoLable(npc, ref.get(), label, !boCanJmp);
    if (!boCanJmp) return;
    std::string reply;
    if (SameTextAscii(label, "@@sendmsg")) {
      SendCustemMsg(npc, p, input);
      MenuMsg(npc, p, reply);
    } else if (SameTextAscii(label, "@castlename")) {
      std::string name;
      // Rename is reached only with cleaned, non-empty text. A prohibited word, an empty name and
      // a refusal by the castle all give the same failure reply.
      if (CleanCastleInput(input, name) && !name.empty() && castles->Rename(npc.m_Castle, name))
        reply = "城堡名称更改成功...";
      else
        reply = "城堡名称更改失败！！！";
      MenuMsg(npc, p, reply);
    } else if (SameTextAscii(label, "@withdrawal") || SameTextAscii(label, "@receipts")) {
      const bool withdrawal = SameTextAscii(label, "@withdrawal");
      // Input that is no number becomes 0 and is passed on; judging the amount is left to the
      // castle, whose code picks the reply.
      const std::int64_t gold = Str_ToInt64(input, 0);
      const std::int32_t code = withdrawal ? castles->WithDrawalGolds(npc.m_Castle, &p, gold)
                                           : castles->ReceiptGolds(npc.m_Castle, &p, gold);
      // The state is read for the owning guild's name, which the reply to code -1 quotes.
      TCastleState st;
      castles->State(npc.m_Castle, st);
      // Code 1 is success: the main page is run again, after the gold has moved, and the reply
      // below is empty.
      if (code == 1) Run(npc, p, "@main");
      reply = TreasuryReply(code, withdrawal, st.sOwnGuild);
      MenuMsg(npc, p, reply);
    } else if (SameTextAscii(label, "@openmaindoor") || SameTextAscii(label, "@openlmaindoor") ||
               SameTextAscii(label, "@openrmaindoor")) {
      // The flag is false to open and true to close; the number selects the gate, 0 to 2, by the
      // label.
      castles->MainDoorControl(npc.m_Castle, false, SameTextAscii(label, "@openmaindoor") ? 0
                                                     : SameTextAscii(label, "@openlmaindoor") ? 1 : 2);
    } else if (SameTextAscii(label, "@closemaindoor") || SameTextAscii(label, "@closelmaindoor") ||
               SameTextAscii(label, "@closermaindoor")) {
      castles->MainDoorControl(npc.m_Castle, true, SameTextAscii(label, "@closemaindoor") ? 0
                                                    : SameTextAscii(label, "@closelmaindoor") ? 1 : 2);
    } else if (SameTextAscii(label, "@repairdoornow") || SameTextAscii(label, "@repairldoornow") ||
               SameTextAscii(label, "@repairrdoornow")) {
      RepairDoor(npc, p, SameTextAscii(label, "@repairdoornow") ? 0 : SameTextAscii(label, "@repairldoornow") ? 1 : 2);
      Run(npc, p, "@main");
    } else if (SameTextAscii(label, "@repairwallnow1") || SameTextAscii(label, "@repairwallnow2") ||
               SameTextAscii(label, "@repairwallnow3")) {
      // The comparisons above fix the last character to 1, 2 or 3, so subtracting '0' gives the
      // wall number: "@repairwallnow2" gives 2.
      RepairWallNow(npc, p, label.back() - '0');
      Run(npc, p, "@main");
    } else if (StartsNoCase(label, "@hireguardnow", 13)) {
      // What follows the 13 characters of the label is the index: "@hireguardnow3" passes "3",
      // which Hire posts as 2.
      HireGuard(npc, p, label.substr(13));
      MenuMsg(npc, p, "");
    } else if (StartsNoCase(label, "@hirearchernow", 14)) {
      HireArcher(npc, p, label.substr(14));
      MenuMsg(npc, p, "");
    } else if (SameTextAscii(label, "@exit")) {
      Close(npc, p);
    } else if (SameTextAscii(label, "@back")) {
      Back(npc, p);
    }
  } catch (const std::exception&) {
    MainOutMessage("[Exception] TCastleManager::UserSelect... ");
  }
}

bool OfficialVariableText(TNormNpc& npc, IScriptPlayer* /*player*/, std::string& sMsg, const std::string& sVariable) {
  // True says that the NPC is an official, not that a tag was replaced: an unknown variable also
  // returns true with the text unchanged.
  if (dynamic_cast<TGuildOfficial*>(&npc)) {
    if (sVariable == "$REQUESTCASTLELIST") {
      INpcCastle* castles = NpcCastle();
      TCastleState st;
      if (castles) castles->State(castles->MainCastle(), st);
      // The tag becomes a link carrying the castle's name. Choosing it sends
      // "@requestcastlewarnow0" back, which GuildOfficialUserSelect recognises by its first 20
      // characters.
      ReplaceTag(sMsg, sVariable, "<" + st.sName + "/@requestcastlewarnow0> \\ \\");
    }
    return true;
  }
  auto* official = dynamic_cast<TCastleOfficial*>(&npc);
  if (!official) return false;
  INpcCastle* castles = NpcCastle();
  TCastleState st;
  if (!official->m_Castle || !castles || !castles->State(official->m_Castle, st)) {
    // Without a readable castle the whole message is replaced, not just the tag, whatever variable
    // was asked for.
    sMsg = "????";
    return true;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  std::string value;
  bool known = true;
  if (sVariable == "$CASTLEGOLD") value = std::to_string(st.nTotalGold);
  else if (sVariable == "$TODAYINCOME") value = std::to_string(st.nTodayIncome);
  else if (sVariable == "$CASTLEDOORSTATE") value = GateWord(castles->Gate(official->m_Castle, 0));
  else if (sVariable == "$CASTLELDOORSTATE") value = GateWord(castles->Gate(official->m_Castle, 1));
  else if (sVariable == "$CASTLERDOORSTATE") value = GateWord(castles->Gate(official->m_Castle, 2));
  else if (sVariable == "$REPAIRDOORGOLD") value = std::to_string(cfg->nRepairDoorPrice);
  else if (sVariable == "$REPAIRWALLGOLD") value = std::to_string(cfg->nRepairWallPrice);
  else if (sVariable == "$GUARDFEE") value = std::to_string(cfg->nHireGuardPrice);
  else if (sVariable == "$ARCHERFEE") value = std::to_string(cfg->nHireArcherPrice);
  else if (sVariable == "$GUARDRULE") value = "无效";
  else known = false;
  // A gate that is not there keeps its tag.
  if (known && !value.empty()) ReplaceTag(sMsg, sVariable, value);
  return true;
}

void InstallOfficialVarText() {
  SetNpcClassVarText([](TNormNpc& npc, TPlayObject&, std::string& sMsg, const std::string& sVariable) {
    // The dispatcher needs to know whether the tag was handled, which OfficialVariableText does
    // not tell, so the text before and after is compared. An absent gate leaves the text alone and
    // thus reports false.
    const std::string before = sMsg;
    OfficialVariableText(npc, nullptr, sMsg, sVariable);
    return sMsg != before;
  });
}

}  // namespace quarn

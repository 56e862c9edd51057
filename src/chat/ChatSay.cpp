// Chat lines that are no commands: the common steps and channels 2 to 7.
#include <algorithm>
#include <atomic>
#include <cctype>

#include "chat/AssistThread.h"
#include "chat/ChatBodies.h"
#include "chat/ChatServices.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "engine/startup/DenySayList.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"
#include "world/thread/ChatPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// Fixed player texts of the chat processor.
constexpr const char* kSayBanned = "你被禁言中！ 剩余时间 %d 分钟!";
constexpr const char* kSayMapLevel = "等级必须大于 %d 级才可以说话";
constexpr const char* kYouNeedLevelMsg = "等级达到%d级以上才能使用";
constexpr const char* kNoPermission = "权限不够...";
constexpr const char* kOnlineCountMsg = "在线人数: %d 离线数: %d";
constexpr const char* kNeedVoiceItem = "需要佩带传音筒或千里传音才能使用！";
// Buff state bit that forbids speaking (m_nDisAction).
constexpr std::int32_t kDisActionSay = 0x20;
// Durability a world line takes from the voice item that carried it.
constexpr std::int32_t kVoiceItemCost = 1000;
// Voice items: StdMode 7, Shape 0; AniCount 1 far-voice, 2 voice tube.
constexpr std::int32_t kVoiceStdMode = 7;
constexpr std::int32_t kFarVoice = 1;
constexpr std::int32_t kVoiceTube = 2;

// Set by the first player object without a chat side, so the error is logged once per process and
// not for every line.
std::atomic<bool> g_NoChatSideLogged{false};

// The first `n` characters of a UTF-8 text.
std::string CutChars(const std::string& s, std::int32_t n) {
  if (n < 0) n = 0;
  std::size_t i = 0;
  // Counts characters in k and bytes in i, so a multi-byte character is never split: two
  // characters of "你a好" are 3 + 1 = 4 bytes, "你a". The minimum step of 1 keeps the loop moving if
  // a byte yields length 0.
  for (std::int32_t k = 0; k < n && i < s.size(); ++k) i += std::max<std::size_t>(1, Utf8CharLen(static_cast<unsigned char>(s[i])));
  return s.substr(0, std::min(i, s.size()));
}

std::size_t CountChars(const std::string& s) {
  std::size_t n = 0;
  // Steps exactly as CutChars does, so the length test and the cut agree on what one character is,
  // even for malformed text.
  for (std::size_t i = 0; i < s.size(); ++n) i += std::max<std::size_t>(1, Utf8CharLen(static_cast<unsigned char>(s[i])));
  return n;
}

void Refuse(IWorldPlayer* p, const std::string& text) { p->SysMsg(text, c_Red, t_Hint); }

// Carries the VIP label for every channel, but the world bodies leave it out when they write the
// sender.
TChatSender SenderOf(IWorldPlayer* p) {
  TChatSender s;
  s.sName = p->CharName();
  s.sId = p->UserID();
  s.sVipLabel = p->VipChatPrefix();
  s.nVipColor = p->VipChatPrefixColor();
  return s;
}

// The wait of one channel. `atMost`: a line exactly N s later is still
// refused (the shout); otherwise it passes. True when the line may go.
bool WaitPassed(IWorldPlayer* p, Tick last, std::int32_t nSec, bool atMost) {
  // A negative setting turns the wait off for that channel.
  if (nSec < 0) return true;
  const Tick elapsed = TickSince(GetTickCount64(), last);
  const Tick limit = static_cast<Tick>(nSec) * 1000;
  // With a wait of 10 s and exactly 10000 ms elapsed, the shout is still refused and the other
  // channels pass.
  const bool refused = atMost ? elapsed <= limit : elapsed < limit;
  if (!refused) return true;
  // Elapsed time is rounded down to whole seconds, so the rest is rounded up: with a wait of 10
  // and 3500 ms gone, the player reads 10 - 3 = 7.
  Refuse(p, StrFormat(g_DataConfig->g_sYouCanSendCyCyLaterMsg.c_str(),
                      static_cast<int>(nSec - static_cast<std::int64_t>(elapsed / 1000))));
  return false;
}

// The limit itself is refused: with nLevel 7, a level 7 player gets the message and level 8
// passes.
bool LevelAbove(IWorldPlayer* p, IChatPlayer& c, std::int32_t nLevel) {
  if (c.Level() > nLevel) return true;
  Refuse(p, StrFormat(kYouNeedLevelMsg, nLevel));
  return false;
}

std::string TrimBlanks(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// The order of the checks decides what is recorded. A ban, the map's level limit or a
// speech-blocking buff ends the line before SetLastChat and the log. The deny list and a no-chat
// map come after them, so those lines are recorded but not delivered.
void TChatManage::ProcessSayMsg(IWorldPlayer* p, std::int32_t nChannel, TChatLine line) {
  if (!ValidPlayer(p)) return;
  IChatPlayer* cp = dynamic_cast<IChatPlayer*>(p);
  if (!cp) {
    if (!g_NoChatSideLogged.exchange(true))
      OutErrorLog("chat: the player object has no chat side; its chat lines are dropped");
    return;
  }
  IChatPlayer& c = *cp;
  const TGameConfig* cfg = g_DataConfig.Get();
  std::int32_t nSeconds = 0;
  if (m_bans && m_bans->IsChatBlack(0, p->UserID(), nSeconds)) {
    // Whole minutes, rounded down: 119 seconds left reads as 1, and 59 as 0.
    Refuse(p, StrFormat(kSayBanned, nSeconds / 60));
    return;
  }
  TEnvirnoment* envir = p->Envir();
  // A level equal to the map's limit is refused too: with a limit of 10, speaking starts at level
  // 11.
  if (envir && envir->Flag.boSAYLEVEL && c.Level() <= envir->Flag.nSAYLEVEL) {
    Refuse(p, StrFormat(kSayMapLevel, envir->Flag.nSAYLEVEL));
    return;
  }
  if (c.BuffDisAction() & kDisActionSay) return;
  IWorldPlayer* receiver = nullptr;
  // Looked up for the log record only, and null when the name finds nobody. The private channel
  // passes the target's name on, not this pointer.
  if (nChannel == 3) receiver = m_world.PlayerByName(line.sTarget);
  // Lines with "mt" 2 or more keep their full length. The limit counts characters, so with a limit
  // of 80 a line of 100 Chinese characters keeps 80 of them. A limit of 0 or less empties the
  // line, which is then dropped below.
  if (line.nMt <= 1 && static_cast<std::int64_t>(CountChars(line.sMsg)) > cfg->nSayMsgMaxLen)
    line.sMsg = CutChars(line.sMsg, cfg->nSayMsgMaxLen);
  c.SetLastChat(nChannel, line.sMsg);
  // Records sMsgEx, which the cut above does not touch, rather than the shortened sMsg.
  if (line.nMt == 1 && m_log) m_log->Chat(nChannel, p, receiver, line.sMsgEx, line.sTarget, false);
  if (g_DenySayMsgList && g_DenySayMsgList->Contains(p->CharName())) return;
  if (envir && envir->Flag.boNOCHAT) return;
  // An empty line (the client sends them) has nothing to deliver.
  if (line.sMsg.empty()) return;
  switch (nChannel) {
    case 2: SayShout(p, c, line.sMsg, line.sMt); break;
    case 3: SayPrivate(p, c, line.sTarget, line.sMsg, line.sMt); break;
    case 4: SayGuild(p, c, line.sMsg, line.sMt); break;
    case 5: SayGroup(p, c, line.sMsg, line.sMt); break;
    case 6: SayNearby(p, c, line.sMsg, line.sMt); break;
    case 7: SayWorld(p, c, line.sMsg, line.nMt); break;
    default: break;
  }
}

void TChatManage::SayShout(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt) {
  const TGameConfig* cfg = g_DataConfig.Get();
  TEnvirnoment* envir = p->Envir();
  if (envir && envir->Flag.boQUIZ) return;
  // A reference into the player's own state, so assigning to it below restarts the wait for the
  // next shout.
  Tick& tick = c.ChatTick(IChatPlayer::TChatTick::Shout);
  if (!WaitPassed(p, tick, cfg->nCanShoutMsgTime, true)) return;
  if (!LevelAbove(p, c, cfg->nCanShoutMsgLevel)) return;
  // Set only after both checks pass, so a refused shout does not lengthen the wait. A filtered
  // one, handled next, does start it.
  tick = GetTickCount64();
  // A filtered speaker's shout is queued on the speaker's own object and never reaches CryCry, and
  // no refusal is shown.
  if (c.FilterSendMsg()) {
    p->QueueMsg(RM_CRY, 0, 0, 0xFFFF, 0, sMsg, 0);
    return;
  }
  m_world.CryCry(p, cfg->btCryMsgFColor, static_cast<std::uint8_t>(cfg->btCryMsgBColor), sMsg, sMt);
}

void TChatManage::SayPrivate(IWorldPlayer* p, IChatPlayer& c, const std::string& sTarget, const std::string& sMsg,
                             const std::string& sMt) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // This channel has a level limit but no wait between lines.
  if (!LevelAbove(p, c, cfg->nCanPrivateMsgLevel)) return;
  const auto cmds = GameCommand();
  // A target that matches the WHO command word, ignoring case and outer blanks, is a query: the
  // speaker gets the online counts and nothing is whispered.
  if (SameIgnoringCase(TrimBlanks(sTarget), TrimBlanks(cmds->WHO.sCmd))) {
    if (p->Permission() < cmds->WHO.nPerMissionMin) {
      Refuse(p, kNoPermission);
      return;
    }
    HearMsg(p, StrFormat(kOnlineCountMsg, m_world.UserCount(), m_world.FreeListCount()));
    return;
  }
  // Placed after the query, so a filtered speaker can still ask for the counts, while a private
  // line ends here silently.
  if (c.FilterSendMsg()) return;
  Whisper(p, sTarget, sMsg, sMt);
}

void TChatManage::SayGuild(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt) {
  const TGameConfig* cfg = g_DataConfig.Get();
  Tick& tick = c.ChatTick(IChatPlayer::TChatTick::Guild);
  if (!WaitPassed(p, tick, cfg->nGuildChatTime, false)) return;
  // A player without a guild gets no message, and the wait is not restarted.
  if (!p->Guild()) return;
  if (!LevelAbove(p, c, cfg->nGuildChatLevel)) return;
  c.SendGuildMsg(sMsg, sMt);
  tick = GetTickCount64();
}

void TChatManage::SayGroup(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt) {
  const TGameConfig* cfg = g_DataConfig.Get();
  Tick& tick = c.ChatTick(IChatPlayer::TChatTick::Team);
  if (!WaitPassed(p, tick, cfg->nTeamChatTime, false)) return;
  if (!LevelAbove(p, c, cfg->nTeamChatLevel)) return;
  c.SendGroupText(sMsg, sMt);
  // Group membership is not tested here, so the wait restarts whenever the line has been handed to
  // SendGroupText.
  tick = GetTickCount64();
}

void TChatManage::SayNearby(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt) {
  const TGameConfig* cfg = g_DataConfig.Get();
  Tick& tick = c.ChatTick(IChatPlayer::TChatTick::Nearby);
  if (!WaitPassed(p, tick, cfg->nCanFJShoutMsgTime, false)) return;
  if (!LevelAbove(p, c, cfg->nCanFJShoutMsg)) return;
  std::int32_t fore = 0, back = 0;
  // Compared as text, so only exactly "3" selects the item colours.
  if (sMt == "3") {
    fore = cfg->btShowItemFColor;
    back = cfg->btShowItemBColor;
  } else {
    // While the player's colour time is above 0, the personal colour replaces the foreground only;
    // the background still comes from the settings.
    fore = c.HearMsgColorTime() > 0 ? c.HearMsgColor() : cfg->btHearMsgFColor;
    back = cfg->btHearMsgBColor;
  }
  const std::string body = NearbyBody(fore, back, sMsg, SenderOf(p), sMt);
  // Filtering changes only the message ident. The body and the restarted wait are the same, and
  // the speaker is not told.
  p->QueueMsg(c.FilterSendMsg() ? RM_HEAR : RM_HEAR_REF, 0, 0, 0, 0, body, 0);
  tick = GetTickCount64();
}

void TChatManage::SayWorld(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, std::int32_t nMt) {
  // Both script calls run before the wait and level checks, so they also run for lines that are
  // refused further down. A true result here ends the line silently.
  if (p->FuncNpcCallByStop("@CheckChannelWorld", {})) return;
  // Only an output value that "@speechbefore" itself sets may stop the
  // line: one left over from an earlier script call is cleared first.
  if (TPlayObject* po = p->AsPlayObject()) po->m_QfHasOutValue = false;
  p->FuncNpcCallByStop("@speechbefore", {});
  // The script blocks the line by setting its output value to 0. No value, or any other value,
  // lets it go on.
  if (c.QfHasOutValue() && c.QfOutValue() == 0) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  Tick& tick = c.ChatTick(IChatPlayer::TChatTick::World);
  if (!WaitPassed(p, tick, cfg->nCanSJShoutMsgTime, false)) return;
  // Here the limit itself is enough, unlike in LevelAbove: with a limit of 30, a level 30 player
  // may speak.
  if (c.Level() < cfg->nCanSJShoutMsg) {
    Refuse(p, StrFormat(kYouNeedLevelMsg, cfg->nCanSJShoutMsg));
    return;
  }
  const TChatSender from = SenderOf(p);
  // When no voice item is required, the line goes out in the plain world colours and the item
  // steps below are skipped.
  if (!cfg->boNeedCYT) {
    m_world.SendWorldMsg(EncodeString(WorldBody(sMsg, cfg->btWorldSayFColor, cfg->btWorldSayBColor, from, nMt)));
    tick = GetTickCount64();
    return;
  }
  const IChatPlayer::TVoiceItem item = c.VoiceItem();
  if (!item.boPresent) {
    Refuse(p, kNeedVoiceItem);
    return;
  }
  // Only a missing item is explained to the player. An item of the wrong kind or without
  // durability ends the line silently, with no new wait.
  if (!item.boHasDef || item.nStdMode != kVoiceStdMode || item.nShape != 0 || item.nDura <= 0) return;
  bool sent = false;
  if (item.nAniCount == kFarVoice) {
    m_world.SendWorldMsg(EncodeString(WorldBody(sMsg, cfg->btQLCYMsgFColor, cfg->btQLCYMsgBColor, from, nMt)));
    sent = true;
  } else if (item.nAniCount == kVoiceTube && nMt == 1) {
    m_world.SendWorldMsg(
        EncodeString(VoiceTubeBody(sMsg, cfg->btCYTMsgFColor, cfg->btCYTMsgBColor, from, cfg->btCYTMsgTime)));
    sent = true;
  }
  // Only the item that carried the line pays for it.
  if (sent) c.UseVoiceItem(item.nMakeIndex, kVoiceItemCost);
  // Also reached when neither branch sent anything, such as a voice tube with "mt" 0: no
  // durability is taken, but the wait starts.
  tick = GetTickCount64();
}

}  // namespace quarn

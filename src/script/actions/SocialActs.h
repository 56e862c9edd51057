#pragma once
// Guild, castle, mail, master, escort-cart, cross-server call and
// outside-service actions of the NPC scripts, and the links they reach
// their owners through. The guild and castle links are installed by the
// start-up from the guild manager and the castle; the cross-server
// manager, the key-store client and the web workers join when their links
// land: until then an action whose link is missing stops after its checks,
// sends nothing and logs once per keyword.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "player/PlayGiftForm.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;
class TPlayObject;
struct TMailInfo;
struct TQuestActionInfo;

// ---- guilds and the castle (the guild manager and g_Castle) ----
struct TScriptGuildOps {
  std::function<bool(const std::string& sName, TPlayObject& founder)> FoundGuild;
  // false: no such guild
  std::function<bool(const std::string& sName, TPlayObject& member)> AddGuildMember;
  // which: 0 member limit, 1 level, 2 experience, 3 experience maximum;
  // on the player's own guild.
  std::function<void(TPlayObject& p, int nWhich, char cOp, std::int64_t nValue)> ChangeGuildValue;
  // -1 renamed, -2 nothing to do, else the failure code 0..3
  std::function<std::int32_t(const std::string& sOld, const std::string& sNew)> RenameGuild;
  std::function<bool()> ServerGuildWar;  // false: not due
  std::function<bool(const std::string& sName, bool boOn, std::string& sNameOut)> EnableGuildWar;
  std::function<void(TPlayObject& p, char cOp, std::int32_t nValue)> GuildPoint;
  // After a character rename: the account's pending applications are
  // cleared and its member entry takes the new name and the player's job.
  std::function<void(TPlayObject& p, const std::string& sNewName)> RenameMember;
  // ---- the castle ----
  std::function<void(const std::string& sGuild, std::int32_t nDays, bool boNow)> AddToCastleWarList;
  std::function<void(const std::string& sGuild)> ChangeCastleMaster;
  std::function<void()> ForcedWallEnd;
  // The siege orders: 0 no castle, 1 already open (OpenQdr) / not running
  // (CloseQdr), 2 done.
  std::function<int(const std::string& sGuild)> OpenQdr;
  std::function<int()> CloseQdr;
};
void SetScriptGuildOps(TScriptGuildOps ops);
// The guild's steps of a character rename (TScriptGuildOps::RenameMember);
// without a guild link it says so once and does nothing.
void ScriptGuildRenameMember(TPlayObject& p, const std::string& sNewName);

// ---- mail ----
// Tells the recipient (by user id) and stores the mail (TMailSender's
// Deliver); the start-up installs the user engine's sender.
using TScriptMailDeliver = std::function<void(std::unique_ptr<TMailInfo>)>;
void SetScriptMailDeliver(TScriptMailDeliver deliver);
// The reward JSON of a reward text ("&" between entries, item#count#state).
std::string ScriptMailRewardJson(std::string_view sRewards);

// ---- cross-server calls ----
struct TScriptCrossLinks {
  // GM_KUAFU_REFMSG to every gate link (the cross server's home servers);
  // default: the gate socket's SendSysMsgEx.
  std::function<void(std::uint16_t wIdent, std::int64_t nRecog, const std::string& sBody)> SendToGates;
  // The system player's cross-server manager (SendKuafuEx2).
  std::function<void(std::uint16_t wIdent, std::int64_t nRecog, const std::string& sBody)> SendKuafuEx2;
};
void SetScriptCrossLinks(TScriptCrossLinks links);
// A coded label call (ScriptKuafuCallBody) for the other side of the link:
// with boToHomes from the cross server to every home server connected to
// it (GM_KUAFU_REFMSG through SendToGates, else the gate socket's
// SendSysMsgEx), otherwise from a home server to the cross server
// (GM_KUAFU_BFBACKCALL through SendKuafuEx2). A missing link sends nothing
// and is said once per caller (sWhat).
void SendScriptKuafuCall(bool boToHomes, std::int32_t nLabel, const std::string& sBody, std::string_view sWhat);
// A message to the cross server through the system player's cross-server
// manager (SendKuafuEx2); a missing link is said once per caller.
void SendScriptKuafuEx2(std::uint16_t wIdent, std::int64_t nRecog, const std::string& sBody, std::string_view sWhat);
// The encoded cross-server call record: the name cut to 50 and the
// arguments to 255 GBK bytes on whole characters.
std::string ScriptKuafuCallBody(const std::string& sName, std::int32_t nLabel, const std::string& sArg1,
                                const std::string& sArg2);

// ---- outside services ----
// A post request (TPostMsg) for the HTTP post worker (2016) or the
// account-check worker (1010).
struct TScriptPost {
  bool boJson = false;
  std::string sUrl;
  std::string sParam1, sParam2, sParam3, sParam4;
  std::int32_t nParam1 = 0;
};

class IScriptTongClient {
 public:
  virtual ~IScriptTongClient() = default;
  virtual void SendReadKey(const std::string& sKey, std::int32_t nIndex) = 0;
  virtual void SendReadKeyToUser(const std::string& sKey, std::int32_t nIndex, const std::string& sId) = 0;
  virtual void SendReadKeyToAccount(const std::string& sKey, std::int32_t nIndex, const std::string& sId) = 0;
  virtual void SendWriteKey(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                            std::int32_t nScope) = 0;
  virtual void SendWriteKeyToUser(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                                  const std::string& sId, std::int32_t nScope) = 0;
  virtual void SendWriteKeyToAccount(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                                     const std::string& sId, std::int32_t nScope) = 0;
  virtual void SendClearKey(const std::string& sKey, std::int32_t nKind) = 0;
  virtual void SendGetKeyList() = 0;
  virtual void SendQueryKeyCount() = 0;
  // File names are absolute paths already resolved under the environment
  // folder; a download is written atomically (temporary file, then rename).
  // sLocalPath: the checked path; sShownName: the local name as the script
  // gave it (what the result label is told).
  virtual void UpLoadFile(std::int32_t nIndex, const std::string& sLocalPath, const std::string& sServerFile,
                          const std::string& sShownName) = 0;
  virtual void DownLoadFile(std::int32_t nIndex, const std::string& sLocalPath, const std::string& sServerFile,
                            const std::string& sShownName) = 0;
};

struct TScriptOutside {
  std::function<void(const TScriptPost&)> HttpPost;      // 2016
  std::function<void(const TScriptPost&)> AccountCheck;  // 1010
  IScriptTongClient* Tong = nullptr;
  std::function<void()> RequestGiftList;  // ServerGiftList.RequestGiftList
  // The gift worker's AddPost(query, player).
  std::function<void(const std::string& sQuery, TPlayObject& p)> GiftPost;
};
void SetScriptOutside(TScriptOutside links);

// The gift request's query: the player's claim form without game_id.
using TScriptGiftQuery = TGiftClaimForm;
std::string ScriptGiftQuery(const TScriptGiftQuery& q);

// Registers the actions in the dispatcher's tables (start-up).
void RegisterSocialActs();
void RegisterSocialGuildActs();
void RegisterSocialMailActs();
void RegisterSocialBondActs();
void RegisterSocialOutsideActs();
// The handler these families registered for a code (nullptr: none of
// theirs), for callers that run one directly.
using TSocialActProc = void (*)(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
TSocialActProc SocialActProc(std::int32_t code);
// Registers a handler of these families (the dispatcher's table and the
// look-up above).
void RegisterSocialAct(std::int32_t code, TSocialActProc proc);

}  // namespace quarn

// The script's guild, castle, mail and outside-service actions reach the
// guild manager, the castle, the user engine's mail sender and the other
// services from here; the web workers' doors come from AppWebServices.cpp.
// The key-store client's door comes from AppTong.cpp.
#include <memory>

#include "engine/mail/MailSender.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/records/SharedRecords.h"
#include "items/bag/Bagt.h"
#include "player/PlayObject.h"
#include "script/actions/SocialActs.h"
#include "script/textvars/ParamSources.h"
#include "services/gift/GiftCodes.h"
#include "services/gift/GiftServices.h"
#include "social/castle/CastleParts.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildScriptOps.h"

namespace quarn {

// AppWebServices.cpp
void AppWebHttpPost(const TScriptPost& post);
void AppWebAccountCheck(const TScriptPost& post);
// AppTong.cpp
IScriptTongClient* AppTongDoor();

namespace {
// The server's gift table as the script text variables read it.
class TAppGiftTextVars final : public ITextVarGiftList {
 public:
  // Each read asks ServerGiftList() anew, so this object holds no state and one const instance
  // serves all readers.
  std::int32_t GetTypeAndIndexIdx(std::int32_t nType, std::int32_t n) const override {
    return ServerGiftList().GetTypeAndIndexIdx(nType, n);
  }
  std::string GetTypeAndIndexName(std::int32_t nType, std::int32_t n) const override {
    return ServerGiftList().GetTypeAndIndexName(nType, n);
  }
  std::int32_t GetTypeAndIndexCount(std::int32_t nType, std::int32_t n) const override {
    return ServerGiftList().GetTypeAndIndexCount(nType, n);
  }
};
}  // namespace

void WireAppScriptActs(TServiceParts& parts) {
  TScriptGuildOps ops;
  ops.FoundGuild = &ScriptFoundGuild;
  ops.AddGuildMember = &ScriptAddGuildMember;
  ops.ChangeGuildValue = [](TPlayObject& p, int nWhich, char cOp, std::int64_t nValue) {
    // A player without a guild is passed over silently. The cast does not check nWhich, so the
    // script side's numbers must match the values of TScriptGuildValue.
    if (TGUild* g = GuildOf(p)) ScriptChangeGuildValue(*g, static_cast<TScriptGuildValue>(nWhich), cOp, nValue);
  };
  ops.RenameGuild = &ScriptRenameGuild;
  ops.ServerGuildWar = &ScriptServerGuildWar;
  ops.EnableGuildWar = &ScriptEnableGuildWar;
  ops.GuildPoint = &ScriptGuildPoint;
  ops.RenameMember = &ScriptRenameGuildMember;
  ops.AddToCastleWarList = [](const std::string& sGuild, std::int32_t nDays, bool boNow) {
    // Castle() is evaluated when the action runs, not at wiring, here and in the castle actions
    // below.
    ScriptAddToCastleWarList(Castle(), sGuild, nDays, boNow);
  };
  ops.ChangeCastleMaster = [](const std::string& sGuild) { ScriptChangeCastleMaster(Castle(), sGuild); };
  ops.ForcedWallEnd = [] { ScriptForcedWallEnd(Castle()); };
  // Turns the outcome into the script's number: 0 without a castle, 1 when it is already running,
  // 2 otherwise. Opening it while it runs therefore gives 1.
  ops.OpenQdr = [](const std::string& sGuild) {
    switch (ScriptOpenQdr(Castle(), sGuild)) {
      case TScriptQdr::NoCastle: return 0;
      case TScriptQdr::Running: return 1;
      default: return 2;
    }
  };
  // Same numbering as OpenQdr, except that 1 here means it was not running. In both, 1 says that
  // the requested state already held.
  ops.CloseQdr = [] {
    switch (ScriptCloseQdr(Castle())) {
      case TScriptQdr::NoCastle: return 0;
      case TScriptQdr::NotRunning: return 1;
      default: return 2;
    }
  };
  SetScriptGuildOps(std::move(ops));

  SetScriptMailDeliver([](std::unique_ptr<TMailInfo> mail) {
    // Without a sender the mail is destroyed when the function returns, and the caller is not
    // told.
    if (TMailSender* m = BagMailSender()) m->Deliver(std::move(mail));
  });

  TScriptOutside out;
  out.HttpPost = &AppWebHttpPost;
  out.AccountCheck = &AppWebAccountCheck;
  // Fetched once, at wiring, and the pointer is kept, unlike the providers that are looked up on
  // each call.
  out.Tong = AppTongDoor();
  // Holds parts by reference, so parts must outlive the installed function. Other is tested at
  // each request and may therefore be set after this wiring; while it is null, requests are
  // ignored.
  out.RequestGiftList = [&parts] {
    if (parts.Other) parts.Other->RequestGiftList();
  };
  out.GiftPost = [](const std::string& sQuery, TPlayObject& p) { GiftAddPost(sQuery, p); };
  SetScriptOutside(std::move(out));
  // Static because the text variables are given only its address and go on using it after this
  // function returns.
  static const TAppGiftTextVars giftVars;
  SetTextVarGiftList(&giftVars);
}

}  // namespace quarn

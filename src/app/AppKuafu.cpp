// The player's side of the cross-server trips in the running server: the
// scripts' messages to the cross server go through the placeholder
// player's manager (id 0), a skill a script changed goes through the
// player's own manager. The link object itself is made by the service
// start; it reaches the players through SetKuafuLink.
#include <string>

#include "foundation/records/MagicRecords.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "player/kuafu/KuafuManager.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/SkillActions.h"
#include "script/actions/SocialActs.h"

namespace quarn {

void WireAppKuafu() {
  // The scripts' cross-server messages go out through the link manager of
  // the world thread's placeholder player, which never travels.
  TScriptCrossLinks cross;
  cross.SendKuafuEx2 = [](std::uint16_t wIdent, std::int64_t nRecog, const std::string& sBody) {
    NonePlayObject()->m_kuafuManager.SendKuafuEx2(wIdent, nRecog, 0, 0, 0, sBody);
  };
  SetScriptCrossLinks(std::move(cross));
  EditEnvSocial([](TEnvSocial& env) {
    env.SendKuafu = [](std::int32_t nIdent, const std::string& sBody) {
      NonePlayObject()->m_kuafuManager.SendKuafuEx2(static_cast<std::uint16_t>(nIdent), 0, 0, 0, 0, sBody);
    };
  });
  TStateActionWorld world = StateActionWorld();
  world.SendMagicTrain = [](TPlayObject& p, const TSaveUserMagic& magic) { p.m_kuafuManager.SendMagicTrain(magic); };
  SetStateActionWorld(std::move(world));
}

}  // namespace quarn

// The switches of warrior custom magics: switched on (with MP enough for a
// cast) a magic fires with the player's next blow.
#include "engine/MsgManage.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/custom/CustomMagicSide.h"

namespace quarn {

namespace {

// SM_MAGICCON: the switch's state, with the plain body "NC" (not coded).
void SendMagicCon(TBaseObject* P, std::int32_t id, bool on) {
  const TDefaultMessage head = MakeDefaultMsg(SM_MAGICCON, id, on ? 1 : 0, 0, 0);
  P->Msg().SendSocket(&head, "NC");
}

}  // namespace

bool TCustomMagicManager::SetWarriorMagic(TBaseObject* P, const TUserMagic* U, std::int8_t nState) {
  if (!custom::Live(P) || !P->CheckPlayer() || !U || !U->MagicInfo.get()) return false;
  const std::int32_t id = U->wMagIdx;
  const TCustomMagic* rec = Find(id);
  ICustomMagicSide* side = CustomMagicSide();
  if (!rec || !rec->boWarriorMagic || !side) return false;
  TWarriorMagicInfo* info = side->WarriorMagic(P, id, true);
  if (!info) return false;
  const bool on = nState == 1 || (nState == -1 && !info->boOn);
  IPlayerCore* core = P->PlayerCore();
  const std::string& name = U->MagicInfo->sMagicName;
  if (on) {
    if (P->Abil().GetMP() < side->SpellPoint(P, *U)) return false;
    info->boOn = true;
    if (core) core->SysMsg(name + "已开启", c_Green, t_Hint);
    SendMagicCon(P, id, true);
    return true;
  }
  info->boOn = false;
  if (core) core->SysMsg(name + "已关闭", c_Green, t_Hint);
  SendMagicCon(P, id, false);
  return true;
}

bool TCustomMagicManager::SetWarriorMagicAuto(TBaseObject* P, std::int32_t nMagicID, bool boAuto) {
  ICustomMagicSide* side = CustomMagicSide();
  if (!side || !custom::Live(P)) return false;
  if (TWarriorMagicInfo* info = side->WarriorMagic(P, nMagicID, true)) info->boAuto = boAuto;
  return false;
}

}  // namespace quarn

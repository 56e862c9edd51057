// The pet's save record and its queueing to the database-server link.
#include <memory>

#include "companions/pet/PetLinks.h"
#include "companions/pet/PetObject.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {
// Room of the record's short texts.
constexpr std::size_t kPetTextRoom = 50;
}  // namespace

// Entries come out in key order, as in a=1;b=2, so equal variables give equal text. Keys and
// values are escaped one by one before the separators are added, which keeps the separators
// themselves plain.
std::string TPetObject::VarStr() const {
  std::string s;
  for (const auto& [k, v] : m_VarList) {
    if (!s.empty()) s += ';';
    s += PetVarEscape(k);
    s += '=';
    s += PetVarEscape(v);
  }
  return s;
}

// The owner is checked before anything is written, so on false PetRcd is unchanged.
bool TPetObject::MakeSaveRcd(TBaseObject* Owner, TPetData& PetRcd) {
  if (!Owner || !ValidCret(Owner)) return false;
  const MyAbil& a = Abil();
  PetRcd.nIdx = m_nPetIdx;
  PetRcd.sOwnerUserID.Set(Owner->m_sUserID);
  PetRcd.sPetGUID.Set(m_sPetGUID);
  PetRcd.sPetName.Set(m_sShowName.empty() ? m_sCharName : m_sShowName);
  PetRcd.btJob = m_btJob;
  PetRcd.btSex = m_btGender;
  PetRcd.nDelete = static_cast<std::uint8_t>(m_nDelete);
  PetRcd.nMonID = m_nMonID;
  PetRcd.nRelevel = m_nReLevel;
  PetRcd.nLevel = a.m_Abil.Level;
  PetRcd.nExp = a.m_Abil.Exp;
  PetRcd.nHP = a.m_Abil.HP;
  PetRcd.nMP = a.m_Abil.MP;
  PetRcd.nState = m_nState;
  PetRcd.UpdateDate = UnixToLocalDateTime(GetUnixTime());
  TPetDBExtObj ext;
  for (std::int32_t idx : m_EquipList) {
    auto v = std::make_unique<TIntValObj>();
    v->Value = idx;
    ext.EquipList.Add(std::move(v));
  }
  ext.VarStr = VarStr();
  PetRcd.AppendString = ext.asstring(true);
  return true;
}

// With nKuafuServer at 1 nothing is saved. Without a valid master the record is refused and
// nothing is queued; the save tick then stays where it was.
void TPetObject::SaveToDB() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->nKuafuServer == 1) return;
  m_nFlag = kFlagSaved;
  auto req = std::make_unique<TSavePetRcd>();
  req->sPetGUID = m_sPetGUID.substr(0, kPetTextRoom);
  req->MasterObject = m_Master;
  req->nFlag = 4;
  if (!MakeSaveRcd(m_Master, req->PetRcd.Data)) return;
  // Read back from the record, so this must follow MakeSaveRcd.
  req->sMasterUserID = req->PetRcd.Data.sOwnerUserID.Get();
  const TPetLinks& links = PetLinks();
  if (links.SavePet) {
    links.SavePet(std::move(req));
  } else {
    OutErrorLog(">>TPetObject.SaveToDB " + m_sPetGUID + ": the database-server link is missing; the save is lost");
  }
  OutDebugLogF(">>TPetObject.SaveToDB AddToSaveRcdList: %s m_nFlag: %d", m_sUserID.c_str(), m_nFlag);
  // Reached even when the link is missing, so the next save is then due a full interval later, not
  // at once.
  UpdateSaveTick();
}

// Call this after the state is set: with the default interval a summoned pet is due again in 10
// minutes, an idle or dead one in 30. UnRecall leaves kSummoned before it saves, so a withdrawn
// pet gets the long interval.
void TPetObject::UpdateSaveTick() {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::uint64_t t = static_cast<std::uint64_t>(cfg ? cfg->dwSaveHumanRcdTime : 600000);
  m_nSaveTick = GetTickCount64() + (m_nState == kSummoned ? t : 3 * t);
}

}  // namespace quarn

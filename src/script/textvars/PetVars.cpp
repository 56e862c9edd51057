// The pet forms "<$PET" + slot + "." + NAME + ">": the name loses the
// slot part ("$PET0.LEVEL" -> "$LEVEL"), the name table gives the code and
// the pet's own cases show the value; "$ATTR[id]" shows an ability value.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/HUtil32.h"
#include "player/PlayObject.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/TextVarRows.h"
#include "script/textvars/TextVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace pet_vars {

// "$PET" + slot character + "." go from the name.
constexpr std::size_t kPetHeadLen = 5;
constexpr std::string_view kAttrHead = "$ATTR[";

// The value of a pet case and the field name of its tag; false: the code
// has no pet case.
bool PetCase(const TPetObject& pet, int code, std::string& field, std::string& value) {
  if (!pet.uAbil) throw std::runtime_error("the pet has no ability block");
  const MyAbil& a = *pet.uAbil;
  const TAbility& w = a.m_WAbil;
  switch (code) {
    case 139: field = "USERID"; value = pet.m_sUserID; return true;
    case 140: field = "USERNAME"; value = pet.m_sShowName; return true;
    case 177: field = "X"; value = Dec(pet.m_nCurrX); return true;
    case 178: field = "Y"; value = Dec(pet.m_nCurrY); return true;
    case 196: field = "LEVEL"; value = Dec(a.GetLevel()); return true;
    case 200: field = "HP"; value = Dec(w.HP); return true;
    case 201: field = "MAXHP"; value = Dec(w.MaxHP); return true;
    case 202: field = "MP"; value = Dec(w.MP); return true;
    case 203: field = "MAXMP"; value = Dec(w.MaxMP); return true;
    case 204: field = "AC"; value = Dec(w.AC1); return true;
    case 205: field = "MAXAC"; value = Dec(w.AC2); return true;
    case 206: field = "MAC"; value = Dec(w.MAC1); return true;
    case 207: field = "MAXMAC"; value = Dec(w.MAC2); return true;
    case 208: field = "DC"; value = Dec(w.DC1); return true;
    case 209: field = "MAXDC"; value = Dec(w.DC2); return true;
    case 210: field = "MC"; value = Dec(w.MC1); return true;
    case 211: field = "MAXMC"; value = Dec(w.MC2); return true;
    case 212: field = "SC"; value = Dec(w.SC1); return true;
    case 213: field = "MAXSC"; value = Dec(w.SC2); return true;
    // Experience comes from the base record, not the working one.
    case 214: field = "EXP"; value = Dec(a.m_Abil.Exp); return true;
    case 215: field = "MAXEXP"; value = Dec(a.m_Abil.MaxExp); return true;
    case 217: field = "RELEVEL"; value = Dec(pet.m_nReLevel); return true;
    case 500: field = "PETEQUIP"; value = pet.GetEquipNameList(); return true;
    case 501: field = "PETSTATE"; value = Dec(pet.m_nState); return true;
    case 502:
      // A pet without maximum HP shows 0 (the division has no value).
      field = "HPRATE";
      value = Dec(w.MaxHP == 0 ? 0 : RoundHalfEven(static_cast<double>(w.HP) / static_cast<double>(w.MaxHP) * 100.0));
      return true;
    default: return false;
  }
}

}  // namespace pet_vars

bool GetPetsVariableText(TBaseObject& pet, std::string& sMsg, const std::string& sVariable, const std::string& sIdx) {
  using namespace pet_vars;
  if (!ValidCret(&pet)) return false;
  const auto* petObj = dynamic_cast<const TPetObject*>(&pet);
  if (!petObj) return false;
  bool changed = false;
  try {
    std::string shortName = sVariable;
    if (shortName.size() > 1) shortName.erase(1, kPetHeadLen);
    const int code = ExactVarCode(shortName);
    if (code != 0) {
      std::string field, value;
      if (!PetCase(*petObj, code, field, value)) {
        OutScriptLogF("TNormNpc.GetPetsVariableText Error %s 不在常量列表内", shortName.c_str());
        return false;
      }
      // The tag of the case, so a field that only shares the code (a
      // numbered cross-server name) finds nothing and stays.
      SpliceTag(sMsg, "<$PET" + sIdx + "." + field + ">", value, &changed);
      return changed;
    }
    if (CompareLStr(shortName, kAttrHead, static_cast<int>(kAttrHead.size()))) {
      // The id between "[" and "]" as the parametric forms read it: no "]",
      // no id (-1).
      const std::string arg = ParamBracketArg(shortName);
      if (!petObj->uAbil) throw std::runtime_error("the pet has no ability block");
      SpliceTag(sMsg, "<" + sVariable + ">", Dec(petObj->uAbil->GetAbilValue(Str_ToInt(arg, -1))), &changed);
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TNormNpc.GetPetsVariableText Error ", e);
  }
  return changed;
}

bool PetFormVariableText(TVarCtx& c, std::int32_t nSlot, const std::string& sIdx) {
  auto* pets = dynamic_cast<TPetManager*>(c.play.m_Pets.get());
  if (!pets) return false;
  TBaseObject* pet = pets->GetPet(nSlot);
  if (pet && ValidCret(pet) && pet->CheckPet() && GetPetsVariableText(*pet, c.text, c.name, sIdx)) c.changed = true;
  return true;
}

}  // namespace quarn

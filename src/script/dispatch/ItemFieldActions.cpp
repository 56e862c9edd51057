// Item definition field lookups (by index or by name) into a variable.
#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace item_fields {

// Serves script commands 310 and 325, which copy one field of an item definition into a script
// variable. DoItemField finds the definition by index or by name, upper-cases the field name and
// lets ReadField fill a TFieldValue. That record always carries both forms: numeric fields set
// text and number, text fields leave number at 0. The result then goes to MovData inside a scratch
// action record, so the storing itself follows MovData's path.
struct TFieldValue {
  std::string text;
  std::int64_t number = 0;
};

// One field of the definition; false for a name the form has not.
bool ReadField(const TItem& d, const std::string& f, bool byName, TFieldValue& out) {
  auto num = [&out](std::int64_t v) {
    out.text = std::to_string(v);
    out.number = v;
    return true;
  };
  auto text = [&out](const std::string& s) {
    out.text = s;
    out.number = 0;
    return true;
  };
  // Each lookup refuses its own key: NAME fails when searching by name, IDX when searching by
  // index. The && stops before the lambda, so a refused field leaves out untouched.
  if (f == "NAME") return !byName && text(d.Name);
  if (f == "IDX") return byName && num(d.nIdx);
  // The casts fix width and sign before widening to 64 bits. A stored -1 read as uint16 becomes
  // 65535, while 200 read through the int8 of SOURCE becomes -56.
  if (f == "STDMODE") return num(static_cast<std::uint16_t>(d.StdMode));
  if (f == "LOOKS") return num(static_cast<std::uint32_t>(d.Looks));
  if (f == "PRICE") return num(static_cast<std::uint32_t>(d.Price));
  if (f == "SHAPE") return num(static_cast<std::uint32_t>(d.Shape));
  if (f == "WEIGHT") return num(static_cast<std::uint8_t>(d.Weight));
  if (f == "ANICOUNT") return num(static_cast<std::int32_t>(d.AniCount));
  if (f == "SOURCE") return num(static_cast<std::int8_t>(d.Source));
  if (f == "RESERVE" || (byName && f == "RESERVED")) return num(static_cast<std::uint16_t>(d.Reserved));
  if (f == "DURAMAX") return num(static_cast<std::uint32_t>(d.DuraMax));
  if (f == "NEED") return num(static_cast<std::uint32_t>(d.Need));
  if (f == "NEEDLEVEL") return num(static_cast<std::uint32_t>(d.NeedLevel));
  if (f == "COLOR") return num(static_cast<std::int32_t>(d.Color));
  if (f == "OVERLAP") return num(static_cast<std::int32_t>(d.nOverLap));
  if (f == "SUIT") return num(static_cast<std::int32_t>(d.nSuitID));
  if (f == "ARTICLE") return text(d.Article);
  if (f == "EFFECTPARAM") return text(d.effectParam);
  if (f == "PICKSET") return text(d.pickset);
  if (f == "BEFFECT") return text(d.bEffect);
  if (f == "SEFFECT") return text(d.sEffect);
  if (f == "DESC") return text(d.Desc);
  if (f == "JOB") return num(static_cast<std::uint8_t>(d.btJob));
  if (f == "ATTRIBUTE") return text(d.GetAttribute());
  if (f == "UPGRADELV") return num(static_cast<std::uint16_t>(d.nUpgradeLv));
  if (f == "EQUIPSTEP") return num(static_cast<std::int32_t>(d.nEquipStep));
  if (f == "STRENGTHENJOB") return num(static_cast<std::uint8_t>(d.nStrengthenjob));
  if (f == "BUJIUMAX") return num(static_cast<std::int32_t>(d.nWeaponLZCnt));
  if (byName && f == "SHOWNAME") return text(d.ShowName);
  if (byName && f == "MAC_TYPE") return num(static_cast<std::uint8_t>(d.iMainProType));
  return false;
}

// An unknown field stores nothing and is reported (rather than storing
// what an earlier lookup left in the scratch record).
void DoItemField(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TItemMagange* items = ItemManager();
  if (!items) return;
  const bool byName = a.nCMDCode == 325;
  const TItem* d = nullptr;
  if (byName) {
    const std::int32_t idx = items->GetStdItemIdx(a.sParam1);
    d = idx > 0 ? items->GetItem(idx) : nullptr;
    // Set before the null test, so the register holds the name even when no item matches.
    // nRegister[3] changes only once a definition is found, and does so even if the field is then
    // unknown.
    ctx.run.sRegister[2] = a.sParam1;
  } else {
    d = items->GetItem(static_cast<std::int32_t>(a.nParam1));
  }
  if (!d) return;
  ctx.run.nRegister[3] = d->nIdx;
  std::string field = a.sParam2;
  // The field names are compared in capitals, so "looks" finds LOOKS. The unsigned char parameter
  // matters because toupper is undefined for negative values.
  std::transform(field.begin(), field.end(), field.begin(), [](unsigned char c) { return std::toupper(c); });
  TFieldValue v;
  if (!ReadField(*d, field, byName, v)) {
    ScriptActionError(ctx.npc, ctx.target, "字段不存在", a, byName ? "GETDBITEMFIELDVALUE" : "GETDBIDXITEMFIELDVALUE");
    return;
  }
  TQuestActionInfo scratch;
  scratch.nCMDCode = a.nCMDCode;
  scratch.sParam1 = a.sParam3;
  scratch.nParam1 = Str_ToInt64(a.sParam3, 0);
  scratch.sParam2 = v.text;
  scratch.nParam2 = v.number;
  MovData(ctx.npc, ctx.target, scratch);
}

}  // namespace item_fields

// Both codes share one handler that tells them apart by nCMDCode; any code other than 325 would be
// treated as a lookup by index.
void RegisterItemFieldActions() {
  RegisterNpcActionEx(310, &item_fields::DoItemField);
  RegisterNpcActionEx(325, &item_fields::DoItemField);
}

}  // namespace quarn

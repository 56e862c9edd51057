// Parametric text variables of the player's own state: ability add-points
// and their times, star counts, the escort-cart rewards, the NPC dialog's
// parameters and inputs, currencies, buffs, custom and element abilities,
// group members, the slaves' HP and the words of the last chat command.
#include <optional>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "magic/buff/Buff.h"
#include "player/NpcDialogParams.h"
#include "player/PlayObject.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/TextVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace {

// The add-point and add-time forms read entries 0 to 6 only.
constexpr int kPlayStateAddSlots = 7;
// Shown through SetWhole when an input number is out of range or a currency is unknown.
constexpr char kPlayStateUnknown[] = "??";
// "$CUSTABIL[" 200..299; "$ELEMENTABIL[" 101..107 attack, 111..117 defence.
constexpr int kCustAbilFirst = 200, kCustAbilCount = 100;
// The two ranges do not touch: 108 to 110 belong to neither.
constexpr int kElemAckFirst = 101, kElemDefFirst = 111, kElemCount = 7;
// "$PARAM(" reads the words 0 to 7 of the last command.
constexpr int kCmdParamShown = 8;

// The one character at a 0-based position as an index 0..6; -1 otherwise.
int PlayStateDigitAt(std::string_view name, std::size_t pos) {
  if (pos >= name.size()) return -1;
  const char ch = name[pos];
  // Limiting the digit to 0 to 6 is what keeps the callers' array index in range; '7' to '9' give
  // -1. Only one character is read, so "12" counts as 1.
  return ch >= '0' && ch < '0' + kPlayStateAddSlots ? ch - '0' : -1;
}

// Up to three characters from a 0-based position as a number (default -1).
std::int32_t PlayStateNumAt(std::string_view name, std::size_t pos) {
  // The position test must come first, because substr throws when the position is past the end.
  // Text beyond three characters is ignored: "1234" reads as 123.
  return pos < name.size() ? ParamNum(name.substr(pos, 3)) : -1;
}

}  // namespace

void FormAbilityAddPoint(TVarCtx& c) {
  // The 16 is the number of characters before the digit, one more than in FormAbilityAddTime. A
  // form name of another length needs another position.
  const int i = PlayStateDigitAt(c.name, 16);
  if (i < 0) return;
  Splice(c, Dec(c.play.m_wStatusArrValue2[static_cast<std::size_t>(i)]));
}

void FormAbilityAddTime(TVarCtx& c) {
  const int i = PlayStateDigitAt(c.name, 15);
  if (i < 0) return;
  const std::uint32_t end = static_cast<std::uint32_t>(c.play.m_dwStatusArrTimeOutTick2[static_cast<std::size_t>(i)]);
  const std::uint32_t now = static_cast<std::uint32_t>(GetUnixTime());
  // Subtracting as unsigned and then reading the result as signed gives a negative number once the
  // time has passed: an end of 1000 at time 1010 shows -10.
  Splice(c, Dec(static_cast<std::int32_t>(end - now)));
}

void FormStarCount(TVarCtx& c) { Splice(c, Dec(c.play.Bodyt().GetStarCountFrmPos(PlayStateNumAt(c.name, 10)))); }

void FormDartCarReward(TVarCtx&) {}

void FormNpcParams(TVarCtx& c) {
  TPlayObject& p = c.play;
  // These tests must precede the dereference below. When one fails nothing is spliced.
  if (!ValidCret(&p) || !p.CheckPlayer() || !p.m_NPCParamsJson) return;
  const TNpcParamsJson& json = *p.m_NPCParamsJson;
  const std::string arg = ParamParenArg(c.name);
  std::vector<std::string> parts;
  // Splits at every comma and keeps empty pieces. Even an empty argument yields one part, so
  // parts[0] exists.
  for (std::size_t from = 0;;) {
    const std::size_t comma = arg.find(',', from);
    parts.push_back(arg.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  const std::int32_t type = ParamNum(parts[0]);
  std::string value;
  const TNpcParamsJson::TPairs* pairs = nullptr;
  // Type 1 is a single text and needs no id; types 2 to 4 choose the list that is searched by id.
  // Any other type leaves the value empty.
  switch (type) {
    case 1: value = json.commonInput; break;
    case 2: pairs = &json.CheckBox; break;
    case 3: pairs = &json.Slider; break;
    case 4: pairs = &json.MenuItem; break;
    default: break;
  }
  if (pairs) {
    // A list type without an id ends here with nothing spliced, while an id that is not found goes
    // on with an empty value.
    if (parts.size() < 2) return;
    // Only the stored id is upper-cased, so the argument must already be in upper case to match.
    // The first match wins.
    for (const auto& [id, v] : *pairs)
      if (UpperAscii(id) == parts[1]) {
        value = v;
        break;
      }
  }
  SpliceEvery(c, ClientText(value));
}

void FormNpcInput(TVarCtx& c) {
  const std::int32_t n = ParamNum(ParamParenArg(c.name));
  // Text that is no number reads as -1 and is caught here too, before the cast to an index.
  if (n < 0 || n >= static_cast<std::int32_t>(TPlayObject::kNpcInputCount)) {
    SetWhole(c, kPlayStateUnknown);
    return;
  }
  SpliceClient(c, c.play.m_NpcInput[static_cast<std::size_t>(n)]);
}

void FormInputInt(TVarCtx& c) {
  const std::int32_t n = ParamNum(ParamParenArg(c.name));
  if (n < 0 || n >= static_cast<std::int32_t>(TPlayObject::kInputIntCount)) {
    SetWhole(c, kPlayStateUnknown);
    return;
  }
  Splice(c, Dec(c.play.m_InputInt[static_cast<std::size_t>(n)]));
}

void FormMoney(TVarCtx& c) {
  const std::string arg = ParamParenArg(c.name);
  std::int32_t id = ParamNum(arg);
  // -1 means the argument is no number, so it is tried as a currency name, compared exactly; the
  // first match gives the id. A numeric argument skips the search.
  if (id == -1) {
    const TItemMagange* m = ItemManager();
    if (const TItemTables* t = m ? m->Tables() : nullptr)
      for (const TSysMoney& money : t->SysMoneyList)
        if (money.sName == arg) {
          id = money.nID;
          break;
        }
  }
  // Catches both a name that was not found and a negative number.
  if (id <= -1) {
    SetWhole(c, kPlayStateUnknown);
    return;
  }
  Splice(c, Dec(c.play.QueryMoney(id)));
}

void FormBuffOverlap(TVarCtx& c) {
  // dynamic_cast of a null pointer gives null, so a player without a buff object and a buff that
  // is not active both show "0".
  auto* buff = dynamic_cast<TBuff*>(c.play.Buff());
  const TBuffState* s = buff ? buff->FindBuffState(ParamNum(ParamParenArg(c.name))) : nullptr;
  Splice(c, s ? DecU(s->iOverLap) : std::string("0"));
}

void FormBuffTime(TVarCtx& c) {
  auto* buff = dynamic_cast<TBuff*>(c.play.Buff());
  const TBuffState* s = buff ? buff->FindBuffState(ParamNum(ParamParenArg(c.name))) : nullptr;
  Splice(c, s ? Dec(s->GetRemainingTime(GetTickCount64())) : std::string("0"));
}

void FormCustAbil(TVarCtx& c) {
  const std::int32_t n = ParamNum(ParamBracketArg(c.name));
  // The range test protects the subscript below: 250 reads entry 50. Nothing is spliced for other
  // numbers.
  if (n < kCustAbilFirst || n >= kCustAbilFirst + kCustAbilCount || !c.play.uAbil) return;
  Splice(c, Dec(c.play.uAbil->m_CustAbil[n - kCustAbilFirst]));
}

void FormElementAbil(TVarCtx& c) {
  const std::int32_t n = ParamNum(ParamBracketArg(c.name));
  if (!c.play.uAbil) return;
  // 103 reads attack entry 2 and 115 reads defence entry 4.
  if (n >= kElemAckFirst && n < kElemAckFirst + kElemCount)
    Splice(c, Dec(c.play.uAbil->m_MacAckAbil[n - kElemAckFirst]));
  else if (n >= kElemDefFirst && n < kElemDefFirst + kElemCount)
    Splice(c, Dec(c.play.uAbil->m_MacDefAbil[n - kElemDefFirst]));
}

void FormTeam(TVarCtx& c) {
  // The number follows the first five characters without brackets. The name must have at least
  // five, since substr throws on a shorter one.
  const std::optional<std::int32_t> n = ParseInt32(std::string_view(c.name).substr(5));
  if (!n) return;
  std::string value;
  ICreatureGroup* g = c.play.Group();
  const std::string owner = g ? g->GetGroupOwner() : std::string();
  if (!owner.empty()) {
    std::vector<std::string> members;
    TPlayObject* lead = TextVarPlayerByUserID(owner);
    ICreatureGroup* lg = lead && ValidCret(lead) ? lead->Group() : nullptr;
    // The list comes from the leader's own group object, found through the owner's id.
    if (lg) members = lg->GetMemberList();
    // Runs backwards so that an erase does not shift entries still to be visited. Dropping the
    // owner and absent players first means numbers count only the others: with owner A and members
    // A, B, C, number 1 is B. If B is absent, number 1 is C.
    for (std::size_t i = members.size(); i-- > 0;) {
      TPlayObject* m = TextVarPlayerByUserID(members[i]);
      if (!m || !ValidCret(m) || m->m_sUserID == owner) members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Numbers of 0 or below name no member: the empty value.
    if (*n >= 1 && static_cast<std::size_t>(*n) <= members.size())
      if (TPlayObject* m = TextVarPlayerByUserID(members[static_cast<std::size_t>(*n - 1)])) value = m->m_sCharName;
  }
  Splice(c, value);
}

void FormBabyHp(TVarCtx& c) {
  // Slave numbers start at 1. An unreadable number becomes -2 and is rejected below.
  const std::int64_t i = static_cast<std::int64_t>(PlayStateNumAt(c.name, 7)) - 1;
  const std::vector<TBaseObject*>& slaves = c.play.m_SlaveList;
  if (i < 0 || i >= static_cast<std::int64_t>(slaves.size())) {
    SetWhole(c, "0");
    return;
  }
  const TBaseObject* s = slaves[static_cast<std::size_t>(i)];
  // An invalid slave shows 0 and is not skipped, so numbers keep matching list positions.
  const std::int64_t maxHp = s && ValidCret(s) && s->uAbil ? s->uAbil->GetMaxHP() : 0;
  // Only the low 32 bits are kept, read as signed: 3000000000 shows as -1294967296.
  Splice(c, Dec(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(maxHp)))));
}

void FormCmdParam(TVarCtx& c) {
  const std::int32_t n = Str_ToInt(ParamParenArg(c.name), -1);
  // Keeps the index within the words shown; a bad number splices nothing.
  if (n < 0 || n >= kCmdParamShown) return;
  SpliceClient(c, c.play.m_sCmdParams[static_cast<std::size_t>(n)]);
}

}  // namespace quarn

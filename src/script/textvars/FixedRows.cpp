// Text variables of the weapon, player facts, settings, the castle, the
// command words, the attack target and the slave, and the custom call
// parameters.
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "script/textvars/TextVarRows.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace {

// Fills a table of numbered rows, each a handler that turns one fact about the player, the
// settings, the castle or the command words into text. AddFixedRows only registers the handlers.
// They run later with a TVarCtx whose play is the player being read, and hand their text to
// Splice, SpliceClient or SetWhole. The handlers capture nothing, so live state is looked up anew
// on every run. Small helpers do the shared lookups, and each row decides what is shown when its
// source is absent.
constexpr char kNoWeapon[] = "无";
constexpr char kNoOwnerGuild[] = "游戏管理";
constexpr char kNoLord[] = "管理员";
// This text and the two below carry their own line breaks and a link back to @main. Rows 308 and
// 309 hand them to SetWhole, while a found date or list goes to Splice.
constexpr char kWarNow[] = "现正在攻城中！！！\\ \\<返回/@main>";
constexpr char kNoWarDate[] = "暂时没有行会攻城！！！\\ \\<返回/@main>";
constexpr char kNoWarList[] = "现在没有行会申请攻城战\\ \\<返回/@main>";
constexpr int kWeaponSlot = 1;
// The luck attribute of a weapon definition and of the item itself.
constexpr std::int32_t kDefLuckValue = 39, kItemLuckValue = 5;
// The suck-HP status entry of m_wStatusArrValue3.
constexpr std::size_t kSuckHpStatus = 19;

// Gives nullptr for an empty slot, an absent item manager or an index that GetItem does not
// resolve, so callers must test the result. Index 0 is not filtered here; row 346 does that
// itself.
const TItem* WeaponDef(TPlayObject& p) {
  const TUserItem* it = p.Bodyt().UseItem(kWeaponSlot);
  const TItemMagange* m = ItemManager();
  return it && m ? m->GetItem(it->GetwIndex()) : nullptr;
}

// The castle's facts; false when there is no castle.
bool Castle(TCastleTextFacts& f) {
  // Without a castle f keeps its initial values, so callers test the result before they rely on
  // any field.
  ICreatureCastle* castle = CreatureCastle();
  return castle && castle->TextFacts(f);
}

// Zero stands for "no date" and gives an empty text, where formatting it would print the start of
// the Unix epoch.
std::string CastleDate(std::int64_t unixSec) {
  return unixSec == 0 ? std::string() : DateTimeText(DatePartsOfUnix(unixSec));
}

// The member pointer lets one helper serve every command row. The local shared_ptr keeps the
// command table alive while sCmd is read, even if another table is put in place meanwhile.
void Cmd(TVarCtx& c, TGameCmd TGameCommand::*entry) {
  const std::shared_ptr<const TGameCommand> cmds = GameCommand();
  Splice(c, cmds ? ((*cmds).*entry).sCmd : std::string());
}

// The attack target (boTarget false) or the current target (true).
TBaseObject* Aimed(TPlayObject& p, bool boTarget) {
  // A pointer that fails ValidCret is treated like no target, so callers may read the fields of
  // any non-null result.
  TBaseObject* o = boTarget ? p.Getm_TargetCret() : p.AttackTarget();
  return o && ValidCret(o) ? o : nullptr;
}

// The code in what picks the fact: 0 maximum HP, 1 current HP, 2 name, 3 X, anything else Y.
void AimedValue(TVarCtx& c, bool boTarget, int what) {
  TBaseObject* o = Aimed(c.play, boTarget);
  if (!o) {
    // No target gives an empty text even for the numeric facts, so a script can tell it from a
    // target whose HP is 0.
    Splice(c, {});
    return;
  }
  switch (what) {
    // A target without an ability object still counts as a target and shows 0.
    case 0: Splice(c, Dec(o->uAbil ? o->uAbil->GetMaxHP() : 0)); break;
    case 1: Splice(c, Dec(o->uAbil ? o->uAbil->GetHP() : 0)); break;
    case 2: Splice(c, o->m_sCharName); break;
    case 3: Splice(c, Dec(o->m_nCurrX)); break;
    default: Splice(c, Dec(o->m_nCurrY)); break;
  }
}

// The slave that struck last (boTarget false) or its current target.
void SlaveCell(TVarCtx& c, bool boTarget, bool boY) {
  TBaseObject* o = c.play.SlaveofLastHit();
  // Only the target variant replaces the slave with what it is aiming at. A slave without a valid
  // target then ends up as nullptr and shows "0".
  if (o && boTarget) {
    o = o->Getm_TargetCret();
    if (o && !ValidCret(o)) o = nullptr;
  }
  // The fallback is "0", unlike AimedValue, which shows an empty text.
  Splice(c, o ? Dec(boY ? o->m_nCurrY : o->m_nCurrX) : std::string("0"));
}

template <class F>
void Setting(TVarCtx& c, F f) {
  // With no configuration loaded f is not called and nothing is spliced, whereas Cmd splices an
  // empty text when its table is absent.
  if (const TGameConfig* cfg = g_DataConfig.Get()) Splice(c, f(*cfg));
}

}  // namespace

// The row number is the key. Rows are grouped by topic and not sorted by number, so search for a
// number before adding it.
void AddFixedRows(TVarRowTable& t) {
  // ---- worn items and player facts (295 and 296 are with the worn slots) ----
  t.Add(297, [](TVarCtx& c) {
    const TItem* def = WeaponDef(c.play);
    const TUserItem* it = c.play.Bodyt().UseItem(kWeaponSlot);
    // The luck shown is the definition's value plus the item's own: 3 from the definition and 2 on
    // the item show "5". If either source is absent the row shows "0".
    Splice(c, def && it ? Dec(def->GetItemAddValue(kDefLuckValue) + it->GetValue(kItemLuckValue)) : std::string("0"));
  });
  t.Add(346, [](TVarCtx& c) {
    const TUserItem* it = c.play.Bodyt().UseItem(kWeaponSlot);
    // An item with index 0 counts as no weapon, so the definition is not looked up and the row
    // shows kNoWeapon.
    const TItem* def = it && it->GetwIndex() != 0 ? WeaponDef(c.play) : nullptr;
    Splice(c, def ? def->Name : std::string(kNoWeapon));
  });
  t.Add(301, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nDiffSeconds)); });
  t.Add(302, [](TVarCtx& c) { Splice(c, c.play.m_sUserStateName); });
  t.Add(334, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btLocalSoleGift)); });
  t.Add(335, [](TVarCtx& c) { Splice(c, Dec(c.play.m_SuckDamageRec.nCount)); });
  t.Add(338, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nToPointX)); });
  t.Add(339, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nToPointY)); });
  t.Add(340, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nNpcdamage)); });
  t.Add(341, [](TVarCtx& c) { SpliceClient(c, c.play.m_qfCustMsgParam); });
  t.Add(342, [](TVarCtx& c) { Splice(c, c.play.m_sLookHumName); });
  t.Add(343, [](TVarCtx& c) { Splice(c, FlagNeg(c.play.StallFlag())); });
  t.Add(344, [](TVarCtx& c) { Splice(c, FlagNeg(c.play.m_boDealing)); });
  t.Add(347, [](TVarCtx& c) {
    if (!c.play.uAbil) return;
    std::int32_t v = c.play.uAbil->m_SuckHpRate;
    const TChangeMode& m = c.play.m_wStatusArrValue3[kSuckHpStatus];
    // The status bonus counts only while its time is above 0: a rate of 5 with nParam -2 shows 3.
    // Adding as unsigned makes an overflow wrap, where signed addition would be undefined.
    if (m.nTime > 0) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(m.nParam));
    Splice(c, Dec(v));
  });
  t.Add(348, [](TVarCtx& c) {
    TBaseObject* o = c.play.ParamBaseObj();
    // No object gives an empty text and not "0", which could be read as an index.
    Splice(c, o ? Dec(o->m_nIdx) : std::string());
  });
  t.Add(350, [](TVarCtx& c) { Splice(c, DecU(c.play.m_dwAdvBagSize)); });
  t.Add(365, [](TVarCtx& c) { SpliceClient(c, c.play.m_sCustParam[0]); });
  t.Add(366, [](TVarCtx& c) { SpliceClient(c, c.play.m_sCustParam[1]); });
  t.Add(367, [](TVarCtx& c) { SpliceClient(c, c.play.m_sCustParam[2]); });
  t.Add(337, EmptyRow);
  t.Add(349, EmptyRow);

  // ---- settings ----
  t.Add(298, [](TVarCtx& c) { Setting(c, [](const TGameConfig& g) { return g.sZumaPiece; }); });
  t.Add(299, [](TVarCtx& c) { Setting(c, [](const TGameConfig& g) { return g.sZumaPiece; }); });
  t.Add(300, [](TVarCtx& c) { Setting(c, [](const TGameConfig& g) { return g.sWomaHorn; }); });
  t.Add(306, [](TVarCtx& c) { Setting(c, [](const TGameConfig& g) { return Dec(g.nGuildWarPrice); }); });
  t.Add(307, [](TVarCtx& c) { Setting(c, [](const TGameConfig& g) { return Dec(g.nBuildGuildPrice); }); });
  t.Add(345, [](TVarCtx& c) { Setting(c, [](const TGameConfig& g) { return Dec(g.nUpgradeWeaponPrice); }); });

  // ---- castle ----
  t.Add(303, [](TVarCtx& c) {
    TCastleTextFacts f;
    // An absent castle and a castle with no owner guild both show the same fallback name.
    Splice(c, Castle(f) && !f.sOwnGuild.empty() ? f.sOwnGuild : std::string(kNoOwnerGuild));
  });
  t.Add(304, [](TVarCtx& c) {
    TCastleTextFacts f;
    Splice(c, Castle(f) ? f.sName : std::string());
  });
  t.Add(305, [](TVarCtx& c) {
    TCastleTextFacts f;
    // The lord's name is used only when the castle has a master guild; sLordName is not consulted
    // otherwise.
    Splice(c, Castle(f) && f.boHasMasterGuild ? f.sLordName : std::string(kNoLord));
  });
  t.Add(308, [](TVarCtx& c) {
    TCastleTextFacts f;
    const bool have = Castle(f);
    // A running war comes first, so a set war date is not shown during the war. The date is tried
    // next, and the no-war text covers both an empty date and an absent castle.
    if (have && f.boUnderWar)
      SetWhole(c, kWarNow);
    else if (have && !f.sWarDate.empty())
      Splice(c, f.sWarDate);
    else
      SetWhole(c, kNoWarDate);
  });
  t.Add(309, [](TVarCtx& c) {
    TCastleTextFacts f;
    if (Castle(f) && !f.sAttackWarList.empty())
      Splice(c, f.sAttackWarList);
    else
      SetWhole(c, kNoWarList);
  });
  t.Add(310, [](TVarCtx& c) {
    TCastleTextFacts f;
    Splice(c, Castle(f) ? CastleDate(f.nChangeDate) : std::string());
  });
  t.Add(311, [](TVarCtx& c) {
    TCastleTextFacts f;
    Splice(c, Castle(f) ? CastleDate(f.nWarDate) : std::string());
  });
  t.Add(312, [](TVarCtx& c) {
    TCastleTextFacts f;
    int days = 0;
    // The change date must be tested for 0 first, or the count would run from the start of the
    // Unix epoch. Both times are converted to local time, so days follow the server's calendar. No
    // castle or no change date shows 0.
    if (Castle(f) && f.nChangeDate != 0) days = GetDayCount(LocalTime(GetUnixTime()), LocalTime(f.nChangeDate));
    Splice(c, Dec(days));
  });

  // ---- command words ----
  t.Add(313, [](TVarCtx& c) { Cmd(c, &TGameCommand::DATA); });
  t.Add(314, [](TVarCtx& c) { Cmd(c, &TGameCommand::ALLOWMSG); });
  t.Add(315, [](TVarCtx& c) { Cmd(c, &TGameCommand::LETSHOUT); });
  t.Add(316, [](TVarCtx& c) { Cmd(c, &TGameCommand::LETTRADE); });
  t.Add(317, [](TVarCtx& c) { Cmd(c, &TGameCommand::LETGUILD); });
  t.Add(318, [](TVarCtx& c) { Cmd(c, &TGameCommand::ENDGUILD); });
  t.Add(319, [](TVarCtx& c) { Cmd(c, &TGameCommand::BANGUILDCHAT); });
  t.Add(320, [](TVarCtx& c) { Cmd(c, &TGameCommand::AUTHALLY); });
  t.Add(321, [](TVarCtx& c) { Cmd(c, &TGameCommand::AUTH); });
  t.Add(322, [](TVarCtx& c) { Cmd(c, &TGameCommand::AUTHCANCEL); });
  t.Add(323, [](TVarCtx& c) { Cmd(c, &TGameCommand::USERMOVE); });
  t.Add(324, [](TVarCtx& c) { Cmd(c, &TGameCommand::SEARCHING); });
  t.Add(325, [](TVarCtx& c) { Cmd(c, &TGameCommand::ALLOWGROUPCALL); });
  t.Add(326, [](TVarCtx& c) { Cmd(c, &TGameCommand::GROUPRECALLL); });
  t.Add(327, [](TVarCtx& c) { Cmd(c, &TGameCommand::ATTACKMODE); });
  t.Add(328, [](TVarCtx& c) { Cmd(c, &TGameCommand::REST); });
  t.Add(329, [](TVarCtx& c) { Cmd(c, &TGameCommand::SETPASSWORD); });
  t.Add(330, [](TVarCtx& c) { Cmd(c, &TGameCommand::CHGPASSWORD); });
  t.Add(331, [](TVarCtx& c) { Cmd(c, &TGameCommand::LOCK); });
  t.Add(332, [](TVarCtx& c) { Cmd(c, &TGameCommand::UNLOCKSTORAGE); });
  t.Add(333, [](TVarCtx& c) { Cmd(c, &TGameCommand::UNLOCK); });

  // ---- attack target and slave ----
  t.Add(351, [](TVarCtx& c) { AimedValue(c, false, 0); });
  // Rows 351 to 355 read the attack target and 356 to 360 the current target, both in the order of
  // AimedValue's codes. Row 358 is thus code 2, the current target's name.
  t.Add(352, [](TVarCtx& c) { AimedValue(c, false, 1); });
  t.Add(353, [](TVarCtx& c) { AimedValue(c, false, 2); });
  t.Add(354, [](TVarCtx& c) { AimedValue(c, false, 3); });
  t.Add(355, [](TVarCtx& c) { AimedValue(c, false, 4); });
  t.Add(356, [](TVarCtx& c) { AimedValue(c, true, 0); });
  t.Add(357, [](TVarCtx& c) { AimedValue(c, true, 1); });
  t.Add(358, [](TVarCtx& c) { AimedValue(c, true, 2); });
  t.Add(359, [](TVarCtx& c) { AimedValue(c, true, 3); });
  t.Add(360, [](TVarCtx& c) { AimedValue(c, true, 4); });
  t.Add(361, [](TVarCtx& c) { SlaveCell(c, false, false); });
  // Rows 361 and 362 give the slave's X and Y, 363 and 364 those of its target.
  t.Add(362, [](TVarCtx& c) { SlaveCell(c, false, true); });
  t.Add(363, [](TVarCtx& c) { SlaveCell(c, true, false); });
  t.Add(364, [](TVarCtx& c) { SlaveCell(c, true, true); });
}

}  // namespace quarn

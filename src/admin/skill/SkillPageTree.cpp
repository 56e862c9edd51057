// The skill form's page tree, its save buttons and its restore tables:
// data, so that a page is added by adding its entry.
#include <cstring>

#include "admin/skill/SkillConfigForm.h"

namespace quarn {

// The tree is kept flat: each entry names a page control, the page it sits on and its own pages
// with their captions. The root has an empty parent, and each other parent is a page of an earlier
// entry, so one pass from the top meets a page before whatever sits on it. For example
// MagicPageControl brings tsWarrSkill, WarrVerPageControl on it brings tsQrn3_Warr, and
// PageControlMag_Warr3 on that brings TabSheetGS. Keep this order when adding an entry.
const std::vector<TSkillPageControlDef>& SkillPageTree() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. It cannot be constexpr like the tables below, because a vector's heap storage cannot
  // outlive constant evaluation.
  static const std::vector<TSkillPageControlDef> tree = {
      {"MagicPageControl", "", true, 0,
       {{"tsNormalSkill", "通用技能"}, {"tsWarrSkill", "战士技能"}, {"tsWizardSkill", "法师技能"}, {"tsTaoSkill", "道士技能"}}},
      {"PageControlMag_Common", "tsNormalSkill", true, 0,
       {{"ts1", "技能参数"}, {"ts2", "护体神盾"}, {"ts6", "技能破防/魔法盾"}, {"tsMon", "召唤类技能"}}},
      {"WarrVerPageControl", "tsWarrSkill", true, 0, {{"tsQrn3_Warr", "物理攻击"}, {"tsQrn2_Warr", "维2技能"}}},
      {"PageControlMag_Warr3", "tsQrn3_Warr", true, 0,
       {{"TabSBaseSkill", "基本剑术"}, {"TabSheetGS", "攻杀剑法"}, {"tsSKILLERGUM", "刺杀剑法"},
        {"tsTabSzfire", "烈火剑法"}, {"TabHalfMoon", "半月弯刀"}, {"TabDoubleLYhit", "莲月剑法"},
        {"tsTabWindTebo", "翔空剑法"}, {"tsSuperMotaebo", "狂暴冲撞"}, {"tsRecuperateQi", "运气术"},
        {"tsOverwhelm", "泰山压顶"}, {"tsFlowerTranWood", "移花接木"}, {"tsFastSwordSlash", "快刀斩麻"},
        {"tsSteelBody", "金刚之躯"}, {"tsTBS", "铁布衫"}, {"tsPXKILL", "破血狂杀"}, {"tsMotaebo", "野蛮冲撞"},
        {"tsshifangzhan", "十方斩"}, {"tsdzxy", "斗转星移"}, {"Tsqkdny", "乾坤大挪移"}}},
      {"PageControlMag_Warr2", "tsQrn2_Warr", true, 0,
       {{"tsKaiTian", "开天斩"}, {"tsCrossMoon", "逐日剑法"}, {"tsLionRoar", "狮子吼"}, {"tsDiDing", "彻地钉"},
        {"tsKillInTenStep", "十步一杀"}, {"tsSeiceDragon", "擒龙手"}}},
      {"WizardVerPageControl", "tsWizardSkill", true, 0,
       {{"tsQrn3_Wizard", "火焰系技能"}, {"TabSheetbsx", "冰霜系技能"}, {"TabSheetLdx", "雷电系技能"},
        {"TabSheetJfx", "飓风系技能"}, {"TabSheetHyxEX", "幻影系技能"}, {"tsQrn2_Wizard", "维2技能"}}},
      {"PageControlMag_Wizard3", "tsQrn3_Wizard", true, 0,
       {{"tsSkill1", "火球术"}, {"tsSkill5", "大火球"}, {"tsSkill9", "地狱火"}, {"tsSkill22", "火墙"},
        {"tsSkill23", "爆裂火焰"}, {"tsSkill113", "焰天火雨"}, {"tsSkill197", "流星火焰"}}},
      {"pgcbsx", "TabSheetbsx", false, 0,
       {{"tsSkill39", "冰月神掌"}, {"tsSkill40", "冰月震天"}, {"tsSkill53", "冰沙掌"}, {"tsSkill33", "冰咆哮"},
        {"tsSkill110", "魄冰刺"}}},
      {"pgcLDx", "TabSheetLdx", false, 2,
       {{"tsLightFlower", "地狱雷光"}, {"tsRandomLightening", "电闪雷鸣"}, {"tsThrunderThorns", "天打雷劈"},
        {"tsLighting", "雷电术"}, {"tsShootLighten", "疾光电影"}, {"tsLighteningPalm", "霹雳掌"},
        {"tsGodLightening", "怒神霹雳"}}},
      {"pgcjfx", "TabSheetJfx", false, 6,
       {{"tsMFD", "魔法盾"}, {"tsWindCross", "旋风墙"}, {"tsWind", "风掌"}, {"tsSkill74", "击风"},
        {"tsSkill73", "风震天"}, {"tsTornado", "龙卷风"}, {"tsSkill8", "抗拒火环"}}},
      {"pgchyxEx", "TabSheetHyxEX", false, 2,
       {{"tsSkill20", "诱惑之光"}, {"tsMirror", "分身术"}, {"tsNXLH", "凝血离魂"}, {"TBSSYS", "圣言术"},
        {"tsSkill104", "移形换位"}, {"tsSkill21", "瞬息移动"}}},
      {"PageControlMag_Wizard2", "tsQrn2_Wizard", true, 0,
       {{"tsMeteorShower", "流星火雨"}, {"tsFireIce", "火焰冰"}, {"tsFrostRain1", "冰霜群雨"},
        {"tsIceSickle", "冰镰术"}}},
      {"TaoVerPageControl", "tsTaoSkill", true, 0,
       {{"TabSheetSZX", "神圣系技能"}, {"tsQrn3_Tao", "暗黑系技能"}, {"TabSheetHYX", "幻影系技能"},
        {"TabSheetWLX", "物理系技能"}, {"tsQrn2_Tao", "维2技能"}}},
      {"pgcShenSheng", "TabSheetSZX", false, 8,
       {{"tsZYS", "治愈术"}, {"tsQTZYS", "群体治愈术"}, {"tsHss", "回生术"}, {"tsYjs", "云寂术"},
        {"tsXXDF", "吸星大法"}, {"tsYSS", "养生术"}, {"tsSkill37", "月魂断玉"}, {"tsSkill38", "月魂灵波"},
        {"tsSkill122", "阴阳法环"}}},
      {"PageControlMag_Tao3", "tsQrn3_Tao", true, 0,
       {{"tsSkill13", "灵魂火符"}, {"tsSDS", "施毒术"}, {"tsSkill18", "隐身术"}, {"tsSDDF", "施毒大法"},
        {"tabQZSkill", "强魔震法"}, {"tsMiaoying", "妙影无踪"}, {"tsSkill16", "困魔咒"}, {"tsSkill15", "神圣战甲术"},
        {"tsSkill94", "猛虎强势"}, {"tsSkill124", "灭魂火符"}, {"tsSkill14", "幽灵盾"}}},
      {"pgcHyx", "TabSheetHYX", false, 3,
       {{"tsMakeSkeletonSlave", "召唤骷髅"}, {"tsMakeSuperSkeletonSlave", "召唤超强骷髅"},
        {"tsMakeSinSuSlave", "召唤神兽"}, {"tsYMZHS", "炎魔召唤术"}, {"tsYMQJS", "炎魔强解术"}, {"tsMHDF", "迷魂大法"},
        {"tsFlowerTranJade", "移花接玉"}}},
      {"pgcWLX", "TabSheetWLX", false, 1, {{"tsSkill4", "精神力战法"}, {"tsSkill36", "空拳刀法"}, {"tsSkill125", "横扫千军"}}},
      {"PageControlMag_Tao2", "tsQrn2_Tao", true, 0,
       {{"tsDeathEye", "死亡之眼"}, {"tsSplitAmulet", "裂神符"}, {"tsMakeAngel", "召唤月灵"},
        {"tsStrikeBlood", "噬血术"}, {"tsInfiniteQi", "无极真气"}}},
  };
  return tree;
}

// Pairs a save button with its page. The button's name is the unique key, the page's is not: ts6
// stands here twice, with btnpdunSave and btnSaveBreakMacShield. Not each page has its button here
// either; tsThrunderThorns does, while btnDslmSave of tsRandomLightening is absent.
// SkillPageButton covers both cases, as it returns a button already on the form and otherwise adds
// one, disabled. The names must match those the page code passes, letter for letter, or a second
// button appears.
std::span<const TSkillSaveButtonDef> SkillSaveButtons() {
  // Static, because the span handed out only points at the entries; a plain local array would be
  // gone once the function returns.
  static constexpr TSkillSaveButtonDef list[] = {
      {"btnTdlpSave", "tsThrunderThorns"}, {"ButtonSkillSave", "ts1"},         {"btnHtsdSave", "ts2"},
      {"btnpdunSave", "ts6"},              {"btnZHLJSave", "tsMon"},           {"btnKdzlmSave", "tsFastSwordSlash"},
      {"btnYhjmSave", "tsFlowerTranWood"}, {"btnjgzqSave", "tsSteelBody"},     {"btnTbsSave", "tsTBS"},
      {"btnPxksSave", "tsPXKILL"},         {"btnYmczSave", "tsMotaebo"},       {"btnSfzSave", "tsshifangzhan"},
      {"btnDzxySave", "tsdzxy"},           {"btnQkdnySave", "Tsqkdny"},        {"btnbaseSave", "TabSBaseSkill"},
      {"btnGSJFSave", "TabSheetGS"},       {"btnSaveCisha", "tsSKILLERGUM"},   {"btnlieHuoSave", "tsTabSzfire"},
      {"btnbywdSave", "TabHalfMoon"},      {"btnlyjfSave", "TabDoubleLYhit"},  {"btnXkjfSave", "tsTabWindTebo"},
      {"btnKbczSave", "tsSuperMotaebo"},   {"btnYqsSave", "tsRecuperateQi"},   {"btnTsydSave", "tsOverwhelm"},
      {"btnQlSSave", "tsSeiceDragon"},     {"btnktzSave", "tsKaiTian"},        {"btnSaveZr", "tsCrossMoon"},
      {"btnSaveSHk", "tsLionRoar"},        {"btnCddSave", "tsDiDing"},         {"btnSaveSbYs", "tsKillInTenStep"},
      {"btnWjZqSave", "tsInfiniteQi"},     {"btnSxsSave", "tsStrikeBlood"},    {"btnSaveZhyl", "tsMakeAngel"},
      {"btnlsvSave", "tsSplitAmulet"},     {"btnSWzySave", "tsDeathEye"},      {"btnSaveBreakMacShield", "ts6"},
      {"btnzysSave", "tsZYS"},
  };
  return list;
}

// Gives the restore entries of one group: the page, its caption and the name of its load routine.
// That last name has to equal the one the page registers with SetLoadRoutine. It cannot be derived
// from the page's name: tsWind goes with RefSkill67, tsTBS with RefIRONSKIN and tsLightFlower with
// RefSkill24. The captions repeat those of SkillPageTree, so a renamed page needs both places
// changed.
std::span<const TSkillRestoreDef> SkillRestoreTable(TSkillRestore t) {
  // Holds the same pages as PageControlMag_Warr3 in the tree, in another order. The pages of
  // PageControlMag_Warr2 have no entry in these three tables, nor do those of
  // PageControlMag_Common, PageControlMag_Wizard2 and PageControlMag_Tao2.
  static constexpr TSkillRestoreDef sm[] = {
      {"tsRecuperateQi", "运气术", "RefRecuperateQi"},       {"tsOverwhelm", "泰山压顶", "RefOverwhelm"},
      {"tsFlowerTranWood", "移花接木", "RefFlowerTranWood"}, {"tsSteelBody", "金刚之躯", "RefSteelBody"},
      {"tsFastSwordSlash", "快刀斩麻", "RefFastSwordSlash"}, {"tsMotaebo", "野蛮冲撞", "RefMotaebo"},
      {"tsSuperMotaebo", "狂暴冲撞", "RefSuperMotaebo"},     {"tsTBS", "铁布衫", "RefIRONSKIN"},
      {"tsPXKILL", "破血狂杀", "RefPXKILL"},                 {"TabSBaseSkill", "基本剑术", "RefBaseSkill"},
      {"TabSheetGS", "攻杀剑法", "RefYEDOSkill"},            {"tsSKILLERGUM", "刺杀剑法", "RefSwordLongPower"},
      {"TabHalfMoon", "半月弯刀", "RefHalfMoonPower"},       {"tsTabSzfire", "烈火剑法", "RefZsFirePower"},
      {"TabDoubleLYhit", "莲月剑法", "RefLIANWOLPower"},     {"tsTabWindTebo", "翔空剑法", "RefWindTeboPower"},
      {"tsshifangzhan", "十方斩", "RefCrossCutPower"},       {"tsdzxy", "斗转星移", "RefDZXYPower"},
      {"Tsqkdny", "乾坤大挪移", "RefMakeSkyMovePower"},
  };
  // Covers the pages of pgcjfx and pgchyxEx, and from pgcLDx just tsRandomLightening and
  // tsThrunderThorns. The other five lightning pages stand in the OW table, so pages that are
  // neighbours in the tree can belong to different restores.
  static constexpr TSkillRestoreDef tt[] = {
      {"tsRandomLightening", "电闪雷鸣", "RefRandomLightening"}, {"tsThrunderThorns", "天打雷劈", "RefThrunderThorns"},
      {"tsMirror", "分身术", "RefMirror"},                       {"tsWindCross", "旋风墙", "RefWindCross"},
      {"tsNXLH", "凝血离魂", "RefSoulSeparation"},               {"tsMFD", "魔法盾", "RefMoFaDun"},
      {"TBSSYS", "圣言术", "RefShengYanShu"},                    {"tsWind", "风掌", "RefSkill67"},
      {"tsSkill104", "移形换位", "RefSkill104"},                 {"tsTornado", "龙卷风", "RefSkill72"},
      {"tsSkill73", "风震天", "RefSkill73"},                     {"tsSkill74", "击风", "RefSkill74"},
      {"tsSkill20", "诱惑之光", "RefSkill20"},                   {"tsSkill21", "瞬息移动", "RefSkill21"},
      {"tsSkill8", "抗拒火环", "RefSkill8"},
  };
  // Takes the pages of PageControlMag_Wizard3, pgcbsx, pgcShenSheng, PageControlMag_Tao3, pgcHyx
  // and pgcWLX, and the rest of pgcLDx. tsSkill21 is the one page that also has an entry in
  // another table, with the same caption and routine, so a restore by either table names the same
  // load.
  static constexpr TSkillRestoreDef ow[] = {
      {"tsSDDF", "施毒大法", "RefShiDuDaFa"},
      {"tsXXDF", "吸星大法", "RefXingXiDaFa"},
      {"tsMHDF", "迷魂大法", "RefMiHunDaFa"},
      {"tsFlowerTranJade", "移花接玉", "RefFlowerTranJade"},
      {"tsZYS", "治愈术", "RefZhiYuShu"},
      {"tsQTZYS", "群体治愈术", "RefQunTiZhiYuShu"},
      {"tsYSS", "养生术", "RefYangShengShu"},
      {"tsYMZHS", "炎魔召唤术", "RefYanMoZhaoHuanShu"},
      {"tsYMQJS", "炎魔强解术", "RefYanMoQiangJieShu"},
      {"tsMakeSkeletonSlave", "召唤骷髅", "RefMakeSkeletonSlave"},
      {"tsMakeSinSuSlave", "召唤神兽", "RefMakeSinSuSlave"},
      {"tsMakeSuperSkeletonSlave", "召唤超强骷髅", "RefMakeSuperSkeletonSlave"},
      {"tsSDS", "施毒术", "RefShiDuShu"},
      {"tabQZSkill", "强魔震法", "RefShQZMOFa"},
      {"tsMiaoying", "妙影无踪", "RefNbCloak"},
      {"tsYjs", "云寂术", "RefYunJishuPower"},
      {"tsHss", "回生术", "RefHuiShengShuPower"},
      {"tsSkill18", "隐身术", "RefSkill18"},
      {"tsSkill37", "月魂断玉", "RefSkill37"},
      {"tsSkill38", "月魂灵波", "RefSkill38"},
      {"tsSkill122", "阴阳法环", "RefSkill122"},
      {"tsSkill4", "精神力战法", "RefSkill4"},
      {"tsSkill125", "横扫千军", "RefSkill125"},
      {"tsSkill36", "空拳刀法", "RefSkill36"},
      {"tsSkill13", "灵魂火符", "RefSkill13"},
      {"tsSkill14", "幽灵盾", "RefSkill14"},
      {"tsSkill15", "神圣战甲术", "RefSkill15"},
      {"tsSkill16", "困魔咒", "RefSkill16"},
      {"tsSkill94", "猛虎强势", "RefSkill94"},
      {"tsSkill124", "灭魂火符", "RefSkill124"},
      {"tsSkill1", "火球术", "RefSkill1"},
      {"tsSkill5", "大火球", "RefSkill5"},
      {"tsSkill9", "地狱火", "RefSkill9"},
      {"tsSkill21", "瞬息移动", "RefSkill21"},
      {"tsSkill22", "火墙", "RefSkill22"},
      {"tsSkill23", "爆裂火焰", "RefSkill23"},
      {"tsSkill113", "焰天火雨", "RefSkill113"},
      {"tsSkill39", "冰月神掌", "RefSkill39"},
      {"tsSkill40", "冰月震天", "RefSkill40"},
      {"tsSkill53", "冰沙掌", "RefSkill53"},
      {"tsSkill33", "冰咆哮", "RefSkill33"},
      {"tsSkill110", "魄冰刺", "RefSkill110"},
      {"tsLighting", "雷电术", "RefSkill11"},
      {"tsLightFlower", "地狱雷光", "RefSkill24"},
      {"tsLighteningPalm", "霹雳掌", "RefSkill41"},
      {"tsShootLighten", "疾光电影", "RefSkill10"},
      {"tsGodLightening", "怒神霹雳", "RefSkill111"},
      {"tsSkill197", "流星火焰", "RefSkill197"},
  };
  switch (t) {
    case TSkillRestore::SM: return sm;
    case TSkillRestore::TT: return tt;
    case TSkillRestore::OW: return ow;
  }
  // Reached for a value outside the three groups: the empty span makes a loop over the entries do
  // nothing.
  return {};
}

// Finds which restore group a page belongs to, by an exact, case-sensitive comparison of its name
// ("Tsqkdny" starts with a capital). The first hit wins, so tsSkill21 gives TT although OW lists
// it too; changing the order of the tables would change that answer. tsKaiTian is in none of them
// and gives false.
bool SkillRestoreHandlerOf(std::string_view page, TSkillRestore& out) {
  // The tables in order: "瞬息移动" stands in TT and OW; its button is TT's.
  for (TSkillRestore t : {TSkillRestore::SM, TSkillRestore::TT, TSkillRestore::OW})
    for (const TSkillRestoreDef& d : SkillRestoreTable(t))
      if (page == d.page) {
        out = t;
        return true;
      }
  // `out` has not been touched here, so a caller may read it just after a true result.
  return false;
}

// The notes shown on the pages, one entry for each text. A page may have several, and they need
// not be adjacent: tsWind has two with other pages between them, tsMirror four. A reader therefore
// has to go through the whole list instead of stopping at the first match.
std::span<const TSkillPageNoteDef> SkillPageNotes() {
  // The "\n" in a text are its line breaks. The long tsMirror text is two adjacent literals that
  // the language joins into one, so no comma may come between them.
  static constexpr TSkillPageNoteDef notes[] = {
      {"tsSkill1", "注：不勾选按官方公式"},
      {"tsSkill5", "注：不勾选按官方公式"},
      {"tsSkill9", "注：不勾选按官方公式"},
      {"tsSkill22", "注：不勾选按官方公式"},
      {"tsSkill23", "注：不勾选按官方公式"},
      {"tsSkill113", "注：不勾选按官方公式"},
      {"tsSkill197", "注：不勾选按官方公式"},
      {"tsSkill39", "注：不勾选按官方公式"},
      {"tsSkill40", "注：不勾选按官方公式"},
      {"tsSkill53", "注：不勾选按官方公式"},
      {"tsSkill33", "注：不勾选按官方公式"},
      {"tsSkill110", "注：不勾选按官方公式"},
      {"tsThrunderThorns", "伤害增幅说明：\n大于100%增加伤害\n小于100%减少伤害"},
      {"tsMFD", "注：不勾选自定义按官方公式"},
      {"tsWind", "注：不勾选自定义按官方公式"},
      {"tsSkill74", "注：不勾选自定义按官方公式"},
      {"tsSkill73", "注：不勾选自定义按官方公式"},
      {"tsTornado", "注：不勾选自定义按官方公式"},
      {"tsSkill8", "注：不勾选自定义按官方公式"},
      {"tsWindCross", "注：优先判断转生，\n再判断等级"},
      {"tsWind", "注：优先判断转生，\n再判断等级"},
      {"tsSkill74", "注：优先判断转生，\n再判断等级"},
      {"tsSkill73", "注：优先判断转生，\n再判断等级"},
      {"tsTornado", "注：优先判断转生，\n再判断等级"},
      {"tsSkill8", "注：优先判断转生，\n再判断等级"},
      {"tsSkill20", "注：不勾选自定义按官方公式"},
      {"tsMirror", "注：不勾选自定义按官方公式"},
      {"tsNXLH", "注：不勾选自定义按官方公式"},
      {"TBSSYS", "注：不勾选自定义按官方公式"},
      {"tsSkill104", "注：不勾选自定义按官方公式"},
      {"tsSkill21", "注：不勾选自定义按官方公式"},
      {"tsMirror", "分身HP/伤害:\n等于100%为正常伤害\n小于100%为降低伤害\n大于100%为增加伤害"},
      {"tsMirror", "注：必须配带魔石才\n能使用,  不同类型魔\n石会使用不同技能。"},
      {"tsMirror", "魔石类型：\nStdmode:25\nShape：\n15 火球术\n16 冰月神掌\n17 霹雳掌\n18 风掌\n19 大火球\n20 雷电术\n"
                   "21 冰月震天\n22 击风\n23 地狱火\n24 冰沙掌\n25 疾光电影\n26 风震天\n27 爆裂火焰\n28 地狱雷光\n"
                   "29 冰咆哮\n30 龙卷风"},
      {"tsHss", "注：不勾选自定义按官方公式"},
      {"tsYjs", "注：不勾选自定义按官方公式"},
      {"tsYjs", "注：相同转生时按等级判定"},
      {"tsSkill37", "注：不勾选按官方公式"},
      {"tsSkill38", "注：不勾选按官方公式"},
      {"tsSkill122", "注：不勾选按官方公式"},
      {"tsSkill122", "此值-1时不生效此功能"},
      {"tsSkill38", "伤害增幅说明\n大于100%增加伤害\n小于100%减少伤害"},
      {"tsSkill13", "注：不勾选按官方公式"},
      {"tsSkill18", "注：不勾选按官方公式"},
      {"tabQZSkill", "注：不勾选按官方公式"},
      {"tsMiaoying", "注：不勾选按官方公式"},
      {"tsFlowerTranJade", "注：不勾选按官方公式"},
      {"tsSkill4", "注：不勾选按官方公式"},
      {"tsSkill36", "注：不勾选按官方公式"},
      {"tsSkill125", "注：不勾选按官方公式"},
      {"tsSkill36", "注：\n优先判断转生\n相同转生判断等级"},
      {"tsSkill125", "注：\n等级转生都选时\n相同转生按等级"},
      {"tsSkill14", "注：不勾选按官方公式"},
      {"tsSkill15", "注：不勾选按官方公式"},
      {"tsSkill16", "注：不勾选按官方公式"},
      {"tsSkill94", "注：不勾选按官方公式"},
      {"tsSkill124", "注：不勾选按官方公式"},
  };
  return notes;
}

// The button's name is built from the page alone: tsSkill21 gives btnDefault_tsSkill21. The
// restore group is not part of it, which is why a page listed in two tables still has one button
// name and SkillRestoreHandlerOf must decide the group. The string is returned by value, so a
// caller that keeps a pointer to its characters has to keep the string as well.
std::string SkillRestoreButton(std::string_view page) { return "btnDefault_" + std::string(page); }

}  // namespace quarn

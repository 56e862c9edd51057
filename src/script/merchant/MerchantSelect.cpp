// The merchant's selection: the label's page, then the built-in labels its
// service flags switch on.
#include <exception>
#include <typeinfo>

#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/merchant/MerchantTrade.h"
#include "script/merchant/MerchantUpgrade.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

void SendPanel(TMerchant& m, TPlayObject& p, std::int32_t ident) {
  p.SendDefMessage(ident, 0, 0, 0, 0, "{\"UserID\":\"" + m.m_sUserID + "\"}");
}

// Runs the first built-in label that matches; false when none matched.
bool RunBuiltIn(TMerchant& m, TPlayObject& p, const std::string& label) {
  struct TRow {
    const char* sLabel;
    // A pointer to member lets one static table serve every merchant, since the flag is read from
    // the merchant passed in.
    bool TMerchant::*flag;
    bool lua;  // a Lua merchant takes it whatever its flag
    void (*act)(TMerchant&, TPlayObject&);
  };
  // Rows with an empty act still matter: they make the label count as taken, so the selection ends
  // there.
  static const TRow kRows[] = {
      {"@s_repair", &TMerchant::m_boS_repair, true, [](TMerchant&, TPlayObject&) {}},
      {"@buy", &TMerchant::m_boBuy, true, [](TMerchant& m, TPlayObject& p) { SendGoodsList(m, p); }},
      {"@sell", &TMerchant::m_boSell, false, [](TMerchant& m, TPlayObject& p) { SendPanel(m, p, SM_SENDUSERSELL); }},
      {"@repair", &TMerchant::m_boRepair, false,
       [](TMerchant& m, TPlayObject& p) { SendPanel(m, p, SM_SENDUSERREPAIR); }},
      {"@makedrug", &TMerchant::m_boMakeDrug, false, [](TMerchant&, TPlayObject&) {}},
      {"@prices", &TMerchant::m_boPrices, false, [](TMerchant&, TPlayObject&) {}},
      {"@storage", &TMerchant::m_boStorage, false,
       [](TMerchant& m, TPlayObject& p) { p.SendSaveItemList(m.m_sUserID); }},
      {"@getback", &TMerchant::m_boGetback, false,
       [](TMerchant& m, TPlayObject& p) { p.SendSaveItemList(m.m_sUserID); }},
      {"@upgradenow", &TMerchant::m_boUpgradenow, false,
       [](TMerchant& m, TPlayObject& p) { UpgradeWapon(m, p, 0, 0, "", "", "", ""); }},
      {"@upgradenowex", &TMerchant::m_boUpgradenow, false,
       [](TMerchant& m, TPlayObject& p) { UpgradeWapon(m, p, 0, 1, "", "", "", ""); }},
      {"@getbackupgnow", &TMerchant::m_boGetBackupgnow, false,
       [](TMerchant& m, TPlayObject& p) { GetBackupgWeapon(m, p, false, false, false, false); }},
      {"@getbackupgnowex", &TMerchant::m_boGetBackupgnow, false,
       [](TMerchant& m, TPlayObject& p) { GetBackupgWeapon(m, p, false, true, false, false); }},
      {"@@getmarry", &TMerchant::m_boGetMarry, false,
       [](TMerchant& m, TPlayObject& p) { GetBackupgWeapon(m, p, false, false, false, false); }},
      {"@@getmaster", &TMerchant::m_boGetMaster, false,
       [](TMerchant& m, TPlayObject& p) { GetBackupgWeapon(m, p, false, false, false, false); }},
  };
  for (const TRow& r : kRows) {
    if (!SameTextAscii(label, r.sLabel)) continue;
    // A matched label returns true even when its service is off. With m_boSell false, "@sell"
    // sends nothing, yet MerchantUserSelect still stops instead of trying its own labels.
    if (m.*(r.flag) || (r.lua && m.m_boLua)) r.act(m, p);
    return true;
  }
  return false;
}

}  // namespace

void MerchantUserSelect(TMerchant& m, TPlayObject& p, const std::string& sData) {
  TScriptPlayerRef ref(&p);
  IScriptPlayer* sp = ref.get();
  UserSelect(m, sp, sData);
  // These tests follow UserSelect, so derived classes still get that step. typeid demands the
  // exact class, which a dynamic_cast would not.
  if (typeid(m) != typeid(TMerchant) || !ValidPlayer(&p) || sData.empty() || sData[0] != '@') return;
  try {
    const std::size_t cr = sData.find('\r');
    // "@@name\rBob" splits into the label "@@name" and the input "Bob". Without a CR, substr up to
    // npos takes the whole text and the input stays empty.
    const std::string label = sData.substr(0, cr);
    const std::string input = cr == std::string::npos ? std::string() : sData.substr(cr + 1);
    // The whole text is kept, input included. SuperRepair in MerchantTrade.cpp compares it with
    // "@s_repair", so this store decides whether later repair requests count as special.
    p.m_sScriptLable = sData;
    const bool boCanJmp = p.LableIsCanJmp(label);
    if (SameTextAscii(label, "@@sendmsg") && input.empty()) return;
    // For a Lua merchant, "@@" labels and "@exit" skip this jump and go straight on to the steps
    // below.
    if (!m.m_boLua)
      GotoLable(m, sp, label, !boCanJmp);
    else if ((sData.size() < 2 || sData[1] != '@') && label != "@exit")
      GotoLable(m, sp, label, !boCanJmp);
    // A refused jump ends the selection unless the merchant is a Lua one, which still gets the
    // built-in labels.
    if (!boCanJmp && !m.m_boLua) return;
    if (RunBuiltIn(m, p, label)) return;
    // 12 is the length of "@useitemname", so a label with a suffix, such as "@useitemname3", ends
    // here too.
    if (label.size() >= 12 && SameTextAscii(label.substr(0, 12), "@useitemname")) return;
    if (SameTextAscii(label, "@exit")) {
      if (sp) sp->SendNpcClose(m.m_sUserID);
    } else if (SameTextAscii(label, "@back")) {
      if (p.m_sScriptGoBackLable.empty()) p.m_sScriptGoBackLable = "@main";
      GotoLable(m, sp, p.m_sScriptGoBackLable, false);
    } else if (SameTextAscii("@" + label, "@@BuHero")) {
      // The "@" added in the test means this branch takes the label "@BuHero", while the page it
      // runs is "@@BuHero". The old name is cleared first, so a refused or overlong input leaves
      // none behind.
      p.m_sTempHeroName.clear();
      if (!m.m_boCreateHero) return;
      if (GbkLength(input) <= kHeroNameBytes) {
        p.m_sTempHeroName = CutUtf8Chars(input, kTempHeroNameChars);
        GotoLable(m, sp, "@@BuHero", false);
      } else {
        p.SysMsg("英雄名字过长。", c_Red, t_Hint);
      }
    }
  } catch (const std::exception&) {
    // Only the steps inside the try end here; an exception from UserSelect above goes to the
    // caller.
    OutErrorLog("[Exception] TMerchant::UserSelect... Data: " + sData);
  }
}

}  // namespace quarn

// The merchant's built-in labels: only offered labels act, each only with
// its service flag; the hero name step; subclasses take none of them.
#include "MerchantKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/Officials.h"
#include "script/merchant/MerchantTrade.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

class MerchantSelect : public MerchantFixture {
 protected:
  // The page text is what makes a label offered. It leaves out "@s_repair", which a later test
  // relies on, and Publish runs first so that the definitions are in place.
  TPlayObject* Shopper() {
    Publish();
    TPlayObject* p = Buyer(100);
    p->m_NPCSayMsg = "<buy/@buy> <sell/@sell> <repair/@repair> <store/@storage> <back/@getback> <hero/@BuHero>";
    return p;
  }
};

TEST_F(MerchantSelect, OfferedLabelsOpenThePanelsTheirFlagsAllow) {
  TPlayObject* p = Shopper();
  m.m_boBuy = m.m_boSell = m.m_boRepair = m.m_boStorage = m.m_boGetback = true;
  struct {
    const char* label;
    std::int32_t ident;
  } rows[] = {{"@buy", SM_SENDGOODSLIST},   {"@sell", SM_SENDUSERSELL},  {"@repair", SM_SENDUSERREPAIR},
              {"@storage", SM_SAVEITEMLIST}, {"@getback", SM_SAVEITEMLIST}, {"@BUY", SM_SENDGOODSLIST}};
  for (const auto& r : rows) {
    // Some idents occur in two rows, so without clearing, the second "@buy" or storage row would
    // count two messages.
    gate.Clear();
    MerchantUserSelect(m, *p, r.label);
    const auto sent = Of(r.ident);
    ASSERT_EQ(sent.size(), 1u) << r.label;
    // The two storage panels name the merchant by its number m_nIdx, the others by the text
    // m_sUserID.
    if (r.ident == SM_SAVEITEMLIST)
      EXPECT_EQ(Body(sent[0])["index"], 42) << r.label;
    else
      EXPECT_EQ(Body(sent[0])["UserID"], "42") << r.label;
    // The label is kept as it was sent: "@BUY" opens the panel like "@buy" but stays in capitals
    // here.
    EXPECT_EQ(p->m_sScriptLable, r.label);
  }
}

TEST_F(MerchantSelect, ALabelThatIsNotOfferedOrNotSwitchedOnActsOnNothing) {
  TPlayObject* p = Shopper();
  MerchantUserSelect(m, *p, "@buy");  // no flag
  // With these flags on, the refusals that follow come from the page text or the missing "@" and
  // not from a closed service.
  m.m_boBuy = m.m_boRepair = true;
  MerchantUserSelect(m, *p, "@s_repair");  // not offered
  p->m_NPCSayMsg = "<other/@other>";
  MerchantUserSelect(m, *p, "@buy");  // not on the page
  MerchantUserSelect(m, *p, "@repair");
  MerchantUserSelect(m, *p, "buy");  // no "@"
  EXPECT_TRUE(Of(SM_SENDGOODSLIST).empty());
  EXPECT_TRUE(Of(SM_SENDUSERREPAIR).empty());
  // "@exit" is always allowed and closes the dialog.
  MerchantUserSelect(m, *p, "@exit");
  ASSERT_EQ(Of(SM_MERCHANTDLGCLOSE).size(), 1u);
  EXPECT_EQ(Body(Of(SM_MERCHANTDLGCLOSE)[0]), json({{"UserID", "42"}}));
}

TEST_F(MerchantSelect, TheHeroNameStepKeepsAShortNameAndRefusesALongOne) {
  TPlayObject* p = Shopper();
  m.m_boCreateHero = true;
  // The typed name follows the label after a carriage return.
  MerchantUserSelect(m, *p, "@BuHero\r阿强");
  EXPECT_EQ(p->m_sTempHeroName, "阿强");
  // Sixteen bytes are one too many. The refusal also clears the name kept before, so no older name
  // is left for a later step.
  MerchantUserSelect(m, *p, "@BuHero\r" + std::string(16, 'x'));
  EXPECT_EQ(p->m_sTempHeroName, "");
  const auto lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "英雄名字过长。"), 1);
  MerchantUserSelect(m, *p, "@BuHero\r" + std::string(15, 'y'));
  EXPECT_EQ(p->m_sTempHeroName, std::string(15, 'y'));
  // "@@BuHero" itself is no hero-name step.
  p->m_NPCSayMsg = "<hero/@@BuHero>";
  MerchantUserSelect(m, *p, "@@BuHero\rzz");
  // Still the fifteen y's: the label neither stored "zz" nor cleared the name.
  EXPECT_EQ(p->m_sTempHeroName, std::string(15, 'y'));
}

TEST_F(MerchantSelect, ASubclassTakesNoneOfTheMerchantLabels) {
  TPlayObject* p = Shopper();
  TCastleOfficial official;
  official.m_sUserID = "43";
  // The flag is on and the label is on the page, so only the official's class can be the reason
  // for the silence.
  official.m_boBuy = true;
  MerchantUserSelect(official, *p, "@buy");
  EXPECT_TRUE(Of(SM_SENDGOODSLIST).empty());
}

}  // namespace
}  // namespace quarn::test

// The description record on the wire, byte for byte: SM_LOGON of a player
// and SM_TURN of a monster and of another player, each a whole gate frame
// written by hand (frame header, client head whose length is the record's,
// the 1,818 record bytes uncoded, the closing zero byte).
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PlayerTestKit.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/DescGolden.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/CharDescShare.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

constexpr int kRecordBytes = 1818;

void PutLE(std::string& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The frame the gate gets for a client message with a record body: socket
// 7 and connection index 3 of the players made by the fixture.
std::string RecordFrame(std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag,
                        std::int32_t series, const std::string& record) {
  std::string f;
  PutLE(f, 0xAA55AA55u, 4);  // frame code
  PutLE(f, 7, 4);            // socket
  PutLE(f, 3, 4);            // connection index
  PutLE(f, 5, 2);            // GM_DATA
  PutLE(f, 0, 2);
  PutLE(f, 36 + record.size() + 1, 4);
  for (std::int32_t v : {recog, ident, param, tag, series, 0, 0, static_cast<std::int32_t>(record.size()), 0})
    PutLE(f, static_cast<std::uint32_t>(v), 4);
  f += record;
  f.push_back('\0');
  return f;
}

class PlayDescWire : public PlayerTest {
 protected:
  // Ann, level 7, standing at (12, 34) facing 5.
  TPlayObject* Ann() {
    TPlayObject* p = MakePlayer("Ann");
    p->m_nCurrX = 12;
    p->m_nCurrY = 34;
    p->m_btDirection = 5;
    p->m_btGender = 1;
    p->m_btJob = 2;
    p->m_btHair = 3;
    p->m_btHairColor = 4;
    p->m_nNameColor = 222;
    p->m_nWalkSpeed = 600;
    p->m_nNextHitTime = 900;
    p->m_nMagicHitTime = 800;
    p->Abil().m_Abil.Level = 7;
    p->Abil().m_WAbil.HP = 60;
    p->Abil().m_WAbil.MaxHP = 80;
    p->Abil().m_WAbil.MP = 10;
    p->Abil().m_WAbil.MaxMP = 20;
    return p;
  }
  // Ann's record: a player with no guild, no items and no icons.
  static Golden AnnRecord(const std::string& uid) {
    Golden g;
    g.text(0, uid);
    g.u8(53, 1);  // a player
    g.i32(61, 600);
    g.i32(65, 600);
    g.i32(69, 900);
    g.i32(73, 800);
    g.i32(77, 1);
    g.u8(82, 3);
    g.u8(83, 2);
    g.i32(86, 4);
    g.i32(287, 7);
    g.i32(291, 60);
    g.i32(295, 80);
    g.text(299, "Ann");
    g.i32(400, 222);
    g.fill(420, 11 * 60, 0xFF);  // no icons
    g.text(1080, uid);           // the people effects' owner
    g.i32(1786, 10);
    g.i32(1790, 20);
    g.u8(1794, 1);
    g.u8(1795, 1);
    return g;
  }
  std::string OnlyFrame() {
    const std::vector<std::string> frames = gate.Frames();
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? std::string() : frames.back();
  }
};

TEST_F(PlayDescWire, LogonCarriesThePlayersOwnRecordAsItsBytes) {
  TPlayObject* p = Ann();
  p->SendLogon();
  const std::string want =
      RecordFrame(SM_LOGON, p->m_nIdx, 12, 34, 5, AnnRecord(p->m_sUserID).b);
  const std::string frame = OnlyFrame();
  ASSERT_EQ(frame.size(), 20u + 36 + kRecordBytes + 1);
  EXPECT_TRUE(SameBytes(want, frame));
}

TEST_F(PlayDescWire, TurnCarriesTheMonstersRecordAsItsBytes) {
  TPlayObject* p = Ann();
  TAnimalObject hen;
  hen.m_nType = CRET_MON;
  hen.m_wRaceServer = 51;
  hen.m_sCharName = "Hen2";  // a monster's shown name stops at its first digit
  hen.m_wAppr = 12;
  hen.m_nWalkSpeed = 700;
  hen.m_nNameColor = 150;
  hen.m_nCurrX = 13;
  hen.m_nCurrY = 35;
  hen.m_btDirection = 6;
  hen.Abil().m_Abil.Level = 4;
  hen.Abil().m_WAbil.HP = 30;
  hen.Abil().m_WAbil.MaxHP = 30;
  p->SMAppear(&hen);

  Golden g;
  g.text(0, hen.m_sUserID);
  g.i16(51, 51);
  g.u8(59, 1);  // boIsMon
  g.u8(60, 1);  // boIsGuild
  g.i32(61, 700);
  g.i32(65, 700);
  g.i32(94, 12);
  g.i32(287, 4);
  g.i32(291, 30);
  g.i32(295, 30);
  g.text(299, "Hen");
  g.i32(400, 150);  // the colour Ann sees it in
  g.fill(420, 11 * 60, 0xFF);
  // The monster level marks follow their settings (off by default).
  EXPECT_TRUE(SameBytes(RecordFrame(SM_TURN, hen.m_nIdx, 13, 35, 6, g.b), OnlyFrame()));
}

TEST_F(PlayDescWire, TurnCarriesAnotherPlayersRecordAsItsBytes) {
  TPlayObject* ann = Ann();
  TPlayObject* bob = MakePlayer("Bob");
  gate.Clear();
  bob->SMAppear(ann);
  // Bob sees Ann's record as Ann sees her own: no owner-only parts differ.
  EXPECT_TRUE(SameBytes(RecordFrame(SM_TURN, ann->m_nIdx, 12, 34, 5, AnnRecord(ann->m_sUserID).b), OnlyFrame()));
}

// Two guilds at war with each other: a player of one sees a player of the
// other in the war colour, with the war relation in the record.
class WarGuild final : public ICreatureGuild {
 public:
  explicit WarGuild(std::string id) : m_id(std::move(id)) {}
  const ICreatureGuild* enemy = nullptr;
  bool IsClosed() const override { return false; }
  bool HasWarGuilds() const override { return enemy != nullptr; }
  bool IsWarGuild(const ICreatureGuild* g) const override { return g != nullptr && g == enemy; }
  std::string GuildID() const override { return m_id; }

 private:
  std::string m_id;
};

// A record sent to several viewers while its creature's sweep shares it is,
// for each viewer, the very frame of a record built for that viewer alone:
// the shared part is the creature's, the relation, the colour and the
// owner-only icons are each viewer's own. Each row's viewers get records
// that differ, so a viewer's field carried over to the next one shows.
TEST_F(PlayDescWire, ASharedRecordIsEachViewersOwnRecord) {
  WarGuild red("RED"), blue("BLUE");
  red.enemy = &blue;
  blue.enemy = &red;
  TPlayObject* ann = Ann();
  ann->m_MyGuild = &red;
  ann->m_sGuildName = "Red";
  ann->m_sGuildRankName = "Chief";
  ann->m_nGuildRankNo = 1;
  ann->SetIcon(2, "star", 3, -4, 5, 1, 0, 1);  // seen by all
  ann->SetIcon(5, "own", 1, 0, 0, 0, 1, 0);    // seen by Ann alone
  ann->AddPeopleEffect("glow", 1, 2, 0, 0, false);
  TPlayObject* bob = MakePlayer("Bob");
  bob->Abil().m_Abil.Level = 1;
  bob->SetIcon(4, "mine", 1, 0, 0, 0, 1, 0);  // seen by Bob alone
  TPlayObject* cid = MakePlayer("Cid");
  cid->Abil().m_Abil.Level = 50;
  cid->m_MyGuild = &blue;
  cid->m_sGuildName = "Blue";
  TAnimalObject hen;
  hen.m_nType = CRET_MON;
  hen.m_wRaceServer = 51;
  hen.m_sCharName = "Hen";
  hen.m_nNameColor = 150;
  hen.m_nNamelevel = 5;  // shown in its high-level colour to viewers 5 levels below it
  hen.m_nNameHighlevelColor = 77;
  hen.m_nCurrX = 13;
  hen.m_nCurrY = 35;
  hen.Abil().m_Abil.Level = 10;
  hen.Abil().m_WAbil.HP = 30;
  hen.Abil().m_WAbil.MaxHP = 30;

  const std::vector<TPlayObject*> viewers{ann, bob, cid};
  const struct {
    const char* what;
    TBaseObject* who;
  } rows[] = {{"a player in a guild at war, with an own icon", ann}, {"a monster", &hen}, {"a player with an own icon", bob}};
  for (const auto& row : rows) {
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (shared ? ", shared" : ", built for each"));
      std::vector<std::string> want;
      for (TPlayObject* v : viewers)
        want.push_back(RecordFrame(SM_TURN, row.who->m_nIdx, row.who->m_nCurrX, row.who->m_nCurrY,
                                   row.who->m_btDirection, row.who->GetCharDesc(0, v, true)));
      EXPECT_GE(std::set<std::string>(want.begin(), want.end()).size(), 2u) << "the viewers' records differ";
      gate.Clear();
      {
        std::optional<TCharDescShare> share;
        if (shared) share.emplace(row.who);
        for (TPlayObject* v : viewers)
          v->SendCreatureDesc(SM_TURN, row.who, row.who->m_nCurrX, row.who->m_nCurrY, row.who->m_btDirection);
      }
      const std::vector<std::string> frames = gate.Frames();
      ASSERT_EQ(frames.size(), viewers.size());
      for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(SameBytes(want[i], frames[i])) << "viewer " << viewers[i]->m_sCharName;
    }
  }
  // A change after the sweep shows in the next one.
  {
    const TCharDescShare share(ann);
    bob->SendCreatureDesc(SM_TURN, ann, 12, 34, 5);
  }
  ann->Abil().m_WAbil.HP = 11;
  gate.Clear();
  {
    const TCharDescShare share(ann);
    bob->SendCreatureDesc(SM_TURN, ann, 12, 34, 5);
  }
  EXPECT_TRUE(SameBytes(RecordFrame(SM_TURN, ann->m_nIdx, 12, 34, 5, ann->GetCharDesc(0, bob, true)), OnlyFrame()));
  ann->m_MyGuild = nullptr;
  cid->m_MyGuild = nullptr;
}

}  // namespace
}  // namespace quarn::test

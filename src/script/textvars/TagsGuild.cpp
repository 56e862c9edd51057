// Text variables of the player's guild standing, the castle's siege
// applications and war timing, and the wedding and divorce ceremonies.
// The guild, castle, wedding and divorce facts come through the social
// links; while one is missing its rows show what they show for "none".
#include <cmath>

#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "player/PlayObject.h"
#include "script/actions/EnvSocial.h"
#include "script/textvars/TextVarRows.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace tags_guild {

constexpr char kNoSiegeApplication[] = "现在没有行会申请攻城战\\ \\<返回/@main>";
constexpr std::int32_t kMsPerMinute = 60000;
// A line of the siege list breaks once it has passed this many characters.
constexpr std::size_t kSiegeLineChars = 40;
// The player's guild counters (TEnvSocial::GuildPlayerValue).
constexpr std::int32_t kGuildContri = 0, kGuildExpSummary = 1, kGuildExpGiven = 2;

std::shared_ptr<const TEnvSocial> GuildLinks() { return EnvSocial(); }

// A guild counter of the player; 0 while the guild link is missing.
std::uint32_t GuildCounter(TPlayObject& p, std::int32_t nWhich) {
  const auto links = GuildLinks();
  if (links->GuildPlayerValue) return links->GuildPlayerValue(p, nWhich);
  EnvSocialMissing("guilds", "the player's guild counters");
  return 0;
}

template <class R>
R GuildValue(ICreatureGuild& g, const std::function<R(ICreatureGuild&)> TEnvSocial::*link, const char* what) {
  const auto links = GuildLinks();
  const auto& fn = (*links).*link;
  if (fn) return fn(g);
  EnvSocialMissing("guilds", what);
  return 0;
}

// The castle's applications (a copy); false when there is no castle.
bool GuildSiege(std::vector<TEnvSiegeEntry>& list, std::int32_t& nFreeFightFlag) {
  const auto links = GuildLinks();
  if (links->CastleSiege) return links->CastleSiege(list, nFreeFightFlag);
  EnvSocialMissing("castle", "the siege applications");
  return false;
}

std::string GuildPartyName(TPlayObject& p, const std::function<std::string(TPlayObject&)> TEnvSocial::*link,
                      const char* what) {
  const auto links = GuildLinks();
  const auto& fn = (*links).*link;
  if (fn) return fn(p);
  EnvSocialMissing("marriage", what);
  return {};
}

template <class F>
void GuildPrice(TVarCtx& c, F f) {
  const auto links = GuildLinks();
  TEnvMarryPrices prices;
  if (links->MarryPrices)
    prices = links->MarryPrices();
  else
    EnvSocialMissing("marriage", "the wedding prices");
  Splice(c, Dec(f(prices)));
}

template <class F>
void GuildConfig(TVarCtx& c, F f) {
  if (const TGameConfig* cfg = g_DataConfig.Get()) Splice(c, f(*cfg));
}

}  // namespace tags_guild

// The castle's application list as page text: a date heading
// ("2024年3月9日\") before each run of one day, the guild names separated
// by "\\", a line break once a line has passed 40 characters.
std::string AttackWarListExText(const std::vector<TEnvSiegeEntry>& list) {
  std::string text;
  std::size_t counter = 0;
  TDateParts prev;
  bool first = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TDateParts d = DatePartsOfDateTime(list[i].AttackDate);
    if (first || d.year != prev.year || d.month != prev.month || d.day != prev.day) {
      if (!text.empty()) text += '\\';
      text += std::to_string(d.year) + "年" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日\\";
      counter = 0;
      prev = d;
      first = false;
    }
    if (counter > tags_guild::kSiegeLineChars) {
      text += '\\';
      counter = 0;
    }
    std::string add = list[i].sGuildName;
    if (i + 1 < list.size()) add += "\\\\";
    text += add;
    counter += GbkLength(add);
  }
  return text;
}

void AddGuildTags(TVarRowTable& t) {
  using namespace tags_guild;
  // ---- guild ----
  t.Add(416, [](TVarCtx& c) {
    ICreatureGuild* g = c.play.m_MyGuild;
    Splice(c, g ? Dec(g->GetUserRank(c.play.m_sUserID)) : std::string());
  });
  t.Add(471, [](TVarCtx& c) {
    ICreatureGuild* g = c.play.m_MyGuild;
    Splice(c, Dec(g ? GuildValue<std::int32_t>(*g, &TEnvSocial::GuildLevel, "the guild level") : 0));
  });
  t.Add(472, [](TVarCtx& c) {
    ICreatureGuild* g = c.play.m_MyGuild;
    Splice(c, Dec(g ? GuildValue<std::int64_t>(*g, &TEnvSocial::GuildExp, "the guild experience") : 0));
  });
  t.Add(473, [](TVarCtx& c) {
    ICreatureGuild* g = c.play.m_MyGuild;
    Splice(c, Dec(g ? GuildValue<std::int64_t>(*g, &TEnvSocial::GuildMaxExp, "the guild experience limit") : 0));
  });
  t.Add(732, [](TVarCtx& c) { Splice(c, DecU(c.play.m_MyGuild ? GuildCounter(c.play, kGuildContri) : 0)); });
  t.Add(733, [](TVarCtx& c) { Splice(c, DecU(c.play.m_MyGuild ? GuildCounter(c.play, kGuildExpSummary) : 0)); });
  t.Add(734, [](TVarCtx& c) { Splice(c, DecU(c.play.m_MyGuild ? GuildCounter(c.play, kGuildExpGiven) : 0)); });
  t.Add(751, [](TVarCtx& c) { Splice(c, DecU(GuildCounter(c.play, kGuildContri))); });

  // ---- castle and war ----
  t.Add(417, [](TVarCtx& c) {
    std::vector<TEnvSiegeEntry> list;
    std::int32_t flag = 0;
    Splice(c, GuildSiege(list, flag) && !list.empty() ? list.front().sGuildName : std::string());
  });
  t.Add(418, [](TVarCtx& c) {
    std::vector<TEnvSiegeEntry> list;
    std::int32_t flag = 0;
    Splice(c, GuildSiege(list, flag) && !list.empty() ? DateTimeText(DatePartsOfDateTime(list.front().AttackDate))
                                                 : std::string());
  });
  t.Add(499, [](TVarCtx& c) {
    std::vector<TEnvSiegeEntry> list;
    std::int32_t flag = 0;
    const std::string text = GuildSiege(list, flag) ? AttackWarListExText(list) : std::string();
    if (text.empty())
      SetWhole(c, kNoSiegeApplication);
    else
      Splice(c, text);
  });
  t.Add(649, [](TVarCtx& c) {
    std::vector<TEnvSiegeEntry> list;
    std::int32_t flag = 0;
    Splice(c, Dec(GuildSiege(list, flag) ? flag : 0));
  });
  t.Add(495, [](TVarCtx& c) {
    GuildConfig(c, [](const TGameConfig& g) {
      return Dec(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(g.dwFreeFightFlagTime) / kMsPerMinute)));
    });
  });
  t.Add(737, [](TVarCtx& c) { GuildConfig(c, [](const TGameConfig& g) { return Dec(g.dwCasualCastleTime / kMsPerMinute); }); });
  t.Add(738, [](TVarCtx& c) { GuildConfig(c, [](const TGameConfig& g) { return Dec(g.nStartCastleWarDays); }); });
  t.Add(739, [](TVarCtx& c) { GuildConfig(c, [](const TGameConfig& g) { return Dec(g.nStartCastlewarTime); }); });

  // ---- wedding and divorce ----
  t.Add(680, [](TVarCtx& c) { GuildPrice(c, [](const TEnvMarryPrices& m) { return m.FMarry_Level; }); });
  t.Add(677, [](TVarCtx& c) { GuildPrice(c, [](const TEnvMarryPrices& m) { return m.FMarry1_NeedGold; }); });
  t.Add(685, [](TVarCtx& c) { GuildPrice(c, [](const TEnvMarryPrices& m) { return m.FMarry2_NeedGold; }); });
  t.Add(678, [](TVarCtx& c) { GuildPrice(c, [](const TEnvMarryPrices& m) { return m.FTakeOff_NeedGold; }); });
  t.Add(679, [](TVarCtx& c) { GuildPrice(c, [](const TEnvMarryPrices& m) { return m.FDivorce1_NeedGold; }); });
  t.Add(682, [](TVarCtx& c) { GuildPrice(c, [](const TEnvMarryPrices& m) { return m.FDivorce2_NeedGold; }); });
  t.Add(683, [](TVarCtx& c) { Splice(c, GuildPartyName(c.play, &TEnvSocial::MarryOtherName, "the wedding partner")); });
  t.Add(684, [](TVarCtx& c) { Splice(c, GuildPartyName(c.play, &TEnvSocial::DivorceOtherName, "the divorce partner")); });
  // "$NPCOPE" has a code among the wedding's but no value: its tag stays.
  t.Add(681, EmptyRow);
}

}  // namespace quarn

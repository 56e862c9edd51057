/*
 * Turns the flag text of a map line into a TMapFlagParse. ParseMapFlags cuts the text into tokens,
 * takes each token's bracketed parameter and walks kKeywords, where the first match runs its small
 * function and ends the search. A token left over goes through the "L" rule and then kAfterL, and
 * ends in the unknown list if nothing took it. Tokens are applied from left to right, so a
 * repeated keyword usually overwrites its earlier values, while FLAME cells and HITMON texts
 * accumulate.
 */
#include "world/maps/MapFlagKeywords.h"

#include <cstdlib>
#include <strings.h>

#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace {

// Capacities of the record's short texts (bytes of the game's code page).
constexpr std::size_t kShortText = 200;
constexpr std::size_t kSecretNameText = 50;
constexpr std::size_t kMapGroupText = 20;

// The record's texts are plain strings without a limit of their own, so a text with a capacity has
// to pass through here before it is stored.
std::string Short(std::string_view s, std::size_t cap) { return std::string(CutGbk(s, cap)); }

// Each keyword picks its own d for a missing number, mostly 0 or -1, so changing a d changes what
// a bare keyword means.
std::int32_t N(std::string_view s, std::int32_t d) { return s.empty() ? d : StrToIntDef(s, d); }

// The parameter: between the first "(" and the first ")" after it.
std::string Param(const std::string& token) {
  // "FIGHT3(1)" gives "1". A token without brackets, with "()" or without the closing bracket
  // gives an empty text, so the keywords cannot tell these cases apart.
  const auto open = token.find('(');
  if (open == std::string::npos) return {};
  const auto close = token.find(')', open + 1);
  if (close == std::string::npos) return {};
  return token.substr(open + 1, close - open - 1);
}

// The first `count` parts of a parameter split at `sep`; with `lastIsRest`
// the last part takes everything left, separators included.
std::vector<std::string> Parts(const std::string& p, char sep, std::size_t count, bool lastIsRest) {
  // Sized up front so that callers may index every part without a check; parts that the text does
  // not have stay empty. "10/5/7" cut at '/' into 2 gives "10" and "5/7" with lastIsRest, but "10"
  // and "5" without it.
  std::vector<std::string> out(count);
  std::size_t at = 0;
  // The equality matters: after a final separator, at equals the size, and substr then gives a
  // valid empty part.
  for (std::size_t i = 0; i < count && at <= p.size(); ++i) {
    if (lastIsRest && i + 1 == count) {
      out[i] = p.substr(at);
      break;
    }
    const auto next = p.find(sep, at);
    if (next == std::string::npos) {
      out[i] = p.substr(at);
      // One past the size ends the loop, because no separator is left.
      at = p.size() + 1;
    } else {
      out[i] = p.substr(at, next - at);
      at = next + 1;
    }
  }
  return out;
}

// Strips spaces and control characters. The unsigned comparison keeps bytes above 127, which
// belong to multi-byte characters and could be negative as plain char.
std::string TrimBoth(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return std::string(s);
}

// Word demands the whole token, so "SAFE(1)" does not match SAFE. Prefix accepts any tail, which
// is how a parameter gets through, but it also makes the table order matter: MINE2 and MINE3 must
// stand before MINE, and NODROPITEMFILENAME before NODROPITEM, or the shorter name would take
// their tokens.
enum class TMatch { Word, Prefix };

using TApply = void (*)(TMapFlagParse& r, const std::string& p, const TItemIndexByName& items);

// apply is a plain function pointer, so a row's lambda cannot capture anything and works only
// through its three arguments.
struct TKeyword {
  const char* name;
  TMatch match;
  TApply apply;
};

// Letter case is ignored. The name is compared as written in the table, so "MAPGROUP(" with its
// bracket does not match a bare "MAPGROUP".
bool Matches(const TKeyword& k, const std::string& token) {
  const std::size_t n = std::char_traits<char>::length(k.name);
  if (k.match == TMatch::Word) return token.size() == n && strncasecmp(token.c_str(), k.name, n) == 0;
  return token.size() >= n && strncasecmp(token.c_str(), k.name, n) == 0;
}

// Zero, negative numbers and words all go on to the name look-up; only a number above 0 is used
// directly.
std::int32_t CurrencyId(const std::string& part, const TItemIndexByName& items) {
  const std::int32_t n = N(part, -1);
  if (n > 0) return n;
  // The index function is optional, and calling an empty std::function would throw, hence the
  // test.
  return items ? items(part) : 0;
}

// Shared by DECMONEY and INCMONEY. "3/60/100/@a/b" gives id 3, time 60, count 100 and label
// "@a/b": the last part keeps its own slashes.
void Money(const std::string& p, const TItemIndexByName& items, std::int32_t& id, std::int32_t& time,
           std::int32_t& count, std::string& label) {
  const auto v = Parts(p, '/', 4, true);
  id = 0;
  id = CurrencyId(v[0], items);
  time = N(v[1], 0);
  count = N(v[2], 0);
  label = Short(TrimBoth(v[3]), kShortText);
}

// "10:20:3" gives centre 10,20 and radius 3; "10" alone gives 10, -1 and 0.
void Circle(const std::string& p, std::int32_t& x, std::int32_t& y, std::int32_t& r) {
  const auto v = Parts(p, ':', 3, false);
  x = N(v[0], -1);
  y = N(v[1], -1);
  r = N(v[2], 0);
}

// Wraps a row's statements in a lambda. They arrive as variadic arguments because the commas
// inside a body would otherwise split it into several macro arguments. A return in a body leaves
// only that lambda, and the token still counts as matched.
#define KW(name, match, ...) \
  TKeyword { name, TMatch::match, [](TMapFlagParse& r, const std::string& p, const TItemIndexByName& items) { \
    TMapFlag& f = r.flag; (void)f; (void)p; (void)items; __VA_ARGS__; } }

// The keywords in comparison order: the first that matches decides.
const TKeyword kKeywords[] = {
    KW("KUAFU", Word, f.boKuafu = true),
    KW("KUAFUPK", Word, f.boKuafu = f.boKuafuPK = f.boFightZone = true),
    KW("KUAFUHD", Word, f.boKuafu = f.boKuafuHD = true),
    KW("KUAFUDZ", Word, f.boKuafu = f.boKuafuDZ = true),
    KW("FIGHT5", Word, f.boFIGHT5Zone = true),
    KW("SAFE", Word, f.boSAFE = true),
    KW("DARK", Word, f.boDarkness = true),
    KW("KILLER", Word, f.boKiller = true),
    KW("FIGHT", Word, f.boFightZone = true),
    KW("FIGHT2", Word, f.boFight2Zone = true),
    KW("FIGHT3", Prefix, f.boFight3Zone = true; f.boFight3ZoneDropItem = p == "1"),
    KW("FIGHT4", Word, f.boFight4Zone = true),
    KW("MAPGROUP(", Prefix, f.sMapGroup = Short(p, kMapGroupText)),
    KW("NODROPITEMFILENAME", Prefix, f.boNODROPITEMFILENAME = true; f.sNODROPITEMFILENAME = Short(p, kShortText)),
    KW("SAYLEVEL", Prefix, f.boSAYLEVEL = true; f.nSAYLEVEL = N(p, 0)),
    KW("NOUSESTORAGE", Word, f.boNOUSESTORAGE = true),
    KW("NEEDLEVELTIME", Prefix, {
      const auto v = Parts(p, '|', 2, true);
      f.boNEEDLEVELTIME = true;
      f.nNEEDLEVELTIME = N(v[0], 0);
      f.sNEEDLEVELTIMECall = Short(v[1], kShortText);
    }),
    KW("FLAME", Prefix, {
      f.boFLAME = true;
      std::size_t at = 0;
      while (at <= p.size()) {
        // Cells are separated by '|' and their numbers by ':'. "3:4:10:50|5:6" gives the cells
        // 3,4,10,50 and 5,6,0,0.
        auto bar = p.find('|', at);
        const std::string cell = p.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        // Empty cells are skipped, so "FLAME()" sets the switch without adding a cell and a
        // doubled or final '|' does no harm.
        if (!cell.empty()) {
          const auto v = Parts(cell, ':', 4, true);
          r.flames.push_back({N(v[0], 0), N(v[1], 0), N(v[2], 0), N(v[3], 0)});
        }
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
    }),
    KW("DELDROPITEM", Word, f.boDELDROPITEM = true),
    KW("MISSION", Word, f.boMISSION = true),
    KW("NOPROTECT", Word, f.boNoProtect = true),
    KW("REVIVAL", Prefix, {
      const auto v = Parts(p, ':', 2, false);
      f.boREVIVAL = true;
      f.nREVIVALXVALUE = std::abs(N(v[0], 0));
      f.nREVIVALNVALUE = N(v[1], 0);
    }),
    KW("NOUSEQUAVSHOP", Word, f.boNOUSEQUAVSHOP = true),
    KW("WEATHER1", Word, f.boWEATHER1 = true),
    KW("WEATHER2", Word, f.boWEATHER2 = true),
    KW("WEATHER3", Word, f.boWEATHER3 = true),
    KW("DAY", Word, f.boDayLight = true),
    KW("QUIZ", Word, f.boQUIZ = true),
    KW("ATTACKMODE", Word, f.nATTACKMODE = 1),
    KW("THUNDER", Prefix, f.nTHUNDER = N(p, 0)),
    KW("GREATTHUNDER", Prefix, f.nGreatThunder = N(p, 0)),
    KW("LAVA", Prefix, f.nLAVA = N(p, 0)),
    KW("SPURT", Prefix, f.nSPURT = N(p, 0)),
    KW("NORECONNECT", Prefix, {
      const auto v = Parts(p, ':', 3, false);
      f.boNORECONNECT = true;
      f.sNoReConnectMap = Short(v[0], kShortText);
      f.NoReConnectMapPos = {N(v[1], -1), N(v[2], -1)};
      if (v[0].empty()) r.boNoReconnectWithoutMap = true;
    }),
    KW("NOFLYXY", Prefix, Circle(p, f.nWalkOnlyX, f.nWalkOnlyY, f.nWalkOnlyR)),
    KW("NOFIREXY", Prefix, Circle(p, f.nNoFireX, f.nNoFireY, f.nNoFireR)),
    KW("NOREVIVEXY", Prefix, Circle(p, f.nNoReviveX, f.nNoReviveY, f.nNoReviveR)),
    KW("ITEMADDVALUE", Prefix, {
      if (p.empty()) return;
      const auto v = Parts(p, ':', 7, false);
      std::size_t used = 0;
      for (std::size_t i = 0; i < 6; ++i) {
        // A part that is present but empty puts its slot back to 100.
        f.AddValueRate[i] = N(v[i], 100);
        // Counts the characters consumed, with one for the separator, to find out where the text
        // ends. For "120:130" the size is 7: after slot 0 used is 4, after slot 1 it is 8 and the
        // loop stops. Slots 2 to 5 keep what they held, which an earlier ITEMADDVALUE may have
        // set.
        used += v[i].size() + 1;
        if (used > p.size()) break;
      }
    }),
    KW("CHECKQUEST", Prefix, r.boQuestNpc = true; r.sQuestNpc = p),
    KW("NOALLOWUSEITEMS", Prefix, f.sNOALLOWUSEITEMS = Short(p, kShortText)),
    KW("NOTALLOWUSEITEMS", Prefix, f.sNOALLOWUSEITEMS = Short(p, kShortText)),
    KW("NOTALLOWUSEMAGIC", Prefix, f.sNOTALLOWUSEMAGIC = Short(p, kShortText)),
    KW("NEEDSET_ON", Prefix, f.nNeedONOFF = 1; f.nNEEDSETONFlag = N(p, -1)),
    KW("NEEDSET_OFF", Prefix, f.nNeedONOFF = 0; f.nNEEDSETONFlag = N(p, -1)),
    KW("MUSIC", Prefix, f.boMUSIC = true; f.nMusicID = N(p, -1)),
    KW("EXPRATE", Prefix, f.boEXPRATE = true; f.nEXPRATE = N(p, -1)),
    KW("PKWINLEVEL", Prefix, f.boPKWINLEVEL = true; f.nPKWINLEVEL = N(p, -1)),
    KW("PKWINEXP", Prefix, f.boPKWINEXP = true; f.nPKWINEXP = N(p, -1)),
    KW("PKLOSTLEVEL", Prefix, f.boPKLOSTLEVEL = true; f.nPKLOSTLEVEL = N(p, -1)),
    KW("PKLOSTEXP", Prefix, f.boPKLOSTEXP = true; f.nPKLOSTEXP = N(p, -1)),
    KW("DECHP", Prefix, {
      const auto v = Parts(p, '/', 2, true);
      f.boDECHP = true;
      f.nDECHPTIME = N(v[0], 0);
      f.nDECHPPOINT = N(v[1], 0);
    }),
    KW("INCHP", Prefix, {
      const auto v = Parts(p, '/', 2, true);
      f.boINCHP = true;
      f.nINCHPTIME = N(v[0], 0);
      f.nINCHPPOINT = N(v[1], 0);
    }),
    KW("DECMONEY", Prefix, {
      f.bDECMONEY = true;
      Money(p, items, f.nDECMONEYID, f.nDECMONEYTime, f.nDECMONEYCount, f.sDECMONEYQFUN);
    }),
    KW("NOMANNOMON", Prefix, f.nNoManNoMonClearTime = p.empty() ? 60 : N(p, 60)),
    KW("INCMONEY", Prefix, {
      f.bINCMONEY = true;
      Money(p, items, f.nINCMONEYID, f.nINCMONEYTime, f.nINCMONEYCount, f.sIncMONEYQFUN);
    }),
    KW("RUNHUMAN", Prefix, f.boRUNHUMAN = true; f.boWalkHum = N(p, 0) == 1),
    KW("NORUNHUMAN", Prefix, f.boNORUNHUMAN = true),
    KW("RUNMON", Prefix, f.boRUNMON = true; f.boWalkMON = N(p, 0) == 1),
    KW("WALKMON", Prefix, f.boWalkMON = true),
    KW("NORUNMON", Prefix, f.boNORUNMON = true),
    KW("NEEDHOLE", Prefix, f.boNEEDHOLE = true),
    KW("NORECALL", Prefix, f.boNORECALL = true),
    KW("NODEAL", Prefix, f.boNoDeal = true),
    KW("NOGUILDRECALL", Prefix, f.boNOGUILDRECALL = true),
    KW("NODEARRECALL", Prefix, f.boNODEARRECALL = true),
    KW("NOMASTERRECALL", Prefix, f.boNOMASTERRECALL = true),
    KW("NORANDOMMOVE", Prefix, f.boNORANDOMMOVE = true),
    KW("NODRUG", Prefix, f.boNODRUG = true),
    KW("MINE2", Prefix, f.boMINE2 = true),
    KW("MINE3", Prefix, f.boMINE3 = true),
    KW("MINE", Prefix, f.boMINE = true),
    KW("NOTHROWITEM", Prefix, f.boNOTHROWITEM = true),
    KW("NODROPITEM", Prefix, f.boNODROPITEM = true),
    KW("NOPOSITIONMOVE", Prefix, f.boNOPOSITIONMOVE = true),
    KW("CARSTOPENTER", Prefix, f.boCarStopEnter = true),
    KW("NOSAFEPOSITIONMOVE", Prefix, f.boNOSAFEPOSITIONMOVE = true),
    KW("HORSE", Prefix, f.boHORSE = true),
    KW("ALLOWUSEMYSHOP", Prefix, {
      f.boALLOWUSEMYSHOP = true;
      if (p.empty()) return;
      const auto v = Parts(p, '|', 3, false);
      f.nMyShopRange = static_cast<std::uint8_t>(N(v[0], 0));
      f.nMyShopX = N(v[1], 0);
      f.nMyShopY = N(v[2], 0);
    }),
    KW("NODROPUSEITEMS", Prefix, f.boNODROPUSEITEMS = true),
    KW("NOCHAT", Prefix, f.boNOCHAT = true),
    KW("ONKILLMON", Prefix, f.boOnKillMob = true),
};

// The keywords after the "L" rule: a token that passed it is compared with these too.
const TKeyword kAfterL[] = {
    KW("HITMON", Prefix, f.sHitMonQf = Short(f.sHitMonQf.empty() ? p : f.sHitMonQf + "|" + p, kShortText)),
    KW("SECRET", Prefix, {
      const auto v = Parts(p, '|', 4, false);
      f.sSecretConfig = Short(p, kShortText);
      f.nSecretConfig = static_cast<std::uint8_t>(N(v[0], 0));
      f.sSecretName = Short(v[1], kSecretNameText);
      f.nSecretClothID = N(v[2], 0);
      f.nSecretWeaponID = N(v[3], 0);
    }),
    KW("MAXPLAYER", Prefix, f.nMaxPlayerCount = N(p, 0)),
    KW("NOCANMOVEPOINT", Prefix, f.sNOCANMOVEPOINT = Short(p, kShortText)),
    KW("NOCLEARMON", Prefix, f.boNoClearMon = true),
    KW("ANTIROBOT", Prefix, f.nANTIROBOT = N(p, 0)),
};

#undef KW

// Brackets do not shield a separator: "DECHP(10, 5)" falls apart into "DECHP(10" and "5)", and the
// first then has no closing bracket and so an empty parameter.
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

}  // namespace

TMapFlagParse ParseMapFlags(std::string_view flagText, const TItemIndexByName& itemIndex) {
  TMapFlagParse r;
  std::size_t i = 0;
  while (i < flagText.size()) {
    while (i < flagText.size() && IsSeparator(flagText[i])) ++i;
    // Ends the loop on trailing separators, so a token has at least one character; the token[0]
    // test below relies on that.
    if (i >= flagText.size()) break;
    std::size_t j = i;
    while (j < flagText.size() && !IsSeparator(flagText[j])) ++j;
    const std::string token(flagText.substr(i, j - i));
    i = j;
    const std::string p = Param(token);
    bool done = false;
    for (const TKeyword& k : kKeywords)
      if (Matches(k, token)) {
        k.apply(r, p, itemIndex);
        done = true;
        break;
      }
    // A match in the first table keeps the token away from the "L" rule. "LAVA(5)" would otherwise
    // also write nL.
    if (done) continue;
    // The "L" rule (an upper-case L; case matters), then the rows after it.
    const bool lRule = token[0] == 'L';
    // "L5" gives 5 and a bare "L" gives 1.
    if (lRule) r.flag.nL = N(token.substr(1), 1);
    // An "L" token is compared here as well, but no name in this table starts with that letter.
    for (const TKeyword& k : kAfterL)
      if (Matches(k, token)) {
        k.apply(r, p, itemIndex);
        done = true;
        break;
      }
    // An "L" token counts as taken whatever follows the letter, while a lower-case "l5" lands in
    // the unknown list.
    if (!done && !lRule) r.unknown.push_back(token);
  }
  return r;
}

// The map name goes in unchanged, without case folding, so storing and looking up must use the
// same spelling.
std::string FlameKey(std::int32_t x, std::int32_t y, const std::string& sMapName) {
  // Packed as unsigned because shifting a large y into the sign bit of a signed value is not
  // portable. x 3 and y 2 give 2 * 65536 + 3 = 131075; x and y of 65535 give -1. Only the low 16
  // bits count, so x 65536 has the same key as x 0.
  const std::uint32_t packed =
      (static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF);
  return std::to_string(static_cast<std::int32_t>(packed)) + "#" + sMapName;
}

}  // namespace quarn

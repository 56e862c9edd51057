/*
 * Compiles one text line into a condition or action record. Both parsers cut the line into tokens
 * with NextToken, split an optional selector off the command word, turn the word into a code and
 * let StoreParams fill the ten parameters. Tokens are views into the caller's line, or into a
 * local upper-case copy for action words, and become owned text only when stored in the record.
 * The preloader and the server probe are shared atomic pointers, read when a HUMVARRANK or
 * SORTHUMVAR line is parsed.
 */
#include "script/QuestLine.h"

#include <array>
#include <atomic>
#include <climits>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "script/ScriptWords.h"

namespace quarn {

namespace {

// StoreParams keeps one bit per parameter in a 16-bit mask, so this cannot exceed 16 without
// widening it.
constexpr int kLineParams = 10;  // text scripts fill parameters 1 to 10
constexpr std::size_t kQuestVarNameBytes = 64;

// Condition words with a bracketed first parameter.
constexpr int kCondCheck = 1;
constexpr int kCondCheckOpen = 5;
constexpr int kCondCheckUnit = 6;

// Action words whose codes and parameter checks the parser sets itself.
struct TSetWord {
  std::string_view Word;
  int Code;
  bool TagExempt;  // "<$STR(" and its sisters skip the digit test
};
constexpr TSetWord kSetWords[] = {
    {"SET", 58, true}, {"RESET", 105, false}, {"SETOPEN", 106, false}, {"SETUNIT", 107, false},
    {"RESETUNIT", 108, false}};

constexpr std::string_view kTagExemptions[] = {"<$STR(", "<$HUMAN(", "<$GLOBAL("};

// Borrowed, not owned: the object must outlive any parsing that may still use it.
std::atomic<IVarPreloader*> g_preloader{nullptr};
std::atomic<bool (*)()> g_kuafuProbe{nullptr};

// An installed probe wins over the settings; with neither, the answer is false.
bool IsKuafuServer() {
  if (auto probe = g_kuafuProbe.load(std::memory_order_acquire)) return probe();
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg != nullptr && cfg->nKuafuServer != 0;
}

using TParams = std::array<std::string_view, kLineParams>;

// Upper-cases a command word into a buffer; a word longer than any
// keyword cannot match one, so it is kept as is for the Lua lists.
struct TUpperWord {
  std::string Text;
  explicit TUpperWord(std::string_view w) : Text(w) { AsciiUpperInPlace(Text); }
};

bool TagExempt(std::string_view p1) {
  for (std::string_view t : kTagExemptions)
    if (AsciiIStartsWith(p1, t)) return true;
  return false;
}

// Text without a leading quote passes unchanged. With one, only the part up to the next quote is
// kept, and a quote that never closes gives empty text.
std::string_view QuotePass(std::string_view p) {
  if (p.empty() || p.front() != '"') return p;
  std::size_t q = p.find('"', 1);
  return q == std::string_view::npos ? std::string_view{} : p.substr(1, q - 1);
}

// Selector split: leading dots skipped, the text up to the next "." is the
// selector and the text after it the command word.
void SplitSelector(std::string_view word, std::string& selector, std::string_view& cmd) {
  // "..bob.GIVE" gives selector "bob" and command "GIVE"; ".bob" gives selector "bob" and an empty
  // command.
  std::size_t s = word.find_first_not_of('.');
  if (s == std::string_view::npos) {
    selector.clear();
    cmd = {};
    return;
  }
  word.remove_prefix(s);
  std::size_t d = word.find('.');
  if (d == std::string_view::npos) {
    selector.assign(word);
    cmd = {};
    return;
  }
  selector.assign(word.substr(0, d));
  cmd = word.substr(d + 1);
}

// Writes all ten parameters, so a reused record keeps no old ones. Text that is not a number
// stores 0 as its numeric value, and tags in parameters 1 and 3 give the mask 1 + 4 = 5.
template <class TInfo>
void StoreParams(TInfo& info, const TParams& params) {
  std::uint16_t mask = 0;
  for (int i = 0; i < kLineParams; ++i) {
    std::string_view p = QuotePass(params[static_cast<std::size_t>(i)]);
    info.Param(i + 1).assign(p);
    info.NParam(i + 1) = questline::ToInt64(p);
    if (p.find("<$") != std::string_view::npos) mask |= static_cast<std::uint16_t>(1u << i);
  }
  info.iNeedCalc = mask;
}

int LuaCode(bool cond, std::string_view word) {
  // The shared pointer keeps this list alive during the lookup even if another is published
  // meanwhile.
  const std::shared_ptr<const TLuaNameList> list = LuaNameList(cond);
  if (!list) return 0;
  int n = list->IndexOf(word);
  return n < 0 ? 0 : kLuaCodeBase + n;
}

// The database worker loads the variable's values of all players into its
// sort cache, once per name (queued there); the cross server loads nothing.
void PreloadVar(std::string_view name) {
  IVarPreloader* p = g_preloader.load(std::memory_order_acquire);
  if (!p || IsKuafuServer()) return;
  if (!questline::IsVarNameText(name)) {
    OutScriptLog("[Script] HUMVARRANK/SORTHUMVAR: variable name refused (not a variable name): " +
                 std::string(name.substr(0, kQuestVarNameBytes)));
    return;
  }
  p->LoadVarFormDB(std::string(name));
}

}  // namespace

void SetVarPreloader(IVarPreloader* p) { g_preloader.store(p, std::memory_order_release); }
void SetKuafuServerProbe(bool (*probe)()) { g_kuafuProbe.store(probe, std::memory_order_release); }

namespace questline {

std::string_view NextToken(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && static_cast<unsigned char>(rest[i]) <= 32) ++i;
  rest.remove_prefix(i);
  if (rest.empty()) return {};
  if (rest.front() == '"') {
    // A lone quote at the end of the line is returned as it is; QuotePass later turns it into
    // empty text.
    if (rest.size() == 1) {
      std::string_view tok = rest;
      rest = {};
      return tok;
    }
    std::size_t q = rest.find('"', 1);
    if (q == std::string_view::npos) {
      std::string_view tok = rest.substr(1);
      rest = {};
      return tok;
    }
    std::string_view tok = rest.substr(1, q - 1);
    // No separator is taken after a closing quote, so "a b"c yields the tokens a b and c.
    rest.remove_prefix(q + 1);
    return tok;
  }
  std::size_t e = rest.find_first_of(" \t");
  if (e == std::string_view::npos) {
    std::string_view tok = rest;
    rest = {};
    return tok;
  }
  std::string_view tok = rest.substr(0, e);
  // Exactly one separator goes. Further blanks stay at the front of rest, which matters to SENDMSG
  // because it stores the rest unsplit.
  rest.remove_prefix(e + 1);
  return tok;
}

std::string_view BracketStep(std::string_view s) {
  if (s.size() < 2) return {};
  std::size_t a = s.find('[');
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find(']', a + 1);
  if (b == std::string_view::npos) return {};
  return s.substr(a + 1, b - a - 1);
}

// Empty text passes too, since there is no byte to refuse.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Leading spaces, a sign and then a base prefix are accepted in that order, so "-$10" is -16. Any
// other stray byte, a trailing blank included, fails the whole text, and out is then left
// untouched.
bool ToInt64(std::string_view s, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  // The negative side reaches one further, so that INT64_MIN can be read.
  const std::uint64_t limit = neg ? static_cast<std::uint64_t>(INT64_MAX) + 1 : static_cast<std::uint64_t>(INT64_MAX);
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // Tested before multiplying, so v never passes the limit: for a final digit 8 the bound is
    // (9223372036854775807 - 8) / 10 = 922337203685477579, and 9223372036854775808 is refused
    // without a minus sign.
    if (v > (limit - d) / base) return false;
    v = v * base + d;
  }
  // Negated while unsigned, because negating the magnitude of INT64_MIN as a signed value would
  // overflow.
  out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

std::int64_t ToInt64(std::string_view s) {
  std::int64_t v = 0;
  return ToInt64(s, v) ? v : 0;
}

bool IsVarNameText(std::string_view s) {
  if (s.empty() || s.size() > kQuestVarNameBytes) return false;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are let through so that names in multi-byte text work; the length limit
    // counts bytes, not characters.
    bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
    if (!ok) return false;
  }
  return true;
}

}  // namespace questline

bool QuestCondition(std::string_view sText, TQuestConditionInfo& info) {
  using namespace questline;
  std::string_view rest = sText;
  info.boNot = false;
  info.sOtherPlayer.clear();
  std::string_view word = NextToken(rest);
  if (AsciiIEquals(word, "NOT")) {
    info.boNot = true;
    word = NextToken(rest);
  }
  // The view is passed by value as input and by reference as output, so word can serve as both.
  if (word.find('.') != std::string_view::npos) SplitSelector(word, info.sOtherPlayer, word);
  TParams params{};
  // Missing parameters come out empty, and tokens after the tenth are ignored.
  for (auto& p : params) p = NextToken(rest);

  int code = ConditionWordCode(word);
  if (code == kCondCheck || code == kCondCheckOpen || code == kCondCheckUnit) {
    params[0] = BracketStep(params[0]);
    bool exempt = code == kCondCheck && TagExempt(params[0]);
    // A failed check ends in false; the Lua list is asked only when the word itself had no code.
    if (!exempt && !(AllDigits(params[0]) && AllDigits(params[1]))) code = 0;
  } else if (code == 0) {
    code = LuaCode(true, word);
  }
  // On false the code and parameters stay as they were, but boNot and sOtherPlayer are already
  // overwritten.
  if (code <= 0) return false;
  info.nCMDCode = code;
  StoreParams(info, params);
  return true;
}

bool QuestAction(std::string_view sText, TQuestActionInfo& info) {
  using namespace questline;
  std::string_view rest = sText;
  TParams params{};
  // Has to stay a named local, since word points into its text until the end.
  const TUpperWord upper(NextToken(rest));
  std::string_view word = upper.Text;
  params[0] = NextToken(rest);
  // Saved before the next two tokens are taken, so that the message can be restored whole if they
  // are not numbers.
  const std::string_view msgRest = rest;
  params[1] = NextToken(rest);
  params[2] = NextToken(rest);
  if (word == "SENDMSG") {
    std::int64_t a = 0, b = 0;
    bool numbers = !params[1].empty() && !params[2].empty() && ToInt64(params[1], a) && ToInt64(params[2], b) &&
                   a >= INT32_MIN && a <= INT32_MAX && b >= INT32_MIN && b <= INT32_MAX;
    // "SENDMSG 5 255 0 hello there" puts "hello there" in parameter 4. "SENDMSG 5 hello there"
    // puts it in parameter 2 and clears parameter 3. Numbers outside 32 bits count as message
    // text.
    if (numbers) {
      params[3] = rest;
    } else {
      params[1] = msgRest;
      params[2] = {};
    }
  } else {
    for (int i = 3; i < kLineParams; ++i) params[static_cast<std::size_t>(i)] = NextToken(rest);
  }
  if (word.find('.') != std::string_view::npos)
    SplitSelector(word, info.sOtherPlayer, word);
  else
    info.sOtherPlayer.clear();

  int code = 0;
  bool setWord = false;
  for (const TSetWord& s : kSetWords) {
    if (word != s.Word) continue;
    // Stays true even when the parameter check fails, which keeps ActionWordCode from supplying a
    // code for the word.
    setWord = true;
    code = s.Code;
    params[0] = BracketStep(params[0]);
    bool exempt = s.TagExempt && TagExempt(params[0]);
    if (!exempt && !(AllDigits(params[0]) && AllDigits(params[1]))) code = 0;
  }
  // Runs before the code is known, so the load may be requested even for a line that then returns
  // false.
  if (word == "HUMVARRANK" || word == "SORTHUMVAR") PreloadVar(params[0]);

  // The five words above get their codes there only; the Lua function list
  // may still take them.
  if (int c = QuestActionSetCode(word)) {
    // QuestActionSetCode has the first say, then ActionWordCode, then the Lua list. If none
    // answers, the code from the table above stands.
    code = c;
  } else if (int k = setWord ? 0 : ActionWordCode(word)) {
    code = k;
  } else if (int l = LuaCode(false, word)) {
    code = l;
  }
  if (code <= 0) return false;
  info.nCMDCode = code;
  StoreParams(info, params);
  return true;
}

}  // namespace quarn

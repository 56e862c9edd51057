/*
 * Replays a Lua pattern call on its subject without giving any matched text back, only to tell
 * whether the work stays within a step limit. PatMatch is the centre: it moves along the pattern
 * in a loop and hands repeats, captures and balanced pairs to helpers, several of which call it
 * again for the rest of the pattern. They share one TPatWalk, whose over and bad flags end the
 * walk at every level. LuaPatternWithinSteps drives it from the start positions that find, match,
 * gmatch or gsub would try, with one step count for the whole call.
 */
#include "script/npc/LuaPatternCost.h"

#include <cctype>
#include <cstring>

namespace quarn {

namespace {

constexpr char kPatEsc = '%';
constexpr const char* kPatSpecials = "^$*+?.([%-";
constexpr int kPatMaxCaptures = 32;   // the library's LUA_MAXCAPTURES
constexpr int kPatMaxDepth = 200;     // the library's MAXCCALLS
constexpr std::ptrdiff_t kPatUnfinished = -1;
constexpr std::ptrdiff_t kPatPosition = -2;

// The walk of one match, as the library's matcher does it, counting steps.
struct TPatWalk {
  const char* srcInit;
  const char* srcEnd;
  const char* pEnd;
  int level = 0;
  // Nested PatMatch calls still allowed. Each call takes one and gives it back on return, so this
  // bounds the C++ stack the walk uses.
  int depth = kPatMaxDepth;
  struct {
    const char* init;
    // The byte length once the capture is closed; until then kPatUnfinished. A "()" capture holds
    // kPatPosition instead and is never closed.
    std::ptrdiff_t len;
  } capture[kPatMaxCaptures];
  std::int64_t steps = 0;
  std::int64_t maxSteps = 0;
  bool over = false;  // the limit was passed
  bool bad = false;   // the library would raise an error: stop counting

  // The limit itself is still allowed: with maxSteps 3 the third call returns true and the fourth
  // sets over. Callers must give up on false, which also comes back once bad is set.
  bool Step() {
    if (++steps > maxSteps) over = true;
    return !over && !bad;
  }
};

// c must be in the range of unsigned char, as the ctype functions demand. An upper case class
// letter inverts the result, so 'D' rejects '7'. A character that names no class stands for itself
// and returns before the inversion, which is how "%." matches a dot.
int PatClass(int c, int cl) {
  int res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
  }
  if (std::isupper(cl)) res = !res;
  return res;
}

// Returns the position just past one single-character item, where a repeat suffix may stand: for
// "[a-z]*" that is the '*'.
const char* PatClassEnd(TPatWalk& w, const char* p) {
  switch (*p++) {
    case kPatEsc:
      if (p == w.pEnd) {
        w.bad = true;
        return p;
      }
      return p + 1;
    case '[':
      if (*p == '^') p++;
      // The body runs once before ']' is looked for, so a ']' directly after "[" or "[^" belongs
      // to the set: "[]]" is a set holding one bracket.
      do {
        if (p == w.pEnd) {
          w.bad = true;
          return p;
        }
        if (*(p++) == kPatEsc && p < w.pEnd) p++;
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

// p is at the '[' and ec at the closing ']'. sig is the answer for a hit: for "[^a-c]" and 'b' it
// is 0, the range hits and 0 is returned, while 'x' hits nothing and gets 1. A '-' counts as a
// range only with a character between it and ec, so in "[a-]" it is a plain character.
int PatBracket(int c, const char* p, const char* ec) {
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;
  }
  while (++p < ec) {
    if (*p == kPatEsc) {
      p++;
      if (PatClass(c, static_cast<unsigned char>(*p))) return sig;
    } else if (*(p + 1) == '-' && (p + 2 < ec)) {
      p += 2;
      if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
    } else if (static_cast<unsigned char>(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool PatSingle(TPatWalk& w, const char* s, const char* p, const char* ep) {
  // Comes before the read of *s: at the end of the subject no item matches, not even '.'.
  if (s >= w.srcEnd) return false;
  const int c = static_cast<unsigned char>(*s);
  switch (*p) {
    case '.': return true;
    case kPatEsc: return PatClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return PatBracket(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
  }
}

const char* PatMatch(TPatWalk& w, const char* s, const char* p);

// p is at the two delimiters after "%b". For "%b()" on "(a(b))" cont goes 1, 2, 1, 0 and the
// result is just past the last bracket. The closing one is compared first, so with two equal
// delimiters the second occurrence closes the pair.
const char* PatBalance(TPatWalk& w, const char* s, const char* p) {
  if (p >= w.pEnd - 1) {
    w.bad = true;
    return nullptr;
  }
  if (s >= w.srcEnd || *s != *p) return nullptr;
  const char b = *p, e = *(p + 1);
  int cont = 1;
  while (++s < w.srcEnd) {
    if (!w.Step()) return nullptr;
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;
}

// Takes as many characters as the item matches, then gives them back one at a time until the rest
// of the pattern matches. "a*b" on "aaac" costs three steps going forward and four PatMatch calls
// coming back, at i = 3, 2, 1 and 0. Nested repeats multiply this cost.
const char* PatMaxExpand(TPatWalk& w, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (PatSingle(w, s + i, p, ep)) {
    if (!w.Step()) return nullptr;
    i++;
  }
  while (i >= 0) {
    if (const char* res = PatMatch(w, s + i, ep + 1)) return res;
    // A null result can also mean the walk was stopped; without this check the loop would go on
    // through all the shorter lengths.
    if (w.over || w.bad) return nullptr;
    i--;
  }
  return nullptr;
}

// The reverse order of PatMaxExpand: the rest of the pattern is tried first, and one more
// character is taken only when that fails.
const char* PatMinExpand(TPatWalk& w, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = PatMatch(w, s, ep + 1)) return res;
    if (w.over || w.bad) return nullptr;
    if (!PatSingle(w, s, p, ep)) return nullptr;
    if (!w.Step()) return nullptr;
    s++;
  }
}

const char* PatStartCapture(TPatWalk& w, const char* s, const char* p, std::ptrdiff_t what) {
  if (w.level >= kPatMaxCaptures) {
    w.bad = true;
    return nullptr;
  }
  w.capture[w.level].init = s;
  w.capture[w.level].len = what;
  // Raised before the rest is matched, so that a ')' or a back reference further on finds this
  // capture; lowered again on failure, so the next alternative starts with the same captures.
  w.level++;
  const char* res = PatMatch(w, s, p);
  if (!res) w.level--;
  return res;
}

const char* PatEndCapture(TPatWalk& w, const char* s, const char* p) {
  int l = -1;
  for (int i = w.level - 1; i >= 0; i--)
    if (w.capture[i].len == kPatUnfinished) {
      l = i;
      break;
    }
  if (l < 0) {
    w.bad = true;
    return nullptr;
  }
  w.capture[l].len = s - w.capture[l].init;
  const char* res = PatMatch(w, s, p);
  // Opened again on failure: a repeat inside the capture may back off and reach the same ')' with
  // another length.
  if (!res) w.capture[l].len = kPatUnfinished;
  return res;
}

const char* PatBackRef(TPatWalk& w, const char* s, int l) {
  l -= '1';
  if (l < 0 || l >= w.level || w.capture[l].len == kPatUnfinished) {
    w.bad = true;
    return nullptr;
  }
  const std::size_t len = static_cast<std::size_t>(w.capture[l].len);
  // The comparison is charged by its length: a closed capture of 40 bytes costs 41 steps with the
  // Step below.
  w.steps += static_cast<std::int64_t>(len);
  if (!w.Step()) return nullptr;
  if (static_cast<std::size_t>(w.srcEnd - s) >= len && std::memcmp(w.capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

// Returns the end of the match of p at s, or nullptr. Plain items and skipped ones go on through
// init without a nested call, so a long literal pattern uses steps but no depth.
const char* PatMatch(TPatWalk& w, const char* s, const char* p) {
  if (!w.Step()) return nullptr;
  // With a depth of 200 the 200th nested call still runs and the 201st sets bad.
  if (w.depth-- == 0) {
    w.bad = true;
    return nullptr;
  }
init:
  if (w.over || w.bad) {
    s = nullptr;
  } else if (p != w.pEnd) {
    switch (*p) {
      case '(':
        if (*(p + 1) == ')')
          s = PatStartCapture(w, s, p + 2, kPatPosition);
        else
          s = PatStartCapture(w, s, p + 1, kPatUnfinished);
        break;
      case ')': s = PatEndCapture(w, s, p + 1); break;
      case '$':
        // '$' anchors only as the last character of the pattern; anywhere else it is an ordinary
        // character.
        if ((p + 1) != w.pEnd) goto dflt;
        s = (s == w.srcEnd) ? s : nullptr;
        break;
      case kPatEsc:
        switch (*(p + 1)) {
          case 'b':
            s = PatBalance(w, s, p + 2);
            if (s) {
              p += 4;
              goto init;
            }
            break;
          case 'f': {
            p += 2;
            if (*p != '[') {
              w.bad = true;
              s = nullptr;
              break;
            }
            const char* ep = PatClassEnd(w, p);
            if (w.bad) {
              s = nullptr;
              break;
            }
            // The start of the subject counts as preceded by '\0', so "%f[%w]" matches before the
            // first letter of "ab".
            const char previous = (s == w.srcInit) ? '\0' : *(s - 1);
            if (!PatBracket(static_cast<unsigned char>(previous), p, ep - 1) &&
                PatBracket(static_cast<unsigned char>(*s), p, ep - 1)) {
              p = ep;
              if (!w.Step()) break;
              goto init;
            }
            s = nullptr;
            break;
          }
          case '0': case '1': case '2': case '3': case '4':
          case '5': case '6': case '7': case '8': case '9':
            s = PatBackRef(w, s, static_cast<unsigned char>(*(p + 1)));
            if (s) {
              p += 2;
              goto init;
            }
            break;
          default: goto dflt;
        }
        break;
      default:
      dflt: {
        const char* ep = PatClassEnd(w, p);
        if (w.bad) {
          s = nullptr;
          break;
        }
        if (!PatSingle(w, s, p, ep)) {
          // The item does not match here, but these suffixes allow zero occurrences, so the item
          // and its suffix are skipped. '+' is missing because it needs one.
          if (*ep == '*' || *ep == '?' || *ep == '-') {
            p = ep + 1;
            if (!w.Step()) {
              s = nullptr;
              break;
            }
            goto init;
          }
          s = nullptr;
        } else {
          switch (*ep) {
            case '?': {
              const char* res = PatMatch(w, s + 1, ep + 1);
              if (res) {
                s = res;
              } else {
                // Taking the character led nowhere, so the rest is tried from the same s without
                // it.
                p = ep + 1;
                goto init;
              }
              break;
            }
            // One character is already matched, so the expansion starts after it and can never
            // back off to zero.
            case '+': s = PatMaxExpand(w, s + 1, p, ep); break;
            case '*': s = PatMaxExpand(w, s, p, ep); break;
            case '-': s = PatMinExpand(w, s, p, ep); break;
            default:
              s++;
              p = ep;
              if (!w.Step()) {
                s = nullptr;
                break;
              }
              goto init;
          }
        }
        break;
      }
    }
  }
  w.depth++;
  // A stopped walk yields no match even if s was still set, so callers have to look at the flags
  // before they read nullptr as a plain mismatch.
  return w.over || w.bad ? nullptr : s;
}

void PatReset(TPatWalk& w) {
  w.level = 0;
  w.depth = kPatMaxDepth;
}

// Lua's rule for a relative start position.
std::size_t PatStart(std::int64_t pos, std::size_t len) {
  // Positions count from 1 and negative ones from the end: with len 10, -3 gives 8 and -20 gives
  // 0, which the caller raises to 1.
  if (pos >= 0) return static_cast<std::size_t>(pos);
  if (static_cast<std::size_t>(-pos) > len) return 0;
  return len + static_cast<std::size_t>(pos) + 1;
}

}  // namespace

// True means the limit was not passed, whether or not anything matched. A pattern the library
// would reject also gives true, since the real call then ends in its own error. Both texts need a
// readable zero byte after their length, as Lua strings have, because the walk looks at the byte
// at the end.
bool LuaPatternWithinSteps(const char* s, std::size_t ls, const char* p, std::size_t lp, const TLuaPatternArgs& a,
                           std::int64_t maxSteps) {
  TPatWalk w;
  w.srcInit = s;
  w.srcEnd = s + ls;
  w.pEnd = p + lp;
  w.maxSteps = maxSteps;
  switch (a.kind) {
    case TLuaPatternCall::Find:
    case TLuaPatternCall::Match: {
      std::size_t init = PatStart(a.nInit, ls);
      if (init < 1) init = 1;
      if (init > ls + 1) return true;  // nothing is searched
      if (a.kind == TLuaPatternCall::Find && (a.boPlain || std::strpbrk(p, kPatSpecials) == nullptr)) return true;
      const char* pat = p;
      const bool anchor = *pat == '^';
      if (anchor) pat++;
      const char* s1 = s + init - 1;
      // The end of the subject is tried as a start too, since a pattern may match the empty text:
      // 3 bytes from position 1 make up to four attempts. steps is not reset between them.
      do {
        PatReset(w);
        if (PatMatch(w, s1, pat)) return true;
        if (w.over) return false;
        if (w.bad) return true;
      } while (s1++ < w.srcEnd && !anchor);
      return !w.over;
    }
    case TLuaPatternCall::Gmatch: {
      const char* src = s;
      // End of the previous match; a match ending there again is not taken. "a*" on "ab" matches
      // "a" up to 1, is refused at 1, matches empty at 2, is refused there and ends. Without this
      // an empty match would hold src in place.
      const char* last = nullptr;
      while (src <= w.srcEnd) {
        PatReset(w);
        const char* e = PatMatch(w, src, p);
        if (w.over) return false;
        if (w.bad) return true;
        if (e && e != last) {
          src = last = e;
        } else {
          src++;
        }
        if (!w.Step()) return !w.over;
      }
      return true;
    }
    case TLuaPatternCall::Gsub: {
      const char* pat = p;
      const bool anchor = *pat == '^';
      if (anchor) pat++;
      const char* src = s;
      const char* last = nullptr;
      std::int64_t n = 0;
      // Only taken matches count towards nMaxRepl; at 0 nothing is walked. Building the
      // replacement text is not part of the steps.
      while (n < a.nMaxRepl) {
        PatReset(w);
        const char* e = PatMatch(w, src, pat);
        if (w.over) return false;
        if (w.bad) return true;
        if (e && e != last) {
          n++;
          src = last = e;
        } else if (src < w.srcEnd) {
          src++;
        } else {
          break;
        }
        if (anchor) break;
        if (!w.Step()) return !w.over;
      }
      return true;
    }
  }
  return true;
}

}  // namespace quarn

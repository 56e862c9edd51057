/*
 * Turns one area message into what its viewers receive, by two routes chosen on wIdent.
 * BuildRefClientMsg makes a single head and body for the kinds all viewers see alike, from the
 * message's numbers and text, the sender's ids and the look taken at posting. Where it returns
 * false, DeliverToViewer calls the viewer's method for the kind or sends a plain message through
 * the viewer's queue. The shared state is the registered scope wrapper, held in an atomic pointer.
 */
#include "engine/RefMsgBodies.h"

#include <atomic>
#include <charconv>
#include <cstring>

#include "engine/EngineSettings.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {
namespace {

// b must already reach off + 8, as nothing here grows it. The bytes go in the host's order, so the
// record is little-endian only on a little-endian host.
void PutI64(std::string& b, std::size_t off, std::int64_t v) { std::memcpy(b.data() + off, &v, 8); }

// A length byte and up to 50 bytes.
void PutShortStr(std::string& b, std::size_t off, const std::string& utf8) {
  std::string gbk = Utf8ToGbk(CutGbk(utf8, 50));
  // Whatever the cut and the conversion gave, the text stays within its 50 bytes: with the length
  // byte, the field at 48 ends at 98, just before the one at 99.
  if (gbk.size() > 50) gbk.resize(50);
  b[off] = static_cast<char>(gbk.size());
  std::memcpy(b.data() + off + 1, gbk.data(), gbk.size());
}

// S read as a decimal number; 0 when it is not one.
std::int64_t DecimalOrZero(const std::string& s) {
  std::int64_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  while (b < e && *b == ' ') ++b;
  // from_chars takes no leading blanks, hence the skip above, and must use up the text: " 12"
  // gives 12, while "12x", an empty text or a number too large for 64 bits gives 0.
  auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return 0;
  return v;
}

// A queued text is held in the game's code page; the client reads UTF-8.
std::string EncodeQueuedText(const std::string& gbk) { return EncodeString(GbkToUtf8(gbk)); }

}  // namespace

std::string JsonQuote(const std::string& s) {
  std::string out = "\"";
  // Read as unsigned, the bytes of a multi-byte UTF-8 character are 0x80 or more and pass through
  // unchanged; as signed values they would fall below 0x20 and be escaped one by one.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += StrFormat("\\u%04x", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// Has to cover each kind that reads the look: those that call Look() in BuildRefClientMsg, and
// RM_HEALTHSPELLCHANGED, which DeliverToViewer hands on with it.
bool RefMsgNeedsLook(std::int32_t wIdent) {
  return wIdent == RM_STRUCK || wIdent == RM_STRUCK_MAG || wIdent == RM_ALIVE || wIdent == RM_BUTCH ||
         wIdent == RM_HEALTHSPELLCHANGED;
}

// Six numbers fill bytes 0 to 47, two 51-byte texts start at 48 and 99, and the last number at 150
// ends the record at 158. The string starts as zeros, so the unused tail of a short text is zero.
std::string BuildHPRcd(const IMsgObject& sender, const TMsgLook& look, std::int64_t nType, std::int64_t wParam) {
  std::string b(kHPRcdSize, '\0');
  PutI64(b, 0, look.HP);
  PutI64(b, 8, look.MaxHP);
  PutI64(b, 16, look.MP);
  PutI64(b, 24, look.MaxMP);
  PutI64(b, 32, nType);
  PutI64(b, 40, wParam);
  PutShortStr(b, 48, sender.MsgUserID());
  PutShortStr(b, 99, look.sLastHiterUserID);
  PutI64(b, 150, sender.MsgIsPlayer() ? look.ClothID : 0);
  return b;
}

bool BuildRefClientMsg(const TProcessMessage& m, const IMsgObject& sender, const TEngineLinkSettings& cfg,
                       TDefaultMessage& head, std::string& body, const TMsgLook* posted) {
  TMsgLook asked;
  // Only the kinds that show a look cause the sender to be asked; asked lives outside the lambda
  // so that the returned reference stays valid while the message is built.
  auto Look = [&]() -> const TMsgLook& {
    if (posted) return *posted;
    sender.MsgGetLook(asked);
    return asked;
  };
  const std::int64_t W = m.wParam, P1 = m.nParam1, P2 = m.nParam2, P3 = m.nParam3, P4 = m.nParam4;
  const std::int64_t lowW = W & 255;
  auto Id = [&] { return Utf8ToGbk(sender.MsgEnformatId()); };
  auto ES = [&] { return EncodeQueuedText(m.sMsg); };
  auto EUID = [&] { return EncodeString(sender.MsgUserID()); };
  auto set = [&](std::uint16_t ident, std::int64_t r, std::int64_t p, std::int64_t t, std::int64_t s,
                 std::string b) {
    head = MakeDefaultMsg(ident, r, p, t, s);
    body = std::move(b);
    return true;
  };
  switch (m.wIdent) {
    case RM_WALK: return set(SM_WALK, 0, P1, P2, lowW, Id());
    case RM_SPACEMOVE_FIRE: return set(SM_SPACEMOVE_HIDE, P1, lowW, 0, 0, Id());
    case RM_SPACEMOVE_SHOW: return set(SM_SPACEMOVE_SHOW, P3 % 10000, P1, P2, lowW, Id());
    case RM_RUN: return set(SM_RUN, 0, P1, P2, lowW, Id());
    case RM_FEATURECHANGED: return set(SM_FEATURECHANGED, P1, P2, P3, 0, m.sMsg);
    case RM_SPELL: return set(SM_SPELL, W, P1, P2, P3, m.sMsg);
    case RM_MAGICFIRE: return set(SM_MAGICFIRE, W, P1, P2, P3, m.sMsg);
    case RM_HIT: return set(SM_HIT, P3, P1, P2, W, m.sMsg);
    case RM_BUFF: return set(SM_BUFF, 0, 0, 0, 0, m.sMsg);
    case RM_STRUCK:
    case RM_STRUCK_MAG: {
      // Three flags in one number, worth 1, 2 and 4: the first and third settings together give 5.
      // A wParam of 0 overrides them with 7, and the type with 3.
      std::int64_t nStruck = (cfg.boDisableSelfStruck ? 1 : 0) + (cfg.boDisableStruck ? 2 : 0) +
                             (cfg.boMobDisableStruck ? 4 : 0);
      std::int64_t nType = P1;
      const std::int64_t nMagic = (P4 >= 0 && P4 <= 7) ? P4 : 8;
      if (W == 0) {
        nType = 3;
        nStruck = 7;
      }
      std::string rcd = BuildHPRcd(sender, Look(), nType, W);
      // The flags sit above the low 16 bits: 5 with an nMagic of 2 goes out as 5 * 65536 + 2 =
      // 327682. nMagic is at most 8, so it never reaches the flags.
      return set(SM_STRUCK, nType, W, nStruck * 65536 + nMagic, DecimalOrZero(m.sMsg),
                 EncodeBuffer(rcd.data(), rcd.size()));
    }
    case RM_ALIVE: {
      const TMsgLook& look = Look();
      std::string json = "{\"UserID\":" + JsonQuote(sender.MsgUserID()) + ",\"MaxHp\":" + std::to_string(look.MaxHP) +
                         ",\"Hp\":" + std::to_string(look.HP) + ",\"Dir\":" + std::to_string(look.btDirection) +
                         ",\"X\":" + std::to_string(look.nCurrX) + ",\"Y\":" + std::to_string(look.nCurrY) + "}";
      return set(SM_ALIVE, 0, 0, 0, P3, EncodeString(json));
    }
    case RM_HEAR: return set(SM_HEAR, 0, 0, 0, 1, ES());
    case RM_ADDBUFF: return set(SM_ADDBUFF, W, P1, P2, P3, m.sMsg);
    case RM_DELBUFF: return set(SM_DELBUFF, W, 0, 0, 0, m.sMsg);
    // Clients see the creature id, never an object address.
    case RM_KILLINTENSTEPMOVE: return set(SM_KILLINTENSTEPMOVE, sender.MsgCreatureId(), P2, P3, P4, EUID());
    case RM_SeizeDragonMove: return set(SM_SeizeDragonMove, sender.MsgCreatureId(), P2, P3, P4, EUID());
    case RM_PLAYSOUND: return set(SM_PLAYSOUND, 0, 0, 0, 1, ES());
    case RM_BUTCH: {
      const TMsgLook& look = Look();
      std::string json = "{\"UserID\":" + JsonQuote(sender.MsgUserID()) + ",\"Dir\":" +
                         std::to_string(look.btDirection) + ",\"PileStone\":" + JsonQuote(std::to_string(P2)) + "}";
      return set(SM_BUTCH, 0, W, P1, P2, EncodeString(json));
    }
    case RM_STALLSTATUS: return set(SM_OPENSTALL, 0, 0, 0, 0, ES());
    case RM_JSONCONF: return set(SM_JSONCONF, 0, 0, 0, 0, ES());
    case RM_FIREWORKS: return set(SM_FIREWORKS, 0, P1, P2, P3, Id());
    case RM_HORSERUN: return set(SM_HORSERUN, 0, P1, P2, lowW, Id());
    case RM_SHOWEFFECT: return set(SM_SHOWEFFECT, 0, W, 0, 0, ES());
    case RM_LUAMSG: return set(SM_LUAMSG, W, P1, P2, P3, ES());
    case RM_SPEED: return set(SM_SPEED, W, P1, P2, P3, ES());
    case RM_PEOPLEEFFECT: return set(SM_PEOPLEEFFECT, W, 0, 0, 0, ES());
    case RM_DAMAGE: return set(SM_DAMAGE, W, P1, P2, P3, m.sMsg);
    case RM_CHANGECANDLE: return set(SM_CHANGECANDLE, W, P1, P2, P3, EUID());
    default: return false;
  }
}

namespace {

std::atomic<TRefViewersScope> g_RefViewersScope{nullptr};

}  // namespace

bool RefBuiltFromSenderState(std::int32_t wIdent) {
  return wIdent == RM_USERNAME || wIdent == RM_ICONS || wIdent == RM_TITLE;
}

void SetRefViewersScope(TRefViewersScope fn) { g_RefViewersScope.store(fn); }

void RunInRefViewersScope(IMsgObject& sender, void (*deliver)(void* ctx), void* ctx) {
  // Loaded once, so that the test and the call use the same pointer even if another thread
  // registers a wrapper in between.
  if (TRefViewersScope scope = g_RefViewersScope.load())
    scope(sender, deliver, ctx);
  else
    deliver(ctx);
}

void DeliverToViewer(const TProcessMessage& m, IMsgObject& viewer, const TMsgLook* look) {
  switch (m.wIdent) {
    case RM_HEALTHSPELLCHANGED: viewer.RefHealthSpellChange(m, look); break;
    case RM_TURNTO: viewer.RefTurnTo(m); break;
    case RM_USERNAME: viewer.RefUserName(m.BaseObject, GbkToUtf8(m.sMsg), &m.SenderIdent); break;
    case RM_EXPHITTER: viewer.RefExpHitterM(m); break;
    case RM_ICONS: viewer.RefIcons(m); break;
    case RM_TITLE: viewer.RefTitle(m); break;
    case RM_PLAYSHOWEFF: viewer.RefPlayerShowEff(m); break;
    // Kinds without a method of their own go out under their own number, with the parameters cut
    // to 32 bits and nParam4 left behind.
    default:
      viewer.MsgQueue().SendDefMessage(static_cast<std::uint16_t>(m.wIdent), static_cast<std::int32_t>(m.wParam),
                                       static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2),
                                       static_cast<std::int32_t>(m.nParam3), GbkToUtf8(m.sMsg));
  }
}

}  // namespace quarn

// Client messages of players: routed by ident into the player's own queue,
// answered at once (heartbeat) or handed to the per-user resource store.
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn {

namespace {

enum class TRoute { CodePage, Utf8, Utf8Index, CodePageIndex, Move, GetRes, UpdRes, Heart };

TRoute RouteOf(std::int32_t ident) {
  switch (ident) {
    case 1000: case 1003: case 1004: case 1006: case 1011: case 1014: case 1015: case 1023: case 1024:
    case 1031: case 1040: case 1059: case 1090: case 1094: case 1119: case 1122: case 1125: case 1390:
    case 3070: case 3072: case 3199: case 5141: case 5262: case 5268: case 5269: case 6954: case 6955:
    case 6956: case 6960: case 6967: case 6968: case 6971: case 6982: case 9001:
      return TRoute::Utf8;
    case CM_LOGINNOTICEOK:
      return TRoute::CodePageIndex;
    case 1101: case 1102: case 1104: case 1149: case 1150: case 3031: case 5016: case 5028: case 5158:
    case 5272: case 5277: case 9002:
    case 3502: case 3503: case 3518: case 3519: case 6977: case 6978: case 6980: case 6981:
      return TRoute::Utf8Index;
    case CM_WALK: case CM_RUN: case CM_HORSERUN:
      return TRoute::Move;
    case CM_GetResource: return TRoute::GetRes;
    case CM_UpdateResource: return TRoute::UpdRes;
    case CM_HEART: return TRoute::Heart;
    default: return TRoute::CodePage;
  }
}

}  // namespace

bool TUserEngine::IsLogMsg(std::int32_t ident) {
  switch (ident) {
    case CM_WALK: case CM_RUN: case CM_HIT: case CM_SPELL: case CM_SAY: case CM_HORSERUN: case CM_HEART:
      return false;
    default:
      return ident < 8000;
  }
}

void TUserEngine::ProcessUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest,
                                     bool boFromHome) {
  IEnginePlayer* p = m_Factory ? m_Factory->FromPlayObject(player) : nullptr;
  if (!p) return;
  ProcessUserMessage(p, &head, rest.data(), rest.size(), boFromHome);
}

void TUserEngine::ProcessUserMessage(IEnginePlayer* player, const TDefaultMessage* head, const char* body,
                                     std::size_t bodyLen, bool boFromHome) {
  if (!head || !player) return;
  // What the client's message makes the log say is the player's.
  const std::string speaker = player->CharName();
  TLogSourceScope source(speaker, kLogHandedOn);
  // The head's length must fit the bytes that follow it.
  if (head->nLength < 0 || static_cast<std::size_t>(head->nLength) > bodyLen) {
    OutErrorLogFromF("client message of a wrong length", player->CharName(),
                     "[TUserEngine] client message %d of %s dropped: length %d, %zu bytes follow", head->Ident,
                     player->CharName().c_str(), head->nLength, bodyLen);
    return;
  }
  // Client and object messages share the player's queue: an ident of the
  // server's own object messages (a game master's command, a posted script
  // label, an item handed over) never comes from a client.
  if (IsObjectIdent(head->Ident)) {
    OutErrorLogFromF("client message of a server's ident", player->CharName(),
                     "[TUserEngine] client message %d of %s dropped: an ident of the server's own messages",
                     head->Ident, player->CharName().c_str());
    return;
  }
  std::string_view raw;
  if (body && head->nLength > 0) raw = std::string_view(body, static_cast<std::size_t>(head->nLength));

  if (head->Ident != CM_HEART) player->m_dwSleepTick = GetTickCount64();

  // Trace: every message of the quieter idents (IsLogMsg), and every
  // message of a player whose trace is on. The body is not written (it may
  // carry passwords), only its length. This runs on the gate's thread: the
  // player's map and place belong to its world thread, which moves it
  // meanwhile, so the line names the player only.
  if (IsLogMsg(head->Ident) || player->m_boLog) {
    try {
      OutDebugLogF("消息记录:%s -> Ident = %d,%d,%d,%d,%d,<%zu bytes>", player->CharName().c_str(), head->Ident,
                   head->Param, head->Tag, head->Series, head->Recog, raw.size());
    } catch (const std::exception& e) {
      OutErrorLog(StrFormat(">>>>>>TUserEngine.ProcessUserMessage %d-", head->Ident), e);
    }
  }

  const TDefaultMessage& h = *head;
  // The trip's own messages: marked as the link's, the body's text as it
  // came (GBK).
  if (boFromHome && IsKuafuQueueIdent(h.Ident)) {
    player->QueueKuafuLinkMsg(h.Ident, h.Series, h.Recog, h.Param, h.Tag, GbkToUtf8(raw));
    return;
  }
  switch (RouteOf(h.Ident)) {
    case TRoute::Utf8:
      player->QueueMsg(h.Ident, h.Series, h.Recog, h.Param, h.Tag, raw, 0);
      break;
    case TRoute::Utf8Index:
      player->QueueMsg(h.Ident, h.Series, h.Recog, h.Param, h.Tag, raw, h.nIndex);
      break;
    case TRoute::CodePageIndex:
      player->QueueMsg(h.Ident, h.Series, h.Recog, h.Param, h.Tag, GbkToUtf8(raw), h.nIndex);
      break;
    case TRoute::CodePage:
      player->QueueMsg(h.Ident, h.Series, h.Recog, h.Param, h.Tag, GbkToUtf8(raw), 0);
      break;
    case TRoute::Move: {
      auto r = static_cast<std::uint32_t>(h.Recog);
      player->QueueMsg(h.Ident, h.Tag, r & 0xFFFF, r >> 16, h.Param, raw, 0);
      break;
    }
    case TRoute::GetRes:
      if (IUserResourceStore* store = m_ResourceStore.load(std::memory_order_acquire))
        store->ClientGetResource(player, h.Recog);
      break;
    case TRoute::UpdRes:
      if (IUserResourceStore* store = m_ResourceStore.load(std::memory_order_acquire))
        store->ClientUpdateResource(player, h.Recog, h.Param > 0, raw);
      break;
    case TRoute::Heart:
      player->SendDefMessage(CM_HEART, 0, 0, 0, 0, {});
      break;
  }
}

}  // namespace quarn

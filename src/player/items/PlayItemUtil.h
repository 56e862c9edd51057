#pragma once
// Helpers shared by the player's item handling units (player/items/).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/mail/MailSender.h"  // TMailResult
#include "player/PlayMoves.h"         // TMoveSide
#include "world/creature/CreatureDeathServices.h"  // LOG_Hum_Throw

namespace quarn {

class TItem;
class TPlayObject;
class TUserItem;
class TBaseObject;

// Item log idents of the player's item handling.
inline constexpr std::int32_t LOG_Pick = 3104;
inline constexpr std::int32_t LOG_MailToBag = 3137;
inline constexpr std::int32_t LOG_ChgMakeIndex = 3141;
inline constexpr std::int32_t LOG_SplitItem = 3142;

// The name of a gold pile on the ground.
inline constexpr const char kGoldName[] = "金币";

// A message box on the client (SM_MENU_OK) on behalf of the map's manager.
void PlayMenuMsg(TPlayObject& p, const std::string& text);

// The item definition, or nullptr.
const TItem* StdItemOf(std::int32_t wIndex);
// The item's identity text in the item registry (what scripts are handed
// as "the item"; GetItemObj resolves it).
std::string ItemIdentText(const TUserItem& item);
// One item log record with the player as the actor (its master for a hero),
// the remark sReason and the other party of the move when there is one.
void ItemLog(TPlayObject& p, std::int32_t nIdent, const TUserItem& item, std::int64_t nMakeIndex, std::int64_t nCount,
             std::int64_t nTotal, const std::string& sReason, TBaseObject* related = nullptr);
// The configured mail that carries an item a full bag could not take.
inline constexpr std::int32_t kBagFullMailId = 310;
// Mails the item to the player with the configured mail nMailId; true when
// the mail went out (the caller frees the item).
bool MailBagItem(TPlayObject& p, const TUserItem& item, const TItem& std, std::int32_t nMailId);
// The same by user id alone, for a player who is not here (sWho names it in
// the error lines); no item log.
bool MailItemToUser(const std::string& sUserID, const std::string& sWho, const TUserItem& item, const TItem& std,
                    std::int32_t nMailId);
// nCount of money kind nMoneyIdx (below 100) in the configured mail nMailId;
// true when the mail went out.
bool MailMoneyToUser(const std::string& sUserID, std::int32_t nMoneyIdx, std::int64_t nCount, std::int32_t nMailId);
// A mail that went out of the player's record (an item its bag could not
// take or gave up, the money a script took for it): a move of the record
// (PlayMoves.h) whose side is what it paid (`paid`, taken by the caller),
// written to the mail table with the record's ledger row at once; where the
// player has no record to note it in (a cross server, a dummy, a hero) the
// record is queued at once and the mail delivered. Stored, Forwarded or the
// sender's refusal.
TMailResult MailFromRecord(TPlayObject& p, std::unique_ptr<TMailInfo> mail, const TMoveSide& paid = {});
// An item that found neither room in the bag nor a mail (AddItemToBag
// gave it back): kept in the bag beyond its size rather than lost
// (logged with `sWhy`, the client told).
void KeepInBag(TPlayObject& p, std::unique_ptr<TUserItem> item, const std::string& sWhy);
// The attachment list of a mail that gives back what a player paid: the
// amount of a currency (none when 0) and a whole item (none when null).
std::string RefundMailItems(std::int32_t nCurrency, std::int64_t nAmount, const TUserItem* item);
// Puts a bag item on with every check of wearing (ClientTakeOnItems);
// true when worn.
bool WearFromBag(TPlayObject& p, std::int32_t nWhere, const std::string& sMakeIndex);
// A 64-bit value held within the signed 32-bit range.
std::int32_t SatInt32(std::int64_t v);
// A client text as sent: JSON as it is, otherwise the 6-bit coding read back.
std::string ClientBodyText(const std::string& sMsg);

// The trade cancel of the trade handlers (DealCancel); installed by them.
using TPlayDealCancel = void (*)(TPlayObject& p);
void SetPlayDealCancel(TPlayDealCancel fn);
void PlayDealCancel(TPlayObject& p);

// The map events of a kind for the player (the social handlers install it).
using TPlayMapEventCheck = void (*)(TPlayObject& p, std::int32_t nKind);
void SetPlayMapEventCheck(TPlayMapEventCheck fn);

// The make index a client body names: the JSON object {"SMakeIndex": ...}
// or the bare text.
std::string BodyMakeIndex(const std::string& sBody);
// A client body that does not parse or names nothing valid: a debug line
// (at most one every few seconds for the whole process); the request is dropped.
void PlayBadBody(const TPlayObject& p, const char* sWhat);

// Installs the rows of the player's item handling in the message dispatch
// and its steps (once; InstallPlayerCore calls it). Each family adds its own.
void InstallPlayerItemRows();
void InstallPlayerStorageRows();
void InstallPlayerBoxRows();
void InstallPlayerLootRows();
void InstallPlayerAimRows();
void InstallPlayerSmallRows();

// The online player with that account id (the user engine's table), or
// nullptr; installed by the start-up.
using TPlayOnlineLookup = std::function<TPlayObject*(const std::string& sUserID)>;
void SetPlayOnlineLookup(TPlayOnlineLookup fn);

}  // namespace quarn

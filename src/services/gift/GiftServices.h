#pragma once
// The gift codes as the running server has them: the gift worker
// ("GiftHttpThread", made on a home server), the gift table the script
// text variables read, the main-loop handling of their answers
// (TM_POSTGIFTTYPE), the player's own claim and the answer's row
// (RM_THR_HTTPGIFT).
#include <cstdint>
#include <memory>
#include <functional>
#include <string>

namespace quarn {

struct TMoveStep;

class IOtherServices;
class TPlayObject;
class TServerGiftList;
struct TMainLoopRecord;

// Wraps the other services: Create/Free("GiftHttpThread") and
// RequestGiftList; installs the main-loop job and the player rows. The
// program (src/app) hands ServerGiftList() to the script text variables.
std::unique_ptr<IOtherServices> MakeGiftServices(std::unique_ptr<IOtherServices> inner);

// The script seams. False (logged) when there is no gift worker.
bool GiftAddPost(const std::string& sForm, TPlayObject& player);
void GiftRequestList();

// The server's gift table.
TServerGiftList& ServerGiftList();

// TM_POSTGIFTTYPE on the main-loop thread: number 0 a claim's result, 1
// the gift table's answer.
void ProcessGiftMessage(std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec);

// The player's gift answer (RM_THR_HTTPGIFT: wParam the code, nParam1 the
// gift type, nParam2 the gift state), the client's gift button
// (CM_GETWENDRIXGIFTBYTYPE) and RM_RWECHATCODE.
void RegisterGiftPlayOperates();
void RegisterGiftClaimRows();

// TPlayObject.GetWendrixGiftByType: the player's own claim, on its own
// thread. A positive type, no claim of the player under way and no gift
// table request running: the player waits (gift state 1), the signed claim
// (with game_id; the code sent for type 3) goes to the gift worker, the
// claim is recorded for its type and the client gets the gift state
// (SM_SENDWENDRIXGIFTSTATE: Recog 0, Param the type, Tag 1, the body the
// record per type). A type of 0 or less, or a code over 64 bytes, is
// garbage: refused with an error line. A claim that cannot be queued is
// answered as one that could not be sent (4, gift state 101). True when
// queued.
bool GetWendrixGiftByType(TPlayObject& p, std::int32_t nType, const std::string& sCode);
// The player's record of a gift type (1, 3 or 4): 0 none, 1 claimed and
// waiting, 2 granted (answered 200 or 40002). Other types: 0. The record
// is the body of SM_SENDWENDRIXGIFTSTATE, {"1":s,"3":s,"4":s}; it goes
// when the player leaves the game.
std::uint8_t GiftClaimTypeState(const TPlayObject& p, std::int32_t nType);

// A granted claim (code 200) as one move of the game database's ledger
// (player/PlayMoves.h, kind kMoveGift), keyed by the character, the type
// and the code: "@GiftStatusOk" runs at once, what it gave (money, bag
// items) is the move's whole side, and the client hears of the grant once
// the move has committed; a record lost after that gets the gift back at
// its next load, and the same claim granted again takes it back. `post`
// hands a step to the game database's worker (start-up).
void InstallGiftMoves(std::function<bool(std::unique_ptr<TMoveStep>)> post);

}  // namespace quarn

#pragma once
// The gift codes as the running server has them: the gift worker
// ("GiftHttpThread", made on a home server), the gift table the script
// text variables read, the main-loop handling of their answers
// (TM_POSTGIFTTYPE) and the player's answer row (RM_THR_HTTPGIFT).
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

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
// gift type, nParam2 the gift state) and RM_RWECHATCODE.
void RegisterGiftPlayOperates();

}  // namespace quarn

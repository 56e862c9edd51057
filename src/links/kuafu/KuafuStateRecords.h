#pragma once
// The handlers of the trip's messages that carry whole pieces of a
// player's state (the dispatch table of KuafuMessages.cpp calls them; each
// on the player's world thread).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarn {

class TPlayObject;
class TUserItem;
struct TProcessMessage;

// The item of a pick-up report (50001): its coded text and the byte count
// the text encodes. nullptr, logged with sWho (the traveller), when it does
// not read, names no item definition or carries a suspect count (without
// boLog: quietly, for a first look before the player's own handling).
std::unique_ptr<TUserItem> KuafuPickItemOf(std::string_view coded, std::int64_t nBytes, const std::string& sWho,
                                           bool boLog = true);
// The home server's own copy of an item picked up there: a make index of
// this server (counted on sAccount), not yet placed anywhere.
std::unique_ptr<TUserItem> KuafuHomeCopy(const TUserItem& item, const std::string& sAccount);

void KuafuPickUp(TPlayObject& p, const TProcessMessage& m);          // 40004
void KuafuAbil(TPlayObject& p, const TProcessMessage& m);            // 40010
void KuafuAdvAbil(TPlayObject& p, const TProcessMessage& m);         // 40015
void KuafuLocalBuff(TPlayObject& p, const TProcessMessage& m);       // 40031
void KuafuItemAdvAbil(TPlayObject& p, const TProcessMessage& m);     // 40038
void KuafuAddItemAdvAbil(TPlayObject& p, const TProcessMessage& m);  // 40039
void KuafuDoObjBuffer(TPlayObject& p, const TProcessMessage& m);     // 40098
// 40023 and 40033 (also called by the home server's link rows): the JSON
// text as UTF-8.
void KuafuMagicTrain(TPlayObject& p, std::string_view sJson);
void KuafuMakePosition(TPlayObject& p, std::string_view sJson);

}  // namespace quarn

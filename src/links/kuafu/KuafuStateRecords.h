#pragma once
// The handlers of the trip's messages that carry whole pieces of a
// player's state (the dispatch table of KuafuMessages.cpp calls them; each
// on the player's world thread).
#include <string_view>

namespace quarn {

class TPlayObject;
struct TProcessMessage;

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

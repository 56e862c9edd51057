#pragma once
// TRefMsg: one area message on its way to an area-refresh worker, with the
// objects that should see it. Allocated by the poster, freed by the worker:
// its block goes back to the poster's thread for the poster's next record
// (see foundation/HomeBlocks.h), and so does its text's buffer, which the
// poster's next record takes for its own text (TakeRefMsgSpareText).
#include <cstddef>
#include <new>
#include <string>

#include "engine/MsgObject.h"
#include "foundation/records/MsgQueueRecords.h"

namespace quarn {

struct TRefMsg {
  TProcessMessage DefMsg;  // sMsg holds GBK bytes; BaseObject is the sender
  TViewListPtr RefList;    // the receivers
  // The sender's hit points, mana, level, shield, place and last hitter as
  // they were when it posted a kind whose body shows them (RefMsgNeedsLook):
  // the worker never reads them from the live sender, which its own thread
  // keeps changing.
  bool HasLook = false;
  TMsgLook Look;

  static void* operator new(std::size_t size);
  // `delete rec` on any thread: the text's buffer goes home with the block.
  static void operator delete(TRefMsg* p, std::destroying_delete_t) noexcept;
  // A record whose making threw.
  static void operator delete(void* p) noexcept;
};

// On the poster's thread right after `new TRefMsg`: the text buffer that
// came home with the record's block (an empty string when none did). It
// holds no text of its own; write the record's text into it.
std::string TakeRefMsgSpareText();

}  // namespace quarn

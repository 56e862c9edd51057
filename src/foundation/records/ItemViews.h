#pragma once
// Item views for the client (JSON texts), the extended-data block as JSON,
// item sources, superior-item test and display-name trims.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

class TUserItem;

// What the views need from the item tables, the settings and the
// cross-server ability store. The item subsystem installs the real one;
// without one, the server is a home server and items have no ability text.
class IItemViewHost {
 public:
  virtual ~IItemViewHost() = default;
  // nKuafuServer = 1.
  virtual bool IsCrossServer() const = 0;
  // The cross-server ability store's text for a "userid_makeindex" key.
  virtual std::string CrossServerExAbil(const std::string& key) const = 0;
  // The item's own extended-ability text (empty when it has none).
  virtual std::string ExAbilToStr(const TUserItem& item) const = 0;
};
void SetItemViewHost(IItemViewHost* host);

// The client's JSON object of an item (compact text, members in the
// client's order), and the same as a one-element array.
std::string UserItemToClient(const TUserItem& item, const std::string& userId);
std::string UserItemToClientEx(const TUserItem& item, const std::string& userId);
// The same object with its members in the order of their names (as a JSON
// writer that keeps its members sorted gives them).
std::string UserItemToClientByName(const TUserItem& item, const std::string& userId);

// The structured extended data as a JSON object text ("{}" when empty).
std::string BinItemExt2JsonEx(const TUserItem& item);
// Converts a block that holds the JSON form (as its short text) into the
// structured form. False, with the block unchanged, when it does not hold
// that form; a malformed form is logged.
bool JsonItemExt2Bin(TUserItem& item);

// Writes the item's source record (texts UTF-8, stored as GBK cut to 30
// bytes; the drop type's low byte).
void AddSrcToItem(TUserItem& item, std::string_view mapDesc, std::string_view dropperName,
                  std::string_view chrName, std::int32_t time, std::int32_t dropType);

// A superior ("JP") item: a non-zero value among keys 0 to 111 (except 15,
// 19, 33, 36, 37, 39) or a non-zero added value 3 to 6.
bool IsJpItem(const TUserItem* item);

// The name cut before its first digit or "-".
std::string FilterShowName(std::string_view name);
// The text without its trailing digits.
std::string CutNumber(std::string_view text);

// Description of a drop type ("未知", "GM制造", ...; empty from 10 on).
std::string GetItemSourceDesc(std::int32_t dropType);
// One part of the item's source: 0 map description, 1 drop-type
// description, 2 dropper's name, 3 time as date-time text; else empty.
std::string GetExtendToItem(const TUserItem* item, std::int32_t kind);

}  // namespace quarn

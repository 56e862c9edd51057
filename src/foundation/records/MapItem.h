#pragma once
// An item lying on a map cell.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class TBaseObject;
class TUserItem;

class TMapItem {
 public:
  TMapItem();
  ~TMapItem();  // frees ItemObj
  TMapItem(const TMapItem&) = delete;
  TMapItem& operator=(const TMapItem&) = delete;

  std::string Name;  // up to 40 GBK bytes
  std::int64_t nID = 0;
  std::uint32_t Looks = 0;
  std::uint8_t AniCount = 0;
  std::int32_t Reserved = 0;
  std::int32_t Count = 0;
  TBaseObject* DropBaseObject = nullptr;  // not owned
  TBaseObject* OfBaseObject = nullptr;    // not owned
  std::uint64_t dwCanPickUpTick = 0;
  std::int64_t nFreePickTime = 0;  // Unix seconds from which anyone may pick it up
  std::int32_t nColor = 0;
  std::unique_ptr<TUserItem> ItemObj;  // owned
  std::uint8_t iDropType = 0;
  std::string sOwner;  // up to 50 GBK bytes
  std::uint8_t iDropOwnerType = 0;
  std::string sUID;  // up to 50 GBK bytes
  std::uint16_t MapCellX = 0;
  std::uint16_t MapCellY = 0;
  bool IsNew = false;
};

}  // namespace quarn

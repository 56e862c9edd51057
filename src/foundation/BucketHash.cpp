/*
 * Normalises and hashes the text keys of TNamesHash, and moves its values between the table and a
 * file of fixed-size records. Loading checks and reads the whole file before it replaces any
 * entry; saving builds the whole image in memory before an atomic write. Both use insertion order,
 * so a saved table reloads in the same sequence.
 */
#include "foundation/BucketHash.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {

std::string TNamesHash::Normalise(std::string_view key) {
  std::string s(key);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::uint32_t TNamesHash::HashOf(std::string_view normalised) {
  std::uint32_t h = 0;
  // Rotates the hash left by 2 bits and mixes in the next byte: "ab" gives 97, then 388 ^ 98 =
  // 486. Callers must pass a normalised key, or "AB" would land elsewhere.
  for (unsigned char b : normalised) h = ((h << 2) | (h >> 30)) ^ b;
  return h;
}

bool TNamesHash::LoadFromFile(const std::string& fileName, const TRecordKeyFunc& keyOf, int recordSize) {
  if (recordSize < 1 || !keyOf) {
    OutErrorLogF("record file %s: bad record size %d", fileName.c_str(), recordSize);
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return false;
  std::ifstream f(fileName, std::ios::binary);
  if (!f) {
    OutErrorLogF("record file %s cannot be opened", fileName.c_str());
    return false;
  }
  f.seekg(0, std::ios::end);
  std::int64_t size = static_cast<std::int64_t>(f.tellg());
  f.seekg(0, std::ios::beg);
  // The first test also refuses an empty file and a failed tellg, which yields -1. With 100-byte
  // records, 250 bytes leave a rest of 50 and are refused.
  if (size < recordSize || size % recordSize != 0) {
    OutErrorLogF("record file %s refused: %lld bytes is not a whole number of %d-byte records", fileName.c_str(),
                 static_cast<long long>(size), recordSize);
    return false;
  }
  // Checked before the buffer below is allocated to the file's size.
  if (size > kMaxRecordFile) {
    OutErrorLogF("record file %s refused: %lld bytes is over the limit of %lld", fileName.c_str(),
                 static_cast<long long>(size), static_cast<long long>(kMaxRecordFile));
    return false;
  }
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
  f.read(reinterpret_cast<char*>(buf.data()), size);
  if (f.gcount() != size) {
    OutErrorLogF("record file %s refused: short read (%lld of %lld bytes)", fileName.c_str(),
                 static_cast<long long>(f.gcount()), static_cast<long long>(size));
    return false;
  }
  // The old entries go only now, after the full read succeeded.
  Clear();
  const std::size_t rs = static_cast<std::size_t>(recordSize);
  for (std::size_t off = 0; off < buf.size(); off += rs) {
    std::string key = keyOf(buf.data() + off, rs);
    if (key.empty()) continue;
    // Comes from malloc because the table releases values with std::free when DisposeOnRemove is
    // in force.
    void* block = std::malloc(rs);
    if (!block) {
      OutErrorLogF("record file %s: out of memory", fileName.c_str());
      return true;
    }
    std::memcpy(block, buf.data() + off, rs);
    Add(key, block);
  }
  return true;
}

bool TNamesHash::SaveToFile(const std::string& fileName, int recordSize) {
  if (Count() <= 0) return true;
  if (recordSize < 1) {
    OutErrorLogF("record file %s: bad record size %d", fileName.c_str(), recordSize);
    return false;
  }
  const std::size_t rs = static_cast<std::size_t>(recordSize);
  std::string buf;
  buf.reserve(rs * static_cast<std::size_t>(Count()));
  // Walk the list directly: the caller's cursor stays where it is.
  for (THashItem* n = FirstNode(); n; n = n->LNext) {
    // A null value still takes a full record of zero bytes, which keeps the file a whole number of
    // records. Any other value must point to at least recordSize readable bytes.
    if (n->Value)
      buf.append(static_cast<const char*>(n->Value), rs);
    else
      buf.append(rs, '\0');
  }
  std::string err;
  if (!WriteFileAtomic(fileName, buf, 0644, &err)) {
    OutErrorLogF("record file %s cannot be written: %s", fileName.c_str(), err.c_str());
    return false;
  }
  return true;
}

}  // namespace quarn

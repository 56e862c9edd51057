// The creature store: aligned blocks from whole chunks, a freed block given
// to the next request of its rounded size only, and creatures made and
// freed through it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "CreatureTestKit.h"
#include "world/creature/CreatureStore.h"

namespace quarn::test {
namespace {

TEST(CreatureStore, BlocksAreAlignedDistinctAndReusedBySize) {
  TCreatureStore store;
  const std::size_t monster = 8320, player = 13776;
  std::vector<void*> blocks;
  std::set<std::uintptr_t> seen;
  for (int i = 0; i < 600; ++i) {  // several chunks
    const std::size_t n = i % 2 ? monster : player;
    void* p = store.Alloc(n);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % TCreatureStore::kLine, 0u);
    std::memset(p, i & 0xFF, n);  // the whole block is usable
    ASSERT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(p)).second);
    blocks.push_back(p);
  }
  // No block overlapped a later one.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t n = i % 2 ? monster : player;
    ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[n - 1], static_cast<unsigned char>(i & 0xFF)) << i;
  }
  TCreatureStoreStats st = store.Stats();
  EXPECT_TRUE(st.boPooled);
  EXPECT_EQ(st.nLiveBlocks, 600u);
  EXPECT_GE(st.nChunkBytes, 300 * (TCreatureStore::RoundUp(monster) + TCreatureStore::RoundUp(player)));
  EXPECT_EQ(st.nChunkBytes % TCreatureStore::kChunkBytes, 0u);

  // A freed block goes to the next request of its rounded size, last freed
  // first, and never to another size.
  store.Free(blocks[1], monster);
  store.Free(blocks[3], monster);
  void* other = store.Alloc(player);
  EXPECT_NE(other, blocks[1]);
  EXPECT_NE(other, blocks[3]);
  EXPECT_EQ(store.Alloc(monster - 5), blocks[3]);  // rounds to the same size
  EXPECT_EQ(store.Alloc(monster), blocks[1]);
  EXPECT_EQ(store.Stats().nLiveBlocks, 601u);
  EXPECT_THROW(store.Alloc(TCreatureStore::kMaxBlock + 1), std::bad_alloc);
}

using CreatureStoreUse = CreatureTest;

TEST_F(CreatureStoreUse, CreaturesAreMadeAndFreedThroughTheProcessStore) {
  const std::size_t before = CreatureStoreStats().nLiveBlocks;
  std::vector<TBaseObject*> made;
  for (int i = 0; i < 50; ++i) made.push_back(i % 2 ? new TestCreature : new TAnimalObject);
  for (TBaseObject* c : made) EXPECT_TRUE(ValidCret(c));
  // Pooled in the optimised build; the sanitizer builds use the global allocator.
  if (CreatureStoreStats().boPooled) EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before + 50);
  for (TBaseObject* c : made) delete c;  // through the base: the size of the real class
  EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before);
  auto again = std::make_unique<TestCreature>();
  EXPECT_TRUE(ValidCret(again.get()));
}

// A part shared through the store's allocator: the part and its control
// block are one block of the process's store while any owner or watcher
// holds it; a part above the store's largest block comes from the global
// allocator and works the same.
TEST(CreatureStore, SharedPartsLiveInTheProcessStoreUntilTheLastHolderLetsGo) {
  struct Part {
    std::array<std::int64_t, 4096> vars{};  // 32 KB, as a player's variables
  };
  struct Huge {
    std::array<char, TCreatureStore::kMaxBlock + 1> bytes{};
  };
  const bool pooled = CreatureStoreStats().boPooled;
  const std::size_t before = CreatureStoreStats().nLiveBlocks;
  auto part = std::allocate_shared<Part>(TCreatureStoreAllocator<Part>());
  for (std::int64_t v : part->vars) ASSERT_EQ(v, 0);  // value-initialised
  part->vars.back() = 7;
  if (pooled) EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before + 1);
  std::weak_ptr<Part> watch = part;
  std::shared_ptr<Part> other = part;
  part.reset();
  EXPECT_EQ(other->vars.back(), 7);
  other.reset();
  EXPECT_TRUE(watch.expired());
  // The control block stays while a watcher does.
  if (pooled) EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before + 1);
  watch.reset();
  EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before);

  auto huge = std::allocate_shared<Huge>(TCreatureStoreAllocator<Huge>());
  huge->bytes.back() = 1;
  EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before);  // not from the store
  huge.reset();
  EXPECT_EQ(CreatureStoreStats().nLiveBlocks, before);
}

}  // namespace
}  // namespace quarn::test

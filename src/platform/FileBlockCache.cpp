#include "platform/FileBlockCache.h"

#include <sys/uio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace kestrova
{

namespace
{

//! The most blocks one call reads: a read of a few lines rarely spans more than two.
constexpr qint64 MaxRun = 16;
//! Twice a read's blocks, so that the clock never hands one call's blocks the same slot.
constexpr qsizetype MinSlots = qsizetype(FileBlockCache::LeastBytes / FileBlockCache::BlockSize);
static_assert(MinSlots == 2 * MaxRun);

std::atomic<qint64> sharedHeld{0};

} // namespace

FileBlockCache::FileBlockCache(int handle, qint64 budget)
    : m_handle(handle), m_maxSlots(std::max(qsizetype(budget / BlockSize), MinSlots))
{
}

FileBlockCache::~FileBlockCache()
{
    sharedHeld -= heldBytes();
}

qint64 FileBlockCache::sharedHeldBytes()
{
    return sharedHeld;
}

qsizetype FileBlockCache::slotOf(qint64 block) const
{
    return block < qint64(m_slotOfBlock.size()) ? m_slotOfBlock[size_t(block)] : -1;
}

qsizetype FileBlockCache::freeSlot()
{
    const auto held = qsizetype(m_slots.size());
    if (held < m_maxSlots && (held < MinSlots || sharedHeld + BlockSize <= SharedBudget)) {
        sharedHeld += BlockSize;
        Slot &slot = m_slots.emplace_back();
        slot.bytes = std::make_unique_for_overwrite<char[]>(size_t(BlockSize));
        slot.used = true;
        return qsizetype(m_slots.size()) - 1;
    }
    // The clock: a block read since the hand last passed it gets another round. A slot handed
    // out counts as read, so that the blocks of one call never share a slot.
    for (;;) {
        Slot &slot = m_slots[size_t(m_hand)];
        const qsizetype at = m_hand;
        m_hand = (m_hand + 1) % held;
        if (slot.used) {
            slot.used = false;
            continue;
        }
        if (slot.block >= 0) {
            m_slotOfBlock[size_t(slot.block)] = -1;
            slot.block = -1;
        }
        slot.used = true;
        return at;
    }
}

qint64 FileBlockCache::load(qint64 firstBlock, qint64 blocks)
{
    iovec parts[MaxRun];
    qsizetype slots[MaxRun];
    for (qint64 i = 0; i < blocks; ++i) {
        slots[i] = freeSlot();
        parts[i] = {m_slots[size_t(slots[i])].bytes.get(), size_t(BlockSize)};
    }
    ssize_t read = 0;
    do {
        read = ::preadv(m_handle, parts, int(blocks), firstBlock * BlockSize);
    } while (read < 0 && errno == EINTR);
    ++m_systemReads;
    if (qint64(m_slotOfBlock.size()) < firstBlock + blocks) {
        m_slotOfBlock.resize(size_t(firstBlock + blocks), -1);
    }
    for (qint64 i = 0; i < blocks; ++i) {
        Slot &slot = m_slots[size_t(slots[i])];
        const qint64 length = std::clamp<qint64>(qint64(read) - i * BlockSize, 0, BlockSize);
        if (length == 0) {
            slot.used = false; // past the end of the file, or the read failed: the slot stays free
            continue;
        }
        slot.block = firstBlock + i;
        slot.length = length;
        m_slotOfBlock[size_t(slot.block)] = qint32(slots[i]);
    }
    return read;
}

qint64 FileBlockCache::read(char *data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 at = offset + done;
        const qint64 block = at / BlockSize;
        qsizetype slot = slotOf(block);
        if (slot < 0) {
            // The blocks still wanted that are not held, read in one call.
            const qint64 last = (offset + size - 1) / BlockSize;
            qint64 blocks = 1;
            while (blocks < MaxRun && block + blocks <= last && slotOf(block + blocks) < 0) {
                ++blocks;
            }
            if (load(block, blocks) < 0) {
                return done > 0 ? done : -1;
            }
            slot = slotOf(block);
            if (slot < 0) {
                break; // the end of the file
            }
        }
        Slot &held = m_slots[size_t(slot)];
        held.used = true;
        const qint64 within = at - block * BlockSize;
        if (within >= held.length) {
            break; // past the end the file had when the block was read
        }
        const qint64 count = std::min(size - done, held.length - within);
        std::memcpy(data + done, held.bytes.get() + within, size_t(count));
        done += count;
        if (held.length < BlockSize) {
            break;
        }
    }
    return done;
}

} // namespace kestrova

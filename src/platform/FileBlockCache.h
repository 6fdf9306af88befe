#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace kestrova
{

//! The blocks of a file read lately, kept so that reading them again costs no call to the system:
//! a file read at random, a line here and a line there, otherwise pays one call per line, and on
//! a virtual machine that call costs several times what the line itself does. Every cache of the
//! process together holds at most SharedBudget, whatever the files' sizes, but for LeastBytes of
//! each cache that finds it spent: a cache always holds that much, and once it is spent reuses its
//! own oldest blocks. So n caches hold at most SharedBudget + (n - 1) * LeastBytes.
class FileBlockCache
{
public:
    static constexpr qint64 BlockSize = qint64(4) << 10;
    static constexpr qint64 SharedBudget = qint64(64) << 20;
    //! What a cache may always hold, the shared budget spent or not: one read's blocks twice over.
    static constexpr qint64 LeastBytes = qint64(32) * BlockSize;

    //! For the open file behind handle, which stays the caller's; budget caps this cache alone.
    explicit FileBlockCache(int handle, qint64 budget = SharedBudget);
    ~FileBlockCache();
    FileBlockCache(const FileBlockCache &) = delete;
    FileBlockCache &operator=(const FileBlockCache &) = delete;

    //! As pread: up to size bytes from offset into data; fewer at the end of the file, and -1 with
    //! errno set when the system refuses the read.
    qint64 read(char *data, qint64 size, qint64 offset);

    //! Whether a file of this size gains from a cache: one that can hold less than half of it
    //! misses more often than it hits when the file is read at random, and a miss reads whole
    //! blocks where a plain read takes only the bytes wanted.
    static bool pays(qint64 fileSize) { return fileSize <= 2 * SharedBudget; }

    //! How many reads the system was asked for, and the bytes held; for tests.
    qint64 systemReads() const { return m_systemReads; }
    qint64 heldBytes() const { return qint64(m_slots.size()) * BlockSize; }
    //! The bytes every cache of the process holds.
    static qint64 sharedHeldBytes();

private:
    struct Slot {
        qint64 block = -1;
        qint64 length = 0; // short only for the file's last block
        bool used = false;
        std::unique_ptr<char[]> bytes;
    };

    qsizetype slotOf(qint64 block) const;
    qsizetype freeSlot();
    qint64 load(qint64 firstBlock, qint64 blocks);

    int m_handle;
    qsizetype m_maxSlots;
    std::vector<Slot> m_slots;
    std::vector<qint32> m_slotOfBlock; // -1 for a block not held
    qsizetype m_hand = 0;
    qint64 m_systemReads = 0;
};

} // namespace kestrova

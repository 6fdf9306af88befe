#include "platform/FileBlockCache.h"
#include "platform/TextLines.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace kestrova;
using namespace Qt::StringLiterals;

//! The blocks kept of a file read at random, and the lines read through them.
class tst_FileBlockCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aReadGivesTheFilesBytes_data();
    void aReadGivesTheFilesBytes();
    void manyReadsThroughASmallCacheGiveTheFilesBytes();
    void aBlockHeldCostsNoCallToTheSystem();
    void theCachesTogetherKeepToTheBudget_data();
    void theCachesTogetherKeepToTheBudget();
    void jumpsThroughAFileLandOnTheirLines();
    void aJumpIntoABlockReadBeforeIsServedFromTheBlocksKept_data();
    void aJumpIntoABlockReadBeforeIsServedFromTheBlocksKept();

private:
    QTemporaryDir m_folder;
    QByteArray m_content;
    QFile m_file;
};

namespace
{

constexpr qint64 Block = FileBlockCache::BlockSize;

//! Bytes that differ from block to block and within one, so that a block held under the wrong
//! number or a copy from the wrong place shows.
QByteArray patternedBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = char((i * 7 + i / Block * 13) % 251);
    }
    return bytes;
}

} // namespace

void tst_FileBlockCache::init()
{
    // Ten and a half blocks: the last one is short.
    m_content = patternedBytes(10 * Block + Block / 2);
    m_file.close();
    m_file.setFileName(m_folder.filePath(u"blocks.bin"_s));
    QVERIFY(m_file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(m_file.write(m_content), m_content.size());
    QVERIFY(m_file.flush());
}

void tst_FileBlockCache::aReadGivesTheFilesBytes_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::newRow("inside a block") << qint64(100) << qint64(200);
    QTest::newRow("a whole block") << Block << Block;
    QTest::newRow("across two blocks") << Block - 10 << qint64(20);
    QTest::newRow("across every block") << qint64(1) << 10 * Block + Block / 2 - 1;
    QTest::newRow("the short last block") << 10 * Block << Block / 2;
    QTest::newRow("past the end") << 10 * Block + Block / 4 << Block;
    QTest::newRow("at the end") << 10 * Block + Block / 2 << qint64(10);
    QTest::newRow("beyond the end") << 20 * Block << qint64(10);
}

void tst_FileBlockCache::aReadGivesTheFilesBytes()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    FileBlockCache cache(m_file.handle());
    // Twice: the first read fills the cache, the second is served from it.
    for (int pass = 0; pass < 2; ++pass) {
        QByteArray read(size, '?');
        const qint64 got = cache.read(read.data(), size, offset);
        const QByteArray expected = m_content.mid(offset, size);
        QCOMPARE(got, expected.size());
        QCOMPARE(read.left(got), expected);
    }
}

void tst_FileBlockCache::manyReadsThroughASmallCacheGiveTheFilesBytes()
{
    // A cache of its least size over a file thirty times that: blocks are given back and read
    // again all the time.
    m_content = patternedBytes(32 * 32 * Block + 123);
    QVERIFY(m_file.resize(0));
    QVERIFY(m_file.seek(0));
    QCOMPARE(m_file.write(m_content), m_content.size());
    QVERIFY(m_file.flush());
    FileBlockCache cache(m_file.handle(), 1);
    QRandomGenerator random(7);
    for (int i = 0; i < 5000; ++i) {
        const qint64 offset = random.bounded(qint64(m_content.size()));
        const qint64 size = 1 + random.bounded(i % 10 == 0 ? 20 * Block : Block);
        QByteArray read(size, '?');
        const qint64 got = cache.read(read.data(), size, offset);
        QCOMPARE(got, std::min(size, m_content.size() - offset));
        QVERIFY2(read.left(got) == m_content.mid(offset, got),
                 qPrintable(u"offset %1, size %2"_s.arg(offset).arg(size)));
        QVERIFY(cache.heldBytes() <= 32 * Block);
    }
}

void tst_FileBlockCache::aBlockHeldCostsNoCallToTheSystem()
{
    FileBlockCache cache(m_file.handle());
    char bytes[64];
    QCOMPARE(cache.read(bytes, 64, 3 * Block + 5), 64);
    QCOMPARE(cache.systemReads(), 1);
    QCOMPARE(cache.read(bytes, 64, 3 * Block + 900), 64);
    QCOMPARE(cache.systemReads(), 1);
    // Of three blocks the middle one is held: each of the other two costs a call.
    QByteArray wide(3 * Block, '?');
    QCOMPARE(cache.read(wide.data(), wide.size(), 2 * Block), wide.size());
    QCOMPARE(cache.systemReads(), 3);
    QCOMPARE(wide, m_content.mid(2 * Block, 3 * Block));
    QCOMPARE(cache.read(wide.data(), wide.size(), 2 * Block), wide.size());
    QCOMPARE(cache.systemReads(), 3);
}

void tst_FileBlockCache::theCachesTogetherKeepToTheBudget_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("secondHolds"); //!< what the second cache holds once each file is read whole
    const qint64 budget = FileBlockCache::SharedBudget;
    const qint64 least = FileBlockCache::LeastBytes;
    // The second cache gets what the first left.
    QTest::newRow("two files of three quarters") << 2 << budget / 4 * 3 << budget / 4;
    QTest::newRow("three files of three quarters") << 3 << budget / 4 * 3 << budget / 4;
    // The first takes it all: each one after holds no more than its least.
    QTest::newRow("three files of the whole budget") << 3 << budget << least;
}

void tst_FileBlockCache::theCachesTogetherKeepToTheBudget()
{
    QFETCH(int, count);
    QFETCH(qint64, size);
    QFETCH(qint64, secondHolds);
    // Files read whole, one after the other: the budget is whole again once every cache is gone.
    const qint64 start = FileBlockCache::sharedHeldBytes();
    QCOMPARE(start, 0);
    std::vector<std::unique_ptr<QFile>> files;
    std::vector<std::unique_ptr<FileBlockCache>> caches;
    QByteArray chunk(16 * Block, '?');
    for (int i = 0; i < count; ++i) {
        auto &file = files.emplace_back(std::make_unique<QFile>(m_folder.filePath(u"big%1.bin"_s.arg(i))));
        QVERIFY(file->open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(file->resize(size)); // sparse: read as zeros
        auto &cache = caches.emplace_back(std::make_unique<FileBlockCache>(file->handle()));
        for (qint64 at = 0; at < size; at += chunk.size()) {
            QCOMPARE(cache->read(chunk.data(), chunk.size(), at), chunk.size());
        }
    }
    QCOMPARE(caches[0]->heldBytes(), size);
    QCOMPARE(caches[1]->heldBytes(), secondHolds);
    for (const auto &cache : caches) {
        QVERIFY(cache->heldBytes() >= FileBlockCache::LeastBytes);
    }
    // Beyond the budget only the least of each cache that came once it was spent.
    const qint64 bound = FileBlockCache::SharedBudget + (count - 1) * FileBlockCache::LeastBytes;
    QVERIFY2(FileBlockCache::sharedHeldBytes() <= bound,
             qPrintable(u"%1 bytes held, more than %2"_s.arg(FileBlockCache::sharedHeldBytes()).arg(bound)));
    // The last cache still reads right from the blocks it reuses.
    QByteArray read(100, '?');
    QCOMPARE(caches.back()->read(read.data(), read.size(), size - 50), 50);
    QCOMPARE(read.left(50), QByteArray(50, '\0'));
    caches.clear();
    QCOMPARE(FileBlockCache::sharedHeldBytes(), start);
}

void tst_FileBlockCache::jumpsThroughAFileLandOnTheirLines()
{
    // Lines of differing lengths and each of the three line ends, read at random through a
    // file's own handle, as a value source reads them; every line is the one asked for.
    QByteArray content;
    std::vector<qint64> starts;
    const char *ends[] = {"\n", "\r\n", "\r"};
    for (int i = 1; i <= 5000; ++i) {
        starts.push_back(content.size());
        content += "line " + QByteArray::number(i) + " " + QByteArray(i % 97, char('a' + i % 26)) + ends[i % 3];
    }
    QFile file(m_folder.filePath(u"lines.txt"_s));
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    QVERIFY(file.flush());
    TextLineReader reader(file, TextEncoding::Utf8);
    QRandomGenerator random(11);
    for (int jump = 0; jump < 3000; ++jump) {
        const qsizetype line = 1 + random.bounded(5000);
        const qsizetype from = std::max<qsizetype>(1, line - random.bounded(8));
        reader.seek(starts[size_t(from - 1)], from, (line - from + 1) * 60);
        QString text;
        for (qsizetype at = from; at <= line; ++at) {
            QCOMPARE(reader.next(at == line ? &text : nullptr), TextLineReader::Read::Line);
        }
        const QString expected = u"line %1 %2"_s.arg(line).arg(QString(int(line % 97), QChar(u'a' + int(line % 26))));
        QCOMPARE(text, expected);
    }
}

void tst_FileBlockCache::aJumpIntoABlockReadBeforeIsServedFromTheBlocksKept_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("fromDisk");
    // Lines of eleven bytes: a block holds lines 1 to 372 and a little of 373.
    QTest::newRow("the line read before") << 10 << false;
    QTest::newRow("another line of its block") << 300 << false;
    QTest::newRow("a line of a block never read") << 1900 << true;
}

void tst_FileBlockCache::aJumpIntoABlockReadBeforeIsServedFromTheBlocksKept()
{
    QFETCH(int, line);
    QFETCH(bool, fromDisk);
    QByteArray content;
    for (int i = 1; i <= 2000; ++i) {
        content += "line " + QByteArray::number(i).rightJustified(5, '0') + "\n";
    }
    constexpr qint64 LineBytes = 11;
    QFile file(m_folder.filePath(u"jumps.txt"_s));
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    QVERIFY(file.flush());
    TextLineReader reader(file, TextEncoding::Utf8);
    const auto jump = [&reader, LineBytes](int to) {
        reader.seek((to - 1) * LineBytes, to, LineBytes);
        QString text;
        return reader.next(&text) == TextLineReader::Read::Line ? text : u"<no line>"_s;
    };
    QCOMPARE(jump(10), u"line 00010"_s);
    // A jump into a block read before costs the disk nothing; one into another block reads it.
    const qint64 before = reader.diskReads();
    QCOMPARE(jump(line), u"line "_s + QString::number(line).rightJustified(5, u'0'));
    QCOMPARE(reader.diskReads() != before, fromDisk);
}

QTEST_GUILESS_MAIN(tst_FileBlockCache)
#include "tst_fileblockcache.moc"

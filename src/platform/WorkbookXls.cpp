// .xls workbooks: the compound file is checked here, and the cells are read by the program
// kestrova-xls-reader in a process of its own, so that a file that crashes the .xls library ends
// that process and not Kestrova.

#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/WorkbookReaders.h"
#include "platform/XlsFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace kestrova::workbook
{

namespace
{

// Marks the end of a sector chain; every chain walk below stops on it. As the start of the mini
// table or of the extra allocation chain, together with a count of zero, it means that structure
// is absent.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
// Value of a directory entry's link field when it names no entry; any other link value must be the
// index of a slot in the directory.
constexpr quint32 NoStream = 0xFFFFFFFF;
// Allocation entries up to this value name sectors and must lie inside the file; larger values are
// markers, among them EndOfChain, and pass without a range test.
constexpr quint32 LastRegularSector = 0xFFFFFFFA;
// The header must state this cutoff. A stream smaller than it, other than the root entry's, is
// looked for in 64-byte mini sectors rather than in whole sectors.
constexpr quint32 MiniStreamCutoff = 4096;
// The header holds at most this many allocation-sector numbers, starting at offset 0x4C; 0x4C + 4
// × 109 = 512, so they end exactly where the header ends.
constexpr int HeaderFatEntries = 109;

} // namespace

//! The .xls library trusts the compound file's header, sector numbers and stream sizes, and a
//! crafted file makes it read outside its buffers; so they are checked here before the file
//! reaches it: every sector number names a whole sector of the file or marks an end, no chain
//! runs in a circle, and every stream fits in the file.
void checkCompoundFile(const QString &path)
{
    // Opens the path through openRegularFile. Its own refusal text is shown when it gives one,
    // otherwise the QFile error. refuse does not return (the [[noreturn]] helpers below end in
    // it), so a file that cannot be opened never reaches the checks.
    QFile file(path);
    if (QString refusal; !openRegularFile(file, &refusal)) {
        refuse(path, refusal.isEmpty() ? file.errorString() : refusal);
    }
    checkCompoundFile(path, file);
}

void checkCompoundFile(const QString &path, QFile &file)
{
    // The whole file is read at once, and every later read is an offset into bytes. The position
    // is put back to 0 afterwards so the caller can read the file from its start.
    file.seek(0);
    const QByteArray bytes = file.readAll();
    file.seek(0);
    // Every refusal here goes through damaged, which adds the prefix. Since refuse does not
    // return, the reads after each check may rely on the condition it tested.
    const auto damaged = [&path](const QString &why) { refuse(path, u"the file is damaged: "_s + why); };
    // Little-endian reads at a byte offset, with no bounds test of their own. Callers keep the
    // offsets inside the array: header offsets stay under 512, which the size check guarantees,
    // and sector offsets stay under sectorSize.
    const auto u16 = [](const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    const auto u32 = [](const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    if (bytes.size() < 512) {
        damaged(u"its header is cut short"_s);
    }
    // The major version and the sector shift must pair up: version 3 with 2^9 = 512-byte sectors,
    // version 4 with 2^12 = 4096-byte sectors. A header field that differs from any value named
    // here makes the file refused, so the arithmetic below can rely on these values.
    const quint16 major = u16(bytes, 0x1A);
    const quint16 sectorShift = u16(bytes, 0x1E);
    if (u16(bytes, 0x1C) != 0xFFFE || !((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)) ||
        u16(bytes, 0x20) != 6 || u32(bytes, 0x38) != MiniStreamCutoff || (major == 3 && u32(bytes, 0x28) != 0)) {
        damaged(u"its header is not that of a compound file"_s);
    }
    const qint64 sectorSize = qint64(1) << sectorShift;
    // Sector n starts at byte (n + 1) × sectorSize. Integer division drops a trailing partial
    // sector: 2100 bytes with 512-byte sectors gives 4 − 1 = 3 usable sectors, numbered 0 to 2,
    // each wholly inside the file.
    const qint64 sectorCount = bytes.size() / sectorSize - 1; // the header takes the first sector
    // Number of 4-byte entries one sector holds: 128 for 512-byte sectors, 1024 for 4096-byte
    // ones.
    const qint64 perSector = sectorSize / 4;
    // The single range test for sector numbers. Markers such as EndOfChain lie far above any
    // sector count a file can reach, so they fail it.
    const auto isSector = [&](quint32 n) { return qint64(n) < sectorCount; };
    // A view into bytes, not a copy, so it is valid only while bytes lives. Callers must pass n
    // through isSector first. The product is taken in 64 bits, so a large n cannot wrap.
    const auto sectorAt = [&](quint32 n) {
        return QByteArray::fromRawData(bytes.constData() + (n + 1) * sectorSize, sectorSize);
    };

    const quint32 fatCount = u32(bytes, 0x2C);
    const quint32 directoryStart = u32(bytes, 0x30);
    const quint32 miniFatStart = u32(bytes, 0x3C);
    const quint32 miniFatCount = u32(bytes, 0x40);
    const quint32 difatStart = u32(bytes, 0x44);
    const quint32 difatCount = u32(bytes, 0x48);
    // A count larger than the number of sectors could not be backed by the file. Bounding the
    // counts here also bounds the vectors and loops below by the file's size. The mini table and
    // the extra allocation chain must either be absent (EndOfChain with a count of zero) or start
    // at a real sector.
    if (sectorCount < 1 || fatCount == 0 || qint64(fatCount) > sectorCount || qint64(miniFatCount) > sectorCount ||
        qint64(difatCount) > sectorCount || !isSector(directoryStart) ||
        !(isSector(miniFatStart) || (miniFatStart == EndOfChain && miniFatCount == 0)) ||
        !(isSector(difatStart) || (difatStart == EndOfChain && difatCount == 0))) {
        damaged(u"its header names sectors the file does not hold"_s);
    }

    // The sectors of the allocation table: 109 in the header, the rest in a chain of sectors.
    std::vector<quint32> fatSectors;
    // Takes only as many header entries as fatCount asks for: with fatCount 3, the first three are
    // taken and the rest are ignored.
    for (int i = 0; i < HeaderFatEntries && fatSectors.size() < fatCount; ++i) {
        fatSectors.push_back(u32(bytes, 0x4C + 4 * i));
    }
    quint32 difat = difatStart;
    // Each extra-allocation sector holds perSector − 1 sector numbers and ends with the number of
    // the next such sector; with 512-byte sectors that is 127 numbers and one link. Stopping after
    // difatCount steps, which is at most sectorCount, ends a chain that loops back on itself.
    for (quint32 step = 0; fatSectors.size() < fatCount; ++step) {
        if (step >= difatCount || !isSector(difat)) {
            damaged(u"its allocation table is incomplete"_s);
        }
        const QByteArray sector = sectorAt(difat);
        for (qint64 i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i) {
            fatSectors.push_back(u32(sector, 4 * i));
        }
        difat = u32(sector, 4 * (perSector - 1));
    }
    // fatCount is at most sectorCount, so the table holds at most sectorCount × perSector entries;
    // the product is computed in 64 bits.
    std::vector<quint32> fat;
    fat.reserve(size_t(fatCount * perSector));
    for (const quint32 n : fatSectors) {
        if (!isSector(n)) {
            damaged(u"its allocation table lies outside the file"_s);
        }
        const QByteArray sector = sectorAt(n);
        for (qint64 i = 0; i < perSector; ++i) {
            const quint32 next = u32(sector, 4 * i);
            // Every regular entry is checked once here, so later walks can rely on each fat value
            // naming a real sector or being a marker. Entries above LastRegularSector are kept as
            // they are.
            if (next <= LastRegularSector && !isSector(next)) {
                damaged(u"a sector chain leaves the file"_s);
            }
            fat.push_back(next);
        }
    }
    // Follows a chain; gives the number of its sectors.
    const auto chainLength = [&](quint32 start) {
        qint64 length = 0;
        for (quint32 n = start; n != EndOfChain; n = fat[n]) {
            if (!isSector(n) || n >= fat.size() || ++length > sectorCount) {
                damaged(u"a sector chain is broken or runs in a circle"_s);
            }
        }
        return length;
    };
    std::vector<quint32> directory;
    // The directory chain gets the same tests as chainLength, but its sector numbers are kept so
    // the entries can be read.
    for (quint32 n = directoryStart; n != EndOfChain; n = fat[n]) {
        if (!isSector(n) || n >= fat.size() || qint64(directory.size()) >= sectorCount) {
            damaged(u"the directory chain is broken or runs in a circle"_s);
        }
        directory.push_back(n);
    }
    std::vector<quint32> miniFat;
    if (miniFatStart != EndOfChain) {
        // The chain is validated first, so the loop that reads it can follow fat without tests of
        // its own.
        chainLength(miniFatStart);
        for (quint32 n = miniFatStart; n != EndOfChain; n = fat[n]) {
            const QByteArray sector = sectorAt(n);
            for (qint64 i = 0; i < perSector; ++i) {
                // Every sector of the mini table adds perSector entries, so miniFat.size() is the
                // number of mini sectors the table can describe.
                miniFat.push_back(u32(sector, 4 * i));
            }
        }
    }
    // Set from the root entry's size. Until the root entry is met it stays 0, so no small stream
    // can be accepted before that.
    qint64 miniSectors = 0; // of 64 bytes, in the root entry's stream
    // Directory entries take 128 bytes each: 4 per 512-byte sector, 32 per 4096-byte one.
    // entryCount counts every slot, used or not.
    const qint64 entriesPerSector = sectorSize / 128;
    const qint64 entryCount = qint64(directory.size()) * entriesPerSector;
    for (qint64 e = 0; e < entryCount; ++e) {
        // Entry e lies in directory sector e / entriesPerSector, at offset (e % entriesPerSector)
        // × 128. With 4 entries per sector, e = 5 is in the second directory sector at offset 128.
        const QByteArray sector = sectorAt(directory[size_t(e / entriesPerSector)]);
        const QByteArray entry = sector.mid((e % entriesPerSector) * 128, 128);
        const quint8 type = quint8(entry.at(66));
        if (type == 0) {
            continue; // unused
        }
        const quint16 nameLength = u16(entry, 64);
        // The name length counts bytes of two-byte characters, so it must be even and at most 64.
        if (type > 5 || nameLength > 64 || nameLength % 2 != 0) {
            damaged(u"a directory entry is not valid"_s);
        }
        // The link fields at 68, 72 and 76 must each be NoStream or the index of a slot in this
        // directory, so following one never leaves the directory.
        for (const qsizetype link : {68, 72, 76}) {
            const quint32 other = u32(entry, link);
            if (other != NoStream && qint64(other) >= entryCount) {
                damaged(u"a directory entry is not valid"_s);
            }
        }
        if (type != 2 && type != 5) {
            continue; // storages have no data
        }
        // Version 3 files may leave the high half of the size unset.
        const quint64 size = major == 3 ? u32(entry, 120) : qFromLittleEndian<quint64>(entry.constData() + 120);
        const quint32 start = u32(entry, 116);
        // The root entry (type 5) and streams of at least MiniStreamCutoff bytes use whole
        // sectors; an empty stream may have no chain at all. Otherwise the chain must cover the
        // size: with 512-byte sectors, 5000 bytes needs 10 sectors (5120 bytes), and a chain of 9
        // (4608 bytes) is refused.
        if (type == 5 || size >= MiniStreamCutoff) {
            const qint64 sectors = (size == 0 && start == EndOfChain) ? 0 : chainLength(start);
            if (qint64(size) > sectors * sectorSize) {
                damaged(u"a stream is longer than its sectors"_s);
            }
            if (type == 5) {
                // Only whole mini sectors count: a root stream of 1000 bytes gives 15, and the
                // partial sixteenth is not usable.
                miniSectors = qint64(size) / 64;
            }
        } else if (size > 0) {
            // A small stream lives in the root entry's stream, in 64-byte sectors.
            qint64 length = 0;
            // Each mini sector number must lie within the root entry's stream and within the mini
            // table. A chain longer than miniSectors must repeat a sector, so it is refused as a
            // circle.
            for (quint32 n = start; n != EndOfChain; n = miniFat[n]) {
                if (qint64(n) >= miniSectors || n >= miniFat.size() || ++length > miniSectors) {
                    damaged(u"a sector chain is broken or runs in a circle"_s);
                }
            }
            // 100 bytes needs 2 mini sectors (128 bytes); a chain of one (64 bytes) is refused.
            if (qint64(size) > length * 64) {
                damaged(u"a stream is longer than its sectors"_s);
            }
        }
    }
}

namespace
{

// The largest sheet an .xls can hold, 65536 rows by 256 columns. A Dimensions frame beyond either
// bound is refused.
constexpr unsigned XlsMaxRow = 65536;
constexpr unsigned XlsMaxColumn = 256;
// Cap on the names accepted from the reader; one SheetName frame more is treated as a broken
// answer.
constexpr int XlsMaxSheets = 0x10000;
// An .xls counts the characters of a sheet name in one byte.
constexpr qsizetype XlsMaxSheetName = 255;

// Program set through setXlsReaderProgram; while it is empty, xlsReaderProgram looks the program
// up.
QString g_readerProgram;

// Both helpers end in refuse and never return, so a caller can put them at the end of a branch
// with nothing after it.
[[noreturn]] void damaged(const QString &path, const QString &why)
{
    refuse(path, u"the file is damaged: "_s + why);
}

// Names the configured memory cap in MB in the message; detail carries the technical reason
// separately.
[[noreturn]] void tooLarge(const QString &path, const WorkbookLimits &limits, const QString &detail)
{
    refuse(path,
           u"the file is too large for the .xls reader's memory of "_s + QString::number(limits.xlsReaderMemoryMb) +
               u" MB"_s,
           detail);
}

//! Takes the framed stream of the reader process apart, checking every frame, since a reader
//! that a crafted file has taken over may send anything; what it holds goes into the sheet
//! names and, when one is asked for, the sheet.
class FrameParser
{
public:
    //! The first answer gives the names, counted against the workbook's text; the answer for a
    //! sheet must give them again as they were (known).
    FrameParser(const QString &path, WorkbookBudget &budget, QStringList &names, Workbook::Sheet *sheet,
                const QStringList *known)
        : m_path(path), m_budget(budget), m_names(names), m_sheet(sheet), m_known(known)
    {
    }

    // Appends bytes to m_buffer and handles every complete frame in it. An incomplete frame stays
    // buffered until the next call, so output can arrive in pieces of any size. The stream must
    // begin with StreamMagic, which is checked once.
    void feed(const QByteArray &bytes)
    {
        m_buffer += bytes;
        qsizetype at = 0;
        if (!m_magicSeen) {
            // Too few bytes to compare yet; they stay buffered.
            if (m_buffer.size() < qsizetype(sizeof xlsframes::StreamMagic)) {
                return;
            }
            if (std::memcmp(m_buffer.constData(), xlsframes::StreamMagic, sizeof xlsframes::StreamMagic) != 0) {
                broken();
            }
            m_magicSeen = true;
            at = sizeof xlsframes::StreamMagic;
        }
        // Each frame is a header, a kind byte followed by a 32-bit length read from its second
        // byte, and then length bytes of payload.
        while (m_buffer.size() - at >= qsizetype(xlsframes::HeaderSize)) {
            const auto *head = reinterpret_cast<const unsigned char *>(m_buffer.constData() + at);
            const quint32 length = xlsframes::getU32(head + 1);
            // A declared length above MaxPayload is refused at once rather than waited for.
            if (length > xlsframes::MaxPayload) {
                broken();
            }
            if (m_buffer.size() - at - qsizetype(xlsframes::HeaderSize) < qsizetype(length)) {
                break;
            }
            frame(head[0], head + xlsframes::HeaderSize, length);
            at += qsizetype(xlsframes::HeaderSize) + qsizetype(length);
        }
        // Consumed frames are dropped in one step after the loop, so the pointers handed to frame
        // stay valid while it runs.
        m_buffer.remove(0, at);
    }

    //! The stream has ended: it must have ended with its last frame and nothing after it.
    void finish() const
    {
        // For a sheet read, every name of the first answer must also have come back; none may be
        // missing at the end.
        if (!m_ended || !m_buffer.isEmpty() || (m_known != nullptr && m_knownSeen != m_known->size())) {
            broken();
        }
    }

private:
    [[noreturn]] void broken() const { damaged(m_path, u"the .xls reader gave back a broken answer"_s); }

    QString utf8(const unsigned char *data, quint32 length) const
    {
        // A stateless decoder checks each payload on its own; invalid UTF-8 makes the answer
        // broken.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(data, length));
        if (decoder.hasError()) {
            broken();
        }
        return text;
    }

    void frame(unsigned char kind, const unsigned char *data, quint32 length)
    {
        // Once End has been seen, any further frame is refused.
        if (m_ended) {
            broken();
        }
        switch (kind) {
        case xlsframes::SheetName:
            sheetName(data, length);
            return;
        case xlsframes::Protected:
            // Protected and LibraryError end in refuse or libraryError, which never return, so
            // neither case falls through into the next one.
            refuse(m_path, u"it is protected by a password"_s);
        case xlsframes::LibraryError:
            if (length != 4) {
                broken();
            }
            libraryError(qint32(xlsframes::getU32(data)));
        case xlsframes::Dimensions:
            // Dimensions come only in a sheet's answer, and only once; they set the bounds every
            // Cell frame is checked against.
            if (length != 8 || m_sheet == nullptr || m_dimensionsSeen) {
                broken();
            }
            m_dimensionsSeen = true;
            m_rows = xlsframes::getU32(data);
            m_columns = xlsframes::getU32(data + 4);
            if (m_rows > XlsMaxRow || m_columns > XlsMaxColumn) {
                refuse(m_path, u"the sheet "_s + m_sheet->name() + u" is larger than an .xls sheet can be"_s);
            }
            return;
        case xlsframes::Cell:
            cell(data, length);
            return;
        case xlsframes::End:
            // A sheet's answer must have given Dimensions before End.
            if (length != 0 || (m_sheet != nullptr && !m_dimensionsSeen)) {
                broken();
            }
            m_ended = true;
            return;
        default:
            broken();
        }
    }

    void sheetName(const unsigned char *data, quint32 length)
    {
        // Names must all come before Dimensions.
        if (m_dimensionsSeen) {
            broken();
        }
        const QString name = utf8(data, length);
        if (name.size() > XlsMaxSheetName) {
            broken();
        }
        // For a sheet read, names are compared in order with the first answer's list and not
        // stored again. For the first read they are counted against the budget and appended.
        if (m_known != nullptr) {
            if (m_knownSeen >= m_known->size() || m_known->at(m_knownSeen) != name) {
                broken();
            }
            ++m_knownSeen;
            return;
        }
        if (m_names.size() >= XlsMaxSheets) {
            broken();
        }
        m_budget.addText(name.size());
        m_names << name;
    }

    //! The library's number means little to the user; it stays as the detail.
    [[noreturn]] void libraryError(qint32 code) const
    {
        const QString detail = u"the spreadsheet library gave error "_s + QString::number(code);
        // An out-of-memory code is reported as a file too large for the reader's memory cap; every
        // other code is reported as damage.
        if (code == xlsframes::LibraryOutOfMemory) {
            tooLarge(m_path, m_budget.limits(), detail);
        }
        refuse(m_path, u"the file is damaged"_s, detail);
    }

    void cell(const unsigned char *data, quint32 length)
    {
        // The payload holds row and column as 32-bit values counted from 0, then one kind byte,
        // then the value, so it has at least 9 bytes.
        if (!m_dimensionsSeen || length < 9) {
            broken();
        }
        const quint32 row = xlsframes::getU32(data);
        const quint32 column = xlsframes::getU32(data + 4);
        // Cells must lie within the given Dimensions. They are stored counting from 1, so row 0,
        // column 2 becomes cell (1, 3).
        if (row >= m_rows || column >= m_columns) {
            broken();
        }
        const unsigned char kind = data[8];
        const unsigned char *value = data + 9;
        const quint32 size = length - 9;
        Workbook::Cell cell;
        switch (kind) {
        case xlsframes::Integer:
            if (size != 8) {
                broken();
            }
            // An Integer carries 8 bytes read as a signed value and kept as a double; magnitudes
            // beyond 2^53 keep only the nearest double.
            cell.value = double(qint64(xlsframes::getU64(value)));
            break;
        case xlsframes::Double: {
            if (size != 8) {
                broken();
            }
            // A Double carries the value's 8-byte bit pattern; memcpy moves it into a double
            // without reinterpreting pointers.
            const quint64 bits = xlsframes::getU64(value);
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            cell.value = d;
            break;
        }
        case xlsframes::Text:
            cell.value = utf8(value, size);
            break;
        case xlsframes::Date:
        case xlsframes::DateTime:
        case xlsframes::Time:
            // Date texts that match the expected pattern become QDate, QTime or QDateTime; any
            // others stay text.
            cell.value = dateText(kind, utf8(value, size));
            break;
        default:
            broken();
        }
        // Empty text makes no cell. Other text is counted against the budget, including date texts
        // that did not parse; numbers and parsed dates are not counted.
        if (cell.value.typeId() == QMetaType::QString) {
            const qsizetype characters = cell.value.toString().size();
            if (characters == 0) {
                return;
            }
            m_budget.addText(characters);
        }
        SheetBuilder::put(*m_sheet, int(row) + 1, int(column) + 1, std::move(cell));
    }

    // A DateTime at exactly midnight becomes a plain date. A text that does not match its kind's
    // pattern is returned unchanged.
    static QVariant dateText(unsigned char kind, const QString &text)
    {
        if (kind == xlsframes::Date) {
            const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
            return d.isValid() ? QVariant(d) : QVariant(text);
        }
        if (kind == xlsframes::Time) {
            const QTime t = QTime::fromString(text, u"HH:mm:ss"_s);
            return t.isValid() ? QVariant(t) : QVariant(text);
        }
        const QDateTime dt = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!dt.isValid()) {
            return text;
        }
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }

    QString m_path;
    WorkbookBudget &m_budget;
    QStringList &m_names;
    Workbook::Sheet *m_sheet;
    const QStringList *m_known;
    qsizetype m_knownSeen = 0;
    QByteArray m_buffer;
    bool m_magicSeen = false;
    bool m_dimensionsSeen = false;
    bool m_ended = false;
    quint32 m_rows = 0;
    quint32 m_columns = 0;
};

class XlsProcessReader : public WorkbookReader
{
public:
    // Construction runs the first read, so opening fails at once on a file the reader cannot take.
    // The names it gives are both handed back and kept for later comparison.
    XlsProcessReader(const QString &path, int descriptor, WorkbookBudget &budget, QStringList &sheetNames)
        : m_path(path), m_budget(budget),
          // The reader process opens the very file this process checked, through its descriptor.
          m_opened(u"/proc/"_s + QString::number(QCoreApplication::applicationPid()) + u"/fd/"_s +
                   QString::number(descriptor))
    {
        // Index −1 asks for the sheet names only, with no sheet to fill.
        read(-1, sheetNames, nullptr);
        m_names = sheetNames;
    }

    std::unique_ptr<Workbook::Sheet> readSheet(int index, const QString &name) override
    {
        // A sheet read does not append names; it compares them with m_names, so this list stays
        // empty.
        QStringList unused;
        auto sheet = SheetBuilder::make(name, m_path, m_budget);
        read(index, unused, sheet.get());
        return sheet;
    }

private:
    //! Runs the reader process over the file and takes its answer in as it comes. Whatever goes
    //! wrong on its side (a crash, a cap reached, no answer in time, a broken answer) means
    //! that the file is damaged; the process is ended when this returns or throws.
    void read(int sheetIndex, QStringList &names, Workbook::Sheet *sheet)
    {
        const WorkbookLimits &limits = m_budget.limits();
        // The caps reach the reader as arguments; the sheet's index is added only for a sheet
        // read.
        QStringList arguments{u"--memory-mb"_s, QString::number(limits.xlsReaderMemoryMb), u"--cpu-seconds"_s,
                              QString::number(limits.xlsReaderSeconds), m_opened};
        if (sheetIndex >= 0) {
            arguments << QString::number(sheetIndex);
        }
        const QString program = xlsReaderProgram();
        QProcess process;
        // Standard input and standard error go to the null device, so standard output carries only
        // the frames.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments, QIODevice::ReadOnly);
        if (!process.waitForStarted()) {
            refuse(m_path, u"the .xls reader "_s + QDir::toNativeSeparators(program) + u" cannot be started"_s);
        }
        // An answer refused before its end leaves the process running; it is not waited for.
        const auto stop = qScopeGuard([&process] {
            if (process.state() != QProcess::NotRunning) {
                // Killed and then waited for, so the process has ended before read returns or
                // throws.
                process.kill();
                process.waitForFinished(-1);
            }
        });
        // The known names are passed only for a sheet read; for the first read the parser fills
        // names instead.
        FrameParser parser(m_path, m_budget, names, sheet, sheet != nullptr ? &m_names : nullptr);
        QElapsedTimer clock;
        clock.start();
        // Wall-clock allowance in milliseconds, equal to the CPU-seconds cap: 30 seconds gives
        // 30000 ms.
        const qint64 allowed = qint64(limits.xlsReaderSeconds) * 1000;
        // Each pass hands over whatever output has arrived, then waits at most a second for more,
        // so the deadline is checked at least once a second whatever the reader does.
        for (;;) {
            parser.feed(process.readAllStandardOutput());
            if (process.state() == QProcess::NotRunning) {
                break;
            }
            const qint64 left = allowed - clock.elapsed();
            if (left <= 0) {
                damaged(m_path,
                        u"reading it took longer than "_s + QString::number(limits.xlsReaderSeconds) + u" seconds"_s);
            }
            if (!process.waitForReadyRead(int(std::min<qint64>(left, 1000)))) {
                // With no new output, a zero wait lets QProcess notice that the child has ended,
                // so state() changes on the next pass.
                process.waitForFinished(0);
            }
        }
        // Takes in the output written just before the process ended.
        parser.feed(process.readAllStandardOutput());
        // The exit is judged before the answer is finished, so a reader that ran out of memory or
        // stopped is reported as such rather than as an answer cut short.
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == xlsframes::OutOfMemoryExit) {
            tooLarge(m_path, limits, u"the .xls reader ran out of memory"_s);
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            damaged(m_path, u"the .xls reader stopped on it"_s);
        }
        // Only after a clean exit does the answer have to be complete.
        parser.finish();
    }

    QString m_path;
    WorkbookBudget &m_budget;
    // /proc/<pid>/fd/<n> is Linux's path to this process's open descriptor n, so the child opens
    // the file behind that descriptor rather than whatever the path names by then.
    QString m_opened;
    QStringList m_names;
};

} // namespace

std::unique_ptr<WorkbookReader> openXlsWorkbook(const QString &path, int descriptor, WorkbookBudget &budget,
                                                QStringList &sheetNames)
{
    // When this returns, the reader has already read the sheet names into sheetNames.
    return std::make_unique<XlsProcessReader>(path, descriptor, budget, sheetNames);
}

} // namespace kestrova::workbook

namespace kestrova
{

QString xlsReaderProgram()
{
    // An explicit setting wins over any lookup.
    if (!workbook::g_readerProgram.isEmpty()) {
        return workbook::g_readerProgram;
    }
    QString beside = QCoreApplication::applicationDirPath() + u"/kestrova-xls-reader"_s;
    // The program beside this executable is used unless it is not executable and
    // KESTROVA_XLS_READER is set. With neither, the path beside is still returned, and starting it
    // fails with a message that names it.
    if (QFileInfo(beside).isExecutable() || !qEnvironmentVariableIsSet("KESTROVA_XLS_READER")) {
        return beside;
    }
    return qEnvironmentVariable("KESTROVA_XLS_READER");
}

QString setXlsReaderProgram(const QString &program)
{
    // Gives back the previous setting so a caller can restore it; setting an empty program brings
    // the lookup back.
    return std::exchange(workbook::g_readerProgram, program);
}

} // namespace kestrova

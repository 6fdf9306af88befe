/*
 * Reads .xlsx and .ods workbooks, both zip archives of XML parts, through a descriptor of a file
 * that was already checked. ZipArchive inflates one entry at a time in 64 KiB pieces, counts the
 * bytes against the workbook limits and feeds them to a QXmlStreamReader. XmlWalker turns that
 * reader's tokens into start and end callbacks and refuses document types. XlsxReader reads the
 * relationships, workbook, shared strings and styles when it is built, and one worksheet part per
 * readSheet call. OdsReader parses content.xml again on every call, keeping all names but only the
 * cells of the sheet asked for. openZipWorkbook picks the reader by which parts the archive holds,
 * and every cell reaches its sheet through SheetBuilder, with text counted in WorkbookBudget.
 */
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/WorkbookReaders.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;

// The two formats that are zip archives of XML parts: .xlsx and .ods.
namespace kestrova::workbook
{

namespace
{

//! Whether a number format shows a date or a time: built-in formats by number, custom ones by
//! their date and time letters outside quoted text, escapes and [colour] or [$-locale] parts.
bool isDateFormatId(int id)
{
    // Built-in format ids in these ranges count as dates or times: 14 and 22 count, 23 does not.
    // Custom ids are looked up from the styles part instead.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Scans only the first section. "General" gives false; "yyyy-mm-dd" gives true at its first y;
// "[Red]0.00" gives false because bracketed text is skipped; "\"d\"0" gives false because the
// quoted d is passed over.
bool isDateFormatCode(const QString &code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            // An unclosed bracket ends the scan with false.
            if (close < 0) {
                return false;
            }
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // Elapsed time: [h], [mm], [ss]
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                                     inner.count(u's') == inner.size())) {
                return true;
            }
            i = close;
        } else if (c == u';') {
            return false; // only the first section, the one for positive numbers, counts
        } else {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's') {
                return true;
            }
        }
    }
    return false;
}

//! "A1"-style reference: row and column from 1; false when it is none.
bool parseReference(QStringView ref, int &row, int &column)
{
    // Letters come first, then digits: "AB12" gives column 1 × 26 + 2 = 28 and row 12. Lower-case
    // letters are accepted, letters of other scripts are not. A reference with no letters, no
    // digits or anything after the digits is refused; "$A$1" fails at its first character.
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        const char16_t c = ref.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z') {
            return false;
        }
        col = col * 26 + (c - u'A' + 1);
        // Checked at every letter, so a long run of letters cannot overflow col.
        if (col > MaxColumn) {
            return false;
        }
        ++i;
    }
    if (i == 0 || i == ref.size()) {
        return false;
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > MaxRow) {
        return false;
    }
    row = int(r);
    column = int(col);
    return true;
}

//! An ODF duration "PT10H30M00S" (hours may pass 24; seconds may have a fraction) as seconds.
bool parseOdfDuration(const QString &text, double &seconds)
{
    // Parts that are missing capture nothing and count as 0. "PT10H30M00S" gives 10 × 3600 + 30 ×
    // 60 + 0 = 37800 seconds, and "P1DT2H" gives 86400 + 7200 = 93600. A decimal comma is read as
    // a point.
    static const QRegularExpression re(u"^-?P(?:(\\d+)D)?T?(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:[.,]\\d+)?)S)?$"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        return false;
    }
    seconds = m.captured(1).toDouble() * 86400 + m.captured(2).toDouble() * 3600 + m.captured(3).toDouble() * 60 +
              QString(m.captured(4)).replace(u',', u'.').toDouble();
    return true;
}

QVariant odfDateValue(const QString &text)
{
    // Without a time part, the first ten characters are read as an ISO date. With one, ISO with
    // milliseconds is tried before plain ISO. Text that does not parse is kept as it was.
    if (!text.contains(u'T')) {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        dt = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!dt.isValid()) {
        return text;
    }
    // The wall-clock date and time are kept and taken as local time; a value at exactly midnight
    // becomes a plain date.
    dt.setTimeSpec(Qt::LocalTime);
    if (dt.time() == QTime(0, 0)) {
        return dt.date();
    }
    return dt;
}

//! A zip archive opened read-only, with every entry's size counted as it is inflated.
class ZipArchive
{
public:
    ZipArchive(const QString &path, int descriptor, const WorkbookLimits &limits) : m_path(path), m_limits(limits)
    {
        int error = 0;
        // The archive takes its own copy of the descriptor of the file that was checked.
        const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        // On success libzip owns the copy and closes it with the archive; on failure it is closed
        // here. F_DUPFD_CLOEXEC keeps the copy out of child processes.
        m_zip = copy < 0 ? nullptr : zip_fdopen(copy, 0, &error);
        if (m_zip == nullptr && copy >= 0) {
            ::close(copy);
        }
        if (m_zip == nullptr) {
            zip_error_t ze;
            // libzip's error code is turned into its message for the refusal.
            zip_error_init_with_code(&ze, error);
            const QString why = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            refuse(path, why);
        }
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        // The entry count is checked once, before any entry is read.
        if (count < 0 || count > m_limits.maxEntryCount) {
            refuse(path, u"the archive has too many entries: more than "_s + QString::number(m_limits.maxEntryCount) +
                             u", the limit of entries"_s);
        }
    }
    ~ZipArchive()
    {
        if (m_zip != nullptr) {
            // zip_discard closes the archive without writing anything back.
            zip_discard(m_zip);
        }
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &name) const { return locate(name) >= 0; }

    //! Feeds an entry to an XML reader piece by piece as it is inflated; gives false when the
    //! archive has no such entry.
    template <typename Handler> bool parse(const QString &name, Handler &&handler)
    {
        // Each piece goes to the reader, and handler runs after every piece, including a last call
        // with finished true and no new data. An error other than needing more data refuses at
        // once. Any error still left at the end, a document cut short included, refuses the part.
        const zip_int64_t index = locate(name);
        if (index < 0) {
            return false;
        }
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (file == nullptr) {
            refuse(m_path, name + u": "_s + QString::fromUtf8(zip_strerror(m_zip)));
        }
        // Closes the entry on every way out, including a refusal thrown from handler or readChunk.
        struct Closer {
            zip_file_t *f;
            ~Closer() { zip_fclose(f); }
        } closer{file};

        QXmlStreamReader xml;
        qint64 entryBytes = 0;
        // A 64 KiB buffer on the stack, reused for every piece.
        char buffer[64 * 1024];
        bool finished = false;
        bool parsed = false;
        while (!finished) {
            const zip_int64_t n = readChunk(file, name, buffer, sizeof buffer, entryBytes);
            finished = n == 0;
            if (parsed) {
                continue; // read to the end all the same: only then does the library check the CRC
            }
            if (!finished) {
                xml.addData(QByteArray(buffer, qsizetype(n)));
            }
            // Without more data the reader stops with PrematureEndOfDocument; read what it has.
            handler(xml, finished);
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                refuse(m_path, name + u": "_s + xml.errorString());
            }
            parsed = xml.atEnd() && !xml.hasError();
        }
        if (xml.hasError()) {
            refuse(m_path, name + u": "_s + xml.errorString());
        }
        return true;
    }

private:
    // Gives −1 when the archive has no entry of that name.
    zip_int64_t locate(const QString &name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0); }

    //! Inflates the next piece of an entry into the buffer and counts it; 0 at the entry's end.
    //! A piece that fails to inflate or a CRC that does not match makes the file a damaged one.
    zip_int64_t readChunk(zip_file_t *file, const QString &name, char *buffer, size_t size, qint64 &entryBytes)
    {
        // entryBytes counts one entry. m_totalBytes counts every entry read through this archive
        // and is never reset, so an entry read twice counts twice.
        const zip_int64_t n = zip_fread(file, buffer, size);
        if (n < 0) {
            refuse(m_path, u"the file is damaged: "_s + name + u": "_s + QString::fromUtf8(zip_file_strerror(file)));
        }
        entryBytes += n;
        m_totalBytes += n;
        // The limits apply to inflated bytes, so an entry that expands greatly is stopped as soon
        // as it passes a limit, not once it has been inflated.
        if (entryBytes > m_limits.maxEntrySize) {
            refuse(m_path, name + u" is larger than allowed: more than "_s + QString::number(m_limits.maxEntrySize) +
                               u" bytes, the limit of one part"_s);
        }
        if (m_totalBytes > m_limits.maxTotalSize) {
            refuse(m_path, name + u" is larger than allowed: the parts pass "_s +
                               QString::number(m_limits.maxTotalSize) + u" bytes, the limit of one workbook"_s);
        }
        return n;
    }

    QString m_path;
    WorkbookLimits m_limits;
    zip_t *m_zip = nullptr;
    qint64 m_totalBytes = 0;
};

//! Every element of a part, handed to a callback as it is met; the reader's position stays
//! right for the callback to read an element's text. A DTD is refused, and with it entities.
class XmlWalker
{
public:
    explicit XmlWalker(QString path) : m_path(std::move(path)) {}

    //! Reads tokens until the reader needs more data; start(xml) and end(xml) see every element.
    template <typename Start, typename End> void pump(QXmlStreamReader &xml, Start &&start, End &&end) const
    {
        // Stops when the reader runs out of data; the next call, after more data is added, resumes
        // at the same point. A DTD or an entity reference ends the part at once, so no declared
        // entity can be used.
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            switch (t) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                refuse(m_path, u"the part declares a document type"_s);
            case QXmlStreamReader::StartElement:
                start(xml);
                break;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::Characters: // characters go to end() too; it tells them by tokenType()
                end(xml);
                break;
            default:
                break;
            }
        }
    }

private:
    QString m_path;
};

// ---------------------------------------------------------------------------------------------
// .xlsx

QString resolvePart(const QString &baseFolder, const QString &target)
{
    // A leading slash counts from the archive's root, anything else from baseFolder. ".." drops
    // the previous segment but never climbs above the root, and "." and empty segments vanish.
    // With base "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "../../docProps/app.xml" gives "docProps/app.xml".
    QString path = target.startsWith(u'/') ? target.mid(1) : baseFolder + target;
    QStringList parts;
    for (const QString &p : path.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u".."_s) {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (p != u"."_s) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

class XlsxReader : public WorkbookReader
{
public:
    XlsxReader(const QString &path, int descriptor, WorkbookBudget &budget, QStringList &sheetNames)
        : m_path(path), m_budget(budget), m_limits(budget.limits()), m_zip(path, descriptor, m_limits), m_walker(path)
    {
        // The order matters: readWorkbook learns from the relationships which parts hold the
        // shared strings and styles that the next two calls read.
        readWorkbook(sheetNames);
        readSharedStrings();
        readStyles();
    }

    std::unique_ptr<Workbook::Sheet> readSheet(int index, const QString &name) override;

private:
    void readRelationships(const QString &relsPart, QHash<QString, QPair<QString, QString>> &byId,
                           const QString &baseFolder);
    void readWorkbook(QStringList &sheetNames);
    void readSharedStrings();
    void readStyles();

    QString m_path;
    WorkbookBudget &m_budget;
    // Declared before m_zip, which is built from it; members are built in declaration order.
    WorkbookLimits m_limits;
    ZipArchive m_zip;
    XmlWalker m_walker;
    // Resolved worksheet parts, at the same positions as the sheet names handed out, so
    // readSheet's index selects both.
    QStringList m_sheetParts;
    QStringList m_sharedStrings;
    // Defaults, replaced by whatever parts the workbook's relationships name.
    QString m_sharedStringsPart = u"xl/sharedStrings.xml"_s;
    QString m_stylesPart = u"xl/styles.xml"_s;
    QVector<bool> m_dateStyles; // by cellXfs position
    // Set from workbookPr's date1904 attribute; chooses the date system serial numbers are read
    // in.
    bool m_mode1904 = false;
};

void XlsxReader::readRelationships(const QString &relsPart, QHash<QString, QPair<QString, QString>> &byId,
                                   const QString &baseFolder)
{
    // A missing relationships part is no error: parse gives false and byId is left as it was. Each
    // internal relationship is kept by Id as its type and its target resolved against baseFolder.
    // External targets are skipped, and a repeated Id keeps the last one met.
    m_zip.parse(relsPart, [&](QXmlStreamReader &xml, bool) {
        m_walker.pump(
            xml,
            [&](QXmlStreamReader &x) {
                if (x.name() == u"Relationship"_s) {
                    const QXmlStreamAttributes a = x.attributes();
                    if (a.value(u"TargetMode"_s) == u"External"_s) {
                        return;
                    }
                    byId.insert(
                        a.value(u"Id"_s).toString(),
                        {a.value(u"Type"_s).toString(), resolvePart(baseFolder, a.value(u"Target"_s).toString())});
                }
            },
            [](QXmlStreamReader &) {});
    });
}

void XlsxReader::readWorkbook(QStringList &sheetNames)
{
    QHash<QString, QPair<QString, QString>> root;
    // The root relationships name the workbook part, resolved from the archive root; without one,
    // the usual path is kept.
    readRelationships(u"_rels/.rels"_s, root, QString());
    QString workbookPart = u"xl/workbook.xml"_s;
    for (const auto &rel : std::as_const(root)) {
        if (rel.first.endsWith(u"/officeDocument"_s)) {
            workbookPart = rel.second;
        }
    }
    const qsizetype slash = workbookPart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : workbookPart.left(slash + 1);
    QHash<QString, QPair<QString, QString>> rels;
    // The workbook's relationships lie in a _rels folder beside it: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels".
    readRelationships(folder + u"_rels/"_s + workbookPart.mid(slash + 1) + u".rels"_s, rels, folder);

    struct Entry {
        QString name;
        QString relId;
    };
    QVector<Entry> entries;
    const bool found = m_zip.parse(workbookPart, [&](QXmlStreamReader &xml, bool) {
        m_walker.pump(
            xml,
            [&](QXmlStreamReader &x) {
                const QXmlStreamAttributes a = x.attributes();
                if (x.name() == u"sheet"_s) {
                    QString relId;
                    // The relationship id is matched by local name only, whatever namespace prefix
                    // it carries.
                    for (const QXmlStreamAttribute &attr : a) {
                        if (attr.name() == u"id"_s) {
                            relId = attr.value().toString();
                        }
                    }
                    entries.append({a.value(u"name"_s).toString(), relId});
                } else if (x.name() == u"workbookPr"_s) {
                    const QStringView v = a.value(u"date1904"_s);
                    m_mode1904 = v == u"1"_s || v == u"true"_s;
                }
            },
            [](QXmlStreamReader &) {});
    });
    if (!found) {
        refuse(m_path, u"it has no workbook part"_s);
    }
    // Only entries whose relationship is a worksheet become sheets. Names and parts are appended
    // together, so they stay in step.
    for (const Entry &e : std::as_const(entries)) {
        const auto rel = rels.constFind(e.relId);
        if (rel == rels.constEnd() || !rel->first.endsWith(u"/worksheet"_s)) {
            continue; // chart sheets and dialog sheets hold no cells
        }
        sheetNames << e.name;
        m_sheetParts << rel->second;
    }
    for (const auto &rel : std::as_const(rels)) {
        if (rel.first.endsWith(u"/sharedStrings"_s)) {
            m_sharedStringsPart = rel.second;
        } else if (rel.first.endsWith(u"/styles"_s)) {
            m_stylesPart = rel.second;
        }
    }
}

void XlsxReader::readSharedStrings()
{
    // Each si item becomes the joined text of all its t elements, rich-text runs included, without
    // the phonetic runs under rPh, whose nesting depthInPhonetic counts. A missing part leaves the
    // list empty.
    QString current;
    int depthInPhonetic = 0;
    bool inText = false;
    bool inItem = false;
    m_zip.parse(m_sharedStringsPart, [&](QXmlStreamReader &xml, bool) {
        m_walker.pump(
            xml,
            [&](QXmlStreamReader &x) {
                const QStringView n = x.name();
                if (n == u"si"_s) {
                    inItem = true;
                    current.clear();
                } else if (n == u"rPh"_s) {
                    ++depthInPhonetic;
                } else if (n == u"t"_s) {
                    inText = true;
                }
            },
            [&](QXmlStreamReader &x) {
                if (x.tokenType() == QXmlStreamReader::Characters) {
                    if (inItem && inText && depthInPhonetic == 0) {
                        // The cap is checked before appending, on the length the string would
                        // reach.
                        m_budget.checkCellText(current.size() + x.text().size());
                        current += x.text();
                    }
                    return;
                }
                const QStringView n = x.name();
                if (n == u"t"_s) {
                    inText = false;
                } else if (n == u"rPh"_s) {
                    --depthInPhonetic;
                } else if (n == u"si"_s) {
                    inItem = false;
                    // Each finished item counts against both the number of strings and the
                    // workbook's text.
                    if (m_sharedStrings.size() >= m_limits.maxStrings) {
                        refuse(m_path, u"it holds more than "_s + QString::number(m_limits.maxStrings) +
                                           u" shared strings, the limit of shared strings"_s);
                    }
                    m_budget.addText(current.size());
                    m_sharedStrings << current;
                }
            });
    });
}

void XlsxReader::readStyles()
{
    // Custom formats are recorded by id as date or not. Each xf inside cellXfs then appends one
    // flag, so a cell's style number indexes m_dateStyles. A custom format is found only if its
    // numFmt comes before the xf that names it; xf elements outside cellXfs are ignored.
    QHash<int, bool> customFormats;
    bool inCellXfs = false;
    m_zip.parse(m_stylesPart, [&](QXmlStreamReader &xml, bool) {
        m_walker.pump(
            xml,
            [&](QXmlStreamReader &x) {
                const QStringView n = x.name();
                const QXmlStreamAttributes a = x.attributes();
                if (n == u"numFmt"_s) {
                    customFormats.insert(a.value(u"numFmtId"_s).toInt(),
                                         isDateFormatCode(a.value(u"formatCode"_s).toString()));
                } else if (n == u"cellXfs"_s) {
                    inCellXfs = true;
                } else if (n == u"xf"_s && inCellXfs) {
                    const int id = a.value(u"numFmtId"_s).toInt();
                    const auto custom = customFormats.constFind(id);
                    m_dateStyles << (custom != customFormats.constEnd() ? *custom : isDateFormatId(id));
                }
            },
            [&](QXmlStreamReader &x) {
                if (x.tokenType() == QXmlStreamReader::EndElement && x.name() == u"cellXfs"_s) {
                    inCellXfs = false;
                }
            });
    });
}

std::unique_ptr<Workbook::Sheet> XlsxReader::readSheet(int index, const QString &name)
{
    auto sheet = SheetBuilder::make(name, m_path, m_budget);
    // The callbacks share the cell state below: a c element sets it, v and t elements collect
    // text, and the end of c turns it into a cell.
    int row = 0;
    int column = 0;
    QString type;
    int style = 0;
    bool inCell = false;
    bool inValue = false;
    bool inInlineText = false;
    int phonetic = 0;
    QString text;
    bool hasText = false;

    // Whatever its type, a cell without a value element makes no cell. Shared-string cells take
    // the indexed string, and an index outside the table refuses the file. Text and error cells
    // are counted as text, b holds "1" or "true", and d is an ISO date. Anything else is a number,
    // a date under a date style, or kept as text when it does not parse.
    auto finishCell = [&]() {
        Workbook::Cell cell;
        if (type == u"s"_s) {
            bool ok = false;
            const int i = text.trimmed().toInt(&ok);
            if (!hasText) {
                return;
            }
            if (!ok || i < 0 || i >= m_sharedStrings.size()) {
                refuse(m_path, u"a cell names a shared string that does not exist"_s);
            }
            cell.value = m_sharedStrings.at(i);
        } else if (type == u"inlineStr"_s || type == u"str"_s) {
            if (!hasText) {
                return;
            }
            m_budget.addText(text.size());
            cell.value = text;
        } else if (type == u"b"_s) {
            if (!hasText) {
                return;
            }
            cell.value = text.trimmed() == u"1"_s || text.trimmed() == u"true"_s;
        } else if (type == u"e"_s) {
            if (!hasText) {
                return;
            }
            m_budget.addText(text.size());
            cell.value = text;
            cell.error = true;
        } else if (type == u"d"_s) {
            if (!hasText) {
                return;
            }
            cell.value = odfDateValue(text.trimmed());
        } else {
            if (!hasText || text.trimmed().isEmpty()) {
                return;
            }
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (!ok) {
                m_budget.addText(text.size());
                cell.value = text;
            } else if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style)) {
                // The serial is read in the 1904 or 1900 date system, as workbookPr said.
                cell.value = dateFromSerial(number, m_mode1904 ? DateSystem::Excel1904 : DateSystem::Excel1900);
            } else {
                cell.value = number;
                // Digits beyond what a double keeps are stored alongside as text and counted.
                if (fHasMoreDigitsThanADouble(text)) {
                    m_budget.addText(text.size());
                    cell.digits = text.trimmed();
                }
            }
        }
        SheetBuilder::put(*sheet, row, column, cell);
    };

    // The index is checked before any part is read.
    if (index < 0 || index >= m_sheetParts.size()) {
        refuse(m_path, u"it has no sheet "_s + QString::number(index + 1));
    }
    const bool found = m_zip.parse(m_sheetParts.at(index), [&](QXmlStreamReader &xml, bool) {
        m_walker.pump(
            xml,
            [&](QXmlStreamReader &x) {
                const QStringView n = x.name();
                if (n == u"row"_s) {
                    const QStringView r = x.attributes().value(u"r"_s);
                    bool ok = false;
                    const int number = r.toInt(&ok);
                    // A row whose r is missing or not a number follows the previous row. column
                    // goes back to 0, so cells without a reference start at column 1.
                    row = ok ? number : row + 1;
                    if (row < 1 || row > MaxRow) {
                        refuse(m_path, u"a row number is out of range"_s);
                    }
                    column = 0;
                } else if (n == u"c"_s) {
                    const QXmlStreamAttributes a = x.attributes();
                    const QStringView r = a.value(u"r"_s);
                    // A cell without r takes the next column of the current row: after C5 it is
                    // D5. The check below covers that case, since parseReference already bounds
                    // referenced cells; a cell before any row would land in row 0.
                    int cellRow = row;
                    int cellColumn = column + 1;
                    if (!r.isEmpty() && !parseReference(r, cellRow, cellColumn)) {
                        refuse(m_path, u"the cell reference "_s + r.toString() + u" is not valid"_s);
                    }
                    if (cellRow < 1 || cellColumn > MaxColumn) {
                        refuse(m_path, u"a cell lies outside any sheet"_s);
                    }
                    row = cellRow;
                    column = cellColumn;
                    type = a.value(u"t"_s).toString();
                    // Style 0 when absent. A style outside m_dateStyles later counts as no date
                    // style.
                    style = a.hasAttribute(u"s"_s) ? a.value(u"s"_s).toInt() : 0;
                    inCell = true;
                    text.clear();
                    hasText = false;
                } else if (inCell && n == u"v"_s) {
                    inValue = true;
                    // hasText marks that a value element was met, even an empty one.
                    hasText = true;
                } else if (inCell && n == u"rPh"_s) {
                    ++phonetic;
                } else if (inCell && n == u"t"_s && type == u"inlineStr"_s) {
                    inInlineText = true;
                    hasText = true;
                }
            },
            [&](QXmlStreamReader &x) {
                if (x.tokenType() == QXmlStreamReader::Characters) {
                    // The text of a v element is always taken; inline text is taken only outside
                    // phonetic runs.
                    if (inValue || (inInlineText && phonetic == 0)) {
                        m_budget.checkCellText(text.size() + x.text().size());
                        text += x.text();
                    }
                    return;
                }
                const QStringView n = x.name();
                if (n == u"v"_s) {
                    inValue = false;
                } else if (n == u"t"_s) {
                    inInlineText = false;
                } else if (n == u"rPh"_s) {
                    --phonetic;
                } else if (n == u"c"_s) {
                    // The cell is built when c closes.
                    inCell = false;
                    finishCell();
                }
            });
    });
    if (!found) {
        refuse(m_path, u"the part of sheet "_s + QString::number(index + 1) + u" is missing"_s);
    }
    return sheet;
}

// ---------------------------------------------------------------------------------------------
// .ods

const QString OdfTable = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0"_s;
// Elements are matched by namespace URI and local name, so whatever prefix the file uses works.
const QString OdfOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0"_s;
const QString OdfText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"_s;
const QString OdfCalcExt = u"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"_s;

//! content.xml holds every sheet. Opening reads only the names of the sheets; a sheet's cells
//! are read when the sheet is asked for, and the cells of the other sheets are passed over.
class OdsReader : public WorkbookReader
{
public:
    OdsReader(const QString &path, int descriptor, WorkbookBudget &budget, QStringList &sheetNames)
        : m_path(path), m_budget(budget), m_zip(path, descriptor, budget.limits())
    {
        // parse(-1) collects only the sheet names, since no table's position equals −1.
        parse(-1);
        sheetNames = m_names;
    }

    //! The sheet takes the name content.xml gives it, which is the name listed.
    std::unique_ptr<Workbook::Sheet> readSheet(int index, const QString & /*name*/) override
    {
        // Every call parses content.xml anew. The sheet is moved out, so m_result is empty
        // afterwards. An index with no matching table leaves it empty, and the file is refused.
        parse(index);
        if (!m_result) {
            refuse(m_path, u"it has no sheet "_s + QString::number(index + 1));
        }
        return std::move(m_result);
    }

private:
    //! Reads content.xml, keeping the cells of the sheet at the position (from 0) and the names
    //! of all sheets.
    void parse(int sheetIndex)
    {
        // All reading state is reset, because the same reader parses content.xml again for each
        // sheet.
        m_target = sheetIndex;
        m_names.clear();
        m_result.reset();
        m_sheet = nullptr;
        m_tableDepth = 0;
        m_skipDepth = 0;
        m_inCell = false;
        XmlWalker walker(m_path);
        if (!m_zip.parse(u"content.xml"_s, [&](QXmlStreamReader &xml, bool) {
                walker.pump(
                    xml, [&](QXmlStreamReader &x) { start(x); }, [&](QXmlStreamReader &x) { end(x); });
            })) {
            refuse(m_path, u"it has no content part"_s);
        }
    }
    void start(QXmlStreamReader &x);
    void end(QXmlStreamReader &x);
    void finishCell();
    void finishRow();
    //! Adds to the text of the current cell; a few bytes of XML may stand for many blanks, so
    //! the text is capped.
    void addText(QStringView text)
    {
        m_budget.checkCellText(m_text.size() + text.size());
        m_text += text;
    }

    QString m_path;
    WorkbookBudget &m_budget;
    ZipArchive m_zip;
    // Position, from 0, of the sheet whose cells are kept; −1 keeps none.
    int m_target = -1;
    QStringList m_names;
    std::unique_ptr<Workbook::Sheet> m_result;
    Workbook::Sheet *m_sheet = nullptr; // the sheet being read; null while other sheets pass
    int m_tableDepth = 0;               // 1 inside a sheet; more inside a table nested in one of its cells
    qint64 m_row = 0;                   // row number of the row being read
    // How many times the current row repeats, from 1 to MaxRow.
    qint64 m_rowRepeat = 1;
    qint64 m_column = 0; // column of the cell being read
    // How many columns the current cell covers, from 1 to MaxColumn.
    qint64 m_columnRepeat = 1;
    bool m_inCell = false;
    // Paragraphs met in the current cell; each one after the first is preceded by a newline.
    int m_paragraphs = 0;
    int m_skipDepth = 0; // inside an annotation, whose text is no cell content
    Workbook::Cell m_cell;
    QString m_text;
    QVector<Workbook::Cell> m_rowCells; // cells of the current row, by column - 1, for repeated rows
    // The column of each entry of m_rowCells, at the same position.
    QVector<qint64> m_rowColumns;
};

void OdsReader::start(QXmlStreamReader &x)
{
    // Every start inside an annotation deepens the skip, so the matching end tags bring it back to
    // 0 exactly at the annotation's own end.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    const QStringView ns = x.namespaceUri();
    const QStringView n = x.name();
    if (ns == OdfTable && n == u"table"_s) {
        // A table inside a cell is part of that cell's content, not a sheet of its own.
        if (m_tableDepth++ > 0) {
            return;
        }
        const QString name = x.attributes().value(OdfTable, u"name"_s).toString();
        // m_names holds one name per table met so far, so its size is this table's position: the
        // third table meets a size of 2.
        if (int(m_names.size()) == m_target) {
            m_result = SheetBuilder::make(name, m_path, m_budget);
            m_sheet = m_result.get();
            m_row = 0;
        }
        m_names << name;
        return;
    }
    if (m_sheet == nullptr) {
        return;
    }
    if (m_tableDepth == 1 && ns == OdfTable && n == u"table-row"_s) {
        const QXmlStreamAttributes a = x.attributes();
        bool ok = false;
        m_rowRepeat = a.value(OdfTable, u"number-rows-repeated"_s).toLongLong(&ok);
        // Past the last row of any sheet a repeat only says "to the end"; the counts stay small.
        m_rowRepeat = ok ? std::clamp<qint64>(m_rowRepeat, 1, MaxRow) : 1;
        // The row number advances at the row's start; finishRow adds the repeats.
        ++m_row;
        m_column = 0;
        m_rowCells.clear();
        m_rowColumns.clear();
    } else if (m_tableDepth == 1 && ns == OdfTable && (n == u"table-cell"_s || n == u"covered-table-cell"_s)) {
        const QXmlStreamAttributes a = x.attributes();
        bool ok = false;
        m_columnRepeat = a.value(OdfTable, u"number-columns-repeated"_s).toLongLong(&ok);
        // Columns are clamped the same way, from 1 to MaxColumn.
        m_columnRepeat = ok ? std::clamp<qint64>(m_columnRepeat, 1, MaxColumn) : 1;
        ++m_column;
        m_inCell = true;
        m_paragraphs = 0;
        m_text.clear();
        m_cell = Workbook::Cell();
        const QString type = a.value(OdfOffice, u"value-type"_s).toString();
        // The calcext error flag wins over the office value type; the error's text comes from the
        // paragraphs.
        if (a.value(OdfCalcExt, u"value-type"_s) == u"error"_s) {
            m_cell.error = true;
            m_cell.value = QString(); // the text follows in the paragraphs
        } else if (type == u"float"_s || type == u"percentage"_s || type == u"currency"_s) {
            bool numOk = false;
            const QStringView digits = a.value(OdfOffice, u"value"_s);
            const double v = digits.toDouble(&numOk);
            // A number that cannot be read leaves the cell without a value.
            if (numOk) {
                m_cell.value = v;
                if (fHasMoreDigitsThanADouble(digits)) {
                    m_budget.addText(digits.size());
                    m_cell.digits = digits.trimmed().toString();
                }
            }
        } else if (type == u"date"_s) {
            m_cell.value = odfDateValue(a.value(OdfOffice, u"date-value"_s).toString());
        } else if (type == u"time"_s) {
            double seconds = 0;
            if (parseOdfDuration(a.value(OdfOffice, u"time-value"_s).toString(), seconds)) {
                // The duration becomes a fraction of a day: PT12H gives 43200 / 86400 = 0.5.
                m_cell.value = dateFromSerial(seconds / 86400.0, DateSystem::Plain);
            }
        } else if (type == u"boolean"_s) {
            m_cell.value = a.value(OdfOffice, u"boolean-value"_s) == u"true"_s;
        } else if (type == u"string"_s) {
            // A string-value attribute replaces the paragraph text. Otherwise an empty text marks
            // the cell as one that finishCell fills from m_text.
            if (a.hasAttribute(OdfOffice, u"string-value"_s)) {
                const QString value = a.value(OdfOffice, u"string-value"_s).toString();
                m_budget.checkCellText(value.size());
                m_cell.value = value;
            } else {
                m_cell.value = QString(); // the text follows in the paragraphs
            }
        }
    } else if (m_inCell && ns == OdfOffice && n == u"annotation"_s) {
        // The annotation's own start counts as the first level.
        m_skipDepth = 1;
    } else if (m_inCell && ns == OdfText) {
        const QXmlStreamAttributes a = x.attributes();
        if (n == u"p"_s || n == u"h"_s) {
            // Paragraphs after the first start on a new line, so "a" and "b" in two paragraphs
            // give "a\nb".
            if (m_paragraphs++ > 0) {
                addText(u"\n");
            }
        } else if (n == u"s"_s) {
            bool ok = false;
            const qint64 c = a.value(OdfText, u"c"_s).toLongLong(&ok);
            // c gives the number of spaces, at least 1 and at most 1000: c="5000" gives 1000.
            addText(QString(int(std::clamp<qint64>(ok ? c : 1, 1, 1000)), u' '));
        } else if (n == u"tab"_s) {
            addText(u"\t");
        } else if (n == u"line-break"_s) {
            addText(u"\n");
        }
    }
}

void OdsReader::end(QXmlStreamReader &x)
{
    if (x.tokenType() == QXmlStreamReader::Characters) {
        // Character text goes to the current cell unless it lies inside an annotation.
        if (m_inCell && m_skipDepth == 0) {
            addText(x.text());
        }
        return;
    }
    if (m_skipDepth > 0) {
        // Inside an annotation, each end undoes one level only.
        --m_skipDepth;
        return;
    }
    const QStringView ns = x.namespaceUri();
    const QStringView n = x.name();
    if (ns != OdfTable) {
        return;
    }
    if (n == u"table"_s) {
        // Only the end of a sheet's own table ends it; the end of a table nested in a cell just
        // lowers the depth. With m_sheet null, the cells of the sheets that follow are passed
        // over.
        if (--m_tableDepth == 0) {
            m_sheet = nullptr;
        }
        return;
    }
    // Rows and cells of other sheets and of nested tables are ignored.
    if (m_sheet == nullptr || m_tableDepth != 1) {
        return;
    }
    if (n == u"table-cell"_s || n == u"covered-table-cell"_s) {
        finishCell();
    } else if (n == u"table-row"_s) {
        finishRow();
    }
}

void OdsReader::finishRow()
{
    // A repeated row with content is written out as often as it repeats; empty ones only move on.
    const qint64 first = m_row;
    // A row 3 repeated 4 times with content writes rows 3 to 6 and leaves m_row at 6, so the next
    // row starts at 7.
    const qint64 last = m_row + m_rowRepeat - 1;
    if (!m_rowCells.isEmpty()) {
        if (last > MaxRow) {
            refuse(m_path, u"the sheet "_s + m_sheet->name() + u" has more rows than allowed"_s);
        }
        // Refused before a cell is made: a few bytes may repeat a row millions of times.
        SheetBuilder::reserve(*m_sheet, m_rowRepeat * m_rowCells.size());
        for (qint64 r = first; r <= last; ++r) {
            for (qsizetype i = 0; i < m_rowCells.size(); ++i) {
                SheetBuilder::put(*m_sheet, int(r), int(m_rowColumns.at(i)), m_rowCells.at(i));
            }
        }
    }
    // Rows without content only move the counter, which is capped at MaxRow + 1, so empty repeats
    // cannot push it further.
    m_row = std::min<qint64>(last, qint64(MaxRow) + 1);
}

void OdsReader::finishCell()
{
    m_inCell = false;
    // A string cell that is still empty takes the paragraph text.
    Workbook::Cell cell = m_cell;
    if (cell.value.typeId() == QMetaType::QString && cell.value.toString().isEmpty()) {
        cell.value = m_text;
    }
    const qint64 firstColumn = m_column;
    // m_column moves past all repeats even when the cell is empty, so the next cell lands in the
    // right column: a cell at column 2 repeated 3 times fills 2 to 4, and the next cell is column
    // 5.
    m_column += m_columnRepeat - 1;
    // An empty text cell is dropped unless it is an error cell, and only the cells kept are
    // checked against the column limit.
    if (cell.isEmpty() ||
        (cell.value.typeId() == QMetaType::QString && cell.value.toString().isEmpty() && !cell.error)) {
        return;
    }
    if (m_column > MaxColumn) {
        refuse(m_path, u"the sheet "_s + m_sheet->name() + u" has more columns than allowed"_s);
    }
    // Room for every repeat is reserved before any copy is appended.
    SheetBuilder::reserve(*m_sheet, m_rowCells.size() + m_columnRepeat);
    if (cell.value.typeId() == QMetaType::QString) {
        // Repeats share the text; it is kept once.
        m_budget.addText(cell.value.toString().size());
    }
    // Each repeated column gets its own copy of the cell, kept for the rows finishRow writes.
    for (qint64 c = firstColumn; c <= m_column; ++c) {
        m_rowCells << cell;
        m_rowColumns << c;
    }
}

} // namespace

std::unique_ptr<WorkbookReader> openZipWorkbook(const QString &path, int descriptor, WorkbookBudget &budget,
                                                QStringList &sheetNames, Workbook::Format &format)
{
    // A first archive only looks at which parts exist, and it is closed at the end of its block;
    // the chosen reader opens its own copy of the descriptor. content.xml makes the file .ods
    // before anything else is looked at. Otherwise one of the two .xlsx parts must be present.
    bool ods = false;
    {
        ZipArchive zip(path, descriptor, budget.limits());
        ods = zip.contains(u"content.xml"_s);
        if (!ods && !zip.contains(u"_rels/.rels"_s) && !zip.contains(u"xl/workbook.xml"_s)) {
            refuse(path, u"the archive is no workbook"_s);
        }
    }
    if (ods) {
        format = Workbook::Format::Ods;
        return std::make_unique<OdsReader>(path, descriptor, budget, sheetNames);
    }
    format = Workbook::Format::Xlsx;
    return std::make_unique<XlsxReader>(path, descriptor, budget, sheetNames);
}

} // namespace kestrova::workbook

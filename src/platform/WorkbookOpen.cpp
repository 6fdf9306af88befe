// Opening a workbook: the readers of each file format fill its sheets as they are asked for.

#include "platform/Errors.h"
#include "platform/Workbook.h"
#include "platform/WorkbookReaders.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kestrova
{

namespace workbook
{

void refuse(const QString &path, const QString &why)
{
    throw Error(ErrorNumber::NotAWorkbook, u"The file "_s + path + u" cannot be read as a workbook: "_s + why);
}

//! A date serial as the value it stands for: a time (serials below 1), a date, or both.
QVariant dateFromSerial(double serial, DateSystem system)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) {
        return serial;
    }
    qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    seconds %= 86400;
    if (days == 0) {
        return QTime(0, 0).addSecs(int(seconds));
    }
    QDate base = system == DateSystem::Excel1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (system == DateSystem::Excel1900 && days < 61) {
        base = base.addDays(1);
    }
    const QDate date = base.addDays(days);
    if (seconds == 0) {
        return date;
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

} // namespace workbook

using namespace workbook;

// ---------------------------------------------------------------------------------------------
// .xls

namespace
{

class XlsReader : public WorkbookReader
{
public:
    XlsReader(const QString &path, const Workbook::Limits &limits, QStringList &sheetNames)
        : m_path(path), m_limits(limits)
    {
        check(freexl_open(QFile::encodeName(path).constData(), &m_handle));
        unsigned int info = 0;
        check(freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info));
        if (info == FREEXL_BIFF_OBFUSCATED) {
            refuse(m_path, u"it is protected by a password"_s);
        }
        unsigned int count = 0;
        check(freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count));
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            check(freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name));
            sheetNames << QString::fromUtf8(name != nullptr ? name : "");
        }
    }
    ~XlsReader() override
    {
        if (m_handle != nullptr) {
            freexl_close(m_handle);
        }
    }
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    std::unique_ptr<Workbook::Sheet> readSheet(int index) override
    {
        check(freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)));
        const char *name = nullptr;
        check(freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(index), &name));
        auto sheet = SheetBuilder::make(QString::fromUtf8(name != nullptr ? name : ""), m_limits.maxCells);
        unsigned int rows = 0;
        unsigned short columns = 0;
        check(freexl_worksheet_dimensions(m_handle, &rows, &columns));
        if (rows > unsigned(MaxRow) || columns > MaxColumn) {
            refuse(m_path, u"the sheet "_s + sheet->name() + u" is larger than allowed"_s);
        }
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                check(freexl_get_cell_value(m_handle, r, c, &v));
                Workbook::Cell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.value = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.value = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.value = QString::fromUtf8(v.value.text_value != nullptr ? v.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.value =
                        dateText(v.type, QString::fromUtf8(v.value.text_value != nullptr ? v.value.text_value : ""));
                    break;
                default:
                    break;
                }
                if (cell.value.typeId() == QMetaType::QString && cell.value.toString().isEmpty()) {
                    continue;
                }
                SheetBuilder::put(*sheet, int(r) + 1, int(c) + 1, cell);
            }
        }
        return sheet;
    }

private:
    void check(int result) const
    {
        if (result != FREEXL_OK) {
            refuse(m_path, u"the spreadsheet library gave error "_s + QString::number(result));
        }
    }

    static QVariant dateText(int type, const QString &text)
    {
        if (type == FREEXL_CELL_DATE) {
            const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
            return d.isValid() ? QVariant(d) : QVariant(text);
        }
        if (type == FREEXL_CELL_TIME) {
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
    Workbook::Limits m_limits;
    const void *m_handle = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString &path, const Limits &limits)
{
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        throw Error(ErrorNumber::FileNotFound, u"File not found: "_s + path);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(path, file.errorString());
    }
    if (file.size() > limits.maxFileSize) {
        refuse(path, u"the file is larger than allowed"_s);
    }
    const QByteArray head = file.read(8);
    file.close();

    std::unique_ptr<Workbook> book(new Workbook());
    book->m_path = path;
    book->m_limits = limits;
    if (head.startsWith("PK\x03\x04")) {
        book->m_reader = openZipWorkbook(path, limits, book->m_sheetNames, book->m_format);
    } else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        book->m_format = Format::Xls;
        book->m_reader = std::make_unique<XlsReader>(path, limits, book->m_sheetNames);
    } else {
        refuse(path, u"it is no .xlsx, .ods or .xls workbook"_s);
    }
    book->m_sheets.resize(size_t(book->m_sheetNames.size()));
    return book;
}

QStringList Workbook::sheetNames() const
{
    return m_sheetNames;
}

int Workbook::sheetIndex(const QString &name) const
{
    return int(m_sheetNames.indexOf(name));
}

const Workbook::Sheet &Workbook::sheet(int index)
{
    if (index < 0 || index >= sheetCount()) {
        throw Error(ErrorNumber::SubscriptOutOfRange, u"Subscript out of range"_s);
    }
    std::unique_ptr<Sheet> &slot = m_sheets[size_t(index)];
    if (!slot) {
        slot = m_reader->readSheet(index);
        slot->m_name = m_sheetNames.at(index);
    }
    return *slot;
}

} // namespace kestrova

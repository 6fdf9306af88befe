// Opening a workbook and reading its sheets: the readers of each file kind meet here.

#include "platform/Workbook.h"

#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/WorkbookReaders.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace kestrova
{

namespace workbook
{

void refuse(const QString &path, const QString &why, const QString &detail)
{
    // Every refusal uses the NotAWorkbook error number; only the text and the detail differ.
    throw Error(ErrorNumber::NotAWorkbook, u"The file "_s + path + u" cannot be read as a workbook: "_s + why, detail);
}

//! A date serial as the value it stands for: a time (serials below 1), a date, or both.
QVariant dateFromSerial(double serial, DateSystem system)
{
    // Values that are not finite, negative or above 2958466 come back as the plain double.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) {
        return serial;
    }
    // Rounds to the nearest second first, so 0.99999999 gives 86400 seconds and becomes day 1 at
    // midnight.
    qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    seconds %= 86400;
    // A serial below 1 is a time of day in every date system; 0.25 gives 06:00:00.
    if (days == 0) {
        return QTime(0, 0).addSecs(int(seconds));
    }
    QDate base = system == DateSystem::Excel1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // In the 1900 system, serials below 61 start one day later. Serial 1.5 gives base 1899-12-31
    // plus 1 day, which is 1900-01-01 12:00; serial 61 gives 1899-12-30 plus 61, which is
    // 1900-03-01.
    if (system == DateSystem::Excel1900 && days < 61) {
        base = base.addDays(1);
    }
    const QDate date = base.addDays(days);
    // A whole serial is a plain QDate, not a date-time.
    if (seconds == 0) {
        return date;
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

} // namespace workbook

using namespace workbook;

namespace
{

[[noreturn]] void refuseSheetCells(const QString &path, const QString &sheet, qint64 cap)
{
    refuse(path, u"the sheet "_s + sheet + u" holds more than "_s + QString::number(cap) +
                     u" cells, the limit of cells in one sheet"_s);
}

[[noreturn]] void refuseWorkbookCells(const QString &path, qint64 cap)
{
    refuse(path,
           u"the workbook holds more than "_s + QString::number(cap) + u" cells, the limit of cells in one workbook"_s);
}

} // namespace

void WorkbookBudget::addCell()
{
    // The check comes before the increment, so at most maxWorkbookCells cells are counted; the
    // call after that throws.
    if (m_cells >= m_limits.maxWorkbookCells) {
        refuseWorkbookCells(m_path, m_limits.maxWorkbookCells);
    }
    ++m_cells;
}

void WorkbookBudget::reserveCells(qint64 cells) const
{
    // Only checks; nothing is recorded until addCell runs for each cell.
    if (m_cells + cells > m_limits.maxWorkbookCells) {
        refuseWorkbookCells(m_path, m_limits.maxWorkbookCells);
    }
}

void WorkbookBudget::checkCellText(qsizetype characters) const
{
    if (characters > m_limits.maxCellText) {
        refuse(m_path, u"a cell holds more than "_s + QString::number(m_limits.maxCellText) +
                           u" characters, the limit of text in one cell"_s);
    }
}

void WorkbookBudget::addText(qsizetype characters)
{
    // The cap for one cell is tested before the workbook's total, so a single oversized cell is
    // named as such.
    checkCellText(characters);
    if (m_text + characters > m_limits.maxWorkbookText) {
        refuse(m_path, u"the workbook holds more than "_s + QString::number(m_limits.maxWorkbookText) +
                           u" characters of text, the limit of text in one workbook"_s);
    }
    m_text += characters;
}

void SheetBuilder::reserve(const Workbook::Sheet &sheet, qint64 cells)
{
    // Checks both caps without recording; put counts each cell as it is stored.
    if (sheet.m_cells.size() + cells > sheet.m_maxCells) {
        refuseSheetCells(sheet.m_path, sheet.m_name, sheet.m_maxCells);
    }
    if (sheet.m_budget != nullptr) {
        sheet.m_budget->reserveCells(cells);
    }
}

void Workbook::Sheet::put(int row, int column, Cell cell)
{
    // Empty cells are never stored, so cellCount and the used range reflect only cells with
    // values.
    if (cell.isEmpty()) {
        return;
    }
    // Writing a cell that already exists replaces it without counting it again against either cap.
    if (!m_cells.contains(key(row, column))) {
        if (m_cells.size() >= m_maxCells) {
            refuseSheetCells(m_path, m_name, m_maxCells);
        }
        if (m_budget != nullptr) {
            m_budget->addCell();
        }
    }
    m_cells.emplace(key(row, column), std::move(cell));
    // The used range only grows; it is the largest row and column ever put.
    m_rowCount = std::max(m_rowCount, row);
    m_columnCount = std::max(m_columnCount, column);
}

// ---------------------------------------------------------------------------------------------
// Workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString &path, const Limits &limits)
{
    auto file = std::make_unique<QFile>(path);
    // A refusal text from openRegularFile means the path was refused as a file; otherwise a
    // missing path is told apart from a file that would not open.
    if (QString refusal; !openRegularFile(*file, &refusal)) {
        if (!refusal.isEmpty()) {
            throw Error(ErrorNumber::PathFileAccess, refusal);
        }
        if (!QFileInfo::exists(path)) {
            throw Error(ErrorNumber::FileNotFound, u"File not found: "_s + path);
        }
        refuse(path, file->errorString());
    }
    // The size is checked before any byte is read.
    if (file->size() > limits.maxFileSize) {
        refuse(path, u"the file is larger than allowed"_s);
    }
    // Only the first 8 bytes decide the format; seeking back lets the readers start at offset 0.
    const QByteArray head = file->read(8);
    file->seek(0);

    std::unique_ptr<Workbook> book(new Workbook());
    book->m_path = path;
    book->m_limits = limits;
    book->m_budget = std::make_unique<WorkbookBudget>(path, limits);
    // Dispatch goes by the file's opening bytes and never by its name; a head matching neither
    // signature is refused.
    if (head.startsWith("PK\x03\x04")) {
        book->m_reader = openZipWorkbook(path, file->handle(), *book->m_budget, book->m_sheetNames, book->m_format);
    } else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        book->m_format = Format::Xls;
        checkCompoundFile(path, *file);
        book->m_reader = openXlsWorkbook(path, file->handle(), *book->m_budget, book->m_sheetNames);
    } else {
        refuse(path, u"it is no .xlsx, .ods or .xls workbook"_s);
    }
    // The QFile is kept because the readers use its descriptor, which must stay open as long as
    // the workbook lives.
    book->m_file = std::move(file);
    // One empty slot per sheet name; each sheet is read only when first asked for.
    book->m_sheets.resize(size_t(book->m_sheetNames.size()));
    return book;
}

const Workbook::Sheet &Workbook::sheet(int index)
{
    if (index < 0 || index >= sheetCount()) {
        throw Error(ErrorNumber::SubscriptOutOfRange, u"Subscript out of range"_s);
    }
    std::unique_ptr<Sheet> &slot = m_sheets[size_t(index)];
    // If readSheet throws, the slot stays empty, so a later call reads the sheet again.
    if (!slot) {
        slot = m_reader->readSheet(index, m_sheetNames.at(index));
    }
    return *slot;
}

} // namespace kestrova

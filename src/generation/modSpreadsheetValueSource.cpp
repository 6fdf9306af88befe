#include "generation/modSpreadsheetValueSource.h"

#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "platform/Workbook.h"
#include "shell/modKestrova.h"

namespace kestrova::modSpreadsheetValueSource
{

using namespace Qt::StringLiterals;
using namespace modValueSources;

namespace
{

//! The sheet a source reads, kept for the rest of its table rule so that a value costs a lookup.
class SheetData : public SourceData
{
public:
    std::unique_ptr<Workbook> book;
    const Workbook::Sheet *sheet = nullptr;
};

QString cellText(const Workbook::Sheet &sheet, long row, long column)
{
    if (row < 1 || column < 1 || row > sheet.rowCount() || column > sheet.columnCount()) {
        return {};
    }
    const Workbook::Cell &cell = sheet.cell(int(row), int(column));
    if (cell.error) {
        // An error value has no text form.
        throw GenerationError(ErrorNumber::TypeMismatch, u"Type mismatch"_s);
    }
    // A number cell keeps all its digits: its regional text would give only fifteen of them.
    if (cell.value.typeId() == QMetaType::Double) {
        if (std::optional<QString> digits = sourceNumberText(cell.value.toDouble(), cell.digits)) {
            return *digits;
        }
    }
    return regionalText(cell.value);
}

//! Opens the workbook and its sheet; null after a failure that has been reported.
std::unique_ptr<SheetData> openSheet(const ValueSourceSettings &settings)
{
    auto data = std::make_unique<SheetData>();
    const QString cannotOpen = u"Cannot open the Input Value Excel Spreadsheet: "_s + settings.nameAndPath;
    try {
        data->book = Workbook::open(settings.nameAndPath);
        if (data->book->sheetCount() == 0) {
            showSourceMessage(cannotOpen);
            return nullptr;
        }
        data->sheet = &data->book->sheet(fSheetToRead(*data->book, settings.sheet));
    } catch (const Error &e) {
        showSourceMessage(CannotOpenMessage(settings.nameAndPath, e));
        return nullptr;
    }
    return data;
}

//! Cells from the start down (or right) while they differ from the end marker, at most to the
//! last one of the range. Past the sheet's used range every cell is empty, so a marker that is
//! not found ends the count there rather than at a far end of the range.
long countToMarker(const Workbook::Sheet &sheet, long start, long last, const QString &marker, bool down, long fixed)
{
    const long used = down ? sheet.rowCount() : sheet.columnCount();
    auto text = [&](long p) { return down ? cellText(sheet, p, fixed) : cellText(sheet, fixed, p); };
    long count = 0;
    for (long position = start; position <= last && text(position) != marker; ++position) {
        if (position > used) {
            break;
        }
        ++count;
    }
    return count;
}

} // namespace

QString CannotOpenMessage(const QString &path, const Error &e)
{
    const QString cannotOpen = u"Cannot open the Input Value Excel Spreadsheet: "_s + path;
    return e.number() == ErrorNumber::FileNotFound ? cannotOpen : cannotOpen + u"\r\r"_s + e.description();
}

int fSheetToRead(const Workbook &book, const QString &sheet)
{
    const QStringList names = book.sheetNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(sheet, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return 0;
}

bool fGetSpreadsheetValue(QString &value)
{
    const ValueSourceSettings &settings = currentSettings();
    const long startRow = settings.startFromRow;
    const long startColumn = settings.startFromColumn;
    if (startRow < 1 || startColumn < 1) {
        showSourceMessage(u"The value source's first row and column (Start from Row, Start from Column) must be 1 "
                          u"or more."_s);
        return false;
    }

    auto *data = static_cast<SheetData *>(sourceData());
    if (data == nullptr) {
        std::unique_ptr<SheetData> opened = openSheet(settings);
        if (!opened) {
            return false;
        }
        data = opened.get();
        setSourceData(std::move(opened));
        if (firstRowOfRule()) {
            const Workbook::Sheet &sheet = *data->sheet;
            setTotalRows(countToMarker(sheet, startRow, settings.endAtRow, settings.rowEndCell, true, startColumn));
            setTotalColumns(
                countToMarker(sheet, startColumn, settings.endAtColumn, settings.columnEndCell, false, startRow));
        }
    }
    const long rowCount = totalRows();
    const long columnCount = totalColumns();
    const long endRow = settings.endAtRow >= rowCount + startRow ? rowCount + startRow - 1 : settings.endAtRow;
    const long endColumn =
        settings.endAtColumn >= columnCount + startColumn ? columnCount + startColumn - 1 : settings.endAtColumn;

    // An empty block has no value to give; read on, its ends would fall before its start and the
    // sequential read would step across columns without end.
    if (endRow < startRow || endColumn < startColumn) {
        modKestrova::gEndOfValues = u"EOF"_s;
        return false;
    }

    long row = 0;
    long column = 0;
    if (settings.randomOrder()) {
        row = fRandomBetween(startRow, endRow);
        column = fRandomBetween(startColumn, endColumn);
    } else {
        NextSourceCell(column, startColumn, endColumn, row, startRow, endRow);
        if (row == -1) {
            modKestrova::gEndOfValues = u"EOF"_s;
            return false;
        }
    }
    value = cellText(*data->sheet, row, column);
    holdValueRead(value);
    return true;
}

} // namespace kestrova::modSpreadsheetValueSource

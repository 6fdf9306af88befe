#pragma once

// What the workbook readers of each file format share; not for use outside Workbook*.cpp.

#include "platform/Workbook.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace kestrova
{

//! Reads the sheets of one file format.
class WorkbookReader
{
public:
    virtual ~WorkbookReader() = default;
    //! Reads the sheet at the position (from 0), made under its name from the start so that
    //! a refusal while it is read can name it.
    virtual std::unique_ptr<Workbook::Sheet> readSheet(int index, const QString &name) = 0;
};

//! Gives the readers the right to fill a sheet.
class SheetBuilder
{
public:
    static std::unique_ptr<Workbook::Sheet> make(const QString &name, const QString &path, WorkbookBudget &budget)
    {
        auto sheet = std::make_unique<Workbook::Sheet>();
        sheet->m_name = name;
        sheet->m_path = path;
        sheet->m_budget = &budget;
        sheet->m_maxCells = budget.limits().maxCells;
        return sheet;
    }
    //! Refuses, before they are made, more cells than the sheet and the workbook may still take.
    static void reserve(const Workbook::Sheet &sheet, qint64 cells);
    static void put(Workbook::Sheet &sheet, int row, int column, Workbook::Cell cell)
    {
        sheet.put(row, column, std::move(cell));
    }
};

namespace workbook
{

constexpr int MaxRow = 1 << 24;    // the most rows any spreadsheet program keeps
constexpr int MaxColumn = 1 << 14; // column XFD

//! Throws the error of a file that cannot be read as a workbook, saying why; detail is for
//! whoever looks further (a library's own error number).
[[noreturn]] void refuse(const QString &path, const QString &why, const QString &detail = {});

//! How a workbook counts its date serials.
enum class DateSystem {
    Excel1900, //!< days from 1899-12-30, with a 29 February 1900 that never was before serial 61
    Excel1904, //!< days from 1904-01-01
    Plain,     //!< days from 1899-12-30, no exceptions (ODF)
};

//! A date serial as the value it stands for: a time (serials below 1), a date, or both.
QVariant dateFromSerial(double serial, DateSystem system);

//! The reader of a zip archive that holds an .xlsx or an .ods workbook; format tells which. The
//! archive is read through the open descriptor, which stays open while the reader lives; the
//! path only names the file in messages.
std::unique_ptr<WorkbookReader> openZipWorkbook(const QString &path, int descriptor, WorkbookBudget &budget,
                                                QStringList &sheetNames, Workbook::Format &format);

//! Refuses an .xls whose compound file names sectors or streams that it does not hold.
void checkCompoundFile(const QString &path);
//! As checkCompoundFile, on the file already open.
void checkCompoundFile(const QString &path, QFile &file);

//! The reader of an .xls workbook; its cells are read in a process of its own, which opens the
//! file this process holds open by the descriptor, which stays open while the reader lives.
std::unique_ptr<WorkbookReader> openXlsWorkbook(const QString &path, int descriptor, WorkbookBudget &budget,
                                                QStringList &sheetNames);

} // namespace workbook
} // namespace kestrova

#pragma once

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kestrova
{

class WorkbookReader;

//! Caps on what a file may make us read. The defaults suit any workbook a person keeps.
struct WorkbookLimits {
    qint64 maxFileSize = qint64(256) << 20;  //!< bytes of the file itself
    qint64 maxEntryCount = 10000;            //!< entries of a zip archive
    qint64 maxEntrySize = qint64(256) << 20; //!< uncompressed bytes of one XML part
    qint64 maxTotalSize = qint64(512) << 20; //!< uncompressed bytes read from one archive
    qint64 maxCells = 5'000'000;             //!< non-empty cells kept for one sheet
    qint64 maxStrings = 5'000'000;           //!< shared strings of an .xlsx
};

//! A spreadsheet file read without any spreadsheet application: .xlsx and .ods (zip archives of
//! XML) and .xls (BIFF, through freexl). The kind is told by the file's content, not its name.
//! Workbook files come from anywhere, so every size is capped, no DTD is accepted and every
//! library result is checked; a file that breaks a rule is refused with an Error.
class Workbook
{
public:
    enum class Format { Xlsx, Ods, Xls };

    using Limits = WorkbookLimits;

    //! One cell. An empty cell has an invalid value; otherwise the value is a QString, a double,
    //! a bool, a QDate, a QTime or a QDateTime. An error cell (#DIV/0! ...) holds its error text
    //! with error set.
    struct Cell {
        QVariant value;
        bool error = false;
        bool isEmpty() const { return !value.isValid(); }
    };

    //! One worksheet, read in full. Rows and columns count from 1 (column 1 is A).
    class Sheet
    {
    public:
        const QString &name() const { return m_name; }
        //! The used range: the last row and the last column that hold a non-empty cell (0 when none).
        int rowCount() const { return m_rowCount; }
        int columnCount() const { return m_columnCount; }
        //! The cell at (row, column); an empty cell outside the used range or below 1.
        const Cell &cell(int row, int column) const;
        //! The number of non-empty cells.
        qint64 cellCount() const { return m_cells.size(); }

    private:
        friend class Workbook;
        friend class SheetBuilder;
        static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
        void put(int row, int column, const Cell &cell);

        QString m_name;
        int m_rowCount = 0;
        int m_columnCount = 0;
        QHash<quint64, Cell> m_cells;
        qint64 m_maxCells = 0;
    };

    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    //! Opens a workbook. Throws Error: 53 for a missing file, 1004 for a file that is no workbook
    //! of a known kind or breaks a limit (the description says which).
    static std::unique_ptr<Workbook> open(const QString &path, const Limits &limits = Limits());

    Format format() const { return m_format; }
    const QString &path() const { return m_path; }
    //! The names of the worksheets in their order in the workbook (chart sheets are left out).
    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheetNames.size()); }
    //! Position (from 0) of the sheet with exactly this name (case-sensitive); -1 when none.
    int sheetIndex(const QString &name) const;
    //! The worksheet at a position from 0, read when first asked for and kept. Throws Error.
    const Sheet &sheet(int index);

private:
    Workbook();

    Format m_format = Format::Xlsx;
    QString m_path;
    Limits m_limits;
    QStringList m_sheetNames;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::unique_ptr<WorkbookReader> m_reader;
};

//! A value as text in the machine's regional format, the way a spreadsheet cell or a database
//! field is shown: numbers with the local decimal point and no grouping (at most 15 significant
//! digits), dates in the short date form with a four-digit year, times with seconds, Booleans
//! as True and False; an invalid or null value gives "".
QString regionalText(const QVariant &value, const QLocale &locale = QLocale());

} // namespace kestrova

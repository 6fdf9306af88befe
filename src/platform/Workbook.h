#pragma once

#include <QDateTime>
#include <QFile>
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

// Caps on what a workbook file may make us read or keep. A few hundred bytes of zip and XML can
// stand for millions of cells or a gigabyte of text, so every kind of growth has its own cap, and
// the refusal names the cap that was passed. The defaults suit any workbook a person keeps.
constexpr qint64 MaxWorkbookFileSize = qint64(256) << 20; //!< bytes of the file itself
constexpr qint64 MaxWorkbookEntries = 10000;              //!< entries of a zip archive
constexpr qint64 MaxWorkbookPartSize = qint64(256) << 20; //!< uncompressed bytes of one XML part
constexpr qint64 MaxWorkbookInflated = qint64(512) << 20; //!< uncompressed bytes read from one archive
constexpr qint64 MaxSheetCells = 2'000'000;               //!< non-empty cells kept for one sheet
constexpr qint64 MaxWorkbookCells = 4'000'000;            //!< non-empty cells kept for one workbook
constexpr qint64 MaxWorkbookStrings = 2'000'000;          //!< shared strings of an .xlsx
constexpr qint64 MaxCellText = qint64(1) << 20;           //!< characters of text of one cell
constexpr qint64 MaxWorkbookText = qint64(64) << 20;      //!< characters of text kept for one workbook
constexpr int MaxXlsReaderSeconds = 60;                   //!< time the .xls reader process may take
constexpr int MaxXlsReaderMemoryMb = 1024;                //!< memory the .xls reader process may take

//! The caps in force for one opening; tests lower them to reach them with small files.
struct WorkbookLimits {
    qint64 maxFileSize = MaxWorkbookFileSize;
    qint64 maxEntryCount = MaxWorkbookEntries;
    qint64 maxEntrySize = MaxWorkbookPartSize;
    qint64 maxTotalSize = MaxWorkbookInflated;
    qint64 maxCells = MaxSheetCells;
    qint64 maxWorkbookCells = MaxWorkbookCells;
    qint64 maxStrings = MaxWorkbookStrings;
    qint64 maxCellText = MaxCellText;
    qint64 maxWorkbookText = MaxWorkbookText;
    int xlsReaderSeconds = MaxXlsReaderSeconds;
    int xlsReaderMemoryMb = MaxXlsReaderMemoryMb;
};

//! What one workbook has kept so far, counted against its caps by every reader.
class WorkbookBudget
{
public:
    WorkbookBudget(QString path, const WorkbookLimits &limits) : m_path(std::move(path)), m_limits(limits) {}
    const WorkbookLimits &limits() const { return m_limits; }
    //! One more cell kept; throws when the workbook holds as many as it may.
    void addCell();
    //! Refuses, before they are made, more new cells than the workbook may still take.
    void reserveCells(qint64 cells) const;
    //! Text of one cell (or one shared string) about to be kept; throws past either text cap.
    void addText(qsizetype characters);
    //! Refuses a cell whose text is already longer than one cell may hold; for text that grows.
    void checkCellText(qsizetype characters) const;

private:
    QString m_path;
    WorkbookLimits m_limits;
    qint64 m_cells = 0;
    qint64 m_text = 0;
};

//! A spreadsheet file read without any spreadsheet application: .xlsx and .ods (zip archives of
//! XML) and .xls (BIFF, through freexl in a process of its own). The kind is told by the file's content, not its name.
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
        //! A number cell's own digits as the file writes them, kept only when they are more than
        //! the double gives back.
        QString digits;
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
        void put(int row, int column, Cell cell);

        QString m_name;
        QString m_path;
        WorkbookBudget *m_budget = nullptr;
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
    //! The worksheet at a position from 0, read when first asked for and kept. Only that sheet
    //! is read; what every sheet read so far keeps counts against the workbook's caps. Throws Error.
    const Sheet &sheet(int index);

private:
    Workbook();

    Format m_format = Format::Xlsx;
    QString m_path;
    Limits m_limits;
    std::unique_ptr<WorkbookBudget> m_budget;
    QStringList m_sheetNames;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    //! The file as it was opened and checked: the readers read this one, not whatever the path
    //! names later.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<WorkbookReader> m_reader;
};

//! The program that reads .xls files: kestrova-xls-reader beside the running program, else the one
//! that KESTROVA_XLS_READER names (the tests' build puts it elsewhere).
QString xlsReaderProgram();
//! Makes every later reading use this program (empty: the usual one); gives the one before.
QString setXlsReaderProgram(const QString &program);

//! A value as text in the machine's regional format, the way a spreadsheet cell or a database
//! field is shown: numbers with the local decimal point and no grouping (at most 15 significant
//! digits), dates in the short date form with a four-digit year, times with seconds, Booleans
//! as True and False; an invalid or null value gives "".
QString regionalText(const QVariant &value, const QLocale &locale = QLocale());

} // namespace kestrova

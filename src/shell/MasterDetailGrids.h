#pragma once

#include "platform/Database.h"

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QTableView;
class QWidget;

namespace kestrova
{

class RecordsetGrid;
class RecordsetModel;

//! Paints a grid white and lets it take edits, or paints it in the window's colour and disables it.
void paintGrid(QWidget *grid, bool on);
//! Paints a grid in the window's colour, leaving whether it takes the focus alone.
void shadeGrid(QWidget *grid);

//! Two data-bound grids where the current row of the master grid chooses the rows of the detail
//! grid: the detail rows follow the master row, a detail row being typed is written before the
//! master row changes (a refused one keeps the master grid where it was), and a master row that
//! gets its key as it is typed shows its details at once.
class MasterDetailGrids : public QObject
{
    Q_OBJECT

public:
    //! Where the detail rows of a master key come from and where the detail grid stands then.
    struct Detail {
        //! The detail rows of a master key (never asked for key 0).
        std::function<db::Recordset(long key)> read;
        //! The database the detail rows are written to; none for a grid that only reads.
        db::Database *database = nullptr;
        //! The first line of the unexpected error shown when the rows cannot be read.
        QString readError;
        //! The detail row made current after a master move; -1 for none.
        int firstRow = 0;
    };

    //! The grids over both views, keyed by the master's field "Id". The caption above the detail
    //! grid reads captionText followed by the master row's field nameField.
    MasterDetailGrids(QTableView *masterView, RecordsetModel *master, QTableView *detailView, RecordsetModel *detail,
                      QLabel *caption, QString captionText, QString nameField);

    RecordsetGrid *masterGrid() const { return m_masterGrid; }
    RecordsetGrid *detailGrid() const { return m_detailGrid; }

    //! Starts reading detail rows from here (until then the detail grid shows none).
    void setDetail(Detail detail);
    //! The key of the master grid's current row; 0 for none and for a row without a key yet.
    long currentKey() const;
    //! The master key whose detail rows are shown.
    long shownKey() const { return m_shownKey; }

    //! Shows the details of a master row, as a move onto it does.
    void followMaster(int row);
    //! Reads the detail rows of a key again (none for key 0) and stands on the row given, or on
    //! the last row when there are fewer.
    void showDetail(long key, int row);
    //! The caption names the master grid's current row.
    void showCaption();
    //! Writes the master row being typed, for a detail row that needs it stored; false when it
    //! was refused.
    bool writeMaster();
    //! Writes what an open cell editor of either grid holds into its row; false when refused.
    bool commitEdits();
    //! Writes the cell and the rows being typed, the detail's first; false when one was refused.
    bool submitAll();
    //! Lets go of both grids' rows, before the database they come from closes.
    void clear();

signals:
    //! The master grid stands on another row and the detail grid shows its rows.
    void masterRowChanged(int row);
    //! The detail grid was filled again.
    void detailShown();

private:
    RecordsetModel *m_master;
    RecordsetModel *m_detail;
    RecordsetGrid *m_masterGrid;
    RecordsetGrid *m_detailGrid;
    QLabel *m_caption;
    QString m_captionText;
    QString m_nameField;
    Detail m_source;
    long m_shownKey = -1;
    bool m_returning = false;
};

} // namespace kestrova

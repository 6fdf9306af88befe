#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui
{
class frmTSOSelectTables;
}

namespace kestrova
{

//! Chooses the tables of the current scenario's working set: the definition's other tables on
//! the left, the set on the right, tables moved between them by drag and drop. A move adds or
//! deletes the set's row and nothing else.
class frmTSOSelectTables : public QDialog
{
    Q_OBJECT

public:
    explicit frmTSOSelectTables(QWidget *parent = nullptr);
    ~frmTSOSelectTables() override;

    //! The tree a drag started in: "DBS", "TSO", or "" before the first drag.
    const QString &dragSource() const { return m_dragSource; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void cmdToggleName_Click();
    void cmdSortDBSAsc_Click();
    void cmdSortDBSDesc_Click();
    void cmdSortTSOAsc_Click();
    void cmdSortTSODesc_Click();
    void cmdClose_Click();

private:
    void Form_Load();
    void TListTSO_OLEDragDrop();
    void TListDBS_OLEDragDrop();
    //! Moves the selected table nodes of one tree to the other, writing or deleting each
    //! node's set row in one transaction.
    void moveSelectedTables(QTreeWidget *from, QTreeWidget *to, bool intoSet);
    QTreeWidget *treeAt(const QPoint &globalPos) const;
    QTreeWidgetItem *root(QTreeWidget *tree) const;

    std::unique_ptr<Ui::frmTSOSelectTables> ui;
    QString m_dragSource;
    QPoint m_downPoint; //!< where the button went down; (0, 0) when none
    bool m_dragging = false;
};

} // namespace kestrova

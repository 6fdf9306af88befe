#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmDatabaseTree;
}

class QTreeWidgetItem;

namespace kestrova
{

//! The read-only tree of the open definition: the definition, its tables and their columns, with
//! each column's properties in columns of their own. The tree can be printed.
class frmDatabaseTree : public QDialog
{
    Q_OBJECT

public:
    //! Item data of the root and table items: the definition's and the table's Id.
    static constexpr int IdRole = Qt::UserRole;
    //! Item data of a column row: its text as the tree holds it, fields separated by "^".
    static constexpr int RowTextRole = Qt::UserRole + 1;
    //! Item data of a table item: the headings of its column rows.
    static constexpr int HeadingsRole = Qt::UserRole + 2;

    explicit frmDatabaseTree(QWidget *parent = nullptr);
    ~frmDatabaseTree() override;

private slots:
    void cmdPrint_Click();
    void cmdCancel_Click();
    void TList1_CurrentChanged(QTreeWidgetItem *current);
    void TList1_Expand(QTreeWidgetItem *item);

private:
    void Form_Load();
    //! The headings of a table's rows over the list's columns; blank ones for no table.
    void showHeadings(const QTreeWidgetItem *table);

    std::unique_ptr<Ui::frmDatabaseTree> ui;
};

} // namespace kestrova

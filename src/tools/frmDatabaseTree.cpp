#include "tools/frmDatabaseTree.h"
#include "ui_frmDatabaseTree.h"

#include "shell/FormToolkit.h"

#include "platform/UiService.h"
#include "shell/modKestrova.h"
#include "tools/SchemaTree.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

frmDatabaseTree::frmDatabaseTree(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmDatabaseTree>())
{
    ui->setupUi(this);
    ui->cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connectGuarded(ui->cmdPrint, &QPushButton::clicked, this, &frmDatabaseTree::cmdPrint_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmDatabaseTree::cmdCancel_Click);
    connectGuarded(ui->TList1, &QTreeWidget::currentItemChanged, this, &frmDatabaseTree::TList1_CurrentChanged);
    connectGuarded(ui->TList1, &QTreeWidget::itemExpanded, this, &frmDatabaseTree::TList1_Expand);
    Form_Load();
}

frmDatabaseTree::~frmDatabaseTree() = default;

void frmDatabaseTree::Form_Load()
{
    const schemaTree::Tree tree = schemaTree::BuildTree(gDBSId, gDBSName);
    const QIcon topIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon tableIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    int columnCount = 1;

    ui->TList1->setUpdatesEnabled(false);
    auto *root = new QTreeWidgetItem(ui->TList1, QStringList{tree.rootText});
    root->setData(0, IdRole, QVariant(static_cast<qlonglong>(tree.rootId)));
    root->setIcon(0, topIcon);
    for (const auto &table : tree.tables) {
        auto *tableItem = new QTreeWidgetItem(root, QStringList{table.text});
        tableItem->setData(0, IdRole, QVariant(static_cast<qlonglong>(table.id)));
        tableItem->setData(0, HeadingsRole, table.headings);
        tableItem->setIcon(0, tableIcon);
        for (const QString &row : table.rows) {
            // The row text ends with "^": the last field is followed by nothing.
            const QStringList fields = row.chopped(1).split(u'^');
            auto *rowItem = new QTreeWidgetItem(tableItem, fields);
            rowItem->setData(0, RowTextRole, row);
            columnCount = std::max(columnCount, int(fields.size()));
        }
        tableItem->setExpanded(false);
    }
    root->setExpanded(true);
    ui->TList1->setColumnCount(columnCount);
    // No headings until a table's rows are in hand, not the numbers of the columns either.
    ui->TList1->setHeaderLabels(QStringList(columnCount, QString()));
    ui->TList1->resizeColumnToContents(0);
    ui->TList1->setUpdatesEnabled(true);
}

void frmDatabaseTree::TList1_CurrentChanged(QTreeWidgetItem *current)
{
    // The headings belong to a table's column rows: show those of the table in hand.
    QTreeWidgetItem *table = current;
    while (table != nullptr && table->data(0, HeadingsRole).isNull()) {
        table = table->parent();
    }
    showHeadings(table);
}

void frmDatabaseTree::TList1_Expand(QTreeWidgetItem *item)
{
    // A table's rows come into view with their headings; the definition's item has none to show.
    if (!item->data(0, HeadingsRole).isNull()) {
        showHeadings(item);
    }
    // The names of the rows just shown are read whole.
    ui->TList1->resizeColumnToContents(0);
}

void frmDatabaseTree::showHeadings(const QTreeWidgetItem *table)
{
    QStringList headings = table != nullptr ? table->data(0, HeadingsRole).toStringList() : QStringList();
    // A column without a heading shows none rather than its number.
    while (headings.size() < ui->TList1->columnCount()) {
        headings << QString();
    }
    ui->TList1->setHeaderLabels(headings);
    // Each heading reads whole.
    QHeaderView *header = ui->TList1->header();
    for (int i = 1; i < header->count(); ++i) {
        header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
    }
}

void frmDatabaseTree::cmdPrint_Click()
{
    ui->cmdPrint->setEnabled(false);
    QStringList lines;
    // Every item in list order, collapsed ones too.
    for (QTreeWidgetItemIterator it(ui->TList1); *it != nullptr; ++it) {
        int level = 0;
        for (QTreeWidgetItem *parent = (*it)->parent(); parent != nullptr; parent = parent->parent()) {
            ++level;
        }
        const QVariant row = (*it)->data(0, RowTextRole);
        lines << schemaTree::PrintLine(row.isNull() ? (*it)->text(0) : row.toString(), level);
    }
    try {
        kestrova::ui().printDocument(PrintJob{windowTitle(), QString(), lines.join(u'\n')});
    } catch (const std::exception &e) {
        ui->cmdPrint->setEnabled(true);
        const auto *error = dynamic_cast<const Error *>(&e);
        const long number = error != nullptr ? error->number() : 0;
        const QString description = error != nullptr ? error->description() : QString::fromUtf8(e.what());
        kestrova::ui().msgBox(u"Unable to print.\n"_s + description + u"\nReturn code: "_s +
                                  (number >= 0 ? u" "_s : QString()) + QString::number(number),
                              MsgButtons::OKCancel, MsgIcon::Exclamation, u"Kestrova - Print"_s);
        return;
    }
    ui->cmdPrint->setEnabled(true);
}

void frmDatabaseTree::cmdCancel_Click()
{
    reject();
}

} // namespace kestrova

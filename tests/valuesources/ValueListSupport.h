#pragma once

#include "Controls.h"
#include "TestSupport.h"

#include "platform/RecordsetModel.h"
#include "shell/modKestrova.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <optional>

namespace kestrova::test
{

//! A program folder whose values database holds three categories and two conversion codes, one
//! of each read by a value source of the repository:
//!
//! - category 1 "Colours" (C, T): values 1 red, 2 green, 3 blue;
//! - category 2 "Counts" (I, T): values 1 "1", 2 "2"; read by a value source;
//! - category 7 "Permits" (C, C): value 1 "ok", which depends on Colours' value 2;
//! - conversion code 1 "Countries" with the pairs NL and BE; code 2 "Units", read by a value
//!   source, with one pair.
//!
//! The repository stays open while the fixture lives, as an operation of the caller would.
class ValueListFixture : public RepositoryFixture
{
public:
    ValueListFixture()
    {
        if (!RepositoryFixture::isValid()) {
            return;
        }
        m_repository.emplace();
        {
            modKestrova::ValuesScope values;
            db::Database &v = values.db();
            v.execute(QStringLiteral("INSERT INTO [Category] VALUES (1, 'Colours', 'C', 'T'), (2, 'Counts', 'I', "
                                     "'T'), (7, 'Permits', 'C', 'C')"));
            v.execute(QStringLiteral("INSERT INTO [Value] VALUES (1, 'red', 1, 1, 0, 0), (2, 'green', 2, 1, 0, 0), "
                                     "(3, 'blue', 3, 1, 0, 0), (1, '1', 1, 2, 0, 0), (2, '2', 2, 2, 0, 0), "
                                     "(1, 'ok', 1, 7, 1, 2)"));
            v.execute(QStringLiteral("INSERT INTO [Conversion Code] VALUES (1, 'Countries'), (2, 'Units')"));
            v.execute(QStringLiteral("INSERT INTO [Conversion Code Value] VALUES (1, 'NL', 'Netherlands', 1), "
                                     "(2, 'BE', 'Belgium', 1), (1, 'kg', 'kilogram', 2)"));
        }
        m_repository->db().execute(
            QStringLiteral("INSERT INTO [Value Source] ([Type], [FK CAT Id], [FK CNV Id], [FK TCR Id], [FK TTR Id], "
                           "[FK COL Id], [FK TAB Id], [FK DBS Id], [FK TSO Id]) VALUES ('V', 2, 2, 1, 1, 1, 1, 9, 0)"));
        m_valid = true;
    }
    ~ValueListFixture() { m_repository.reset(); }

    bool isValid() const { return m_valid; }

    static qint64 count(const QString &table, const QString &where = QStringLiteral("1 = 1"))
    {
        modKestrova::ValuesScope values;
        return values.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM [") + table + QStringLiteral("] WHERE ") + where)
            .toLongLong();
    }
    static QVariant value(const QString &sql)
    {
        modKestrova::ValuesScope values;
        return values.db().scalar(sql);
    }

private:
    std::optional<modKestrova::RepositoryScope> m_repository;
    bool m_valid = false;
};

//! A grid of a shown dialog, driven as a user drives it.
class GridDriver
{
public:
    GridDriver(QDialog &dialog, const QString &name) : view(dialog.findChild<QTableView *>(name))
    {
        model = view != nullptr ? qobject_cast<RecordsetModel *>(view->model()) : nullptr;
    }

    int column(const QString &caption) const
    {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == caption) {
                return c;
            }
        }
        return -1;
    }
    //! The row whose cell under the caption shows the text; -1 when none.
    int row(const QString &caption, const QString &text) const
    {
        const int c = column(caption);
        for (int r = 0; r < model->dataRowCount(); ++r) {
            if (model->index(r, c).data().toString() == text) {
                return r;
            }
        }
        return -1;
    }
    QString text(int row, const QString &caption) const { return model->index(row, column(caption)).data().toString(); }
    QStringList texts(const QString &caption) const
    {
        QStringList out;
        for (int r = 0; r < model->dataRowCount(); ++r) {
            out << text(r, caption);
        }
        return out;
    }
    void go(int row) const { view->setCurrentIndex(model->index(row, firstShown())); }
    //! Types into a cell as the user does: the cell becomes current, then takes the text.
    bool type(int row, const QString &caption, const QString &text) const
    {
        view->setCurrentIndex(model->index(row, column(caption)));
        return model->setData(model->index(row, column(caption)), text);
    }
    //! Opens the cell's editor and types into it key by key, as the user does; the editor stays
    //! open, so the value is not in the row yet. False when the cell opened no text editor.
    bool typeLeavingTheEditorOpen(int row, const QString &caption, const QString &text) const
    {
        const QModelIndex cell = model->index(row, column(caption));
        view->setCurrentIndex(cell);
        view->setFocus();
        view->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        if (editor == nullptr) {
            return false;
        }
        editor->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else {
            typeKeys(editor, text);
        }
        return true;
    }
    int newRowLine() const { return model->dataRowCount(); }
    void pressDelete(int row) const
    {
        go(row);
        QTest::keyClick(view, Qt::Key_Delete);
    }

    QTableView *view;
    RecordsetModel *model = nullptr;

private:
    int firstShown() const
    {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!view->isColumnHidden(c)) {
                return c;
            }
        }
        return 0;
    }
};

inline void click(QDialog &dialog, const QString &name)
{
    dialog.findChild<QAbstractButton *>(name)->click();
}

} // namespace kestrova::test

#include "platform/RecordsetGrid.h"

#include "platform/RecordsetModel.h"
#include "platform/UiService.h"
#include "platform/WholeValueDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <optional>

namespace kestrova
{

namespace
{

//! A drop-down list for the cells of a choice column; other cells keep the usual editor.
class ChoiceDelegate : public WholeValueDelegate
{
public:
    using WholeValueDelegate::WholeValueDelegate;

    static constexpr const char *ShownProperty = "kestrovaShownValue";

    static QVariant editorValue(QWidget *editor)
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            return box->currentText();
        }
        const QMetaProperty property = editor->metaObject()->userProperty();
        return property.isValid() ? property.read(editor) : QVariant();
    }

    //! Editors open now: while one is, the grid's keys belong to it.
    mutable int openEditors = 0;
    //! The model refused the last value typed: the cell, and what was typed there.
    mutable bool refused = false;
    mutable int refusedRow = -1;
    mutable int refusedColumn = -1;
    mutable QVariant refusedValue;
    //! A key's value is being written.
    bool committing = false;
    //! The editor the view let go of last (it is deleted later).
    mutable QWidget *released = nullptr;
    //! What the editor opened next shows in place of the cell's value: the user's refused text.
    std::optional<QVariant> restore;

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        --openEditors;
        released = editor;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++openEditors;
        const QStringList texts = index.data(RecordsetModel::ChoicesRole).toStringList();
        if (texts.isEmpty()) {
            return WholeValueDelegate::createEditor(parent, option, index);
        }
        auto *box = new QComboBox(parent);
        box->addItems(texts);
        return box;
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(RecordsetModel::ShadedRole).toBool()) {
            option->backgroundBrush = option->palette.window();
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // While a typed value is being written, a refusal puts the row back: the editor keeps
        // what the user typed.
        if (committing) {
            return;
        }
        if (restore) {
            if (auto *box = qobject_cast<QComboBox *>(editor)) {
                box->setCurrentText(restore->toString());
            } else if (const QMetaProperty property = editor->metaObject()->userProperty(); property.isValid()) {
                property.write(editor, *restore);
            }
            return;
        }
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // A value the list lacks shows no choice, so that a choice the user makes is written.
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
        // What the editor shows of the cell, in its own form (a spin box rounds): leaving it so
        // writes nothing.
        editor->setProperty(ShownProperty, editorValue(editor));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QVariant typed = editorValue(editor);
        const QVariant shown = editor->property(ShownProperty);
        if (shown.isValid() && shown == typed) {
            refused = false;
            return;
        }
        refused = !model->setData(index, typed);
        if (refused) {
            refusedRow = index.row();
            refusedColumn = index.column();
            refusedValue = typed;
        }
    }

protected:
    //! Tab, Enter and Esc as the grid wants them: a value the model refuses keeps its editor open
    //! with what the user typed, so the cursor and the focus stay on that cell; Esc leaves the
    //! cell without writing it.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        // The message box of a refusal takes the focus from the editor while its value is being
        // written: that is no leaving of the cell, so it neither writes again nor closes it.
        if (committing && event->type() == QEvent::FocusOut) {
            return false;
        }
        if (editor == nullptr || event->type() != QEvent::KeyPress) {
            return QStyledItemDelegate::eventFilter(object, event);
        }
        const int key = static_cast<QKeyEvent *>(event)->key();
        EndEditHint hint = NoHint;
        switch (key) {
        case Qt::Key_Tab:
            hint = EditNextItem;
            break;
        case Qt::Key_Backtab:
            hint = EditPreviousItem;
            break;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            hint = SubmitModelCache;
            break;
        default:
            return QStyledItemDelegate::eventFilter(object, event);
        }
        QPointer<QWidget> guard(editor);
        if (!commit(editor, hint)) {
            // The message box took the focus while it was shown: give it back once it is gone. A
            // refused first value of a new row takes its row with it, and the editor: the cell
            // opens again with what the user typed.
            auto *view = qobject_cast<QAbstractItemView *>(parent());
            QTimer::singleShot(0, view, [view, guard, row = refusedRow, column = refusedColumn, typed = refusedValue] {
                view->activateWindow();
                auto *delegate = static_cast<ChoiceDelegate *>(view->itemDelegate());
                if (guard && guard != delegate->released) {
                    guard->setFocus(Qt::OtherFocusReason);
                    return;
                }
                const QModelIndex cell = view->model()->index(row, column);
                view->setCurrentIndex(cell);
                view->setFocus(Qt::OtherFocusReason);
                delegate->restore = typed;
                view->edit(cell);
                delegate->restore.reset();
            });
            return true;
        }
        return true;
    }

public:
    //! Writes what the editor holds and closes it with the hint; false when the model refused
    //! the value, and the editor stays open with what the user typed.
    bool commit(QWidget *editor, EndEditHint hint)
    {
        refused = false;
        committing = true;
        QPointer<QWidget> guard(editor);
        emit commitData(editor);
        committing = false;
        if (refused) {
            return false;
        }
        if (guard) {
            emit closeEditor(editor, hint);
        }
        return true;
    }
};

} // namespace

RecordsetGrid::RecordsetGrid(QTableView *view, RecordsetModel *model) : QObject(view), m_view(view), m_model(model)
{
    m_view->setModel(m_model);
    m_delegate = new ChoiceDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->installEventFilter(this);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                currentChanged(current.row(), previous.row());
            });
    applyColumns();
}

void RecordsetGrid::applyColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_view->setColumnHidden(c, !m_model->column(c).visible);
        // A column is never narrower than its caption.
        if (m_model->column(c).visible && header->sectionSize(c) < header->sectionSizeHint(c)) {
            header->resizeSection(c, header->sectionSizeHint(c));
        }
    }
}

void RecordsetGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->setCurrentIndex({});
        emit rowChanged(-1);
        return;
    }
    int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    for (int c = 0; m_view->isColumnHidden(column) && c < m_model->columnCount(); ++c) {
        column = c;
    }
    const QModelIndex before = m_view->currentIndex();
    m_view->setCurrentIndex(m_model->index(row, column));
    if (before == m_view->currentIndex()) {
        emit rowChanged(row);
    }
}

bool RecordsetGrid::commitEdit()
{
    const QModelIndex cell = m_view->currentIndex();
    QWidget *editor = cell.isValid() ? m_view->indexWidget(cell) : nullptr;
    if (editor == nullptr) {
        return true;
    }
    if (static_cast<ChoiceDelegate *>(m_delegate)->commit(editor, QAbstractItemDelegate::NoHint)) {
        return true;
    }
    editor->setFocus(Qt::OtherFocusReason);
    return false;
}

int RecordsetGrid::currentRow() const
{
    return m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
}

void RecordsetGrid::currentChanged(int row, int previous)
{
    if (m_returning) {
        return;
    }
    if (row != previous && previous >= 0 && previous == m_model->pendingRow() && !m_model->submitRow()) {
        // The row could not be written: the user stays on it with what was typed, and the grid
        // takes back the focus that the message box had.
        m_returning = true;
        const QModelIndex back = m_model->index(previous, std::max(m_view->currentIndex().column(), 0));
        m_view->setCurrentIndex(back);
        m_returning = false;
        // The click or key that moved away selects its own row once this returns: the highlight
        // comes back to the row being typed after it.
        QTimer::singleShot(0, m_view, [view = m_view, back = QPersistentModelIndex(back)] {
            if (back.isValid()) {
                view->setCurrentIndex(back);
            }
            view->activateWindow();
            view->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    emit rowChanged(row);
}

bool RecordsetGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<ChoiceDelegate *>(m_delegate)->openEditors == 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete && m_model->isEditable()) {
            const int row = currentRow();
            if (m_model->deleteRow(row)) {
                setCurrentRow(std::min(row, m_model->rowCount() - 1));
            }
            return true;
        }
        if (key == Qt::Key_Escape && m_model->pendingRow() >= 0) {
            // A new row the user typed into goes only when the user says so.
            if (m_model->isPendingNew() && m_model->pendingHasTypedValues() &&
                ui().msgBox(QStringLiteral("Do you want to cancel the new row? What you typed in it will be lost."),
                            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Kestrova")) != MsgAnswer::Yes) {
                m_view->setFocus(Qt::OtherFocusReason);
                return true;
            }
            const int column = std::max(m_view->currentIndex().column(), 0);
            const int row = m_model->pendingRow();
            m_model->cancelRow();
            const int stay = std::min(row, m_model->rowCount() - 1);
            if (stay >= 0) {
                m_view->setCurrentIndex(m_model->index(stay, column));
            }
            emit rowChanged(currentRow());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrova

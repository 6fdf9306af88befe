#include "platform/TypedValueDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>

namespace kestrova
{

namespace
{

//! What the editor showed of the cell when it opened, in its own form (a spin box rounds).
constexpr const char *ShownProperty = "kestrovaShownValue";

} // namespace

QVariant TypedValueDelegate::editorValue(QWidget *editor)
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        return box->currentText();
    }
    const QMetaProperty property = editor->metaObject()->userProperty();
    return property.isValid() ? property.read(editor) : QVariant();
}

QWidget *TypedValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    ++m_openEditors;
    // A cell opened anew, not again after its refusal, starts a new edit: its refusal is new too.
    if (!m_restore) {
        m_said = false;
    }
    return makeEditor(parent, option, index);
}

QWidget *TypedValueDelegate::makeEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    return WholeValueDelegate::createEditor(parent, option, index);
}

void TypedValueDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    --m_openEditors;
    m_released = editor;
    WholeValueDelegate::destroyEditor(editor, index);
}

void TypedValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // While a typed value is being written, a refusal puts the row back: the editor keeps what
    // the user typed.
    if (m_committing) {
        return;
    }
    if (m_restore) {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            box->setCurrentText(m_restore->toString());
        } else if (const QMetaProperty property = editor->metaObject()->userProperty(); property.isValid()) {
            property.write(editor, *m_restore);
        }
        return;
    }
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // A value the list lacks shows no choice, so that a choice the user makes is written.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    } else {
        WholeValueDelegate::setEditorData(editor, index);
    }
    // Leaving the editor as it opened writes nothing.
    editor->setProperty(ShownProperty, editorValue(editor));
}

void TypedValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QVariant typed = editorValue(editor);
    const QVariant shown = editor->property(ShownProperty);
    if (shown.isValid() && shown == typed) {
        m_refused = false;
        return;
    }
    if (m_said && index.row() == m_refusedRow && index.column() == m_refusedColumn && typed == m_refusedValue) {
        // The user was told, and leaves the cell with the text as it was refused: the text goes
        // and the cell keeps what the model holds, so that no way out of it says the same again.
        m_refused = false;
        return;
    }
    m_refused = !model->setData(index, typed);
    m_said = m_refused;
    if (m_refused) {
        m_refusedRow = index.row();
        m_refusedColumn = index.column();
        m_refusedValue = typed;
        // A click on another cell, or elsewhere, writes the editor and closes it: the user is
        // brought back to the refused cell all the same.
        if (!m_committing) {
            returnToRefusedCell(editor);
        }
    }
}

bool TypedValueDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    // The message box of a refusal takes the focus from the editor while its value is being
    // written: that is no leaving of the cell, so it neither writes again nor closes it.
    if (m_committing && event->type() == QEvent::FocusOut) {
        return false;
    }
    if (editor == nullptr || event->type() != QEvent::KeyPress) {
        return WholeValueDelegate::eventFilter(object, event);
    }
    EndEditHint hint = NoHint;
    switch (static_cast<QKeyEvent *>(event)->key()) {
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
        return WholeValueDelegate::eventFilter(object, event);
    }
    if (!commit(editor, hint)) {
        returnToRefusedCell(editor);
    }
    return true;
}

void TypedValueDelegate::returnToRefusedCell(QWidget *editor) const
{
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    if (view == nullptr) {
        return;
    }
    // A refused first value of a new row takes its row with it, and the editor: the cell opens
    // again with what the user typed.
    QTimer::singleShot(0, view,
                       [this, view, guard = QPointer<QWidget>(editor), row = m_refusedRow, column = m_refusedColumn,
                        typed = m_refusedValue] {
                           view->activateWindow();
                           if (guard && guard != m_released) {
                               guard->setFocus(Qt::OtherFocusReason);
                               return;
                           }
                           const QModelIndex cell = view->model()->index(row, column);
                           view->setCurrentIndex(cell);
                           view->setFocus(Qt::OtherFocusReason);
                           m_restore = typed;
                           view->edit(cell);
                           m_restore.reset();
                       });
}

bool TypedValueDelegate::commit(QWidget *editor, EndEditHint hint)
{
    m_refused = false;
    m_committing = true;
    const QPointer<QWidget> guard(editor);
    emit commitData(editor);
    m_committing = false;
    if (m_refused) {
        return false;
    }
    if (guard) {
        emit closeEditor(editor, hint);
    }
    return true;
}

bool TypedValueDelegate::commitOpenEditor(QAbstractItemView &view)
{
    const QModelIndex cell = view.currentIndex();
    QWidget *editor = cell.isValid() ? view.indexWidget(cell) : nullptr;
    auto *delegate = dynamic_cast<TypedValueDelegate *>(view.itemDelegateForIndex(cell));
    if (editor == nullptr || delegate == nullptr || delegate->commit(editor, NoHint)) {
        return true;
    }
    editor->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace kestrova

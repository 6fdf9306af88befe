#pragma once

#include "platform/WholeValueDelegate.h"

#include <optional>

class QAbstractItemView;

namespace kestrova
{

//! Cell editors that keep what the user typed when the model refuses it: Tab, Enter and Return
//! write the editor's value, and a refused value (the model's setData gives false, after its own
//! message) leaves the editor open on that cell with the typed text, the focus back in it once the
//! message box is gone, so that the user mends the value instead of typing it again; a click
//! elsewhere that wrote a refused value opens the cell again with it. A refusal is said once:
//! the cell left again with the text it refused (a key, a click elsewhere, closing the window)
//! writes nothing and keeps what the model holds. Esc leaves the cell without writing it; a cell
//! opened and left as it was writes nothing.
class TypedValueDelegate : public WholeValueDelegate
{
public:
    using WholeValueDelegate::WholeValueDelegate;

    //! Editors open now: while one is, the grid's keys belong to it.
    int openEditors() const { return m_openEditors; }
    //! Writes what the editor holds and closes it with the hint; false when the model refused
    //! the value, and the editor stays open with what the user typed.
    bool commit(QWidget *editor, EndEditHint hint);
    //! Writes what the view's open cell editor holds, as leaving the cell does: a key or the title
    //! bar that closes a window moves no focus, so the editor would keep it. False when the model
    //! refused it; the editor stays open with what was typed, and has the focus.
    static bool commitOpenEditor(QAbstractItemView &view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    //! The editor of a cell as a subclass makes it; the count of open editors is kept here.
    virtual QWidget *makeEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    //! The value an editor holds: a drop-down list's text, else the editor's user property.
    static QVariant editorValue(QWidget *editor);
    //! Once the refusal's message box is gone, the focus goes back to the refused cell's editor,
    //! opened again with what was typed when the model's refusal took the editor with it.
    void returnToRefusedCell(QWidget *editor) const;

    mutable int m_openEditors = 0;
    //! The model refused the last value typed: the cell, and what was typed there.
    mutable bool m_refused = false;
    mutable int m_refusedRow = -1;
    mutable int m_refusedColumn = -1;
    mutable QVariant m_refusedValue;
    //! The refusal of that text in that cell has been said, while the cell stays open or is
    //! opened again with it.
    mutable bool m_said = false;
    //! A key's value is being written.
    bool m_committing = false;
    //! The editor the view let go of last (it is deleted later).
    mutable QWidget *m_released = nullptr;
    //! What the editor opened next shows in place of the cell's value: the user's refused text.
    mutable std::optional<QVariant> m_restore;
};

} // namespace kestrova

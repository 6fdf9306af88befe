#pragma once

#include <QStyledItemDelegate>

namespace kestrova
{

//! The usual cell editors of a grid, except that a text editor takes a value of any length: the
//! line editor's own limit would cut a long value as it opens, and the cut text would then be
//! written back as the user's edit. Every grid that edits text uses it, or a delegate made from it.
class WholeValueDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    //! Lifts the length limit of a line editor; other editors stay as they are.
    static void takeWholeValues(QWidget *editor);
};

} // namespace kestrova

/*
 * Builds each cell editor through the standard delegate, then lifts a line editor's length limit
 * so that a long value opens whole.
 */
#include "platform/WholeValueDelegate.h"

#include <QLineEdit>

#include <limits>

namespace kestrova
{

QWidget *WholeValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    takeWholeValues(editor);
    return editor;
}

void WholeValueDelegate::takeWholeValues(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // The largest int stands for no limit, replacing QLineEdit's default cap.
        line->setMaxLength(std::numeric_limits<int>::max());
    }
}

} // namespace kestrova

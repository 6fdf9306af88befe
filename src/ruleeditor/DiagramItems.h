#pragma once

#include "ruleeditor/modParentChildDiagram.h"

#include <QGraphicsItem>
#include <QGraphicsRectItem>

namespace kestrova
{

//! One table box of the dependency diagram: a rule's table, column, range and quantity in four
//! rows, red for a rule flagged for generation and cyan otherwise. It carries the "TTRId" and
//! "FKCOLName" that a click on it reports.
class TableBoxItem : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 1 };

    explicit TableBoxItem(const modParentChildDiagram::DiagramBox &box);

    int type() const override { return Type; }
    long ttrId() const { return m_box.ttrId; }
    const QString &fkColumnName() const { return m_box.fkColumnName; }
    const modParentChildDiagram::DiagramBox &box() const { return m_box; }
    //! The four rows as drawn, the last with its "Qty: " prefix.
    QStringList rows() const;
    //! Shows another range and quantity, as the panel's values stand before a save.
    void setFigures(const QString &range, const QString &quantity);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    modParentChildDiagram::DiagramBox m_box;
    bool m_highlighted = false;
};

//! A link from the child box to the box drawn for one foreign key, with its arrow at that box.
class LinkItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 2 };

    LinkItem(TableBoxItem *childBox, TableBoxItem *parentBox, const QString &ttrId);

    int type() const override { return Type; }
    TableBoxItem *childBox() const { return m_child; }
    TableBoxItem *parentBox() const { return m_parent; }
    const QString &ttrId() const { return m_ttrId; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QLineF line() const;

    TableBoxItem *m_child;
    TableBoxItem *m_parent;
    QString m_ttrId;
};

} // namespace kestrova

/*
 * Draws the parent and child diagram. TableBoxItem paints a box at its DiagramBox's coordinates,
 * with four text rows, red or cyan by the generated flag, and a thick black outline while
 * highlighted. LinkItem joins the bottom centre of a child box to the top centre of a parent box,
 * with an arrowhead at the parent. It recomputes its line from both boxes' rectangles on every
 * call, so it follows their current rectangles. setFigures and setHighlighted repaint only when a
 * value changes.
 */
#include "ruleeditor/DiagramItems.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

const QColor Red(255, 0, 0);
const QColor Cyan(0, 255, 255);
// The box colour outlines the box; a pale fill of it keeps the text rows readable.
const QColor RedFill(255, 214, 214);
const QColor CyanFill(214, 255, 255);

constexpr double ArrowSize = 10.0;

} // namespace

TableBoxItem::TableBoxItem(const modParentChildDiagram::DiagramBox &box)
    : QGraphicsRectItem(box.left, box.top, box.right - box.left, box.bottom - box.top), m_box(box)
{
    // Z value 1 puts boxes above links, which keep the default 0, so a link ends under a box's
    // edge.
    setZValue(1);
}

QStringList TableBoxItem::rows() const
{
    return {m_box.text1, m_box.text2, m_box.text3, u"Qty: "_s + m_box.quantity};
}

void TableBoxItem::setFigures(const QString &range, const QString &quantity)
{
    // Repainting is asked for only when the text really changes.
    if (m_box.text3 != range || m_box.quantity != quantity) {
        m_box.text3 = range;
        m_box.quantity = quantity;
        update();
    }
}

void TableBoxItem::setHighlighted(bool on)
{
    if (m_highlighted != on) {
        m_highlighted = on;
        update();
    }
}

void TableBoxItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor colour = m_box.generated ? Red : Cyan;
    painter->setBrush(m_box.generated ? RedFill : CyanFill);
    // Highlighted boxes get a 3 pixel black outline; others get a 1 pixel outline, a darker shade
    // of the box colour.
    QPen pen(m_highlighted ? Qt::black : colour.darker(130), m_highlighted ? 3 : 1);
    painter->setPen(pen);
    painter->drawRect(rect());
    painter->setPen(Qt::black);
    const QStringList texts = rows();
    for (int row = 0; row < texts.size(); ++row) {
        // Rows are 25 apart and 20 high inside a 5 pixel margin, so the fourth row spans top + 80
        // to top + 100.
        const QRectF place(rect().left() + 5, rect().top() + 5 + 25 * row, rect().width() - 10, 20);
        painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter, texts.at(row));
    }
}

LinkItem::LinkItem(TableBoxItem *childBox, TableBoxItem *parentBox, const QString &ttrId)
    : m_child(childBox), m_parent(parentBox), m_ttrId(ttrId)
{
}

QLineF LinkItem::line() const
{
    const QRectF from = m_child->rect();
    const QRectF to = m_parent->rect();
    return {QPointF(from.center().x(), from.bottom()), QPointF(to.center().x(), to.top())};
}

QRectF LinkItem::boundingRect() const
{
    // Padded by ArrowSize on every side so the arrowhead lies inside the bounds Qt repaints.
    return QRectF(line().p1(), line().p2()).normalized().adjusted(-ArrowSize, -ArrowSize, ArrowSize, ArrowSize);
}

QPainterPath LinkItem::shape() const
{
    QPainterPath path(line().p1());
    path.lineTo(line().p2());
    QPainterPathStroker stroker;
    // A 6 pixel stroke gives the 1 pixel line a hit area that a click can land on.
    stroker.setWidth(6);
    return stroker.createStroke(path);
}

void LinkItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QLineF link = line();
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(link);
    // The arrow marks the foreign-key end, the way the key points.
    const double angle = std::atan2(-link.dy(), link.dx());
    const QPointF tip = link.p2();
    const QPointF left = tip - QPointF(std::cos(angle - M_PI / 6) * ArrowSize, -std::sin(angle - M_PI / 6) * ArrowSize);
    const QPointF right =
        tip - QPointF(std::cos(angle + M_PI / 6) * ArrowSize, -std::sin(angle + M_PI / 6) * ArrowSize);
    painter->setBrush(Qt::black);
    painter->drawPolygon(QPolygonF{tip, left, right});
}

} // namespace kestrova

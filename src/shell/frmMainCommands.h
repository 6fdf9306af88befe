#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace kestrova
{

class frmMain;

//! The main window's command table and the layout of its menus and toolbars.
namespace mainCommands
{

//! A command; it gives back false when the tool states must not be refreshed afterwards.
using Command = std::function<bool(frmMain &)>;

struct Tool {
    QString id;
    QString caption;
    Command run; //!< empty for a tool without a command (the add-on submenu)
};

//! Every tool, in the order in which the click handler compares ids.
const QVector<Tool> &tools();
//! The tool with exactly that id (case-sensitive), or nullptr.
const Tool *findTool(const QString &id);

//! A menu or toolbar: its caption and its tool ids; "|" is a separator and an id that names a
//! submenu (ID_Shapewell) stands for that submenu.
struct Bar {
    QString name;
    QString caption;
    QStringList ids;
};
const QVector<Bar> &menus();
const QVector<Bar> &subMenus();
const QVector<Bar> &toolBars();

//! Shows the definition list in delete mode again and again while gDeleteAgain holds.
void repeatDefinitionDeletes(const std::function<void()> &showList);

} // namespace mainCommands
} // namespace kestrova

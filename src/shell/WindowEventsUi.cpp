#include "shell/WindowEventsUi.h"

#include "definitions/frmDatabaseConnection.h"
#include "shell/WindowEvents.h"
#include "shell/frmMain.h"
#include "shell/modRefreshForms.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

//! The main window is the program's default instance: work that reports to it creates it when
//! it is not loaded yet, as the system's default forms do.
class MainWindowEvents : public WindowEvents
{
public:
    std::optional<modDatabaseMaintenance::ConnectionFields> connectionDialog() override
    {
        if (const frmDatabaseConnection *dialog = frmDatabaseConnection::instance()) {
            return dialog->fields();
        }
        return std::nullopt;
    }

    void connectionProgress(const QString &text) override
    {
        if (frmDatabaseConnection *dialog = frmDatabaseConnection::instance()) {
            if (QLabel *panel = dialog->sbrPanel(1)) {
                panel->setText(text);
            }
        }
    }

    void targetStateChanged(bool connected) override
    {
        if (!frmMain::isLoaded()) {
            return;
        }
        frmMain *main = frmMain::instance();
        if (QLabel *panel = main->sbStatusBarPanel(1)) {
            panel->setText(connected ? u"Target Database: Connected"_s : u"Target Database: Disconnected"_s);
        }
        if (QAction *connect = main->tool(u"ID_DBSConnect"_s)) {
            connect->setEnabled(!connected);
        }
        if (QAction *disconnect = main->tool(u"ID_DBSDisconnect"_s)) {
            disconnect->setEnabled(connected);
        }
    }

    void definitionOpened(const QString &name, const QString &description, const QString &model) override
    {
        frmMain *main = frmMain::instance();
        main->lblDBNameVal()->setText(name);
        main->lblDBDescriptionVal()->setText(description);
        main->lblModelVal()->setText(model);
    }

    void definitionClosed() override
    {
        frmMain *main = frmMain::instance();
        main->lblDBDescriptionVal()->clear();
        main->lblDBNameVal()->clear();
        main->lblModelVal()->clear();
        main->lvwInsertTSO()->clear();
        main->lvwDeleteTSO()->clear();
    }

    int scenarioTab() override { return frmMain::instance()->vstTSOList()->currentIndex(); }

    void setScenarioTab(int tab) override { frmMain::instance()->vstTSOList()->setCurrentIndex(tab); }

    void scenarioListed(int tab, const QString &name, long id, const QDateTime &changed, bool select) override
    {
        QTreeWidget *list = listOfTab(tab);
        QTreeWidgetItem *item = frmMain::addScenarioItem(list, name, id, changed);
        if (select) {
            list->clearSelection();
            list->setCurrentItem(item);
            item->setSelected(true);
        }
    }

    bool selectFirstScenario() override
    {
        frmMain *main = frmMain::instance();
        QTreeWidget *inserts = main->lvwInsertTSO();
        if (inserts->topLevelItemCount() == 0) {
            return false;
        }
        QTreeWidgetItem *first = inserts->topLevelItem(0);
        inserts->clearSelection();
        inserts->setCurrentItem(first);
        first->setSelected(true);
        main->lvwInsertTSO_Click();
        return true;
    }

    void scenarioRenamed(long id, const QString &name) override
    {
        if (QTreeWidgetItem *item = scenarioItem(listOfTab(scenarioTab()), id)) {
            item->setText(0, name);
        }
    }

    void refreshToolStates() override { frmMain::instance()->RefreshToolStates(); }

    void showRuleEditor() override { modRefreshForms::ShowTTR(); }

private:
    static QTreeWidget *listOfTab(int tab)
    {
        frmMain *main = frmMain::instance();
        return tab == 0 ? main->lvwInsertTSO() : main->lvwDeleteTSO();
    }

    //! The entry of that Id, or else the selected one.
    static QTreeWidgetItem *scenarioItem(QTreeWidget *list, long id)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toLongLong() == id) {
                return item;
            }
        }
        const QList<QTreeWidgetItem *> selected = list->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }
};

} // namespace

void installWindowEvents()
{
    WindowEvents::install(std::make_unique<MainWindowEvents>());
}

} // namespace kestrova

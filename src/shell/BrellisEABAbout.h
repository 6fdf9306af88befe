#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui
{
class BrellisEABAbout;
}

namespace kestrova
{

//! The about box: product, add-on, picture and version, and a way to the system information.
class BrellisEABAbout : public QDialog
{
    Q_OBJECT

public:
    explicit BrellisEABAbout(QWidget *parent = nullptr);
    ~BrellisEABAbout() override;

    //! Starts the system-information program when one is installed, else says it is unavailable.
    void StartSysInfo();
    //! The system-information programs looked for, in order of preference.
    static const QStringList &systemInformationPrograms();

private slots:
    void cmdSysInfo_Click();
    void cmdOK_Click();

private:
    std::unique_ptr<Ui::BrellisEABAbout> ui;
};

} // namespace kestrova

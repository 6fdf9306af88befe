#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui
{
class frmUpdateEditPatterns;
}

namespace kestrova
{

//! The edit-pattern editor. It reads the caller's word from gEditPatternCaller and the pattern
//! from gEditPattern when it loads; OK hands the edited pattern back in gEditPattern, or in
//! gVSEditPattern for the value-source editor, and sets gEditPatternCaller to "cmdUEPOk";
//! Cancel sets it to "cmdUEPCancel" and hands nothing back.
class frmUpdateEditPatterns : public QDialog
{
    Q_OBJECT

public:
    explicit frmUpdateEditPatterns(QWidget *parent = nullptr);
    ~frmUpdateEditPatterns() override;

    //! Closing the window any other way counts as Cancel.
    void reject() override;

private slots:
    void cmdYear_Click();
    void cmdMonth_Click();
    void cmdDay_Click();
    void cmdHour_Click();
    void cmdMinute_Click();
    void cmdSecond_Click();
    void cmdMicrosecond_Click();
    void cmdSeparator_Click();
    void cmdDeleteLast_Click();
    void cmdViewExample_Click();
    void cmdUEPOk_Click();
    void cmdUEPCancel_Click();

private:
    //! Shows the chooser for a part; the chosen code (or "") is left in gEditPatternCode.
    void chooseCode(const QString &part);
    //! Appends gEditPatternCode to the pattern when it is not empty.
    void appendChosenCode();
    void showPattern();

    std::unique_ptr<Ui::frmUpdateEditPatterns> ui;
    QString m_caller;
    QString m_pattern;
    QString m_display;
};

} // namespace kestrova

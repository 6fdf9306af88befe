#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmQuestion;
}

namespace kestrova
{

//! The three-button question box. Its kind comes from gQuestionKind; the answer goes to
//! gQuestionAnswer: 1 first button, 2 second button, 0 cancelled or closed.
class frmQuestion : public QDialog
{
    Q_OBJECT

public:
    //! handledError is the "Error: " line of the error being handled, shown by the kind "Insert SQL".
    //! insertSQL is the statement being built, which its "&Show SQL" shows.
    explicit frmQuestion(QWidget *parent = nullptr, const QString &handledError = {}, const QString &insertSQL = {});
    ~frmQuestion() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void cmd1_Click();
    void cmd2_Click();
    void cmdCancel_Click();

private:
    void Form_Load(const QString &handledError);
    void fitText();

    std::unique_ptr<Ui::frmQuestion> ui;
    QString m_insertSQL;
};

} // namespace kestrova

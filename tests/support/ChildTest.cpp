/*
 * Reruns the current Qt Test function in a child process and turns the way the child ends into
 * this test's verdict. The child gets one extra environment variable and the test's name with its
 * data tag, and its merged output becomes the failure or skip message.
 */
#include "ChildTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace kestrova::test
{

void runTestInChild(const char *variable, const QString &value, const QStringList &command, const char *reasonToSkip)
{
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    // A data row is named "function:tag", the form QtTest accepts on its command line to run just
    // that row.
    if (const char *tag = QTest::currentDataTag(); tag != nullptr && *tag != '\0') {
        test += u':' + QString::fromLatin1(tag);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(command.first(), command.mid(1) + QStringList{QCoreApplication::applicationFilePath(), test});
    // A child still running after three minutes is treated as failed.
    const bool finished = child.waitForFinished(180000);
    const QByteArray output = child.readAll();
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == ChildCannotRun) {
        QTest::qSkip(reasonToSkip, __FILE__, __LINE__);
        return;
    }
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTest::qFail(QByteArray("in the child process:\n" + output).constData(), __FILE__, __LINE__);
    } else if (output.contains("SKIP   : ")) {
        QTest::qSkip(output.constData(), __FILE__, __LINE__);
    }
}

} // namespace kestrova::test

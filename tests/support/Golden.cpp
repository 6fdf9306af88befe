/*
 * Locates test fixtures under the folder named by KESTROVA_FIXTURES and compares generated text
 * with a stored expected file, or rewrites that file when KESTROVA_UPDATE_GOLDEN is exactly "1".
 */
#include "Golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace kestrova::test
{

QString fixturePath(const QString &relative)
{
    // With KESTROVA_FIXTURES unset, the path becomes "/" followed by the relative path.
    return qEnvironmentVariable("KESTROVA_FIXTURES") + QLatin1Char('/') + relative;
}

void compareWithGolden(const QString &actual, const QString &relative)
{
    const QString path = fixturePath(relative);
    if (qEnvironmentVariable("KESTROVA_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile golden(path);
        QVERIFY2(golden.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        golden.write(actual.toUtf8());
        return;
    }
    QString expected;
    QFile golden(path);
    // A missing or unreadable expected file counts as empty text, so the comparison fails and
    // shows the whole output.
    if (golden.open(QIODevice::ReadOnly)) {
        expected = QString::fromUtf8(golden.readAll());
    }
    if (actual != expected) {
        // The copy goes to the current working directory under the fixture's file name only,
        // without its subfolders.
        QFile out(QDir::current().filePath(QStringLiteral("actual-") + QFileInfo(path).fileName()));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(actual.toUtf8());
        }
    }
    QCOMPARE(actual, expected);
}

} // namespace kestrova::test

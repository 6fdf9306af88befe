#pragma once

#include "TestSupport.h"

#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace kestrova::test
{

inline QString importFixture(const QString &name)
{
    return qEnvironmentVariable("KESTROVA_FIXTURES") + QStringLiteral("/importers/") + name;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

//! Stand-ins for the model-extraction tools in a folder of the test's program folder, named by
//! the setting SIFTOR_FOLDER, and a model folder with the four model files. Each tool records its
//! working folder and arguments in calls.log, leaves work files in its working folder, writes a
//! log, copies <tool>.out (when present) to its output file and exits with the number in
//! <tool>.exit (0 when absent).
class ModelTools
{
public:
    explicit ModelTools(const QString &programFolder)
        : m_tools(programFolder + QStringLiteral("/Siftor")), m_model(programFolder + QStringLiteral("/model"))
    {
        QDir().mkpath(m_tools);
        QDir().mkpath(m_model);
        for (const QString &tool : {QStringLiteral("table"), QStringLiteral("column"), QStringLiteral("permval")}) {
            const QString script = QStringLiteral("#!/bin/sh\n"
                                                  "printf '%s\\n' \"--%1 $PWD\" \"$@\" >> '%2/calls.log'\n"
                                                  "for a in \"$@\"; do case \"$a\" in out=*) out=\"${a#out=}\";; "
                                                  "log=*) log=\"${a#log=}\";; esac; done\n"
                                                  ": > ief0700.wrk; : > iefacces.log; : > ief2511.dat\n"
                                                  "echo ran > \"$log\"\n"
                                                  "if [ -f '%2/%1.exit' ]; then exit \"$(cat '%2/%1.exit')\"; fi\n"
                                                  "if [ -f '%2/%1.out' ]; then cp '%2/%1.out' \"$out\"; fi\n"
                                                  "exit 0\n")
                                       .arg(tool, m_tools);
            const QString path = m_tools + QStringLiteral("/") + tool + QStringLiteral(".exe");
            writeFile(path, script.toUtf8());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::copy(importFixture(tool + QStringLiteral(".txt")), outFile(tool));
        }
        // The model's first file in capitals, as the model tool names it.
        for (const QString &file : {QStringLiteral("IEF0000.DAT"), QStringLiteral("ief0700.dat"),
                                    QStringLiteral("ief1200.dat"), QStringLiteral("ief2511.dat")}) {
            writeFile(m_model + QStringLiteral("/") + file, file.toUtf8());
        }
        QFile ini(modKestrova::gIniFile);
        if (ini.open(QIODevice::Append)) {
            ini.write(QStringLiteral("\nSIFTOR_FOLDER=%1\n").arg(m_tools).toUtf8());
        }
    }

    QString folder() const { return m_tools; }
    QString modelFolder() const { return m_model; }
    QString outFile(const QString &tool) const { return m_tools + QStringLiteral("/") + tool + QStringLiteral(".out"); }
    void setExit(const QString &tool, int code) const
    {
        writeFile(m_tools + QStringLiteral("/") + tool + QStringLiteral(".exit"), QByteArray::number(code));
    }
    //! The tools' calls: "--tool workingFolder" followed by one line per argument.
    QStringList calls() const
    {
        return readFile(m_tools + QStringLiteral("/calls.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList toolsRun() const { return calls().filter(QStringLiteral("--")); }

private:
    QString m_tools;
    QString m_model;
};

} // namespace kestrova::test

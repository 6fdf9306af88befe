#pragma once

#include <QString>
#include <QStringList>

namespace kestrova::test
{

//! Runs the current test function (with its data row) once more in a child process of this test,
//! started through the command (an unshare, say) with the variable set to value in its
//! environment, and makes the child's verdict this test's. The command gets the test program
//! and the test's name as its last two arguments. A child that ends with code 77 found what it
//! needs missing: the test is skipped with the reason given.
void runTestInChild(const char *variable, const QString &value, const QStringList &command, const char *reasonToSkip);

//! The exit code by which such a child says that the system lacks what it needs.
constexpr int ChildCannotRun = 77;

} // namespace kestrova::test

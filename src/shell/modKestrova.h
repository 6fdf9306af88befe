#pragma once

#include "platform/Array2D.h"
#include "platform/Database.h"
#include "platform/UiService.h"
#include "shell/JetTableDef.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>

//! The program's shared state: the public variables through which procedures and dialogs hand
//! values to each other. Every variable lives for the whole run and starts empty, zero or false.
namespace kestrova::modKestrova
{

using DatabasePtr = std::unique_ptr<db::Database>;

// Program, files and help
extern QString gVersion;
extern QString gIniFile;
extern QString gRepositoryFile;
extern QString gValuesFile;
extern QString gDatabasesFolder;
extern DatabasePtr gRepository;
extern DatabasePtr gValuesDB;
extern QString gHelpFile;
extern QString gAddOnHelpFile;
extern std::array<QString, 3> gCommandWords; //!< words 1 and 2; index 0 unused

// Current definition
extern long gDBSId;
extern QString gDBSName;
extern QString gDBSDirectory;
extern QString gDBSSource;
extern long gDBSIdToOpen;
extern QString gTargetState;

// Current table and column
extern long gTABId;
extern QString gTABName;
extern long gCOLId;
extern QString gCOLName;
extern QString gCOLDataType;
extern long gCOLSize;

// Current scenario and rules
extern long gTSOId;
extern QString gTSOName;
extern QString gTSODirectory;
extern QString gTSOType;
extern long gTTRId;
extern long gTCRId;

// Generation format
extern QString gTargetDBMS;
extern QString gCodeDatabaseOwner;
extern QString gDatabaseOwner;
extern QString gDecimalPoint;
extern bool gAutoConnect;

// Foreign key being edited in the dependency diagram
extern long gFKChildCOLId;
extern long gFKChildTABId;
extern long gFKParentCOLId;
extern long gFKParentTABId;
extern long gFKParentTTRId;

// Connections
extern QString gConnectionMode;
extern QString gConnectCaller;
extern QString gConnectionDBMS;
extern QString gDataAccess;
extern DatabasePtr gADOConnection;
extern DatabasePtr gDAODatabase;
extern DatabasePtr gValueADOConnection;
extern DatabasePtr gValueDAODatabase;
extern long gValueCONId;
extern db::Recordset gCONRecordset;
extern Array2D gTableList;
constexpr int VSConnectionSlots = 1000;
extern QVector<long> gVSConnectionIds; //!< slots 1..1000; Id 0 = free
//! The slots' connections, owned by the cache: dropping a slot's reference closes its connection.
using SharedDatabase = std::shared_ptr<db::Database>;
extern QVector<SharedDatabase> gVSADOConnections;
extern QVector<SharedDatabase> gVSDAODatabases;

// Scratch variables of the repository convention
extern QString gSQL;
extern QString gSQL2;
extern QString gSQL3;
extern QString gSQL4;
extern db::Recordset gRS;
extern db::Recordset gRS2;
extern db::Recordset gRS3;
extern db::Recordset gRS4;
extern modJetDatabaseServices::TableDef gTableDef;
extern modJetDatabaseServices::Field gField;
extern long gLoopIndex;
extern long gLoopIndex2;
extern long gLoopIndex3;

// Main window and editor state
extern QString gMainState;
extern long gDragItemIndex;
extern bool gSkipRuleTreeEvent;
extern QString gTreeLabel;

// Dialog hand-over
extern QString gDBSListMode;
extern bool gDeleteAgain;
extern long gTargetDBSId;
extern QString gVersionControlMode;
extern QString gDBSCreateKind;
extern QString gEditPatternCaller;
extern QString gEditPatternPart;
extern QString gEditPattern;
extern QString gEditPatternCode;
extern QString gVSEditPattern;
extern QString gVLEMode;
extern long gCATId;
extern QString gCATDataType;
extern long gVLEId;
extern QString gCNVMode;
extern long gCNVId;
extern QString gViewDataMode;
extern QString gSQLBuilderRole;
extern QString gSQLBuilderCaller;
extern QString gFileControlsPath;
extern QString gFileControlsCaption;
extern QString gDSN;
extern QString gQuestionKind;
extern int gQuestionAnswer;
extern bool gValueSourceSaved;
extern QString gValueSourceDescription;
extern long gRefTABId;
extern long gRefCOLId;
extern QString gEndOfValues;

// Main state words
inline const QString NotOpen = QStringLiteral("Not open");
inline const QString OpenNoTSO = QStringLiteral("Open with no TSO selected");
inline const QString OpenWithTSO = QStringLiteral("Open with TSO selected");

//! Puts every variable back to its start value (tests run many starts in one process).
void ResetSharedState();

// Start-up, INI file and repository access

//! The version text: major "#0", minor "#00", revision "0000", joined by "." (3, 5, 12 → 3.05.0012).
QString fVersionText(int major, int minor, int revision);
//! Splits the command line at its first comma into gCommandWords 1 and 2 (nothing trimmed).
void SplitCommandLine(const QString &commandLine);
//! The command line as one text: the program's arguments joined by commas, so "a.ini PW" and
//! "a.ini,PW" are read alike.
QString CommandLineFromArguments(const QStringList &arguments);
//! Start-up up to the message loop: version, help files, command line, INI file, repository
//! bookkeeping and upgrade, the splash (shown through showSplash), the options row.
void Main(const QString &commandLine, const std::function<void()> &showSplash);
//! Shows the message of a repository that cannot be used, with the error, and ends the program.
void EndWithRepositoryMessage(const std::exception &e);
//! Shows the message of an INI file that cannot be read (gIniFile), with the error, and ends
//! the program.
void EndWithIniMessage(const std::exception &e);
//! Main as the program runs it: the exit code when start-up ended the program (after its
//! message), nothing when the program goes on to its message loop.
std::optional<int> StartProgram(const QString &commandLine, const std::function<void()> &showSplash);

//! Folder of the running program file, without a trailing separator.
QString ProgramFolder();
//! Value of a KEY=value line of the INI file, "" when no line holds it. A missing file shows
//! the missing-INI message and ends the program.
QString fGetIniValue(const QString &iniPath, const QString &key);
//! Sets gIniFile, gRepositoryFile, gDatabasesFolder and gValuesFile from the INI file.
void ReadIniSettings();
//! An optional INI setting of our own (repository password, support code, ODBC drivers, web
//! links): its value, or the default when the key is absent or the INI file is missing.
QString IniSetting(const QString &key, const QString &defaultValue = {});
//! Opens gRepositoryFile into gRepository; on failure shows the repository message and ends
//! the program, so a caller that gets control back always has an open repository.
void OpenRepository();
//! Closes gRepository (harmless when it is closed).
void CloseRepository();
//! The open repository. Work that reads it without an open one (its caller did not open it)
//! fails with an error that says so, shown like any other, instead of reading nothing.
db::Database &repositoryDb();
//! Opens the values database (no password) into gValuesDB; throws DbError on failure.
void OpenValuesDatabase();
void CloseValuesDatabase();
//! The open values database; without one, an error that says so.
db::Database &valuesDb();

//! The system's message for an unexpected error: the first line naming the failed operation,
//! three carriage returns, then "Error: " number, a blank and the description, titled "Kestrova".
//! A file that could not be written adds its path and the system's reason in parentheses.
QString UnexpectedErrorText(const QString &firstLine, const std::exception &e);
void ShowUnexpectedError(const QString &firstLine, const std::exception &e, MsgIcon icon = MsgIcon::Exclamation);
//! Runs a command or an event handler. An error it lets out is shown as an unexpected error headed
//! by firstLine, after onError has run (the main window closes the repository there), and false
//! comes back. Ending the program is no error and passes through.
bool runShowingErrors(const QString &firstLine, const std::function<void()> &work,
                      const std::function<void()> &onError = {});

//! Opens the repository for one operation and closes it again when the scope ends, also after
//! an exception. Inside an operation that already holds the repository open it does nothing,
//! so procedures that work on their caller's repository can use it too.
class RepositoryScope
{
public:
    RepositoryScope();
    ~RepositoryScope();
    RepositoryScope(const RepositoryScope &) = delete;
    RepositoryScope &operator=(const RepositoryScope &) = delete;
    db::Database &db() { return repositoryDb(); }

private:
    bool m_opened = false;
};

//! The same for the values database.
class ValuesScope
{
public:
    ValuesScope();
    ~ValuesScope();
    ValuesScope(const ValuesScope &) = delete;
    ValuesScope &operator=(const ValuesScope &) = delete;
    db::Database &db() { return valuesDb(); }

private:
    bool m_opened = false;
};

} // namespace kestrova::modKestrova

#include "shell/modKestrova.h"

namespace kestrova::modKestrova
{

QString gVersion;
QString gIniFile;
QString gRepositoryFile;
QString gValuesFile;
QString gDatabasesFolder;
DatabasePtr gRepository;
DatabasePtr gValuesDB;
QString gHelpFile;
QString gAddOnHelpFile;
std::array<QString, 3> gCommandWords;

long gDBSId = 0;
QString gDBSName;
QString gDBSDirectory;
QString gDBSSource;
long gDBSIdToOpen = 0;
QString gTargetState;

long gTABId = 0;
QString gTABName;
long gCOLId = 0;
QString gCOLName;
QString gCOLDataType;
long gCOLSize = 0;

long gTSOId = 0;
QString gTSOName;
QString gTSODirectory;
QString gTSOType;
long gTTRId = 0;
long gTCRId = 0;

QString gTargetDBMS;
QString gCodeDatabaseOwner;
QString gDatabaseOwner;
QString gDecimalPoint;
bool gAutoConnect = false;

long gFKChildCOLId = 0;
long gFKChildTABId = 0;
long gFKParentCOLId = 0;
long gFKParentTABId = 0;
long gFKParentTTRId = 0;

QString gConnectionMode;
QString gConnectCaller;
QString gConnectionDBMS;
QString gDataAccess;
DatabasePtr gADOConnection;
DatabasePtr gDAODatabase;
DatabasePtr gValueADOConnection;
DatabasePtr gValueDAODatabase;
long gValueCONId = 0;
db::Recordset gCONRecordset;
Array2D gTableList;
QVector<long> gVSConnectionIds(VSConnectionSlots + 1, 0);
QVector<SharedDatabase> gVSADOConnections(VSConnectionSlots + 1);
QVector<SharedDatabase> gVSDAODatabases(VSConnectionSlots + 1);

QString gSQL;
QString gSQL2;
QString gSQL3;
QString gSQL4;
db::Recordset gRS;
db::Recordset gRS2;
db::Recordset gRS3;
db::Recordset gRS4;
modJetDatabaseServices::TableDef gTableDef;
modJetDatabaseServices::Field gField;
long gLoopIndex = 0;
long gLoopIndex2 = 0;
long gLoopIndex3 = 0;

QString gMainState;
long gDragItemIndex = 0;
bool gSkipRuleTreeEvent = false;
QString gTreeLabel;

QString gDBSListMode;
bool gDeleteAgain = false;
long gTargetDBSId = 0;
QString gVersionControlMode;
QString gDBSCreateKind;
QString gEditPatternCaller;
QString gEditPatternPart;
QString gEditPattern;
QString gEditPatternCode;
QString gVSEditPattern;
QString gVLEMode;
long gCATId = 0;
QString gCATDataType;
long gVLEId = 0;
QString gCNVMode;
long gCNVId = 0;
QString gViewDataMode;
QString gSQLBuilderRole;
QString gSQLBuilderCaller;
QString gFileControlsPath;
QString gFileControlsCaption;
QString gDSN;
QString gQuestionKind;
int gQuestionAnswer = 0;
bool gValueSourceSaved = false;
QString gValueSourceDescription;
long gRefTABId = 0;
long gRefCOLId = 0;
QString gEndOfValues;

void ResetSharedState()
{
    gVersion.clear();
    gIniFile.clear();
    gRepositoryFile.clear();
    gValuesFile.clear();
    gDatabasesFolder.clear();
    gRepository.reset();
    gValuesDB.reset();
    gHelpFile.clear();
    gAddOnHelpFile.clear();
    gCommandWords = {};
    gDBSId = 0;
    gDBSName.clear();
    gDBSDirectory.clear();
    gDBSSource.clear();
    gDBSIdToOpen = 0;
    gTargetState.clear();
    gTABId = 0;
    gTABName.clear();
    gCOLId = 0;
    gCOLName.clear();
    gCOLDataType.clear();
    gCOLSize = 0;
    gTSOId = 0;
    gTSOName.clear();
    gTSODirectory.clear();
    gTSOType.clear();
    gTTRId = 0;
    gTCRId = 0;
    gTargetDBMS.clear();
    gCodeDatabaseOwner.clear();
    gDatabaseOwner.clear();
    gDecimalPoint.clear();
    gAutoConnect = false;
    gFKChildCOLId = gFKChildTABId = gFKParentCOLId = gFKParentTABId = gFKParentTTRId = 0;
    gConnectionMode.clear();
    gConnectCaller.clear();
    gConnectionDBMS.clear();
    gDataAccess.clear();
    gADOConnection.reset();
    gDAODatabase.reset();
    gValueADOConnection.reset();
    gValueDAODatabase.reset();
    gValueCONId = 0;
    gCONRecordset = {};
    gTableList = {};
    gVSConnectionIds.fill(0);
    gVSADOConnections.fill(nullptr);
    gVSDAODatabases.fill(nullptr);
    gSQL.clear();
    gSQL2.clear();
    gSQL3.clear();
    gSQL4.clear();
    gRS = {};
    gRS2 = {};
    gRS3 = {};
    gRS4 = {};
    gTableDef = {};
    gField = {};
    gLoopIndex = gLoopIndex2 = gLoopIndex3 = 0;
    gMainState.clear();
    gDragItemIndex = 0;
    gSkipRuleTreeEvent = false;
    gTreeLabel.clear();
    gDBSListMode.clear();
    gDeleteAgain = false;
    gTargetDBSId = 0;
    gVersionControlMode.clear();
    gDBSCreateKind.clear();
    gEditPatternCaller.clear();
    gEditPatternPart.clear();
    gEditPattern.clear();
    gEditPatternCode.clear();
    gVSEditPattern.clear();
    gVLEMode.clear();
    gCATId = 0;
    gCATDataType.clear();
    gVLEId = 0;
    gCNVMode.clear();
    gCNVId = 0;
    gViewDataMode.clear();
    gSQLBuilderRole.clear();
    gSQLBuilderCaller.clear();
    gFileControlsPath.clear();
    gFileControlsCaption.clear();
    gDSN.clear();
    gQuestionKind.clear();
    gQuestionAnswer = 0;
    gValueSourceSaved = false;
    gValueSourceDescription.clear();
    gRefTABId = gRefCOLId = 0;
    gEndOfValues.clear();
}

} // namespace kestrova::modKestrova

// ---------------------------------------------------------------------------------------------
// Start-up, INI file and repository access

#include "platform/RegularFile.h"
#include "platform/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kestrova::modKestrova
{

namespace
{

const QString CR3 = QStringLiteral("\r\r\r");

//! Removes one trailing separator, "/" or a backslash, from a folder value of the INI file.
QString withoutTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) {
        return folder.left(folder.size() - 1);
    }
    return folder;
}

//! The longest line of the INI file, in bytes: far more than a folder path or a setting needs,
//! and little enough that a file that is no INI file is refused before it fills the memory.
constexpr qint64 MaxIniLineBytes = 32768;

//! The first KEY=value line of the file for the key; nothing when the file cannot be read.
//! Throws Error for a line longer than MaxIniLineBytes and for NUL bytes. The file is read as
//! every text file is (decodeText), line by line, so that its lines after the key are not read
//! unless the value holds a character whose encoding they may decide.
std::optional<QString> readIniKey(const QString &iniPath, const QString &key)
{
    QFile file(iniPath);
    if (!openRegularFile(file)) {
        return std::nullopt;
    }
    const ByteOrderMark mark = byteOrderMark(file.peek(3));
    LineSplitter lines(file, mark.encoding);
    // The bytes read so far choose between UTF-8 and the code page by the rule of decodeText; a
    // NUL among them is refused as every reader of a text file refuses it, once its line is read
    // (a line too long says so first).
    EncodingDetector detector;
    const auto take = [&](QByteArrayView bytes) {
        if (textUnitSize(mark.encoding) == 1) {
            detector.add(bytes);
        }
    };
    const auto refuseNul = [&] {
        if (detector.holdsNul()) {
            throw Error(ErrorNumber::Generic, nulBytesRefusal(iniPath));
        }
    };
    const auto decoded = [](QByteArrayView bytes, TextEncoding encoding) {
        QStringDecoder decoder = textDecoder(encoding, PieceByPiece);
        return decodePiece(decoder, encoding, bytes);
    };
    QByteArray bytes;
    QByteArrayView piece;
    bool ends = false;
    while (lines.nextPiece(piece, ends)) {
        bytes += piece;
        if (bytes.size() > MaxIniLineBytes) {
            throw Error(ErrorNumber::Generic, QStringLiteral("Line %1 of the INI file is longer than %2 bytes")
                                                  .arg(lines.lineNumber())
                                                  .arg(MaxIniLineBytes));
        }
        take(piece);
        if (!ends) {
            continue;
        }
        // Every line end cuts off a sequence alike.
        take("\n");
        refuseNul();
        if (lines.lineNumber() == 1 && mark.size > 0) {
            bytes.remove(0, mark.size);
        }
        // A key is ASCII, which reads the same in UTF-8 and the code page.
        const QString line = decoded(bytes, mark.size > 0 ? mark.encoding : TextEncoding::Utf8);
        const qsizetype p = line.indexOf(QLatin1Char('='));
        if (p >= 1 && line.contains(key) && line.left(p) == key) {
            QString value = line.mid(p + 1);
            const bool ascii = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
            if (mark.size == 0 && !ascii) {
                // The rest of the file has its say in the encoding of the value.
                while (lines.nextPiece(piece, ends)) {
                    take(piece);
                    if (ends) {
                        take("\n");
                    }
                }
                refuseNul();
                value = decoded(bytes, detector.encoding()).mid(p + 1);
            }
            return value;
        }
        bytes.clear();
    }
    return QString();
}

//! The REPOSITORY value as the INI file holds it; nothing when it cannot be read, since it is
//! asked for while a failure is being told.
std::optional<QString> repositoryKey()
{
    try {
        return gIniFile.isEmpty() ? std::nullopt : readIniKey(gIniFile, QStringLiteral("REPOSITORY"));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString supportParagraph()
{
    return QStringLiteral("If the problem remains, please contact Kestrova support, and see the frequently asked "
                          "questions on the Kestrova web site.");
}

} // namespace

//! The repository message: what went wrong, what to check, where to get help and the error;
//! then the program ends.
void EndWithRepositoryMessage(const std::exception &e)
{
    QString text = QStringLiteral("Unexpected error occurred trying to open the Kestrova repository.") + CR3;
    const auto *err = dynamic_cast<const Error *>(&e);
    if (err && err->number() == ErrorNumber::ComponentMissing) {
        text += QStringLiteral("Please install Microsoft Jet 4 Service Pack 3.") + CR3 +
                QStringLiteral("If you have installed this, please also install Microsoft Data Access "
                               "Components (MDAC) v2.5") +
                CR3 +
                QStringLiteral("These can be found on the Kestrova CD, or follow the link from the Kestrova web "
                               "site to the Microsoft Downloads site") +
                CR3;
    } else if (const auto folder = repositoryKey(); folder && folder->isEmpty()) {
        // Without the key the path is the bare file name: say which line is missing, and where.
        text += QStringLiteral("The INI file ") + gIniFile +
                QStringLiteral(" has no REPOSITORY setting: it needs a line REPOSITORY= followed by the folder "
                               "that holds Kestrova.mdb.") +
                CR3;
    } else {
        text += QStringLiteral("Please check the settings in the Kestrova.ini file.") + CR3;
    }
    text += supportParagraph() + CR3 + errorLine(e);
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Kestrova"));
    ui().endProgram(1);
}

void EndWithIniMessage(const std::exception &e)
{
    ui().msgBox(QStringLiteral("Cannot read INI File: ") + gIniFile + QStringLiteral("\r\r") + errorLine(e) +
                    QStringLiteral("\r\r") + QStringLiteral("Please call support"),
                MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Kestrova"));
    ui().endProgram(1);
}

QString ProgramFolder()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return withoutTrailingSeparator(dir);
}

QString fVersionText(int major, int minor, int revision)
{
    return QString::number(major) + QLatin1Char('.') + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0')) +
           QLatin1Char('.') + QStringLiteral("%1").arg(revision, 4, 10, QLatin1Char('0'));
}

void SplitCommandLine(const QString &commandLine)
{
    const qsizetype comma = commandLine.indexOf(QLatin1Char(','));
    gCommandWords = {};
    if (comma < 0) {
        gCommandWords[1] = commandLine;
    } else {
        gCommandWords[1] = commandLine.left(comma);
        gCommandWords[2] = commandLine.mid(comma + 1);
    }
}

QString CommandLineFromArguments(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(','));
}

QString fGetIniValue(const QString &iniPath, const QString &key)
{
    // Something that is there but is no file is not missing: it is said for what it is.
    if (const QString refusal = notAFileText(iniPath); !refusal.isEmpty()) {
        ui().msgBox(QStringLiteral("Cannot read INI File: ") + iniPath + QStringLiteral("\r\r") + refusal +
                        QStringLiteral("\r\r") + QStringLiteral("Please call support"),
                    MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Kestrova"));
        ui().endProgram(1);
    }
    if (!QFileInfo(iniPath).isFile()) {
        ui().msgBox(QStringLiteral("Cannot find INI File: ") + iniPath + QStringLiteral("\r\r") +
                        QStringLiteral("Please call support"),
                    MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Kestrova"));
        ui().endProgram(1);
    }
    return readIniKey(iniPath, key).value_or(QString());
}

void ReadIniSettings()
{
    const QString word1 = gCommandWords[1];
    if (!word1.isEmpty() && word1 != QLatin1String("PW") && word1 != QLatin1String("TV")) {
        gIniFile = word1;
    } else {
        gIniFile = ProgramFolder() + QStringLiteral("/Kestrova.INI");
    }
    gRepositoryFile = withoutTrailingSeparator(fGetIniValue(gIniFile, QStringLiteral("REPOSITORY"))) +
                      QStringLiteral("/Kestrova.mdb");
    gDatabasesFolder = withoutTrailingSeparator(fGetIniValue(gIniFile, QStringLiteral("KV_DATABASES")));
    gValuesFile = withoutTrailingSeparator(fGetIniValue(gIniFile, QStringLiteral("VALUES"))) +
                  QStringLiteral("/Kestrova Values.mdb");
}

QString IniSetting(const QString &key, const QString &defaultValue)
{
    if (gIniFile.isEmpty()) {
        return defaultValue;
    }
    const auto value = readIniKey(gIniFile, key);
    return value && !value->isEmpty() ? *value : defaultValue;
}

void OpenRepository()
{
    if (gRepository && gRepository->isOpen()) {
        return;
    }
    // The password is a setting so that a site can change it; its default is the one every
    // existing repository was made with. It is read first: a fault of the INI file is told as
    // one, not as the repository's.
    QString password;
    try {
        password = IniSetting(QStringLiteral("REPOSITORY_PASSWORD"), QStringLiteral("plimsoval"));
    } catch (const std::exception &e) {
        EndWithIniMessage(e);
    }
    try {
        gRepository = db::Database::openFile(gRepositoryFile, password);
    } catch (const std::exception &e) {
        gRepository.reset();
        EndWithRepositoryMessage(e);
    }
}

void CloseRepository()
{
    if (gRepository) {
        gRepository->close();
        gRepository.reset();
    }
}

void OpenValuesDatabase()
{
    if (!gValuesDB || !gValuesDB->isOpen()) {
        gValuesDB = db::Database::openFile(gValuesFile);
    }
}

void CloseValuesDatabase()
{
    if (gValuesDB) {
        gValuesDB->close();
        gValuesDB.reset();
    }
}

QString UnexpectedErrorText(const QString &firstLine, const std::exception &e)
{
    // A file that could not be written is named with the system's reason.
    return firstLine + CR3 + redactSecrets(errorLineWithReason(e));
}

void ShowUnexpectedError(const QString &firstLine, const std::exception &e, MsgIcon icon)
{
    ui().msgBox(UnexpectedErrorText(firstLine, e), MsgButtons::OK, icon, QStringLiteral("Kestrova"));
}

bool runShowingErrors(const QString &firstLine, const std::function<void()> &work, const std::function<void()> &onError)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        if (onError) {
            onError();
        }
        ShowUnexpectedError(firstLine, e);
        return false;
    }
}

db::Database &repositoryDb()
{
    if (!gRepository || !gRepository->isOpen()) {
        throw RepositoryError(ErrorNumber::ObjectNotSet, QStringLiteral("The Kestrova repository is not open."));
    }
    return *gRepository;
}

db::Database &valuesDb()
{
    if (!gValuesDB || !gValuesDB->isOpen()) {
        throw DbError(ErrorNumber::ObjectNotSet, QStringLiteral("The values database is not open."));
    }
    return *gValuesDB;
}

RepositoryScope::RepositoryScope()
{
    if (!gRepository || !gRepository->isOpen()) {
        OpenRepository();
        m_opened = true;
    }
}

RepositoryScope::~RepositoryScope()
{
    if (m_opened) {
        CloseRepository();
    }
}

ValuesScope::ValuesScope()
{
    if (!gValuesDB || !gValuesDB->isOpen()) {
        OpenValuesDatabase();
        m_opened = true;
    }
}

ValuesScope::~ValuesScope()
{
    if (m_opened) {
        CloseValuesDatabase();
    }
}

} // namespace kestrova::modKestrova

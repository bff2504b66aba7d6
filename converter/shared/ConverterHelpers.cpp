#include "converter/shared/ConverterHelpers.h"

#include "archive/VxDB.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/ThreadStringList.h"
#include "foundation/text/Wildcards.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <dirent.h>
#include <sys/stat.h>

TThreadStringList* IgnoredFileList = nullptr;

bool MsgFileToText(const QString& MsgFile, const QString& TextFile) {
    Q_UNUSED(MsgFile)
    Q_UNUSED(TextFile)
    return false;
}

void ListFileNames(const QString& Mask, int Attributes, QStringList& List) {
    const QFileInfo maskInfo(Mask);
    const QString folder = maskInfo.path();
    const QString pattern = maskInfo.fileName();
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const auto closeDir = qScopeGuard([dir] { closedir(dir); });
    while (const dirent* entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!MatchesFileMask(name, pattern))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status {};
            isFolder = stat(QFile::encodeName(folder + u'/' + name).constData(), &status) == 0 &&
                       S_ISDIR(status.st_mode);
        }
        if (isFolder && !(Attributes & faDirectory))
            continue;
        const bool special = name == u"." || name == u"..";
        if (!special && name.startsWith(u'.') && !(Attributes & faHidden))
            continue;
        List << name;
    }
}

void AddIgnoredFile(const QString& FileName) {
    if (!IgnoredFileList)
        return;
    const int maximum = ConfigurationInForce()->MaxIgnoredFiles;
    StringObjectList* list = IgnoredFileList->LockList();
    const auto unlock = qScopeGuard([] { IgnoredFileList->UnlockList(); });
    list->Insert(0, FileName.toLower());
    if (list->Count() > maximum && maximum >= 0)
        list->Delete(maximum);
}

bool ConverterCreateTextFile(const QString& FileName, ProgressReporter* Progress,
                             QString& TextFileName) {
    Q_UNUSED(Progress)
    if (QFileInfo(FileName).suffix().compare(u"msg", Qt::CaseInsensitive) != 0)
        return false;
    const QString textFile =
        ProgramTempFolder() + u'~' + QFileInfo(FileName).fileName() + QStringLiteral(".tmp");
    if (MsgFileToText(FileName, textFile)) {
        TextFileName = textFile;
        return true;
    }
    WriteErrorLog(QStringLiteral("%1 konnte zur Indexierung nicht in Textdatei konvertiert werden")
                      .arg(FileName));
    return false;
}

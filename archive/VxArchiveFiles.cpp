// The archive's document files: their folders and names, template files,
// renames and moves with the records that share them, and the link check.
#include "archive/VxArchive.h"

#include "archive/ApplDatabase.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileTypeRegistration.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::shared_ptr<const TConfiguration> settings() {
    const auto configuration = program().Configuration();
    return configuration ? configuration : std::make_shared<const TConfiguration>(false);
}

QString text(VxDataSet& dataSet, const QString& field) {
    const VxField* column = dataSet.FindField(field);
    return column ? column->AsString() : QString();
}

// A folder built from settings and field values as a native folder with a
// trailing "/". Project levels in field values are written with "\", so both
// separate folders; "." and ".." segments are dropped, so that a field value
// can neither climb out of the document folder nor name another one.
QString cleanFolder(const QString& expanded) {
    QString path = nativeFormOf(RemoveInvalidFileNameChars(expanded.trimmed(), false));
    path.replace(u'\\', u'/');
    QStringList kept;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        if (segment != QLatin1String(".") && segment != QLatin1String(".."))
            kept << segment;
    QString folder = kept.join(u'/');
    if (path.startsWith(u'/'))
        folder.prepend(u'/');
    return withTrailingSlash(folder);
}

const QString kNullFile = QStringLiteral("NullFile");

bool isFileOrMail(TDocClassType kind) {
    return kind == dctFile || kind == dctMail;
}

} // namespace

QString TVxArchive::GetDocPath() {
    QString path;
    if (m_applDatabase && m_applDatabase->TableAppl()->Active())
        path = text(*m_applDatabase->TableAppl(), QStringLiteral("DOCPATH")).trimmed();
    if (path.isEmpty() || path.startsWith(rsAutomatic) || !ApplMatchesCurrDoc())
        path = settings()->DefaultFilePath;
    QString expanded = path;
    if (OnConvertCmdStr)
        OnConvertCmdStr(this, path, expanded);
    return cleanFolder(expanded);
}

QString TVxArchive::GetNewDocFileName(const QString& Ext) {
    const QString folder = GetDocPath();
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder); // a failure shows when the file is made
    const QString pattern = settings()->DefaultFileName;
    QString name = pattern;
    if (OnConvertCmdStr)
        OnConvertCmdStr(this, pattern, name);
    name = RemoveInvalidFileNameChars(name, true).trimmed();
    if (name.isEmpty())
        name = text(*QueryDoc(), QStringLiteral("DOCID"));
    if (!Ext.isEmpty())
        name += Ext;
    else if (ApplMatchesCurrDoc()) {
        const QString typeExt = text(*m_applDatabase->TableAppl(), QStringLiteral("FILEEXT"));
        if (!typeExt.isEmpty())
            name += u'.' + typeExt;
    }
    return folder + name;
}

QString TVxArchive::GetTemplateFileName() {
    if (!m_applDatabase || !QueryDoc()->Active())
        return {};
    VxDataSet& appl = *m_applDatabase->TableAppl();
    const QString applName = text(*QueryDoc(), QStringLiteral("APPLNAME"));
    const QString docTemplate = text(*QueryDoc(), QStringLiteral("TEMPLATE"));
    if (!docTemplate.isEmpty() && QFileInfo(nativeFormOf(docTemplate)).isFile())
        return nativeFormOf(docTemplate);
    if (!docTemplate.isEmpty()) {
        if (!m_applDatabase->LocateTemplate(docTemplate))
            return {};
        const QString file = text(*m_applDatabase->TableTemplate(), QStringLiteral("TEMPLATEFILE"));
        if (QFileInfo(nativeFormOf(file)).isFile())
            return nativeFormOf(file);
        ReportError(QStringLiteral("Vorlagedatei ") + file +
                    QStringLiteral(" nicht gefunden. Dokumenttyp ") + applName);
        return {};
    }
    const QString shellNew = text(appl, QStringLiteral("SHELLNEWVALUE"));
    if (shellNew.compare(kNullFile, Qt::CaseInsensitive) == 0)
        return kNullFile;
    if (shellNew.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0)
        return {};
    const QString result = text(appl, QStringLiteral("SHELLNEWDATA"));
    if (result.isEmpty() || QFileInfo(nativeFormOf(result)).isFile())
        return nativeFormOf(result);
    QString valueName;
    QString value;
    if (!GetShellNewTemplate(u'.' + text(appl, QStringLiteral("FILEEXT")), valueName, value)) {
        ReportError(applName + QStringLiteral(": die Vorlage-Datei ") + result +
                    QStringLiteral(" konnte nicht kopiert werden."));
        return {};
    }
    WriteErrorLog(QStringLiteral("Vorlagedatei ") + result +
                  QStringLiteral(" nicht gefunden. Dokumenttyp ") + applName +
                  QStringLiteral(". Standard-Vorlage aus Registry gelesen: ") + valueName +
                  QStringLiteral(", ") + value);
    if (valueName.compare(kNullFile, Qt::CaseInsensitive) == 0)
        return kNullFile;
    if (valueName.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
        return value;
    return nativeFormOf(result);
}

bool TVxArchive::CreateDocFileFromTemplate(const QString& Template) {
    if (!m_applDatabase || !isFileOrMail(m_applDatabase->GetDocClassType()))
        return false;
    const QString file = nativeFormOf(text(*QueryDoc(), QStringLiteral("FILENAME")));
    if (Template.isEmpty() || QFileInfo::exists(file))
        return true;
    if (Template.compare(kNullFile, Qt::CaseInsensitive) == 0)
        return CreateEmptyFile(file);
    return CopyFileTo(nativeFormOf(Template), file, false, false);
}

bool TVxArchive::CreateNewDocFile() {
    const QString docTemplate = GetTemplateFileName();
    VxDataSet& doc = *QueryDoc();
    VxField* fileName = doc.FindField(QStringLiteral("FILENAME"));
    if (fileName && fileName->AsString() == rsAutomatic && m_applDatabase &&
        isFileOrMail(m_applDatabase->GetDocClassType()) && !docTemplate.isEmpty())
        fileName->SetAsString(rsAutomatic + extensionOfPath(docTemplate));
    if (doc.State() == DataSetState::dsEdit || doc.State() == DataSetState::dsInsert)
        doc.Post();
    // The search may scroll, which forgets the pending rights: keep them.
    const bool rightsPending = m_accessRightsPending;
    AddNewDocToSearch();
    const bool result = CreateDocFileFromTemplate(docTemplate);
    const QString file = nativeFormOf(text(doc, QStringLiteral("FILENAME")));
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        SetFileReadOnly(file, false);
        if (rightsPending) {
            if (OnSetFileAccessRights)
                OnSetFileAccessRights(this, file, text(doc, QStringLiteral("ACCESSRIGHTS")),
                                      text(doc, QStringLiteral("USERNAME")));
            m_accessRightsPending = false;
        }
    }
    return result;
}

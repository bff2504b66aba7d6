// Automatic registration and default values of document types: the part of
// TApplDatabase that creates types for files and for the built-in kinds, the
// types of scanned files and the templates found in a folder.
#include "archive/ApplDatabase.h"

#include "foundation/database/VxDBUtil.h"
#include "foundation/files/FileLists.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileIcons.h"
#include "foundation/shell/FileTypeRegistration.h"
#include "foundation/shell/ShellTypes.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSqlQuery>

#include <memory>
#include <utility>

namespace {

const QString kApplName = QStringLiteral("APPLNAME");
// Help topic of the registration questions.
constexpr int kRegistrationHelpContext = 1117;

// The built-in kinds and what their types get.
struct SpecialKind {
    TDocClassType kind;
    QStringView name;    // the type's default name
    QStringView purpose; // "... für die Verwaltung von <purpose> erstellt."
    int picture;         // index in DocImages
};

const SpecialKind* specialKind(TDocClassType kind) {
    static const SpecialKind kinds[] = {
        {dctIntern, rsKindNote, u"Notizen", 20},
        {dctWeb, rsInternet, u"Internet-Adressen", 13},
        {dctMail, rsEMail, u"eMails", 16},
    };
    for (const SpecialKind& entry : kinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

// The preview kind that a main extension (lower case, no dot) suggests.
QString defaultPreviewOf(const QString& ext) {
    const auto list = [](const char* names) {
        return QString::fromLatin1(names).split(QLatin1Char(' '));
    };
    static const QStringList ole = list("doc xls ppt cdr");
    static const QStringList graphic = list("bmp dcx eps ico jpg jpeg pcx pcc png ppm pgm pbm tga "
                                            "vst afi tif tiff wmf emf 001");
    static const QStringList htmlText = list("htm html txt");
    if (ole.contains(ext))
        return QStringLiteral("O");
    if (graphic.contains(ext))
        return QStringLiteral("G");
    if (htmlText.contains(ext))
        return QStringLiteral("H");
    if (ext == u"pdf")
        return QStringLiteral("P");
    return QStringLiteral("K");
}

bool isEditing(const VxDataSet& dataSet) {
    return dataSet.State() == DataSetState::dsEdit || dataSet.State() == DataSetState::dsInsert;
}

bool isExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(nativeFormOf(path)).isFile();
}

// A text cut to the width of its column (0: no width), so that a server in
// strict mode takes it.
QString fittedTo(const VxField& field, const QString& text) {
    return field.Size() > 0 ? text.left(field.Size()) : text;
}

// The name, or the name with the smallest number from 1 that no type has,
// cut so that name and number fit the column. Asked of the table itself, so
// that a filter on the APPL table hides no name.
QString uniqueApplName(TApplDatabase& db, const QString& name) {
    QStringList taken;
    db.GetFieldValues(QStringLiteral("APPL"), kApplName, QString(), taken);
    const int width = db.TableAppl()->FieldByName(kApplName).Size();
    const auto numbered = [&](const QString& number) -> QString {
        return (width > 0 ? name.left(width - number.size()) : name) + number;
    };
    QString candidate = numbered(QString());
    for (int number = 1; taken.contains(candidate, Qt::CaseInsensitive); ++number)
        candidate = numbered(QString::number(number));
    return candidate;
}

// Whether the user agrees to a registration; the question opens with the file.
bool confirmRegistration(const QString& fileName, const QString& question) {
    const QString text = QStringLiteral("Der Datei \"") + fileName +
                         QStringLiteral("\" ist noch keine Anwendung zugeordnet.\n") + question;
    return MessageDlg(text, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo | mbHelp,
                      kRegistrationHelpContext) == mrYes;
}

// The file of that name in the folder, found without case as a Windows
// folder would; empty when there is none.
QString fileInFolderWithoutCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

// The program's small icon as stored in APPLIMAGE (PNG); empty when the system
// list has none or there is no window system to draw it with.
QByteArray smallIconPicture(const QString& program) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    int index = -1;
    if (GetSysSmallIconIndex(program, index) == 0 || index < 0)
        return {};
    const QIcon icon = ShellImageList::instance().icon(index);
    if (icon.isNull())
        return {};
    QImage image(smallIconSize, smallIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes current the first type of file documents whose "open" command runs
// the program (LocateApplByOpenExe, kept to that kind).
bool locateFileTypeByOpenExe(TApplDatabase& types, const QString& exe) {
    QStringList candidates;
    try {
        std::unique_ptr<VxDataSet> query(types.CreateQuery());
        query->SetSQL(QStringLiteral("SELECT APPLNAME, APPLEXE FROM APPLCMD WHERE CMDNAME = ?"),
                      {QStringLiteral("open")});
        query->Open();
        for (; !query->Eof(); query->Next())
            if (TApplDatabase::GetFirstExistingFile(*query, QStringLiteral("APPLEXE")) == exe)
                candidates << query->FieldByName(kApplName).AsString();
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.AutoRegistFileDocType:" << error.message();
        return false;
    }
    for (const QString& name : std::as_const(candidates))
        if (types.LocateApplName(name) && types.GetDocClassType() == dctFile)
            return true;
    return false;
}

// Posts the APPL row without its before-post checks; they are attached again
// in every case.
void postWithoutChecks(VxDataSet& appl) {
    auto beforePost = std::exchange(appl.BeforePost, nullptr);
    const auto attachAgain = qScopeGuard([&] { appl.BeforePost = std::move(beforePost); });
    appl.Post();
}

} // namespace

bool TApplDatabase::AutoRegistFileDocType(const QString& FileName, bool Ask,
                                          const QString& ApplName) {
    const QString fileName = nativeFormOf(FileName);
    if (!QFileInfo(fileName).isFile())
        return false;
    // The application, not the first word of its entry: Flatpak and Snap
    // applications all start through the same launcher.
    const QString exe = FindOpenApplication(fileName);
    if (exe.isEmpty())
        return false;
    const QString ext = extensionOfPath(fileName).mid(1).toLower();
    if (ext.isEmpty())
        return false;
    const QString kind = GetShellTypeName(fileName);

    // A file type that opens its files with this program takes the extension
    // too. A web or mail type never does: the browser of the "Internet" type
    // often opens text and HTML files as well, whose documents would then
    // become web addresses.
    if (locateFileTypeByOpenExe(*this, exe) && (ApplName.isEmpty() || ApplName == GetApplName())) {
        const QString applName = GetApplName();
        if (Ask && !confirmRegistration(
                       FileName,
                       QStringLiteral("Soll der Windows-Standard übernommen werden und Dateien mit "
                                      "der Endung \"") +
                           ext + QStringLiteral("\" zukünftig mit \"") + applName +
                           QStringLiteral("\" geöffnet werden?")))
            return false;
        return AddFileExt(
            ext, fittedTo(m_tableFileExt->FieldByName(QStringLiteral("DLGFILTERNAME")), kind),
            applName);
    }

    if (ext == u"eml" || ext == u"nws") {
        if (Ask && !confirmRegistration(FileName,
                                        QStringLiteral("Soll jetzt ein E-Mail Dokumenttyp für ") +
                                            ext + QStringLiteral("-Dateien angelegt werden?")))
            return false;
        return AutoRegistSpecialDocType(dctMail, false, QString());
    }

    if (Ask && !confirmRegistration(FileName,
                                    QStringLiteral("Soll die Windows-Standardanwendung \"") + kind +
                                        QStringLiteral("\" jetzt automatisch für diesen Dateityp "
                                                       "registriert werden?")))
        return false;

    const QString name = uniqueApplName(*this, ApplName.isEmpty() ? kind : ApplName);
    VxDataSet& appl = *m_tableAppl;
    if (!isEditing(appl))
        appl.Append(); // the new row gets the defaults of the after-insert handler
    appl.FieldByName(kApplName).SetAsString(name);
    appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
    appl.FieldByName(QStringLiteral("FILEEXT")).SetAsString(ext);

    SetNewFileTemplate(ext);

    const QByteArray picture = smallIconPicture(exe);
    if (!picture.isEmpty())
        appl.FieldByName(QStringLiteral("APPLIMAGE")).SetValue(picture);

    SetDefaultPreview();
    postWithoutChecks(appl);
    CreateStandardCmds(exe);
    // Now with the checks, which also take ICONFILE from the "open" command.
    appl.Edit();
    appl.Post();
    return true;
}

bool TApplDatabase::AutoRegistSpecialDocType(TDocClassType Kind, bool ShowHint,
                                             const QString& ApplName) {
    if (Kind == dctFile)
        throw Exception(QStringLiteral(
            "Entwickler: dctFile kann nicht mit AutoRegistSpecialDocType angelegt werden"));
    const SpecialKind* special = specialKind(Kind);
    if (!special)
        return false;
    const bool hasOutlookType =
        LocateAppl(QStringLiteral("APPLINTERN"), QStringLiteral("Outlook.Application"));
    const QString name =
        uniqueApplName(*this, ApplName.isEmpty() ? special->name.toString() : ApplName);

    VxDataSet& appl = *m_tableAppl;
    if (!isEditing(appl))
        appl.Append(); // a caller's fresh row is filled instead
    appl.FieldByName(kApplName).SetAsString(name);
    appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QString(DocClassTypeToChar(Kind)));
    if (special->picture < DocImages.size())
        appl.FieldByName(QStringLiteral("APPLIMAGE")).SetValue(DocImages.at(special->picture));
    SetDefaultPreview();
    postWithoutChecks(appl);

    CreateStandardCmds(Kind == dctWeb ? FindAssociatedApplication(QStringLiteral("htm"))
                                      : QString());

    if (Kind == dctMail) {
        AddFileExt(QStringLiteral("eml"), QStringLiteral("Outlook Express Mail"), name);
        if (!hasOutlookType)
            AddFileExt(QStringLiteral("msg"), QStringLiteral("Outlook Mail"), name);
        AddFileExt(QStringLiteral("nws"), QStringLiteral("News Beitrag"), name);
        VxDataSet& commands = *m_tableApplCmd;
        if (LocateApplCmd(QStringLiteral("open"))) {
            try {
                commands.Edit();
                commands.FieldByName(QStringLiteral("VXMACRO"))
                    .SetAsString(QStringLiteral("# interner Mail-Betrachter:\r\n"
                                                "{ViewEMail:{CurrDocFileName}}"));
                commands.FieldByName(QStringLiteral("EXECMACRO")).SetAsBoolean(true);
                commands.Post();
            } catch (const Exception& error) {
                // The type stands without its viewer macro.
                qWarning().noquote()
                    << "TApplDatabase.AutoRegistSpecialDocType:" << error.message();
                if (isEditing(commands))
                    PostOrCancelDataSet(commands, pcmCancel);
            }
        }
    }

    if (ShowHint && GetApplName() == name && OnShowHintPopup)
        OnShowHintPopup(this, QStringLiteral("Es wurde der Dokumenttyp \"%1\" für die Verwaltung "
                                             "von %2 erstellt.")
                                  .arg(name, special->purpose.toString()));
    return GetApplName() == name;
}

void TApplDatabase::SetNewFileTemplate(const QString& Ext) {
    VxDataSet& appl = *m_tableAppl;
    if (!isEditing(appl))
        return;
    VxField& shellNewValue = appl.FieldByName(QStringLiteral("SHELLNEWVALUE"));
    VxField& shellNewData = appl.FieldByName(QStringLiteral("SHELLNEWDATA"));
    const auto configuration = program().Configuration();
    const QString ownTemplate =
        configuration
            ? fileInFolderWithoutCase(configuration->CommonFilesPath + QStringLiteral("Template"),
                                      QStringLiteral("Default.") + Ext)
            : QString();
    QString valueName;
    QString value;
    if (!ownTemplate.isEmpty()) {
        shellNewValue.SetAsString(QStringLiteral("FileName"));
        shellNewData.SetAsString(ownTemplate);
    } else if (GetShellNewTemplate(QLatin1Char('.') + Ext, valueName, value)) {
        shellNewValue.SetAsString(valueName);
        shellNewData.SetAsString(value);
    }
    if (shellNewValue.AsString().isEmpty())
        shellNewValue.SetAsString(QStringLiteral("NullFile"));
}

void TApplDatabase::SetDefaultPreview() {
    VxDataSet& appl = *m_tableAppl;
    if (!isEditing(appl))
        return;
    const QString ext =
        appl.FieldByName(QStringLiteral("FILEEXT")).AsString().remove(QLatin1Char('.')).toLower();
    appl.FieldByName(QStringLiteral("DOCPREVIEW")).SetAsString(defaultPreviewOf(ext));
}

void TApplDatabase::ImportTemplateFiles(const QString& Folder) {
    VxDataSet& appl = *m_tableAppl;
    if (!appl.Active() || appl.IsEmpty())
        return;
    const QString applName = GetApplName();
    const QString ext = appl.FieldByName(QStringLiteral("FILEEXT")).AsString();
    QString folder = nativeFormOf(Folder);
    if (ext.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    QStringList names;
    ListFiles(folder + QStringLiteral("*.") + ext,
              FileListAttributes(FileListAttribute::Files) | FileListAttribute::Hidden, names,
              false);
    for (const QString& name : std::as_const(names)) {
        const QString base = fittedTo(m_tableTemplate->FieldByName(QStringLiteral("TEMPLATENAME")),
                                      pathWithoutExtension(name));
        const QString full = folder + name;
        if (base.compare(u"default", Qt::CaseInsensitive) == 0) {
            // The template for new documents, unless the present one is there.
            if (isExistingFile(GetFirstExistingFile(appl, QStringLiteral("SHELLNEWDATA"))))
                continue;
            appl.Edit();
            appl.FieldByName(QStringLiteral("SHELLNEWVALUE"))
                .SetAsString(QStringLiteral("FileName"));
            appl.FieldByName(QStringLiteral("SHELLNEWDATA")).SetAsString(full);
            appl.Post();
            continue;
        }
        bool known = false;
        QSqlQuery query = Connection()->exec(
            QStringLiteral("SELECT TEMPLATENAME, TEMPLATEFILE FROM TEMPLATE WHERE APPLNAME = ?"),
            {applName});
        while (!known && query.next())
            known = query.value(0).toString().compare(base, Qt::CaseInsensitive) == 0 ||
                    query.value(1).toString().compare(full, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        VxDataSet& templates = *m_tableTemplate;
        templates.Append();
        try {
            templates.FieldByName(kApplName).SetAsString(applName);
            templates.FieldByName(QStringLiteral("TEMPLATENAME")).SetAsString(base);
            templates.FieldByName(QStringLiteral("TEMPLATEFILE")).SetAsString(full);
            templates.FieldByName(QStringLiteral("TEMPLATEACTIVE")).SetAsBoolean(true);
            templates.Post();
        } catch (...) {
            templates.Cancel();
            throw;
        }
    }
}

void TApplDatabase::FilterApplTableForScanner(bool WithPdf) {
    const QString exts = WithPdf ? QStringLiteral(".bmp.jpg.pdf.") : QStringLiteral(".bmp.jpg.");
    FilterApplTableByFileExt(exts);
    if (!m_tableAppl->IsEmpty())
        return;
    SetTableFilter(*m_tableAppl, QString());
    QStringList scanExts{QStringLiteral("bmp"), QStringLiteral("jpg")};
    if (WithPdf)
        scanExts << QStringLiteral("pdf");
    for (const QString& ext : std::as_const(scanExts)) {
        // The file stays: later scans may ask for it again.
        const QString file = program().ProgramTempPath + QStringLiteral("~scan.") + ext;
        CreateEmptyFile(file);
        if (AutoRegistFileDocType(file, false, QString()))
            WriteErrorLog(ext +
                          QStringLiteral("-Dokumenttyp für Scanner automatisch registriert."));
    }
    FilterApplTableByFileExt(exts);
}

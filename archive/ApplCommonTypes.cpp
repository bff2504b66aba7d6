/*
 * Fills a type database with a fixed list of common document types, skipping whatever it already
 * covers. Each entry passes a check of its name and main extension, then goes in as a new row of
 * the APPL data set, whose handlers add the commands and a default preview when it is posted.
 * Further extensions and the final preview letter follow after that post.
 */
#include "archive/ApplCommonTypes.h"

#include "archive/ApplDatabase.h"
#include "platform/data/VxDataSet.h"

namespace {

const QString kTypeNameField = QStringLiteral("APPLNAME");

// The pictures of the shared document set (docs/main-window.md).
enum Picture : int {
    TextPicture = 0,
    DocumentPicture = 1,
    SpreadsheetPicture = 2,
    PresentationPicture = 3,
    ImagePicture = 4,
    HtmlPicture = 7
};

// Ignores case, so an existing type "bild" blocks "Bild".
bool nameTaken(TApplDatabase& types, const QString& name) {
    QStringList names;
    types.GetFieldValues(QStringLiteral("APPL"), kTypeNameField, QString(), names);
    return names.contains(name, Qt::CaseInsensitive);
}

bool extensionTaken(TApplDatabase& types, const QString& ext) {
    return !types.GetApplNameOfFileExt(ext).isEmpty();
}

void createFileType(TApplDatabase& types, const CommonDocType& type) {
    VxDataSet& appl = *types.TableAppl();
    appl.Append(); // the defaults of a new row, the standard commands on posting
    appl.FieldByName(kTypeNameField).SetAsString(type.name);
    appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
    appl.FieldByName(QStringLiteral("FILEEXT")).SetAsString(type.exts.first());
    // When the image list is too short for the index, the row keeps the first picture, which the
    // insert handler has already put in.
    if (type.picture < types.DocImages.size())
        appl.FieldByName(QStringLiteral("APPLIMAGE")).SetValue(types.DocImages.at(type.picture));
    // Without it "Neues Dokument" made no file and then failed to open it.
    types.SetNewFileTemplate(type.exts.first());
    appl.Post();
    // Starts at 1 because the main extension is already in the row: for the pictures "jpg" is
    // skipped and "jpeg" is the first one added.
    for (qsizetype i = 1; i < type.exts.size(); ++i)
        types.AddFileExt(type.exts.at(i), type.filterName, type.name);
    // Posting a new row chose the preview by its main extension alone, which
    // knows no office formats but the old ones.
    types.SetApplFieldValue(QStringLiteral("DOCPREVIEW"), QString(type.preview));
}

} // namespace

const QList<CommonDocType>& CommonFileDocTypes() {
    static const QList<CommonDocType> list{
        {QStringLiteral("PDF-Dokument"),
         {QStringLiteral("pdf")},
         QStringLiteral("PDF-Dokument"),
         u'P',
         DocumentPicture},
        {QStringLiteral("Bild"), QStringLiteral("jpg jpeg png gif bmp tif tiff").split(u' '),
         QStringLiteral("Bild"), u'G', ImagePicture},
        {QStringLiteral("Textdatei"),
         {QStringLiteral("txt")},
         QStringLiteral("Textdatei"),
         u'H',
         TextPicture},
        {QStringLiteral("HTML-Seite"),
         {QStringLiteral("html"), QStringLiteral("htm")},
         QStringLiteral("HTML-Seite"),
         u'H',
         HtmlPicture},
        {QStringLiteral("Textdokument"), QStringLiteral("odt docx doc rtf").split(u' '),
         QStringLiteral("Textdokument"), u'O', DocumentPicture},
        {QStringLiteral("Tabelle"), QStringLiteral("ods xlsx xls").split(u' '),
         QStringLiteral("Tabelle"), u'O', SpreadsheetPicture},
        {QStringLiteral("Präsentation"), QStringLiteral("odp pptx ppt").split(u' '),
         QStringLiteral("Präsentation"), u'O', PresentationPicture},
    };
    return list;
}

int RegisterCommonDocTypes(TApplDatabase& Types) {
    int made = 0;
    for (const CommonDocType& type : CommonFileDocTypes()) {
        // Only the main extension counts here: a foreign type for "docx" does not stop
        // "Textdokument" as long as "odt" is free. Types made earlier in this loop are found too.
        if (nameTaken(Types, type.name) || extensionTaken(Types, type.exts.first()))
            continue;
        createFileType(Types, type);
        ++made;
    }
    if (!Types.LocateDocClassType(dctMail) && !extensionTaken(Types, QStringLiteral("eml")) &&
        Types.AutoRegistSpecialDocType(dctMail, false, QString())) {
        // Writes to the current APPL row, so it relies on the mail type just registered being the
        // current one.
        Types.SetApplFieldValue(QStringLiteral("DOCPREVIEW"), QStringLiteral("H"));
        ++made;
    }
    return made;
}

/*
 * Turns an edit mode and a few facts about record, type and settings into the set-up of the record
 * editor: tabs, buttons, caption and help topic. RecordEditorModeSetup starts from a common base
 * to which the modes add their differences, so a tab that is not named stays hidden. Mode 0 gets
 * its caption from the separate caption functions, and in mode 2 the import source supplies
 * caption, help and the right to cancel. Nothing is stored here; the caller applies the results.
 */
#include "entry/editormodes/RecordEditorModes.h"

#include <QLocale>

namespace {

// The standard controls: normal button row, type box enabled, template box
// visible, import label and picture format hidden.
ModeSetup standardSetup() {
    // The struct starts with every tab off. The note tab is switched on here for all modes, and no
    // branch of the mode switch turns it off.
    ModeSetup setup;
    setup.Tabs[tabNote] = true;
    return setup;
}

// Modes 0 to 3 share this rule. Modes 5 and 6 set the editing tab by themselves, from the
// administrator level and unconditionally.
void showEditingTab(ModeSetup& setup, const ModeFacts& facts) {
    setup.Tabs[tabEditing] = facts.EditUserName;
}

} // namespace

ModeSetup RecordEditorModeSetup(int EditMode, const ModeFacts& Facts) {
    ModeSetup setup = standardSetup();
    // These two must be set before the switch, because layout design overrides them to show both
    // tabs even when they have no elements.
    setup.Tabs[tabDrawing] = Facts.DrawingHasElements;
    setup.Tabs[tabOther] = Facts.OtherHasElements;
    switch (EditMode) {
    case demEdit:
        setup.HelpTopic = 1000;
        setup.Tabs[tabFile] = true;
        setup.Tabs[tabDocVers] = !Facts.InternalOrMailType;
        setup.Tabs[tabToDo] = true;
        setup.Tabs[tabProtocol] = true;
        showEditingTab(setup, Facts);
        setup.Tabs[tabPreview] = Facts.FileExists && Facts.Previewable;
        setup.AcceptsDrops = true;
        break;
    case demNew:
        setup.CaptionText = QStringLiteral("Neues Dokument");
        setup.HelpTopic = 1000;
        setup.Tabs[tabFile] = true;
        setup.ActiveTab = tabFile;
        showEditingTab(setup, Facts);
        setup.AcceptsDrops = true;
        break;
    case demImport:
        setup.ImportRow = true;
        setup.TemplateBoxVisible = false;
        setup.ImportLabelVisible = true;
        // A single document (ImportCount 1) leaves both buttons hidden; they appear from two on.
        setup.ImportAllAndCancelVisible = Facts.ImportCount > 1;
        setup.HelpTopic = 1000;
        setup.Tabs[tabFile] = true;
        showEditingTab(setup, Facts);
        setup.Tabs[tabPreview] = Facts.Previewable && Facts.FileExists;
        break;
    case demScan:
        setup.TemplateBoxVisible = false;
        setup.PictureFormatVisible = true;
        setup.CaptionText = QStringLiteral("Dokument scannen");
        setup.HelpTopic = 1022;
        setup.Tabs[tabFile] = true;
        showEditingTab(setup, Facts);
        setup.Tabs[tabImage] = true;
        break;
    case demDefaultValues:
        setup.CaptionText = QStringLiteral("Feldstandardwerte für neue Dokumente");
        setup.HelpTopic = 1002;
        setup.ActiveTab = tabNote;
        break;
    case demReplaceValues:
        setup.ResetButtonVisible = true;
        setup.CaptionText = QStringLiteral("Felder der aktuellen Suche ersetzen");
        setup.HelpTopic = 320;
        setup.Tabs[tabFile] = true;
        setup.Tabs[tabProtocol] = true;
        setup.Tabs[tabEditing] = Facts.AdminLevel;
        break;
    case demExtendedSearch:
        setup.ResetButtonVisible = true;
        setup.SqlButtonVisible = Facts.SqlSearchVisible;
        setup.CaptionText = QStringLiteral("Erweiterte Suche");
        setup.HelpTopic = 1552;
        setup.Tabs[tabFile] = true;
        setup.Tabs[tabProtocol] = true;
        setup.ShowProtocolGrid = false;
        setup.Tabs[tabEditing] = true;
        break;
    case demLayoutDesign:
        setup.CaptionText = QStringLiteral("Layout bearbeiten");
        setup.HelpTopic = 5060;
        setup.Tabs[tabFile] = true;
        setup.Tabs[tabDrawing] = true;
        setup.Tabs[tabOther] = true;
        break;
    // An unknown mode keeps the base: the note tab, plus the drawing and other tabs when they have
    // elements.
    default:
        break;
    }
    return setup;
}

QString EditCaptionText(const QString& DocNo, const QString& DocId, const QDate& Created,
                        const QString& Owner) {
    // With an invalid date the surrounding words remain and the gap stays empty: no DOCNO, DOCID
    // 17 and owner ADMIN give "17, erstellt am  von ADMIN".
    const QString number = DocNo.isEmpty() ? DocId : DocNo;
    const QString date =
        Created.isValid() ? Created.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    return number + QStringLiteral(", erstellt am ") + date + QStringLiteral(" von ") + Owner;
}

QString RecordEditorCaption(int EditMode, const QString& CaptionText, bool OkEnabled) {
    // OkEnabled has an effect in mode 0 only; the other modes show their text unchanged.
    if (EditMode != demEdit)
        return CaptionText;
    if (OkEnabled)
        return QStringLiteral("Bearbeite Datensatz ") + CaptionText;
    return QStringLiteral("[Ansicht Datensatz ") + CaptionText + u']';
}

std::optional<ImportSourceSetup> ImportSourceSetupFor(int ImportSource, bool FaxAllowCancel,
                                                      bool DirWatchAllowCancel, bool AdminLevel) {
    // The captions are narrow literals with umlauts in some of them, so their bytes must be UTF-8
    // for fromUtf8 to read them correctly.
    const auto fixed = [](const char* caption, int help) {
        return ImportSourceSetup{QString::fromUtf8(caption), help, true, 0};
    };
    // Either the source's own setting or the administrator level permits cancelling. With both
    // false, CancelEnabled is false and the help topic is 4407; with one of them true it is
    // enabled and the topic is 0.
    const auto guarded = [AdminLevel](const char* caption, int help, bool allowCancel) {
        const bool enabled = allowCancel || AdminLevel;
        return ImportSourceSetup{QString::fromUtf8(caption), help, enabled, enabled ? 0 : 4407};
    };
    switch (ImportSource) {
    case 1:
        return fixed("Dokument per Drag&Drop importieren", 1000);
    case 2:
        return fixed("Dokument aus Zwischenablage importieren", 1000);
    case 4:
        return fixed("EMail per Drag&Drop importieren", 1000);
    case 5:
    case 6:
        return fixed("Dokument importieren", 1000);
    case 7:
        return fixed("PDF-Dokument vom Scanner importieren", 1000);
    case 8:
        return guarded("Eingegangenes Fax importieren", 1000, FaxAllowCancel);
    case 9:
        return guarded("Dokument aus überwachtem Verzeichnis importieren", 4001,
                       DirWatchAllowCancel);
    case 10:
        return fixed("Dokument importieren", 2150);
    // Sources 0 and 3 end here as well. The caller must test the result before using it.
    default:
        return std::nullopt;
    }
}

QString ImportLabelText(const QString& ImportFileName, bool FileExists) {
    if (!FileExists)
        return QStringLiteral("Dokumentdatei importieren");
    // The name is inserted by a single arg call, so a "%1" inside a file name is not replaced
    // again.
    return QStringLiteral("Dokumentdatei \"%1\" importieren").arg(ImportFileName);
}

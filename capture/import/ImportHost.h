#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TApplDatabase;
class TVxArchive;

// What the import needs of the main window and its data module. Capture sits
// below the main window, so the program installs an implementation over its
// data module at start-up (SetImportHost); tests install a fake. Without a
// host nothing can be imported: every import answers false.
class ImportHost {
public:
    virtual ~ImportHost() = default;

    // The data module's document-type database and archive; either may be null
    // while none is open.
    virtual TApplDatabase* ApplDatabase() = 0;
    virtual TVxArchive* DocArchive() = 0;

    // Appends a record with the values (name=value lines) for FileName, lets
    // the record editor show it (ShowDialog; the editor may clear it when the
    // user posts all remaining files), posts it and makes it current. CancelAll
    // is set when the user cancelled while more than one file remained.
    // Whether a record was posted.
    virtual bool AddDocumentToTable(const QStringList& Values, const QString& FileName,
                                    int ImportCount, bool& CancelAll, bool& ShowDialog,
                                    int ImportSource, int EditorMode) = 0;

    // Opens the help topic of the context.
    virtual void ShowHelpContext(int Context) { static_cast<void>(Context); }
    // The document grid's data-aware controls; disabled during a long import
    // so that the grid does not refresh for every record.
    virtual void SetGridControlsEnabled(bool Enabled) { static_cast<void>(Enabled); }
};

// The installed host (null when none is); replaces an earlier one.
void SetImportHost(std::shared_ptr<ImportHost> Host);
ImportHost* importHost();

// Seams to the neighbouring capture units that are wired once they exist.
// Each defaults to "nothing": no mail header fields, the scan itself as the
// OCR result, no scanner default fields.
struct ImportSeams {
    // Adds the header fields of an e-mail file (.eml, .nws, .msg) to Values.
    std::function<void(const QString& FileName, QStringList& Values)> ReadMailHeaderFields;
    // Runs the scanner's OCR program on a scanned file; the file to import.
    std::function<QString(const QString& ScanFile)> ExecuteOcr;
    // The scanner's default field values (name=macro text lines).
    std::function<QStringList()> ScannerDefaultFields;
};
ImportSeams& importSeams();

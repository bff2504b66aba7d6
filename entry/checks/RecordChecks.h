#pragma once

#include <QString>

class TVxArchive;
class VxDataSet;

// The checks the record editor runs before it closes with OK, the questions of
// its import buttons and of its close query, and the hold of the full-text
// update thread before a replacement. Each takes the archive and the edited
// record (the data set the editor is bound to; the archive's document query
// in the modes that check documents) and talks to the user only through the
// user-interface seam, so the editor stays a shell around them. See
// docs/record-entry.md, "The record editor's checks".

// What the mandatory-field check needs to know of the editor.
struct MandatoryCheckContext {
    int EditMode = 0;               // the editor's mode, 0 to 7
    int ImportSource = 0;           // where an imported record comes from (10: folder import)
    bool TemplateBoxActive = false; // the template box is visible and enabled
};

// The first empty field whose definition does not allow empty values is
// reported (only that one); an empty TEMPLATE counts only while the template
// box is active. In a folder import (mode 2, source 10) the box offers
// Ignore, which sets SkipMandatoryCheck and passes, and every further record
// of that import then passes at once; OK fails there, any other way of
// closing the box passes. Elsewhere the box has OK and Help and the check
// fails. True when the record may be posted.
bool CheckMandatoryFields(TVxArchive& Archive, VxDataSet& Record,
                          const MandatoryCheckContext& Context, bool& SkipMandatoryCheck);

// APPLNAME must name an existing document type, which becomes the type
// database's current type. When the file FILENAME names exists, or FILENAME
// is an automatic name with an extension ("[automatisch].jpg"), the extension
// of FileNameText (the file-name box's text) must be registered for the type,
// or the user must agree to give the document the type all the same. True
// when the check passes.
bool CheckDocType(TVxArchive& Archive, VxDataSet& Record, const QString& FileNameText);

// A new record (mode 1) without an existing file: false, after an error box,
// when the record's type offers no "new" command and no template file named
// by TEMPLATE exists (a file of that name, or the file of the type's template
// of that name).
bool CheckNewDocumentPossible(TVxArchive& Archive, VxDataSet& Record);

// A new record (mode 1) whose file-name box names an existing file: when the
// type takes the file's extension with an import command, the user is asked
// whether the file is to be converted into the type's document folder (No
// fails the check); then FILENAME becomes the target (the file's name with the
// type's FILEEXT, made unique), the protocol entry "Datei importiert von: " +
// file is written and the import command runs with the source and the target
// through the document-type runtime. A record without a DOCID yet (a new one)
// cannot take a protocol entry: the line is handed back in PendingProtocol,
// for the caller to write once the post has given the record its DOCID (it
// is lost when PendingProtocol is null). In every other case it passes and
// does nothing. Errors of the command propagate.
bool ConfirmImportConversion(TVxArchive& Archive, VxDataSet& Record, const QString& FileNameText,
                             QString* PendingProtocol = nullptr);

// The import button "A&lle übernehmen": asks whether the ImportCount files
// still to come are to be imported without the editor; true for Yes.
bool ConfirmImportAll(int ImportCount);
// The import button "&Abbrechen": below 2 files true at once, else asks
// whether the import is to be cancelled; true for Yes.
bool ConfirmImportCancel(int ImportCount);

// The close query of a discarded fax: Refuse keeps the editor open (Cancel),
// Keep leaves the file for a later import (Yes, or No when the move failed,
// which is reported), Discarded moved it (No) into the subfolder "Verworfen"
// of its folder, created when missing, under its own name made unique.
enum class DiscardAnswer { Refuse, Keep, Discarded };
DiscardAnswer AskDiscardFax(const QString& ImportFileName);

// Before a replacement (mode 5): holds the archive's full-text update thread.
// False, after the error is reported, when the thread did not stop in time;
// a true answer must be matched by ReleaseIndexThread, also after an error.
bool HoldIndexThreadForReplace(TVxArchive& Archive);
void ReleaseIndexThread(TVxArchive& Archive);

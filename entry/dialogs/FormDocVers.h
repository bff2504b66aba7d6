#pragma once

#include "platform/core/UserInterface.h"

#include <QDialog>

#include <functional>

class DataSource;
class QCheckBox;
class QLabel;
class QPushButton;
class TDBEdit;
class TVxArchive;
class VxDataSet;

// "Dokumentversion": creates a version of the archive's current document, a
// copy of its file (or, for a web document, its address), or edits the
// record of an existing version (docs/record-entry.md, "The version
// editor"). Its controls show the archive's versions query through the
// source the caller passes. Made for each use: the caller opens the versions
// query on the document, sets NewVersion and either calls AppendVersion
// (new) or puts the current version row into edit state, then ShowModal.
// OK posts the row and closes with mrOk; Abbrechen and the close box cancel
// the row and answer mrCancel.
class TFormDocVers : public QDialog {
    Q_OBJECT
public:
    TFormDocVers(TVxArchive& Archive, DataSource& VersionSource, QWidget* Parent = nullptr);
    ~TFormDocVers() override;

    bool NewVersion = false;
    // The folder watcher leaves the file alone (the program writes it).
    std::function<void(const QString& FileName)> AddIgnoredFile;

    // Appends the version row Version of the document DocID: "[automatisch]"
    // as its file, or the document's own FILENAME when it has no file (the
    // address of a web document). False, after an error box, when a file
    // document's file is missing.
    bool AppendVersion(int DocID, int Version);
    // A version made from an existing file without copying it (a file
    // dropped on the record editor's versions): the new row's FILENAME
    // becomes FileName and its NAME the file's name without folder and
    // extension. Call after AppendVersion.
    void TakeVersionFile(const QString& FileName);
    // The row's FILENAME; for "[automatisch]", when the document's file
    // exists, [Document] DocVersFileName expanded, cleaned and made unique.
    QString GetVersionFileName();
    // The browse button by the document's kind: the file dialog for file
    // and mail documents (unless [Document] AllowEditFilename forbids it),
    // the link-address dialog for web documents, nothing otherwise.
    void BrowseClick();
    // The save dialog for the version's file; the chosen name becomes
    // FILENAME. An edited version's file moves only when OK posts the row.
    void ChooseVersionFile();
    // The link-address dialog on FILENAME; its address is taken on OK only.
    void EditVersionAddress();
    // "&OK": the checks, the version's file, the post, the protocol line and
    // the file's attributes; closes with mrOk, else the window stays open.
    void ActOKExecute();
    // Sets the attribute boxes for the showing, runs the window modally
    // through the user-interface seam and answers mrOk or mrCancel.
    TModalResult ShowModal();
    void reject() override;

    TDBEdit* DBEditName() const { return m_name; }
    TDBEdit* DBEditFileName() const { return m_fileName; }
    QCheckBox* CBReadOnly() const { return m_readOnly; }
    QCheckBox* CBCompressed() const { return m_compressed; }
    QPushButton* BtnBrowse() const { return m_browse; }

private:
    void createControls();
    TDBEdit* addField(const char* name, const QString& field, const QString& hint);
    void setUpAttributeBoxes();
    bool isFileDocument();
    VxDataSet& versions() const;
    QString fieldText(const QString& field) const;
    void setFieldText(const QString& field, const QString& value);
    bool nameGiven();
    void renumberIfTaken();
    bool StoreNewVersion();
    bool copyDocumentFile(const QString& target);
    bool moveEditedFile();
    bool postVersion();
    void applyAttributes();
    void ignoreFile(const QString& fileName);

    TVxArchive& m_archive;
    DataSource& m_source;
    TDBEdit* m_name = nullptr;
    TDBEdit* m_fileName = nullptr;
    QLabel* m_nameLabel = nullptr;
    QCheckBox* m_readOnly = nullptr;
    QCheckBox* m_compressed = nullptr;
    QPushButton* m_browse = nullptr;
    QString m_shownFileName; // FILENAME when the window showed
    QString m_copiedFile;    // the copy this OK made, removed when the post fails
};

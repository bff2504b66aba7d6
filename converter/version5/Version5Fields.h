#pragma once

#include <QString>

#include <functional>

class TVxArchive;
class TVxDBFields;

// The file Name of the version-5 installation: in Folder, else beside the old
// installation's type database or in its common folder (its machine-wide
// settings, when they exist), else in the parent folders of Folder. The
// answer may name a file that does not exist; callers test it.
QString FindVersion5File(const QString& Name, const QString& Folder);

// The steps that take a version-5 folder's field descriptions, required
// fields, layout and pick lists into the open archive, run in this order by
// the conversion (which advances its progress between them). Log receives
// the log lines.
class Version5FieldImport {
public:
    // Folder ends in "/".
    Version5FieldImport(TVxArchive& Archive, const QString& Folder,
                        std::function<void(const QString&)> Log);

    void ImportFieldFile();       // "document.fld" into the definitions
    void RenameFields();          // NUMBER, NOTE, NAMES → DOCNO, NOTES, MYNAMES
    void AddMissingDefinitions(); // the archive's own for undescribed columns
    void ImportRequiredFields();  // "reqfield.itm"
    void CopyLayout();            // "document.lay" into the layouts folder
    void ImportPickLists();       // the ".itm" files
    void SaveFieldDefinitions();  // the definitions into DOCFLD

private:
    TVxDBFields& fields() const; // of the open archive
    // Name in the version-5 folder, found without letter case; the name as
    // written there when no such file exists.
    QString folderFile(const QString& Name) const;
    void log(const QString& Text) const;

    TVxArchive& m_archive;
    QString m_folder;
    std::function<void(const QString&)> m_log;
};

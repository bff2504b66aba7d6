#include "converter/version5/Version5Fields.h"

#include "archive/VxArchive.h"

// Placeholders until the steps land.
QString FindVersion5File(const QString& Name, const QString& Folder) {
    return Folder + Name;
}

Version5FieldImport::Version5FieldImport(TVxArchive& Archive, const QString& Folder,
                                         std::function<void(const QString&)> Log)
    : m_archive(Archive)
    , m_folder(Folder)
    , m_log(std::move(Log)) {}

void Version5FieldImport::ImportFieldFile() {}
void Version5FieldImport::RenameFields() {}
void Version5FieldImport::AddMissingDefinitions() {}
void Version5FieldImport::ImportRequiredFields() {}
void Version5FieldImport::CopyLayout() {}
void Version5FieldImport::ImportPickLists() {}
void Version5FieldImport::SaveFieldDefinitions() {}

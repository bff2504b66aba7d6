#pragma once

#include "archive/VxArchive.h"
#include "mainwindow/session/SessionParticipant.h"

namespace vxtest {

// The search panel's part of opening, for controller tests without it: once
// the archive shows, the document query holds every document.
class AllDocumentsShown : public SessionParticipant {
public:
    explicit AllDocumentsShown(TVxArchive& archive)
        : m_archive(archive) {}
    void ArchiveShown() override { m_archive.SelectAllDocuments(); }

private:
    TVxArchive& m_archive;
};

} // namespace vxtest

#pragma once

#include "mainwindow/newdocument/NewDocumentSteps.h"

#include <QString>
#include <QStringList>

namespace vxtest {

// The new-document steps as the capture controllers' cases need them: the
// values of where the user stands are the case's; a new record is never
// begun (the cases that scan use the real flow).
class FakeNewDocumentSteps : public NewDocumentSteps {
public:
    QStringList standingValues; // what GroupAndProjectValues answers
    int valuesAsked = 0;

    bool BeginNewDocument() override { return false; }
    bool EditNewDocument(bool, const QStringList&, const std::function<bool()>&) override {
        return false;
    }
    void ExecuteNewDocument(const QString&) override {}
    QStringList GroupAndProjectValues() override {
        ++valuesAsked;
        return standingValues;
    }
};

} // namespace vxtest

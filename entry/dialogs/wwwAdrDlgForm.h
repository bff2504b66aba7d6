#pragma once

#include "platform/core/UserInterface.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Internet-Adresse öffnen": the address of a web document, typed or picked
// as a local HTML file (docs/record-entry.md, "The link-address dialog").
// Made for each use. The caller sets EditURL's text, runs ShowModal and takes
// the text only when the answer is mrOk; EditLinkAddress does exactly that.
class TwwwAdrDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TwwwAdrDlgForm(QWidget* Parent = nullptr);
    ~TwwwAdrDlgForm() override;

    QLineEdit* EditURL() const { return m_url; }
    QLabel* LabelInfo() const { return m_info; }
    QLabel* LabelExample() const { return m_example; }
    QLabel* LabelURL() const { return m_urlLabel; }

    // "Datei ö&ffnen...": the open dialog on the box's file (none for an
    // internet address); a chosen file's full path replaces the box's text.
    void OpenFileClick();
    // Modal through the user-interface seam: mrOk or mrCancel.
    TModalResult ShowModal();

    // The open dialog's filter, description and mask pairs joined by "|".
    static QString OpenDialogFilter();

private:
    QLineEdit* m_url = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_example = nullptr;
    QLabel* m_urlLabel = nullptr;
};

// The example line the record editor shows: "Zum Beispiel: " and the address
// in double quotes; empty for an empty address.
QString LinkAddressExample(const QString& Address);
// LinkAddressExample of the maker's home page (empty in this build).
QString MakerLinkExample();

// Runs the dialog on Address; a non-empty Example replaces the design-time
// example line. True with Address := the box's text when the user closed it
// with OK; otherwise Address stays as it was.
bool EditLinkAddress(QString& Address, const QString& Example = QString(),
                     QWidget* Parent = nullptr);

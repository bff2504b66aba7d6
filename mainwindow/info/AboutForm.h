#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class TDModul;

// The about box "Info über den ...": made, shown modally and freed. Its
// "&Information" shows the system information with the same arguments.
void ShowAboutBox(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent);

// The about box: names, versions, the maker's addresses, the contact partners
// (when the program folder holds a contact file) and the system information.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // HomePage and SupportMail: the maker's addresses (MakerAddresses); an
    // empty one hides its label.
    TAboutForm(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent,
               const QString& HomePage, const QString& SupportMail);
    TAboutForm(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent = nullptr);
    ~TAboutForm() override;

    QLabel* LabelShortName;
    QLabel* LabelNameSuffix;
    QLabel* LabelVersion;
    QLabel* LabelFileVersion;
    QLabel* WwwLabel;
    QLabel* MailLabel;
    QLabel* ImageIcon;
    QPushButton* OkBtn;
    QPushButton* BtnContact;
    QPushButton* SysInfoBtn;

    // The contact file of the program folder ("contact.txt" in any case);
    // empty when there is none.
    static QString FindContactFile();

    void BtnContactClick();
    void WwwLabelClick();
    void MailLabelClick();
    void SysInfoBtnClick();

private:
    TDModul& m_dm;
    QStringList m_arguments;
    QString m_homePage;
    QString m_supportMail;
    QString m_contactFile;
};

#include "admin/widgets/LoginForm.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/FormSettings.h"
#include "platform/core/Registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpTopicLogin = 1940;
const QString kLastLoginName = QStringLiteral("LastLoginName");

// The name entered last time; empty when the key or value cannot be read.
QString readLastLoginName() {
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKeyReadOnly(program().RegistryPathCfg))
            return {};
        return registry.readString(kLastLoginName);
    } catch (const ERegistryException& error) {
        qWarning("TLoginForm: %s", qUtf8Printable(error.message()));
        return {};
    }
}

// Remembers the name; a name not remembered only has to be typed again.
void writeLastLoginName(const QString& name) {
    try {
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::CurrentUser);
        if (registry.openKey(program().RegistryPathCfg, true))
            registry.writeString(kLastLoginName, name);
    } catch (const ERegistryException& error) {
        qWarning("TLoginForm: %s", qUtf8Printable(error.message()));
    }
}

QString withoutLeadingBlanks(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace

TLoginForm::TLoginForm(QWidget* parent)
    : QDialog(parent)
    , LabelHinweis(new QLabel(
          QStringLiteral("Ihr Windows-Benutzername konnte nicht festgestellt werden"), this))
    , UserNameLabel(new QLabel(QStringLiteral("Benutzername"), this))
    , UserNameCoBox(new QComboBox(this))
    , OkBtn(new QPushButton(QStringLiteral("&OK"), this))
    , AbbruchBtn(new QPushButton(QStringLiteral("&Beenden"), this))
    , HilfeBtn(new QPushButton(QStringLiteral("&Überblick"), this)) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Anmeldung"));
    LabelHinweis->setObjectName(QStringLiteral("LabelHinweis"));
    UserNameLabel->setObjectName(QStringLiteral("UserNameLabel"));
    UserNameLabel->setBuddy(UserNameCoBox);
    UserNameCoBox->setObjectName(QStringLiteral("UserNameCoBox"));
    UserNameCoBox->setEditable(true);
    // A typed name is not added to the list: the list is the known users.
    UserNameCoBox->setInsertPolicy(QComboBox::NoInsert);
    UserNameCoBox->setMinimumWidth(220);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    AbbruchBtn->setObjectName(QStringLiteral("AbbruchBtn"));
    HilfeBtn->setObjectName(QStringLiteral("HilfeBtn"));
    HilfeBtn->setToolTip(QStringLiteral("Hilfe-Überblick"));

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AbbruchBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HilfeBtn, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(kHelpTopicLogin);
    });

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(UserNameLabel);
    nameRow->addWidget(UserNameCoBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HilfeBtn);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(AbbruchBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHinweis);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LoadFormSettings(this);

    // The items come first: a combo box that gets its first items while its
    // text is empty would take the first item as its text.
    QStringList users = program().UserList;
    users.sort(Qt::CaseInsensitive);
    UserNameCoBox->addItems(users);
    UserNameCoBox->setCurrentIndex(-1);
    UserNameCoBox->setEditText(readLastLoginName());
    UserNameCoBoxChange();
    connect(UserNameCoBox, &QComboBox::editTextChanged, this, &TLoginForm::UserNameCoBoxChange);
    connect(UserNameCoBox->lineEdit(), &QLineEdit::editingFinished, this,
            &TLoginForm::UserNameCoBoxChange);
}

TLoginForm::~TLoginForm() {
    SaveFormSettings(this);
}

QString TLoginForm::enteredName() const {
    return UserNameCoBox->currentText().trimmed();
}

void TLoginForm::UserNameCoBoxChange() {
    const QString text = UserNameCoBox->currentText();
    const bool typing = UserNameCoBox->lineEdit()->hasFocus();
    const QString cleaned = typing ? withoutLeadingBlanks(text) : text.trimmed();
    if (cleaned != text)
        UserNameCoBox->setEditText(cleaned);
    OkBtn->setEnabled(!enteredName().isEmpty());
}

void TLoginForm::FormClose(TModalResult result) {
    if (result != mrOk) {
        // Without a user name the program cannot go on.
        QCoreApplication::quit();
        return;
    }
    const QString name = enteredName();
    const int listed = UserNameCoBox->findText(name, Qt::MatchFixedString);
    // Only UserName: the domain and the domain user name describe the system's
    // account, and a typed name does not change who that is.
    program().UserName = listed >= 0 ? UserNameCoBox->itemText(listed) : name;
    writeLastLoginName(name);
}

bool ExecuteLoginForm(std::function<void(int)> OnHelp) {
    TLoginForm form;
    form.OnHelp = std::move(OnHelp);
    const TModalResult result = userInterface().execDialog(form);
    form.FormClose(result);
    return result == mrOk;
}

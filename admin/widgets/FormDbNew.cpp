/*
 * Drives the wizard that creates an archive, a synchronous archive or an application database. The
 * constructor builds the pages and hands leavePage, enterPage and showPage to m_pages, which calls
 * them as the user moves. leaveMain and leaveFileName check the input and decide which pages
 * follow, while enterPage fills the page just reached. The choices gather in m_connStr, m_dbKind,
 * m_filter and m_startFolder, which the later pages and the creating methods behind BtnFinishClick
 * read along with the controls. m_settingFile and m_settingMemo mark text set by the code, so that
 * the change handlers don't take it for typing.
 */
#include "admin/widgets/FormDbNew.h"

#include "admin/widgets/ConnectionDialog.h"
#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "foundation/text/StringHelpers.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

// The support page on server access; none here, so its link stays hidden.
const QString SupportPageAddress;

const QString FtiRunningText =
    QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");

// The connection string as it may be shown or stored: without its password.
QString withoutPassword(const QString& ConnStr) {
    // A string without a password passes through unparsed and keeps its exact spelling; one with a
    // password is parsed and written anew without it.
    if (!ConnectionStringHasPassword(ConnStr))
        return ConnStr;
    try {
        ConnectionSettings settings = ConnectionSettings::fromConnectionString(ConnStr);
        return settings.connectionString(false);
    } catch (const Exception&) {
        // What the data layer cannot parse cannot be written anew either, so the password is
        // masked within the text instead.
        return MaskPassword(ConnStr);
    }
}

QLabel* label(const QString& Name, const QString& Text, QWidget* Parent) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    l->setWordWrap(true);
    return l;
}

// Names the widget within the expression that creates it and returns the same pointer in its own
// type, ready for the assignment.
template <class T> T* named(T* Widget, const QString& Name) {
    Widget->setObjectName(Name);
    return Widget;
}

// The file names an attempt creates; removed again unless the attempt succeeds.
class CreatedFiles {
public:
    void add(const QString& File) { m_files << File; }
    // With the list empty the destructor has nothing to remove, so this call belongs after the
    // last step whose failure should undo the files.
    void keep() { m_files.clear(); }
    // Runs on a plain return and while an exception unwinds, so the removal has already been tried
    // when BtnFinishClick reports the error.
    ~CreatedFiles() {
        for (const QString& f : std::as_const(m_files))
            QFile::remove(f);
    }

private:
    QStringList m_files;
};

// Qt stacks override cursors, so each one set needs exactly one restore; tying the pair to a scope
// keeps the count right when a creation throws.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormDbNew::TFormDbNew(TVxArchive& DocArchive, TApplDatabase& ApplDatabase, bool DeveloperMode,
                       QWidget* Parent)
    : QDialog(Parent)
    , m_archive(DocArchive)
    , m_applDatabase(ApplDatabase)
    , m_developerMode(DeveloperMode) {
    setObjectName(QStringLiteral("FormDbNew"));
    setWindowTitle(QStringLiteral("Neue Datenbank"));
    PathDriveType = [](const QString& Path) { return GetPathDriveType(Path); };
    // Taken once when the dialog is built. listBoxTypeClick later asks the search only whether it
    // is empty.
    m_queryActive = m_archive.QueryDoc() && m_archive.QueryDoc()->Active();
    m_connStr = MakeJetConnectionString(QString());

    m_stack = new QStackedWidget(this);
    // The page's object name is its address: showPage finds the page by it. The layout returned is
    // installed on the page, so widgets created with the dialog as parent move to the page when
    // they are added.
    auto addPage = [this](const QString& Name) {
        auto* page = new QWidget(m_stack);
        page->setObjectName(Name);
        m_stack->addWidget(page);
        return new QVBoxLayout(page);
    };

    // Main
    QVBoxLayout* main = addPage(DbNewPage::Main);
    QLabel* labelType = label(QStringLiteral("LabelType"),
                              QStringLiteral("Markieren Sie den Datenbankt&yp, den Sie erstellen "
                                             "möchten und klicken Sie anschließend auf \"Weiter\""),
                              this);
    main->addWidget(labelType);
    ListBoxType = named(new QListWidget(this), QStringLiteral("ListBoxType"));
    // Only a label with a buddy takes its "&" as a shortcut; others show it.
    labelType->setBuddy(ListBoxType);
    // The row order is fixed by kind(), which reads row 1 as the synchronous archive and row 2 as
    // the application database.
    ListBoxType->addItems({QStringLiteral("Dokumentarchiv"),
                           QStringLiteral("Synchrones Dokumentarchiv"),
                           QStringLiteral("Anwendungsdatenbank")});
    main->addWidget(ListBoxType);
    LabelHint = label(QStringLiteral("LabelHint"), QString(), this);
    LabelHint->hide();
    main->addWidget(LabelHint);

    // Driver
    QVBoxLayout* driver = addPage(DbNewPage::Driver);
    auto* group = named(new QGroupBox(QStringLiteral("Datenbanktreiber"), this),
                        QStringLiteral("GroupBoxDriver"));
    auto* groupLayout = new QVBoxLayout(group);
    RBDriverAccess = named(new QRadioButton(QStringLiteral("&SQLite-Datei"), group),
                           QStringLiteral("RBDriverAccess"));
    // Set before the toggled signal is connected, so groupBoxDriverClick does not run yet;
    // enterPage calls it when the Driver page is reached.
    RBDriverAccess->setChecked(true);
    RBDriverOther = named(new QRadioButton(QStringLiteral("&Anderer Treiber"), group),
                          QStringLiteral("RBDriverOther"));
    BtnCreateConnectionString = named(new QPushButton(QStringLiteral("Treiber &wählen"), group),
                                      QStringLiteral("BtnCreateConnectionString"));
    LabelConnStr = label(QStringLiteral("LabelConnStr"), QString(), group);
    groupLayout->addWidget(RBDriverAccess);
    groupLayout->addWidget(RBDriverOther);
    groupLayout->addWidget(BtnCreateConnectionString);
    groupLayout->addWidget(LabelConnStr);
    driver->addWidget(group);
    LabelCompatibility =
        label(QStringLiteral("LabelCompatibility"), QStringLiteral("&Kompatibilität"), this);
    CoBoxCompatibility = named(new QComboBox(this), QStringLiteral("CoBoxCompatibility"));
    // An entry's index is the database kind itself: coBoxCompatibilityChange stores it in
    // m_dbKind, where 0 is unknown and 1 is the file database. Inserting or reordering entries
    // would change the meaning of the stored numbers.
    CoBoxCompatibility->addItems(
        {QStringLiteral("(unbekannt)"), QStringLiteral("SQLite"), QStringLiteral("MS SQL-Server"),
         QStringLiteral("Sybase SQL Anywhere"), QStringLiteral("MySQL"), QStringLiteral("Andere")});
    // The kinds the data layer cannot open are not offered.
    for (int refused : {2, 3, 5})
        if (auto* item = qobject_cast<QStandardItemModel*>(CoBoxCompatibility->model()))
            item->item(refused)->setEnabled(false);
    LabelCompatibility->setBuddy(CoBoxCompatibility);
    LabelCompatibility->hide();
    CoBoxCompatibility->hide();
    driver->addWidget(LabelCompatibility);
    driver->addWidget(CoBoxCompatibility);
    LabelSupportURL = label(QStringLiteral("LabelSupportURL"),
                            QStringLiteral("Online-Hinweise für den Zugriff auf SQL-Server"), this);
    LabelSupportURL->setVisible(!SupportPageAddress.isEmpty());
    driver->addWidget(LabelSupportURL);

    // FileName
    QVBoxLayout* fileName = addPage(DbNewPage::FileName);
    LabelDbCaption = label(QStringLiteral("LabelDbCaption"), QStringLiteral("Archiv-Name"), this);
    EditDbCaption = named(new QLineEdit(this), QStringLiteral("EditDbCaption"));
    LabelDbCaption->setBuddy(EditDbCaption);
    fileName->addWidget(LabelDbCaption);
    fileName->addWidget(EditDbCaption);
    auto* labelFile = label(QStringLiteral("LabelDbFile"), QStringLiteral("&Dateiname:"), this);
    fileName->addWidget(labelFile);
    auto* fileRow = new QHBoxLayout;
    EditDbFile = named(new QLineEdit(this), QStringLiteral("EditDbFile"));
    labelFile->setBuddy(EditDbFile);
    BtnDbFile = named(new QToolButton(this), QStringLiteral("BtnDbFile"));
    BtnDbFile->setText(QStringLiteral("..."));
    fileRow->addWidget(EditDbFile);
    fileRow->addWidget(BtnDbFile);
    fileName->addLayout(fileRow);
    CBEditParams =
        named(new QCheckBox(QStringLiteral("Datenbank-&Verbindungsparameter bearbeiten"), this),
              QStringLiteral("CBEditParams"));
    fileName->addWidget(CBEditParams);

    // Params
    QVBoxLayout* params = addPage(DbNewPage::Params);
    auto* labelParams = label(QStringLiteral("LabelParams"),
                              QStringLiteral("&Datenbank-Verbindungsparameter. \nGehen Sie bei "
                                             "Änderungen der Parameter sehr sorgfälltig vor!"),
                              this);
    MemoParams = named(new QPlainTextEdit(this), QStringLiteral("MemoParams"));
    labelParams->setBuddy(MemoParams);
    BtnParamsUndo = named(new QPushButton(QStringLiteral("&Rückgängig"), this),
                          QStringLiteral("BtnParamsUndo"));
    params->addWidget(labelParams);
    params->addWidget(MemoParams);
    params->addWidget(BtnParamsUndo);

    // SyncDBEx
    QVBoxLayout* sync = addPage(DbNewPage::SyncDBEx);
    sync->addWidget(
        label(QStringLiteral("LabelSyncDBEx"),
              QStringLiteral(
                  "Markieren Sie diese Option, wenn Sie mit der Synchrondatenbank lokal und "
                  "unabhängig vom Netzwerk arbeiten möchten. Es werden dann auch die gemeinsam "
                  "genutzten Dateien und die Anwendungsdatenbank kopiert."),
              this));
    CBSyncRunWithoutNet =
        named(new QCheckBox(QStringLiteral("Synchrondatenbank ist vom Netzwerk unabhängig"), this),
              QStringLiteral("CBSyncRunWithoutNet"));
    sync->addWidget(CBSyncRunWithoutNet);

    // Finish
    QVBoxLayout* finish = addPage(DbNewPage::Finish);
    LabelInfoCreateDB = label(QStringLiteral("LabelInfoCreateDB"), QString(), this);
    BtnFinish =
        named(new QPushButton(QStringLiteral("&Fertigstellen"), this), QStringLiteral("BtnFinish"));
    CBCopyData = named(new QCheckBox(QStringLiteral("Datensätze &kopieren"), this),
                       QStringLiteral("CBCopyData"));
    LabelCopyData = label(QStringLiteral("LabelCopyData"), QString(), this);
    CBLoginDatabaseNew = named(new QCheckBox(QStringLiteral("Datenbank-L&ogin"), this),
                               QStringLiteral("CBLoginDatabaseNew"));
    LabelLoginDatabaseNew = label(QStringLiteral("LabelLoginDatabaseNew"),
                                  QStringLiteral("Markieren Sie diese Option, wenn zum Erstellen "
                                                 "der Daten-Tabellen besondere Benutzerrechte "
                                                 "erforderlich sind."),
                                  this);
    finish->addWidget(LabelInfoCreateDB);
    finish->addWidget(BtnFinish);
    finish->addWidget(CBCopyData);
    finish->addWidget(LabelCopyData);
    finish->addWidget(CBLoginDatabaseNew);
    finish->addWidget(LabelLoginDatabaseNew);

    // The bottom panel.
    BtnPrev = named(new QPushButton(QStringLiteral("&Zurück"), this), QStringLiteral("BtnPrev"));
    BtnNext = named(new QPushButton(QStringLiteral("&Weiter"), this), QStringLiteral("BtnNext"));
    BtnNext->setDefault(true);
    BtnHelp = named(new QPushButton(QStringLiteral("&Überblick"), this), QStringLiteral("BtnHelp"));
    BtnCancel =
        named(new QPushButton(QStringLiteral("Abbrechen"), this), QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Einrichtungs-Assistenten schließen"));
    BtnClose =
        named(new QPushButton(QStringLiteral("&Schließen"), this), QStringLiteral("BtnClose"));
    // Takes the place of BtnCancel after a creation. Both buttons lead to reject, so m_resultKind
    // and m_resultFileName tell what was created, not the dialog's result code.
    BtnClose->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    for (QPushButton* b : {BtnPrev, BtnNext, BtnCancel, BtnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    layout->addLayout(buttons);

    // Next calls these in the order leave, show, enter; Prev calls only show. What enterPage sets
    // on the buttons therefore overrides what showPage has set just before.
    m_pages.OnLeave = [this](const QString& Page) { return leavePage(Page); };
    m_pages.OnEnter = [this](const QString& Page) { enterPage(Page); };
    m_pages.OnShow = [this](const QString& Page) { showPage(Page); };

    connect(BtnNext, &QPushButton::clicked, this, &TFormDbNew::BtnNextClick);
    connect(BtnPrev, &QPushButton::clicked, this, &TFormDbNew::BtnPrevClick);
    connect(BtnFinish, &QPushButton::clicked, this, &TFormDbNew::BtnFinishClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpTopicOrTell(DbNewPages::HelpTopic(m_pages.Current())); });
    // Follows the current row rather than the mouse, so the arrow keys and the setCurrentRow call
    // at the end of the constructor update the hint too.
    connect(ListBoxType, &QListWidget::currentRowChanged, this, [this] { listBoxTypeClick(); });
    // A double click stands for "Weiter" and must respect its state, or it would get past a kind
    // that KindHint has ruled out.
    connect(ListBoxType, &QListWidget::itemDoubleClicked, this, [this] {
        if (BtnNext->isEnabled())
            BtnNextClick();
    });
    // Switching from one driver to the other toggles both buttons and runs the handler twice; it
    // works from the buttons' state, so the second run gives the same result.
    connect(RBDriverAccess, &QRadioButton::toggled, this, [this] { groupBoxDriverClick(); });
    connect(RBDriverOther, &QRadioButton::toggled, this, [this] { groupBoxDriverClick(); });
    connect(BtnCreateConnectionString, &QPushButton::clicked, this,
            &TFormDbNew::BtnCreateConnectionStringClick);
    // The activated signal comes only from a choice by the user. The setCurrentIndex call in
    // BtnCreateConnectionStringClick therefore does not reach the handler and cannot switch
    // "Weiter" on.
    connect(CoBoxCompatibility, &QComboBox::activated, this, &TFormDbNew::coBoxCompatibilityChange);
    connect(LabelSupportURL, &QLabel::linkActivated, this,
            [] { QDesktopServices::openUrl(QUrl(SupportPageAddress)); });
    connect(EditDbCaption, &QLineEdit::textChanged, this, [this] { editDbCaptionChange(); });
    // Text set by the code comes through here as well. m_settingFile keeps it from counting as the
    // user's own name, which would stop the proposals, while the check of the name runs in both
    // cases.
    connect(EditDbFile, &QLineEdit::textChanged, this, [this] {
        if (!m_settingFile)
            m_fileEditedByUser = true;
        editFileChange();
    });
    connect(BtnDbFile, &QToolButton::clicked, this, &TFormDbNew::BtnDbFileClick);
    connect(MemoParams, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingMemo)
            return;
        BtnParamsUndo->setEnabled(true);
        m_memoChanged = true;
    });
    connect(BtnParamsUndo, &QPushButton::clicked, this, &TFormDbNew::BtnParamsUndoClick);

    LoadFormSettings(this);
    showPage(DbNewPage::Main);
    // Comes after the connections, because the change of row is what fills the hint and sets
    // "Weiter" for the first time.
    ListBoxType->setCurrentRow(0);
}

TFormDbNew::~TFormDbNew() {
    // The child widgets still exist here; the base class deletes them only after this body has
    // run.
    SaveFormSettings(this);
}

void TFormDbNew::showEvent(QShowEvent* Event) {
    // Drops the result of an earlier run, so that a dialog shown again and then cancelled does not
    // report the old database.
    m_resultKind = 0;
    m_resultFileName.clear();
    QDialog::showEvent(Event);
}

void TFormDbNew::done(int Result) {
    // The creating methods set kind and name before they start. If the attempt failed, or none was
    // made and the name is empty, no such file exists and the kind goes back to 0.
    if (!QFileInfo::exists(m_resultFileName))
        m_resultKind = 0;
    QDialog::done(Result);
}

DbNewKind TFormDbNew::kind() const {
    // The default covers row 0 and also -1, the row of a list without a selection.
    switch (ListBoxType->currentRow()) {
    case 1:
        return DbNewKind::SyncArchive;
    case 2:
        return DbNewKind::TypeDatabase;
    default:
        return DbNewKind::Archive;
    }
}

void TFormDbNew::showPage(const QString& Page) {
    // The stack is searched by object name, so the order in which the constructor added the pages
    // does not matter.
    for (int i = 0; i < m_stack->count(); ++i)
        if (m_stack->widget(i)->objectName() == Page)
            m_stack->setCurrentIndex(i);
    // The starting state of each page. After Next, enterPage may still switch "Weiter" off; after
    // Prev this state stands. Showing Cancel again undoes the swap that a finished creation made.
    BtnPrev->setEnabled(m_pages.PrevEnabled());
    BtnNext->setEnabled(m_pages.NextEnabled());
    BtnCancel->show();
    BtnClose->hide();
}

void TFormDbNew::BtnNextClick() {
    m_pages.Next();
}
void TFormDbNew::BtnPrevClick() {
    m_pages.Prev();
}

// False keeps the wizard on the page. The following pages are settled here because Next looks at
// them only after this answer; SyncDBEx has nothing to check and may be left at once.
bool TFormDbNew::leavePage(const QString& Page) {
    if (Page == DbNewPage::Main)
        return leaveMain();
    if (Page == DbNewPage::Driver) {
        // Replaces the whole list, so Params or SyncDBEx queued on an earlier pass disappear until
        // leaveFileName decides on them again.
        m_pages.SetFollowing({DbNewPage::FileName, DbNewPage::Finish});
        return true;
    }
    if (Page == DbNewPage::FileName)
        return leaveFileName();
    if (Page == DbNewPage::Params) {
        // The page shows the password masked; what still reads "***" is it.
        if (m_memoChanged)
            m_connStr = RestoreMaskedPassword(MemoParams->toPlainText(), m_connStr);
        // Cleared only after the edited text has been taken over. A memo that was not edited
        // leaves m_connStr exactly as it was.
        m_memoChanged = false;
        BtnParamsUndo->setEnabled(false);
    }
    return true;
}

void TFormDbNew::listBoxTypeClick() {
    BtnNext->setEnabled(true);
    // Counts as empty unless an active search says otherwise, so a query that no longer exists
    // also rules out the synchronous archive.
    bool searchEmpty = true;
    if (m_queryActive && m_archive.QueryDoc())
        searchEmpty = m_archive.QueryDoc()->IsEmpty();
    const DbNewKindHint hint = KindHint(kind(), m_queryActive, searchEmpty);
    LabelHint->setText(hint.Text);
    LabelHint->setVisible(!hint.Text.isEmpty());
    // Only takes away what the first line granted; leaving out that first line would keep "Weiter"
    // off after a kind that was ruled out.
    if (!hint.NextEnabled)
        BtnNext->setEnabled(false);
}

bool TFormDbNew::leaveMain() {
    const DbNewKind k = kind();
    if (k == DbNewKind::SyncArchive) {
        // The hint looked only at the search. These tests look at the archive itself at the moment
        // of leaving, and each refusal comes before SetFollowing, so the page lists stay as they
        // are.
        if (!m_archive.IsConnected()) {
            MessageDlg(QStringLiteral("Ein Synchronarchiv kann nicht erstellt werden, weil derzeit "
                                      "kein Dokumentarchiv geöffnet ist.\nÖffnen Sie bitte zuerst "
                                      "ein Dokumentarchiv.\n") +
                           AdministratorText(),
                       mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 514);
            return false;
        }
        if (m_archive.IsSyncArchive()) {
            const QString caption = m_archive.Caption();
            // The three texts go into a single arg call. Chained calls would replace a "%2" that
            // happens to stand in the caption itself.
            if (MessageDlg(
                    QStringLiteral("Das geöffnete Archiv %1 ist bereits ein Synchronarchiv "
                                   "von %2.\nSind Sie sicher, dass Sie ein Synchronarchiv zu "
                                   "%3 erstellen möchten?")
                        .arg(caption, m_archive.GetSyncSource(), caption),
                    mtConfirmation, mbYesNo) != mrYes)
                return false;
        }
        if (m_archive.FtiThreadRunning()) {
            MessageDlg(FtiRunningText + u'\n' +
                           QStringLiteral("Ein Synchronarchiv kann jetzt nicht erstellt werden."),
                       mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 4509);
            return false;
        }
    }
    // resetAfterCreation switched the button off; a new pass from Main may create again.
    BtnFinish->setEnabled(true);
    // Only the next page is fixed here and leavePage adds the rest when Driver is left. This also
    // drops what Prev has pushed back into the list, such as Finish after a creation.
    m_pages.SetFollowing({DbNewPage::Driver});
    const QString common =
        program().Configuration() ? program().Configuration()->CommonFilesPath : QString();
    switch (k) {
    case DbNewKind::Archive:
        m_startFolder = ArchiveFolder();
        // Copying needs a source, so the box is offered only while an archive is open; the
        // application database below follows the same rule with its own connection.
        CBCopyData->setVisible(m_archive.IsConnected());
        LabelDbCaption->setText(QStringLiteral("Archiv-Name"));
        break;
    case DbNewKind::SyncArchive:
        m_startFolder = GetSpecialFolder(CSIDL_PERSONAL);
        CBCopyData->setVisible(false);
        LabelDbCaption->setText(QStringLiteral("Archiv-Name"));
        break;
    case DbNewKind::TypeDatabase:
        // Joined without a separator, so CommonFilesPath has to bring its own at the end.
        m_startFolder = common + QStringLiteral("appl/");
        CBCopyData->setVisible(m_applDatabase.IsConnected());
        LabelDbCaption->clear();
        break;
    }
    LabelCopyData->setVisible(CBCopyData->isVisibleTo(this));
    // A synchronisation archive is always a file of its own.
    RBDriverOther->setEnabled(k != DbNewKind::SyncArchive);
    // If this changes the button, groupBoxDriverClick runs at once, while Main is still the
    // current page.
    if (k == DbNewKind::SyncArchive)
        RBDriverAccess->setChecked(true);
    // The caption must go first. With a filter left from an earlier pass, clearing it makes
    // editDbCaptionChange write a proposal with an empty name into the file field, which the next
    // lines then remove.
    EditDbCaption->clear();
    m_settingFile = true;
    EditDbFile->clear();
    m_settingFile = false;
    return true;
}

void TFormDbNew::setConnStr(const QString& Value) {
    // The member keeps the full string with its password, since the creation needs it; only the
    // label gets the version without.
    m_connStr = Value;
    LabelConnStr->setText(withoutPassword(Value));
}

void TFormDbNew::groupBoxDriverClick() {
    BtnCreateConnectionString->setEnabled(RBDriverOther->isChecked());
    // The file driver needs no further choice: its string and kind 1 are set here, and the
    // compatibility box has nothing to ask. The other driver gets its values from
    // BtnCreateConnectionStringClick.
    if (RBDriverAccess->isChecked()) {
        setConnStr(MakeJetConnectionString(QString()));
        LabelCompatibility->hide();
        CoBoxCompatibility->hide();
        m_dbKind = 1;
    }
    // leaveMain can set off this handler while Main is still current. "Weiter" then belongs to
    // that page and is left alone.
    if (m_pages.Current() == DbNewPage::Driver)
        BtnNext->setEnabled(m_dbKind != 0);
}

void TFormDbNew::BtnCreateConnectionStringClick() {
    // Cancelling hands back the same string, so the kind is then worked out again from unchanged
    // input.
    setConnStr(EditConnectionString(m_connStr));
    m_dbKind = DatabaseKindOf(m_connStr);
    // For 0 and 5 the user has to name the kind. The box appears with that entry set, and "Weiter"
    // stays off until coBoxCompatibilityChange receives an index other than 0.
    const bool unknown = m_dbKind == 0 || m_dbKind == 5;
    LabelCompatibility->setVisible(unknown);
    CoBoxCompatibility->setVisible(unknown);
    if (unknown) {
        CoBoxCompatibility->setCurrentIndex(m_dbKind);
        BtnNext->setEnabled(false);
    } else {
        BtnNext->setEnabled(true);
    }
}

void TFormDbNew::coBoxCompatibilityChange(int Index) {
    m_dbKind = Index;
    BtnNext->setEnabled(Index != 0);
}

void TFormDbNew::enterPage(const QString& Page) {
    if (Page == DbNewPage::Driver) {
        if (RBDriverAccess->isEnabled())
            RBDriverAccess->setFocus();
        // Called even if no button has changed, because showPage has just switched "Weiter" on
        // without regard to m_dbKind.
        groupBoxDriverClick();
    } else if (Page == DbNewPage::FileName) {
        // Must come before the caption is touched: editDbCaptionChange proposes nothing without a
        // default extension and would use the old one after a change of driver.
        m_filter = DbNewFileFilter(kind(), m_dbKind);
        // On each entry through Next the caption may lead the file name again, even if the user
        // had typed a name before.
        m_fileEditedByUser = false;
        if (m_dbKind != 1) {
            const QString proposal = ConnectionDataSource(m_connStr);
            if (!proposal.isEmpty()) {
                EditDbCaption->setText(proposal);
                // setText sends no signal when the text stays the same. If the caption was already
                // "akten" for a file database, only this call turns "akten.vxp" into "akten.vxcs"
                // for the server.
                editDbCaptionChange();
            }
        }
        const bool typeDb = kind() == DbNewKind::TypeDatabase;
        LabelDbCaption->setVisible(!typeDb);
        EditDbCaption->setVisible(!typeDb);
        // An application database has no caption to derive a name from, so the field starts with
        // the folder alone. That text has no extension, and "Weiter" stays off until a name is
        // added.
        if (typeDb && EditDbFile->text().isEmpty()) {
            m_settingFile = true;
            EditDbFile->setText(m_startFolder);
            m_settingFile = false;
        }
        (typeDb ? EditDbFile : EditDbCaption)->setFocus();
        // Sets "Weiter" for whatever the field now holds, since an unchanged text has sent no
        // signal.
        editFileChange();
    } else if (Page == DbNewPage::Params) {
        // Filling the memo sends textChanged as typing does. Without the flag the masked text
        // would count as an edit and be read back on leaving.
        m_settingMemo = true;
        MemoParams->setPlainText(MaskPassword(m_connStr));
        m_settingMemo = false;
        m_memoChanged = false;
        BtnParamsUndo->setEnabled(false);
    } else if (Page == DbNewPage::SyncDBEx) {
        CBSyncRunWithoutNet->setFocus();
        CBSyncRunWithoutNet->setChecked(true);
    } else if (Page == DbNewPage::Finish) {
        BtnFinish->setFocus();
        LabelInfoCreateDB->setText(QStringLiteral("Klicken Sie auf \"Fertigstellen\", um die neue "
                                                  "Datenbank zu erzeugen. Der ") +
                                   program().ProgramName +
                                   QStringLiteral(" erstellt die erforderlichen Tabellen und "
                                                  "Daten."));
        // The login option concerns connections through the other driver; for a file database box
        // and text stay hidden, and the creating methods ignore a hidden box.
        CBLoginDatabaseNew->setVisible(RBDriverOther->isChecked());
        LabelLoginDatabaseNew->setVisible(RBDriverOther->isChecked());
        LabelCopyData->setText(QStringLiteral("Markieren Sie diese Option, wenn Sie die Daten der "
                                              "derzeit geöffneten Datenbank in die neue kopieren "
                                              "möchten."));
    }
}

void TFormDbNew::editDbCaptionChange() {
    // Stops once the user has chosen a file name, and does nothing before the file page was first
    // entered, when no extension is known. Otherwise folder "/daten/", caption "Akten" and "vxp"
    // give "/daten/Akten.vxp".
    if (m_fileEditedByUser || m_filter.DefaultExt.isEmpty())
        return;
    // The signal arrives within setText, so the flag has to enclose the call; without it the first
    // proposal would pass for the user's own name and block the next.
    m_settingFile = true;
    EditDbFile->setText(
        ProposedDbFileName(m_startFolder, EditDbCaption->text(), m_filter.DefaultExt));
    m_settingFile = false;
}

void TFormDbNew::editFileChange() {
    // The field is also cleared on leaving Main and after a creation on Finish; there the button
    // must keep the state of its own page.
    if (m_pages.Current() == DbNewPage::FileName)
        BtnNext->setEnabled(DbFileNameAccepted(EditDbFile->text(), m_filter.Filter));
}

void TFormDbNew::BtnDbFileClick() {
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Datenbank-Zugriffsdatei");
    const QFileInfo entered(EditDbFile->text());
    // A path that ends in a slash has no file name, as with the folder set for an application
    // database; the picker then opens in the start folder.
    request.directory = entered.fileName().isEmpty() ? m_startFolder : entered.absolutePath();
    request.fileName = entered.fileName();
    // "Text (*.x)|*.x" in the form of the file picker.
    request.filter = m_filter.Filter.section(u'|', 0, 0);
    request.defaultSuffix = m_filter.DefaultExt;
    request.confirmOverwrite = true;
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty())
        return;
    EditDbFile->setText(chosen.first());
    // Set here as well, because picking the name that already stands in the field changes no text
    // and sends no signal.
    m_fileEditedByUser = true;
}

bool TFormDbNew::leaveFileName() {
    const QString file = EditDbFile->text();
    // CreatedFiles deletes the file of this name when an attempt fails. Refusing a name already
    // taken keeps that removal from hitting a file that was there before the wizard.
    if (QFileInfo::exists(file)) {
        MessageDlg(QStringLiteral("Die Datei ") + file +
                       QStringLiteral(" ist bereits vorhanden. Geben Sie bitte einen anderen "
                                      "Dateinamen an."),
                   mtError, mbOK);
        EditDbFile->setFocus();
        return false;
    }
    // May run several times, after a refusal below or a return to this page. Queueing ignores a
    // page already listed, and unqueueing takes out one that was wanted earlier.
    if (CBEditParams->isChecked())
        m_pages.QueueBeforeFinish(DbNewPage::Params);
    else
        m_pages.Unqueue(DbNewPage::Params);
    if (kind() == DbNewKind::SyncArchive) {
        const QFileInfo info(file);
        // The file name without its last extension must not be a directory yet: for
        // "/daten/Akten.vxp" that is "/daten/Akten".
        const QString folder = info.absolutePath() + u'/' + info.completeBaseName();
        if (QFileInfo(folder).isDir()) {
            MessageDlg(QStringLiteral("Das Verzeichnis \"") + folder +
                           QStringLiteral("\" ist bereits vorhanden. Geben Sie bitte einen anderen "
                                          "Dateinamen an."),
                       mtWarning, mbOK);
            EditDbFile->setFocus();
            return false;
        }
        // The extra page is queued only when the new file lies on a fixed drive and the open
        // archive on a remote one; QueueBeforeFinish puts it behind Params if both are wanted.
        if (PathDriveType(file) == DRIVE_FIXED &&
            PathDriveType(m_archive.DatabaseName()) == DRIVE_REMOTE)
            m_pages.QueueBeforeFinish(DbNewPage::SyncDBEx);
    }
    return true;
}

void TFormDbNew::BtnParamsUndoClick() {
    if (MessageDlg(QStringLiteral("Änderungen verwerfen?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    m_settingMemo = true;
    // m_connStr changes only when the page is left, so it still holds the text from the time of
    // entry. With m_memoChanged cleared as well, leaving the page then keeps it untouched.
    MemoParams->setPlainText(MaskPassword(m_connStr));
    m_settingMemo = false;
    m_memoChanged = false;
}

void TFormDbNew::BtnFinishClick() {
    // Every way out of this method has to switch the popup on again: the normal end and both
    // handlers, which do so before they report the error.
    m_archive.DisableTodoPopup();
    try {
        switch (kind()) {
        case DbNewKind::Archive:
            createArchive();
            break;
        case DbNewKind::SyncArchive:
            createSynchronArchive();
            break;
        case DbNewKind::TypeDatabase:
            createTypeDatabase();
            break;
        }
        // Reached only without an exception. After one, Cancel stays and "Fertigstellen" remains
        // enabled, since resetAfterCreation was skipped, so the user can go back, change the input
        // and try again.
        BtnCancel->hide();
        BtnClose->show();
    } catch (const Exception& e) {
        m_archive.EnableTodoPopup();
        ReportError(e.message());
        return;
    } catch (const std::exception& e) {
        m_archive.EnableTodoPopup();
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    m_archive.EnableTodoPopup();
}

namespace {

// Writes the connection file of a server database; the password stays out of
// it, the program asks for the login instead.
void writeServerConnectionFile(const QString& File, const QString& ConnStr, const QString& Caption,
                               int DbKind, bool LoginChecked) {
    QString stored = withoutPassword(ConnStr);
    // The text may come from the memo of the Params page, where line breaks can be typed; the
    // stored string is kept on one line.
    stored.remove(u'\r');
    stored.remove(u'\n');
    // Has to look at the original string, since the stored one has just lost its password.
    const bool hadPassword = ConnectionStringHasPassword(ConnStr);
    ConnectionFileSettings settings;
    settings.connectionString = stored;
    // A password that was dropped must be asked for later, even if the user did not tick the login
    // option.
    settings.loginPrompt = LoginChecked || hadPassword;
    settings.caption = Caption;
    settings.dbDriver = DbKind;
    settings.cursorLocation = 1;
    settings.cursorType = 2;
    settings.lockType = 3;
    settings.cacheSize = 1;
    // The exception ends the creation: the caller's CreatedFiles, which already lists the file,
    // removes what was written, and BtnFinishClick shows the message.
    if (!WriteConnectionFile(File, settings))
        throw Exception(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(File));
}

} // namespace

void TFormDbNew::createArchive() {
    // The box may still be ticked from a kind that offered it, so a tick counts only while the box
    // is on show. The refusal comes before the result is set and leaves no file behind.
    if (CBCopyData->isChecked() && CBCopyData->isVisibleTo(this) && m_archive.FtiThreadRunning()) {
        MessageDlg(FtiRunningText + u'\n' + QStringLiteral("Die Funktion \"") +
                       CaptionToText(CBCopyData->text()) +
                       QStringLiteral("\" kann jetzt nicht ausgeführt werden."),
                   mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 4509);
        return;
    }
    // Set before the attempt; done() takes the kind back if the file does not exist in the end.
    m_resultKind = 3;
    m_resultFileName = EditDbFile->text();
    // The order of the locals matters, as they are destroyed in reverse: first the archive object,
    // then CreatedFiles, which removes the file if it was not kept, and the cursor comes back
    // last.
    WaitCursor wait;
    CreatedFiles created;
    const bool login = CBLoginDatabaseNew->isVisibleTo(this) && CBLoginDatabaseNew->isChecked();
    if (m_dbKind != 1) {
        // Listed before it is written, so that a half-written connection file is removed too.
        created.add(m_resultFileName);
        writeServerConnectionFile(m_resultFileName, m_connStr, EditDbCaption->text(), m_dbKind,
                                  login);
    } else {
        created.add(m_resultFileName);
    }
    TVxArchive archive;
    archive.SetApplDatabase(&m_applDatabase);
    archive.SetDatabaseName(m_resultFileName);
    if (archive.CreateArchive(m_archive.IsConnected() ? &m_archive : nullptr)) {
        QStringList log;
        if (CBCopyData->isChecked() && CBCopyData->isVisibleTo(this))
            archive.CopyTablesFrom(m_archive.Connection(), &log);
        // Stands after the copy, so an exception from CopyTablesFrom still discards the new file.
        created.keep();
        MessageDlg(QStringLiteral("Dokumentarchiv ") + archive.DatabaseName() +
                       QStringLiteral(" erstellt."),
                   mtInformation, mbOK);
        if (m_developerMode)
            ShowMessage(log.join(u'\n'));
    }
    archive.Close();
    resetAfterCreation();
}

void TFormDbNew::createTypeDatabase() {
    m_resultKind = 1;
    m_resultFileName = EditDbFile->text();
    WaitCursor wait;
    CreatedFiles created;
    // Covers both drivers: for kind 1 the name belongs to the database file itself, for the others
    // to the connection file written below.
    created.add(m_resultFileName);
    const bool login = CBLoginDatabaseNew->isVisibleTo(this) && CBLoginDatabaseNew->isChecked();
    // The file name serves as the caption, because the caption field is hidden for this kind.
    if (m_dbKind != 1)
        writeServerConnectionFile(m_resultFileName, m_connStr,
                                  QFileInfo(m_resultFileName).fileName(), m_dbKind, login);
    TApplDatabase database;
    database.SetDatabaseName(m_resultFileName);
    if (database.CreateNewDatabase()) {
        if (CBCopyData->isChecked() && CBCopyData->isVisibleTo(this) &&
            m_applDatabase.IsConnected()) {
            // The creation leaves the new database closed; the copy needs both open.
            database.Open();
            database.CopyDatabaseFrom(m_applDatabase);
        }
        // As with the archive, the file is kept only once the copy has gone through.
        created.keep();
        MessageDlg(QStringLiteral("Anwendungsdatenbank ") + database.DatabaseName() +
                       QStringLiteral(" erstellt."),
                   mtInformation, mbOK);
    }
    database.Close();
    resetAfterCreation();
}

void TFormDbNew::createSynchronArchive() {
    m_resultKind = 3;
    m_resultFileName = EditDbFile->text();
    const QString file = m_resultFileName;
    // Remembered before the stop, so that a watch that was not running is not started afterwards.
    const bool watching = dirWatchRunning();
    if (watching) {
        MessageDlgWithDontShowAgain(
            QStringLiteral("TFormDbNew.CreateSynchronArchive-DirWatchStop"),
            QStringLiteral("Die Verzeichnisüberwachung wird während der Synchronisierung "
                           "angehalten."),
            mtInformation, mbOK, mrOk);
        if (DirWatchStop)
            DirWatchStop();
    }
    int result = 0;
    {
        // Watching starts again however the copy ends.
        const auto restart = qScopeGuard([&] {
            // The inner block ends right after the copy, so the watch is running again while the
            // result message waits for an answer. The callback may be unset and is tested before
            // the call.
            if (watching && DirWatchStart)
                DirWatchStart();
        });
        result = m_archive.CreateSyncArchive(file);
    }
    // 0 means complete. A positive result is the number of files left out, though the archive was
    // created: 3 gives the text "3 Dateien wurden nicht kopiert". A negative one brings neither
    // message.
    if (result == 0)
        MessageDlg(QStringLiteral("Synchronarchiv ") + file + QStringLiteral(" erstellt."),
                   mtInformation, mbOK);
    else if (result > 0)
        MessageDlg(QStringLiteral("Synchronarchiv ") + file + QStringLiteral(" erstellt.\n\n") +
                       QString::number(result) +
                       QStringLiteral(" Dateien wurden nicht kopiert, weil die Datei nicht "
                                      "gefunden wurde.\nZur Ermittlung ungültiger Verknüpfungen "
                                      "wählen Sie bitte im Menü Datei - Datenbank den Befehl "
                                      "\"Verknüpfungen prüfen\"."),
                   mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 500);
    resetAfterCreation();
}

void TFormDbNew::resetAfterCreation() {
    // Prevents a second creation with the same input; leaveMain switches the button on again. Prev
    // now leads straight to Main, past the pages with the old choices.
    BtnFinish->setEnabled(false);
    m_pages.ResetAfterCreation();
    BtnPrev->setEnabled(true);
    // Caption before file, for the same reason as in leaveMain. The name of the new database is
    // not lost, as m_resultFileName holds its own copy.
    EditDbCaption->clear();
    m_settingFile = true;
    EditDbFile->clear();
    m_settingFile = false;
}

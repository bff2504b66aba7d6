/*
 * Loads one document at a time into one of several child widgets that share a single layout, and
 * turns zoom commands into settings of those widgets. Images, text and PDFs are finished when
 * ShowPreviewFile returns; for other documents showOle only notes the file in m_olePending and
 * starts the converter, and finishOle completes the job when the report arrives. Which viewer is
 * active is read back from the widgets' hidden flags, so hideViewers has to run before another one
 * is shown. m_zoom outlives the single file, so a mode chosen for one document also governs the
 * next.
 */
#include "mainwindow/previewwindow/FrameVxPreview.h"

#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/preview/OfficePdfConverter.h"
#include "mainwindow/preview/PdfPreviewView.h"
#include "mainwindow/preview/PreviewImageView.h"
#include "mainwindow/preview/ThumbnailCache.h"
#include "mainwindow/ui/MenuItems.h"
#include "platform/core/LegacyText.h"
#include "textextract/MsgFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString NotFoundMessage = QStringLiteral(" Datei nicht\r gefunden");
const QString NoPreviewMessage = QStringLiteral(" Keine\r Vorschau\r möglich");
constexpr int NoPreviewHelpContext = 1112;
constexpr int ViewerHelpTopic = 13000;
constexpr int OlePropertiesHelpContext = 13201;
constexpr int OleAsIconHelpContext = 13202;

// The hourglass while a viewer loads, restored however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy would
    // restore a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Messages keep their line breaks as the label shows them.
QString labelText(const QString& text) {
    // replace() changes the string in place, hence the copy of the const argument.
    return QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

// Builds the widgets that exist from the start, all as children of the frame, which deletes them
// with itself. The PDF viewer is not among them; showPdf adds it to the same layout later.
TFrameVxPreview::TFrameVxPreview(QWidget* Parent)
    : QWidget(Parent) {
    setObjectName(QStringLiteral("FrameVxPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_labelError = new QLabel(labelText(QStringLiteral("Datei nicht gefunden")), this);
    m_labelError->setObjectName(QStringLiteral("LabelError"));
    m_labelError->setAlignment(Qt::AlignCenter);
    // A QLabel has no click signal, so eventFilter watches the label for mouse releases.
    m_labelError->installEventFilter(this);
    layout->addWidget(m_labelError);

    m_containerHtml = new QTextBrowser(this);
    m_containerHtml->setObjectName(QStringLiteral("ContainerHTML"));
    // Local documents only: no links followed, nothing fetched from the net.
    m_containerHtml->setOpenLinks(false);
    m_containerHtml->setOpenExternalLinks(false);
    m_containerHtml->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
    layout->addWidget(m_containerHtml);

    m_containerImage = new PreviewImageView(this);
    m_containerImage->setObjectName(QStringLiteral("ContainerImageEx"));
    layout->addWidget(m_containerImage);

    // Other documents: the office suite's PDF of them, shown by a viewer of
    // their own so that the PDF viewer's settings stay apart.
    m_labelOleWaiting = new QLabel(QStringLiteral("bitte warten"), this);
    m_labelOleWaiting->setObjectName(QStringLiteral("LabelOleWaiting"));
    m_labelOleWaiting->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_labelOleWaiting);
    m_containerOle = new PdfPreviewView(this);
    m_containerOle->setObjectName(QStringLiteral("ContainerOLE"));
    layout->addWidget(m_containerOle);
    m_converter = new OfficePdfConverter(this);
    // The slots take the source name along because a report can arrive after another file has been
    // chosen; the error text of Failed is dropped.
    connect(m_converter, &OfficePdfConverter::Converted, this, &TFrameVxPreview::oleConverted);
    connect(m_converter, &OfficePdfConverter::Failed, this,
            [this](const QString& source, const QString&) { oleFailed(source); });

    createPopupMenu();
    // With NoContextMenu Qt hands the request on to the parent widget, so that contextMenuEvent of
    // the frame decides whether the menu opens. The casts give the list one common element type.
    for (QWidget* viewer :
         {static_cast<QWidget*>(m_containerHtml), static_cast<QWidget*>(m_containerImage),
          static_cast<QWidget*>(m_containerOle)})
        viewer->setContextMenuPolicy(Qt::NoContextMenu);
    // Without an explicit hide all these children would appear together as soon as the frame
    // itself is shown.
    hideViewers();
}

TFrameVxPreview::~TFrameVxPreview() = default;

void TFrameVxPreview::createPopupMenu() {
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The embedded document's own items: there is no server behind the
    // converted view to open, so they stay hidden.
    m_oleProperties =
        AddMenuItem(m_popupMenu, "MPopupProperties", QStringLiteral("Eigenschaften..."));
    m_oleProperties->setStatusTip(QStringLiteral("Eigenschaften-Dialog des OLE-Servers öffnen"));
    m_oleProperties->setProperty("HelpContext", OlePropertiesHelpContext);
    m_oleStartServer =
        AddMenuItem(m_popupMenu, "MPopupSartServer", QStringLiteral("Dokument bearbeiten"));
    m_oleStartServer->setStatusTip(QStringLiteral("Startet den OLE-Server mit dem Dokument"));
    m_oleAsIcon = AddMenuItem(m_popupMenu, "MPopupIcon", QStringLiteral("Als Symbol"), true);
    m_oleAsIcon->setProperty("HelpContext", OleAsIconHelpContext);
    for (QAction* item : {m_oleProperties, m_oleStartServer, m_oleAsIcon})
        item->setVisible(false);
    m_antiAliased =
        AddMenuItem(m_popupMenu, "MPopupAntiAliased", QStringLiteral("Anti-Alias"), true);
    // Checked before the signal is connected, so building the menu does not call SetAntiAliased;
    // the image viewer keeps its own initial setting until the item is toggled.
    m_antiAliased->setChecked(true);
    connect(m_antiAliased, &QAction::toggled, this,
            [this](bool on) { m_containerImage->SetAntiAliased(on); });
    m_popupMenu->addSeparator();
    m_zoomGroup = new QActionGroup(m_popupMenu);
    // applyZoomCommand finds the item to check by the ending of its object name, so these names
    // must go on ending in Auto, Full, Scaled and Mouse.
    const struct {
        const char* name;
        const char* caption;
        PreviewZoom::ZoomMode mode;
    } zooms[] = {{"MPopupZoomAuto", "Automatisch", PreviewZoom::ZoomMode::Auto},
                 {"MPopupZoomFull", "Originalgröße", PreviewZoom::ZoomMode::Full},
                 {"MPopupZoomScaled", "Skaliert", PreviewZoom::ZoomMode::Scaled},
                 {"MPopupZoomMouse", "Direktzoom", PreviewZoom::ZoomMode::Mouse}};
    for (const auto& zoom : zooms) {
        QAction* item = AddMenuItem(m_popupMenu, zoom.name, QString::fromUtf8(zoom.caption), true);
        // An action group is exclusive by default: checking one zoom item unchecks the others.
        m_zoomGroup->addAction(item);
        // Copied into a local so that the lambda holds the value itself; the table is gone once
        // this method returns.
        const PreviewZoom::ZoomMode mode = zoom.mode;
        // Connected to triggered, not toggled: setChecked does not emit triggered, so
        // applyZoomCommand can set the check mark without calling itself again.
        connect(item, &QAction::triggered, this, [this, mode] { applyZoomCommand(mode); });
        if (mode == PreviewZoom::ZoomMode::Auto)
            item->setChecked(true);
        if (mode == PreviewZoom::ZoomMode::Mouse)
            m_zoomMouse = item;
    }
    m_popupMenu->addSeparator();
    QAction* help = AddMenuItem(m_popupMenu, "MPopupHelp", QStringLiteral("Hilfe"));
    help->setStatusTip(QStringLiteral("Hilfe zum integrierten Viewer"));
    connect(help, &QAction::triggered, this, [] { ShowHelpTopicOrTell(ViewerHelpTopic); });
    // What is visible depends on the viewer shown at that moment, so it is worked out at each
    // opening.
    connect(m_popupMenu, &QMenu::aboutToShow, this, &TFrameVxPreview::popupMenuPopup);
}

// Index counts every action of the menu, hidden items and separators included. An Index outside
// the list passes a null "before" action, which makes Qt append: with 11 actions, 0 inserts in
// front of the first, while 11 or -1 adds at the end. The menu owns the new action.
QAction* TFrameVxPreview::AddPopupMenuItem(int Index) {
    auto* item = new QAction(m_popupMenu);
    const QList<QAction*> items = m_popupMenu->actions();
    m_popupMenu->insertAction(Index >= 0 && Index < items.size() ? items.at(Index) : nullptr, item);
    return item;
}

// "Anti-Alias" and "Direktzoom" belong to the image viewer.
void TFrameVxPreview::popupMenuPopup() {
    const bool image = ImageViewerVisible();
    m_antiAliased->setVisible(image);
    m_zoomMouse->setVisible(image);
}

// The menu opens by itself only over the viewers that zoom.
void TFrameVxPreview::contextMenuEvent(QContextMenuEvent* Event) {
    if (ImageViewerVisible() || OleViewerVisible())
        m_popupMenu->popup(Event->globalPos());
}

// Asks isHidden, not isVisible: isVisible is also false while the host window is hidden, whereas
// this must tell which viewer was chosen even before the window appears.
bool TFrameVxPreview::ImageViewerVisible() const {
    return !m_containerImage->isHidden();
}

bool TFrameVxPreview::OleViewerVisible() const {
    return !m_containerOle->isHidden();
}

// Changes only the mode within m_zoom and the format list; no viewer is updated here.
void TFrameVxPreview::RegisterPreviewGraphicFormats() {
    m_zoom.Mode = PreviewZoom::ZoomMode::Auto;
    m_formats.RegisterPreviewGraphicFormats(ConfigurationInForce()->ExtensionCompatibility);
}

// Only hides; what the viewers hold stays loaded until they are cleared. The PDF viewer is null
// until the first PDF has been asked for.
void TFrameVxPreview::hideViewers() {
    m_labelError->hide();
    m_containerHtml->hide();
    m_containerImage->hide();
    m_labelOleWaiting->hide();
    m_containerOle->hide();
    if (m_pdfContainer)
        m_pdfContainer->hide();
}

// Empties all viewers first, so nothing of the previous file remains even when the new one is
// missing. Only the path through showOle ends in PreviewFinished; after the others the host can
// read ViewerText as soon as the call returns.
void TFrameVxPreview::ShowPreviewFile(const QString& FileName, TDocPreviewType PreviewKind,
                                      bool ThumbnailFirst) {
    m_fileName = FileName;
    m_previewKind = PreviewKind;
    // One document open at a time: the previous one goes first.
    m_containerImage->Clear();
    m_containerHtml->clear();
    if (m_pdfContainer)
        m_pdfContainer->Clear();
    // A conversion still running is no longer waited for.
    m_olePending.clear();
    m_containerOle->Clear();
    m_oleNaturalSize = QSize();
    // An empty name counts as missing too. The test comes before the thumbnail, so a missing file
    // never shows an icon.
    if (!QFileInfo::exists(FileName)) {
        showMessage(NotFoundMessage, 0);
        m_viewerText = QStringLiteral("nicht gefunden");
        return;
    }
    // Covers the work done within this call; a conversion that goes on in the background runs with
    // the normal cursor.
    const WaitCursor wait;
    // The kind is replaced only when a real thumbnail was found. Otherwise m_previewKind keeps the
    // caller's value and the switch below goes on with it.
    if (ThumbnailFirst && showThumbnail()) {
        m_previewKind = dptThumbnail;
        return;
    }
    switch (PreviewKind) {
    case dptGraphic:
        showImage();
        break;
    case dptHtmlText:
        showHtml();
        break;
    case dptPdf:
        showPdf();
        break;
    case dptOleObject:
        showOle();
        break;
    // Takes every kind without a case of its own. The configuration decides whether such a file is
    // still given to the converter or only the message appears.
    default:
        if (ConfigurationInForce()->PrevCreateOle) {
            showOle();
            break;
        }
        showMessage(NoPreviewMessage, NoPreviewHelpContext);
        m_viewerText = QStringLiteral("Keine Vorschau");
        break;
    }
}

// The message replaces every viewer; with a help context it is a link to
// that help topic.
void TFrameVxPreview::showMessage(const QString& Text, int HelpContext) {
    hideViewers();
    // showThumbnail may have left the type's icon in the image viewer.
    m_containerImage->Clear();
    m_labelError->setText(labelText(Text));
    // Kept on the label itself, where labelErrorClicked reads it back; 0 means that a click does
    // nothing.
    m_labelError->setProperty("HelpContext", HelpContext);
    const bool link = HelpContext != 0;
    m_labelError->setToolTip(link ? QStringLiteral("Hilfe zu Vorschau") : QString());
    m_labelError->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFont font = m_labelError->font();
    font.setUnderline(link);
    m_labelError->setFont(font);
    QPalette palette = m_labelError->palette();
    // The same label serves all messages, so the plain colour has to be set again explicitly;
    // otherwise the blue of an earlier link would stay, as would its underline and cursor if they
    // were not reset above.
    palette.setColor(QPalette::WindowText,
                     link ? QColor(Qt::blue) : QApplication::palette().color(QPalette::WindowText));
    m_labelError->setPalette(palette);
    m_labelError->show();
}

// Before the first message the property is unset, which toInt turns into 0, so no help opens.
void TFrameVxPreview::labelErrorClicked() {
    const int topic = m_labelError->property("HelpContext").toInt();
    if (topic != 0)
        ShowHelpTopicOrTell(topic);
}

// The type is tested before the cast, since only mouse events may be read as QMouseEvent. The
// event is passed on to the base class, so the label still gets it.
bool TFrameVxPreview::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == m_labelError && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        labelErrorClicked();
    return QWidget::eventFilter(Watched, Event);
}

// A thumbnail of the desktop's cache counts; the type's icon shown meanwhile
// does not, so that the kind's own viewer follows and replaces it.
bool TFrameVxPreview::showThumbnail() {
    m_viewerText = QStringLiteral("Thumbnail");
    hideViewers();
    m_containerImage->show();
    const QImage thumbnail = ThumbnailCache::LoadThumbnail(m_fileName);
    if (!thumbnail.isNull()) {
        m_containerImage->SetImage(thumbnail);
        applyAutomaticZoom();
        return true;
    }
    const QIcon icon = ThumbnailCache::FallbackIcon(m_fileName);
    // 64 by 64 is the upper limit: QIcon may return a smaller pixmap but does not enlarge one.
    // Without an icon the viewer stays empty.
    if (!icon.isNull())
        m_containerImage->SetImage(icon.pixmap(64, 64).toImage());
    applyAutomaticZoom();
    return false;
}

void TFrameVxPreview::showImage() {
    m_viewerText = QStringLiteral("Grafik-Viewer");
    hideViewers();
    m_containerImage->show();
    // A file that cannot be loaded leaves the image viewer visible but empty; only m_viewerText
    // tells of the failure, not the message label.
    if (!m_containerImage->LoadFile(m_fileName, m_formats.FormatForFile(m_fileName))) {
        m_viewerText = QStringLiteral("Keine Vorschau");
        m_containerImage->Clear();
        return;
    }
    applyAutomaticZoom();
}

// ".txt" and the text mails ".eml" and ".nws" as plain text (UTF-8 when
// valid, else Windows-1252), an Outlook message by its fields and plain-text
// body, pictures as a picture, anything else as HTML.
void TFrameVxPreview::showHtml() {
    m_viewerText = QStringLiteral("HTML-Viewer");
    hideViewers();
    m_containerHtml->show();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_viewerText = QStringLiteral("Keine Vorschau");
        return;
    }
    // Lower case makes "BRIEF.TXT" match "txt"; suffix() takes only what follows the last dot.
    const QString extension = QFileInfo(m_fileName).suffix().toLower();
    const QByteArray content = file.readAll();
    if (extension == u"txt" || extension == u"eml" || extension == u"nws") {
        m_containerHtml->setPlainText(decodeLegacyText(content).text);
    } else if (extension == u"msg") {
        // Reads the file again by its name; the bytes in content are not used for this format.
        showOutlookMessage();
    } else if (extension == u"jpg" || extension == u"jpeg" || extension == u"gif") {
        // The address stands inside a quoted attribute, so it is escaped: "a&b.jpg" becomes
        // "a&amp;b.jpg" and reaches the viewer as the original name again.
        m_containerHtml->setHtml(
            QStringLiteral("<img src=\"%1\">")
                .arg(QUrl::fromLocalFile(m_fileName).toString().toHtmlEscaped()));
    } else {
        // Lets relative picture and style names in the page resolve against the folder of the
        // file.
        m_containerHtml->setSearchPaths({QFileInfo(m_fileName).absolutePath()});
        m_containerHtml->setHtml(decodeLegacyText(content).text);
    }
    applyAutomaticZoom();
}

void TFrameVxPreview::showOutlookMessage() {
    QString body, headers, date, subject, from, to;
    int attachments = 0;
    // Only EMsgFileError is turned into an empty view; other exceptions pass through to the
    // caller.
    try {
        ReadMsgFile(m_fileName, body, headers, attachments, date, subject, from, to);
    } catch (const EMsgFileError&) {
        m_viewerText = QStringLiteral("Keine Vorschau");
        m_containerHtml->clear();
        return;
    }
    // This form of arg() fills all places in one pass, so a subject such as "%5 Rabatt" is shown
    // as it is and not replaced by the body. Chained calls would replace it.
    m_containerHtml->setPlainText(QStringLiteral("Von: %1\nAn: %2\nDatum: %3\nBetreff: %4\n\n%5")
                                      .arg(from, to, date, subject, body));
}

// The viewer is made once and loads every file anew; a file it cannot open
// leaves it empty, without a box.
void TFrameVxPreview::showPdf() {
    hideViewers();
    if (!m_pdfContainer) {
        m_pdfContainer = new PdfPreviewView(this);
        m_pdfContainer->setObjectName(QStringLiteral("FPDFContainer"));
        m_pdfContainer->setContextMenuPolicy(Qt::NoContextMenu);
        layout()->addWidget(m_pdfContainer);
    }
    m_viewerText = QStringLiteral("PDF-Viewer");
    // Read at each preview, so a changed setting takes effect with the next PDF although the
    // viewer is kept.
    m_pdfContainer->SetShowToolbar(ConfigurationInForce()->AcroPdfShowToolbar);
    m_pdfContainer->show();
    if (!m_pdfContainer->LoadFile(m_fileName)) {
        m_viewerText = QStringLiteral("Keine Vorschau");
        return;
    }
    applyAutomaticZoom();
}

// Other documents: the office suite converts the file in the background
// (at once when its PDF is cached) while "bitte warten" shows;
// oleConverted or oleFailed ends it.
void TFrameVxPreview::showOle() {
    m_viewerText = QStringLiteral("OLE");
    hideViewers();
    m_labelOleWaiting->show();
    // Must be set before Convert: with a cached PDF the report can come at once, and oleConverted
    // would drop it if nothing were pending.
    m_olePending = m_fileName;
    m_converter->Convert(m_fileName);
}

// Accepts only the report for the awaited file. If the user goes from A to B while A is converted,
// the report for A is dropped and B stays pending; if an image is shown meanwhile, nothing is
// pending. The names are compared as strings, so Source must be the very name given to Convert.
void TFrameVxPreview::oleConverted(const QString& Source, const QString& Pdf) {
    if (m_olePending.isEmpty() || Source != m_olePending)
        return;
    finishOle(Pdf);
}

void TFrameVxPreview::oleFailed(const QString& Source) {
    if (m_olePending.isEmpty() || Source != m_olePending)
        return;
    // An empty PDF name is how finishOle is told of the failure.
    finishOle(QString());
}

// The viewer shows in either case; a failed conversion or a PDF that does not
// open leaves it empty.
void TFrameVxPreview::finishOle(const QString& Pdf) {
    // Cleared first, so that a second report for the same file is ignored.
    m_olePending.clear();
    m_labelOleWaiting->hide();
    m_containerOle->show();
    // Its size decides the automatic zoom: laid out now, not at the next paint.
    layout()->activate();
    if (Pdf.isEmpty() || !m_containerOle->LoadFile(Pdf)) {
        m_viewerText = QStringLiteral("Keine Vorschau");
        m_oleNaturalSize = QSize();
    } else {
        m_viewerText = QStringLiteral("OLE");
        // Page 0, the first, stands for the whole document when the scaling is worked out.
        m_oleNaturalSize = m_containerOle->PageSizeOneToOne(0);
        // Order matters: this sets m_zoom.OleScaled in automatic mode, and applyOleScaling then
        // reads it. In another mode the value of the last zoom command is applied to the new
        // document.
        applyAutomaticZoom();
        applyOleScaling();
    }
    // Emitted last, when text, size and scaling are settled, because hosts read them in response.
    Q_EMIT PreviewFinished();
}

QSize TFrameVxPreview::oleViewerSize() const {
    return m_containerOle->size();
}

// Scaled: the page fits the viewer, without page bar and scroll bars; else
// 1:1, clipped or with scroll bars as PreviewZoom::OleScaling says.
void TFrameVxPreview::applyOleScaling() {
    if (!OleViewerVisible())
        return;
    const PreviewZoom::OleLayout layout =
        PreviewZoom::OleScaling(m_zoom.OleScaled, m_oleNaturalSize, oleViewerSize());
    m_containerOle->SetShowToolbar(layout.ScrollBarsVisible);
    m_containerOle->SetFit(layout.SizeMode == PreviewZoom::OleSizeMode::Scale
                               ? PreviewZoom::ImageFit::FullPage
                               : PreviewZoom::ImageFit::Original);
}

// Automatic zoom changes nothing of the image viewer's own fit; it decides
// only whether an embedded document is scaled.
void TFrameVxPreview::applyAutomaticZoom() {
    // A mode the user has chosen is kept when the next file loads.
    if (m_zoom.Mode != PreviewZoom::ZoomMode::Auto)
        return;
    // Only the flag changes; the viewer follows with applyOleScaling. While another viewer is
    // shown the result is false.
    m_zoom.OleScaled =
        OleViewerVisible() && PreviewZoom::OleAutoScaled(m_oleNaturalSize, oleViewerSize());
}

// Common end of the menu items and the DoZoom methods. The new state is computed from the old one
// together with page and viewer size, then handed to the viewers, and last the check mark is set.
void TFrameVxPreview::applyZoomCommand(PreviewZoom::ZoomMode Command) {
    m_zoom = PreviewZoom::ApplyZoomCommand(Command, m_zoom, OleViewerVisible(), m_oleNaturalSize,
                                           oleViewerSize());
    m_containerImage->SetRubberBandEnabled(m_zoom.RubberBand);
    // "Direktzoom" passes on only the rubber band setting; the fit and scaling the viewers have
    // now stay.
    if (Command != PreviewZoom::ZoomMode::Mouse) {
        m_containerImage->SetFit(m_zoom.Fit);
        applyOleScaling();
    }
    // Needed because a command may come from a host through a DoZoom method, in which case the
    // menu item was not clicked and would keep its old mark.
    for (QAction* item : m_zoomGroup->actions())
        if (item->objectName().endsWith(Command == PreviewZoom::ZoomMode::Auto     ? u"Auto"
                                        : Command == PreviewZoom::ZoomMode::Full   ? u"Full"
                                        : Command == PreviewZoom::ZoomMode::Scaled ? u"Scaled"
                                                                                   : u"Mouse"))
            item->setChecked(true);
}

// The DoZoom methods take the same way as the popup menu, so the host's actions and the menu stay
// in step.
void TFrameVxPreview::DoZoomAuto() {
    applyZoomCommand(PreviewZoom::ZoomMode::Auto);
}

void TFrameVxPreview::DoZoomFull() {
    applyZoomCommand(PreviewZoom::ZoomMode::Full);
}

void TFrameVxPreview::DoZoomScaled() {
    applyZoomCommand(PreviewZoom::ZoomMode::Scaled);
}

void TFrameVxPreview::DoZoomMouse() {
    applyZoomCommand(PreviewZoom::ZoomMode::Mouse);
}

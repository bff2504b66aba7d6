// Drag and drop on the document grid and the project navigator: what their
// transfer controllers accept and offer, the drags inside the program (rows
// onto a group row or onto a project) and what becomes of dropped or pasted
// data.

#include "mainwindow/exchange/DragDropController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/dragdrop/TaoController.h"
#include "mainwindow/exchange/ClipboardController.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/transfer/CellsFormat.h"
#include "mainwindow/transfer/FileContentsFormat.h"
#include "mainwindow/transfer/FileDropFormat.h"
#include "mainwindow/transfer/MessageFormat.h"
#include "mainwindow/transfer/TextFormat.h"
#include "mainwindow/ui/EventHook.h"
#include "platform/core/UserInterface.h"
#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidgetItemIterator>

#include <algorithm>

// First line of the text that navigatorGetDataOut() writes and navigatorSetData() looks for. The
// comparison is exact, so both ends of a copy must use the same string, and text without it is not
// taken as a project list.
const QString DragDropController::ProjectItemsMarker =
    QStringLiteral("{Vexaro by Brannholt: PROJECTITEMS}");

namespace {

// The grid offers its documents under this name, and both the grid and the navigator accept cells
// under it. The offering and the accepting formats have to share it, or documents could no longer
// be copied between program windows.
const QString DocumentFormatName = QStringLiteral("Vexaro by Brannholt: DOCUMENT");
const QString UnsupportedHint = QStringLiteral("Format wird nicht unterstützt.");

// The grid's and the navigator's accepted formats by kind, found by the
// component name the data reports.
template <class Format> bool IsFormatOf(const TtaoController* Controller, const QString& CompName) {
    // Data without a component name belong to no format. The search ends at the first format of
    // that name, whose class then decides the answer, and a name of the other controller gives
    // false.
    if (!Controller || CompName.isEmpty())
        return false;
    for (TtaoInCustomFormat* format : Controller->AcceptedFormats())
        if (format->objectName().compare(CompName, Qt::CaseInsensitive) == 0)
            return dynamic_cast<Format*>(format) != nullptr;
    return false;
}

template <class Format> Format* AddFormat(TtaoController& Controller, const char* Name) {
    auto* format = new Format;
    // The object name is more than a label: IsFormatOf() finds the format by it when the data
    // arrive, so it must differ from the other names of the same controller.
    format->setObjectName(QLatin1String(Name));
    Controller.AddFormat(format);
    return format;
}

// The name before the first "=" and the value after it.
QPair<QString, QString> SplitValueLine(const QString& Line) {
    // Only the first "=" separates: "PROJECT=A=B" gives "PROJECT" and "A=B". A line without one is
    // taken as a name with an empty value.
    const qsizetype equals = Line.indexOf(u'=');
    if (equals < 0)
        return {Line, QString()};
    return {Line.left(equals), Line.mid(equals + 1)};
}

QString CellText(const TtaoCells& Cells, int Col, int Row) {
    // Invalid and null cells read as an empty string, so callers need no test of their own.
    const QVariant value = Cells.GetCell(Col, Row);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

// The clipboard controller has to exist first, since its constructor creates the two transfer
// controllers that get their formats and handlers here.
DragDropController::DragDropController(QWidget& Window, ArchiveSession& Session,
                                       ActionRegistry& Actions, StatusDisplay& Status,
                                       DocumentGridController& Grid,
                                       ProjectNavigatorController& Navigator,
                                       ClipboardController& Clipboard)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_status(Status)
    , m_documentGrid(Grid)
    , m_navigator(Navigator)
    , m_grid(Grid.Grid())
    , m_projectNavigator(&Navigator.Navigator())
    , m_taoGrid(&Clipboard.GridTransfer())
    , m_taoNavigator(&Clipboard.NavigatorTransfer()) {
    setObjectName(QStringLiteral("DragDropController"));
    addFormats();
    setDataHandlers();

    m_timerExpandTreeNode = new QTimer(this);
    m_timerExpandTreeNode->setObjectName(QStringLiteral("TimerExpandTreeNode"));
    m_timerExpandTreeNode->setInterval(400);
    connect(m_timerExpandTreeNode, &QTimer::timeout, this,
            &DragDropController::TimerExpandTreeNodeTimer);
    // The drag handlers see the drags first: installed after the transfer
    // controllers, the hooks run before them. The viewports are compared as
    // they were when installed: the filter still sees their last events while
    // the views themselves are being destroyed.
    QWidget* gridViewport = m_grid->viewport();
    QWidget* navigatorViewport = m_projectNavigator->viewport();
    auto* hook = new EventHook(
        this, [this, gridViewport, navigatorViewport](QObject* watched, QEvent* event) {
            if (watched == gridViewport)
                return dragEvent(m_grid, event);
            if (watched == navigatorViewport)
                return dragEvent(m_projectNavigator, event);
            return false;
        });
    gridViewport->installEventFilter(hook);
    navigatorViewport->installEventFilter(hook);
}

DragDropController::~DragDropController() = default;

// ---- The controllers' formats and handlers

void DragDropController::addFormats() {
    // The foreign formats are read as their name alone: the import routines
    // fetch their data themselves.
    const auto customFormatInSetData = [](TtaoInFormat& Sender, const QMimeData&,
                                          TtaoDataPtr& Data) {
        // A single cell carries the format's name. ImportDroppedData() finds none of its special
        // format classes behind the component name and therefore passes the cell's text to
        // importNamedFormat(), which picks the import by it.
        auto cells = std::make_shared<TtaoCells>(1, 1);
        cells->SetCell(0, 0, Sender.FormatName());
        cells->SetProperty(QStringLiteral("CompName"), Sender.objectName());
        Data = cells;
    };
    const auto addNamed = [&](TtaoController& Controller, const char* Name,
                              const QString& FormatName) {
        auto* format = AddFormat<TtaoInFormat>(Controller, Name);
        format->SetFormatName(FormatName);
        format->PasteSpecialName = QStringLiteral("%s");
        format->PasteSpecialResult = QStringLiteral("%s");
        format->PasteSpecialFlags = psfPasteOnly;
        format->OnSetData = customFormatInSetData;
    };
    const auto addCellsIn = [](TtaoController& Controller, const char* Name) {
        auto* cells = AddFormat<TtaoInCells>(Controller, Name);
        cells->SetFormatName(DocumentFormatName);
        cells->PasteSpecialName = QStringLiteral("Cells");
        cells->PasteSpecialResult = QStringLiteral("tabular cells");
        cells->PasteSpecialFlags = psfPasteOnly;
    };

    // The grid: accepted, then offered, each in priority order.
    addCellsIn(*m_taoGrid, "taoDnDControlGridInVX");
    AddFormat<TtaoInFileContents>(*m_taoGrid, "taoWinControl1In1");
    AddFormat<TtaoInOEMessage>(*m_taoGrid, "taoWinControl1In2");
    AddFormat<TtaoInHDrop>(*m_taoGrid, "taoWinControl1In3");
    addNamed(*m_taoGrid, "taoDnDControlGridInEudora",
             QStringLiteral("EudoraTransferClipboardFormat"));
    addNamed(*m_taoGrid, "taoDnDControlGridInNotes", QStringLiteral("Notes Private Data"));
    addNamed(*m_taoGrid, "taoDnDControlGridInNotesPaste", QStringLiteral("Notes Editor Internal"));
    addNamed(*m_taoGrid, "taoDnDControlGridInNotesLSD", QStringLiteral("Link Source Descriptor"));
    addNamed(*m_taoGrid, "taoDnDControlGridInMozilla", QStringLiteral("text/x-moz-message"));
    AddFormat<TtaoOutPreferredEffect>(*m_taoGrid, "taoWinControl1Out1")->DropEffect =
        TtaoDropEffect::deCopy;
    AddFormat<TtaoOutHDrop>(*m_taoGrid, "taoDnDControlGridOut1");
    AddFormat<TtaoOutCells>(*m_taoGrid, "taoDnDControlGridOutVX")
        ->SetFormatName(DocumentFormatName);

    // The navigator.
    addCellsIn(*m_taoNavigator, "taoDnDControlNavigatorInVX");
    AddFormat<TtaoInFileContents>(*m_taoNavigator, "taoInFileContents1");
    AddFormat<TtaoInOEMessage>(*m_taoNavigator, "taoInOEMessage1");
    AddFormat<TtaoInHDrop>(*m_taoNavigator, "taoInHDrop1");
    addNamed(*m_taoNavigator, "taoDnDControlNavigatorInEudora",
             QStringLiteral("EudoraTransferClipboardFormat"));
    addNamed(*m_taoNavigator, "taoDnDControlNavigatorInNotes",
             QStringLiteral("Notes Private Data"));
    addNamed(*m_taoNavigator, "taoDnDControlNavigatorInNotesPaste",
             QStringLiteral("Notes Editor Internal"));
    addNamed(*m_taoNavigator, "taoDnDControlNavigatorInNotesLSD",
             QStringLiteral("Link Source Descriptor"));
    // Added last and so of the lowest priority among the accepted formats. navigatorSetData()
    // takes its text as a project list only when the marker line stands at the top.
    AddFormat<TtaoInText>(*m_taoNavigator, "taoDnDControlNavigatorInVXPrjItems")->PlainText = true;
    AddFormat<TtaoOutText>(*m_taoNavigator, "taoDnDControlNavigatorOutVXPrjItems")->DisplayStyle =
        QStringLiteral("Text");
}

void DragDropController::setDataHandlers() {
    // Drags start on a selected row (or entry).
    m_taoGrid->OnPickTest = [this](TtaoWinControl&, int X, int Y, bool& PickUp) {
        const QModelIndex index = m_grid->indexAt(QPoint(X, Y));
        // Row numbers count within their parent and start again in each group, so the selection is
        // asked with the parent as well.
        PickUp = index.isValid() && m_grid->selectionModel() &&
                 m_grid->selectionModel()->isRowSelected(index.row(), index.parent());
    };
    m_taoNavigator->OnPickTest = [this](TtaoWinControl&, int X, int Y, bool& PickUp) {
        const QTreeWidgetItem* item = m_projectNavigator->itemAt(QPoint(X, Y));
        PickUp = item && item->isSelected();
    };

    m_taoGrid->OnGetDataOut = [this](TtaoWinControl&, TtaoOutKind, TtaoDataPtr& Data) {
        gridGetDataOut(Data);
    };
    // A paste's errors go to the controller, which reports them; a drop's
    // would end inside the desktop's drag loop and are logged.
    m_taoGrid->OnSetDataPaste = [this](TtaoWinControl&, const TtaoDataPtr& Data) {
        QStringList values;
        // A paste has no mouse position, so the current row names the target group. The drop
        // handler below asks for the row under the mouse instead.
        m_documentGrid.DnDGetTargetFieldValues(values, m_grid->currentIndex());
        ImportDroppedData(Data, values);
    };
    // The controller reports a drop's errors, named as the user knows the drop.
    m_taoGrid->OnSetDataTarget = [this](TtaoWinControl&, const TtaoDataPtr& Data, int X, int Y) {
        QStringList values;
        m_documentGrid.DnDGetTargetFieldValues(values, m_grid->indexAt(QPoint(X, Y)));
        ImportDroppedData(Data, values);
    };
    m_taoNavigator->OnGetDataOut = [this](TtaoWinControl&, TtaoOutKind, TtaoDataPtr& Data) {
        navigatorGetDataOut(Data);
    };
    m_taoNavigator->OnSetDataPaste = [this](TtaoWinControl&, const TtaoDataPtr& Data) {
        navigatorSetData(Data, m_navigator.ProjectPathOf(m_navigator.SelectedProjectNode()), true);
    };
    m_taoNavigator->OnSetDataTarget = [this](TtaoWinControl&, const TtaoDataPtr& Data, int X,
                                             int Y) {
        QString path;
        try {
            path = m_navigator.ProjectPathOf(m_projectNavigator->itemAt(QPoint(X, Y)));
        } catch (const Exception& error) {
            // Without the node the data go to the navigator as a whole.
            WriteErrorLog(QStringLiteral("Ablegen im Projektnavigator: kein Projekt an der "
                                         "Stelle: ") +
                          error.message());
        }
        navigatorSetData(Data, path, false);
    };
}

// Drags inside the program (from the grid or the navigator) are handled
// here; any other drag goes on to the controller once drag and drop is
// allowed. Answers whether the event is used up.
bool DragDropController::dragEvent(QWidget* Target, QEvent* Event) {
    const QEvent::Type type = Event->type();
    // Other events, a drag leaving the view among them, go on to the filters behind this one.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // The enter and move events derive from QDropEvent in Qt, so the cast holds for all three
    // types tested above.
    auto& drag = *static_cast<QDropEvent*>(Event);
    const QMimeData* data = drag.mimeData();
    const TtaoController* sourceController = data ? TaoDragTag::SourceOf(*data) : nullptr;
    QWidget* source = sourceController ? sourceController->Control() : nullptr;
    // From here on a null source stands for a foreign drag. A drag from a transfer controller of
    // some other widget counts as foreign too.
    if (source != m_grid && source != m_projectNavigator)
        source = nullptr;
    // The hook watches the viewports, so the position is in viewport coordinates, as indexAt() and
    // itemAt() expect it.
    const QPoint pos = drag.position().toPoint();
    const bool onGrid = Target == m_grid;

    if (type == QEvent::Drop) {
        if (!source) {
            if (!onGrid)
                m_timerExpandTreeNode->stop();
            // False hands the drop on to the transfer controller. A refused drop is used up here,
            // so the controller does not see it and imports nothing.
            if (DragDropAllowed(true))
                return false;
            drag.ignore();
            return true;
        }
        // The drop runs inside the drag's loop: its errors end here.
        try {
            if (onGrid)
                DBGridDocDragDrop(source, pos);
            else
                ProjectNavigatorDragDrop(source, pos);
        } catch (const EAbort&) {
            // stopped without a word, by the user or a handler
        } catch (const Exception& error) {
            TtaoController::ReportTransferFailure(onGrid ? m_taoGrid->DropActionName
                                                         : m_taoNavigator->DropActionName,
                                                  error.message());
        }
        // The drag ends as a copy whatever the handlers did, even after an error, so its source is
        // not told that something was moved away.
        drag.setDropAction(Qt::CopyAction);
        drag.accept();
        return true;
    }

    bool accept = false;
    if (onGrid)
        DBGridDocDragOver(source, pos, accept);
    else
        ProjectNavigatorDragOver(source, pos, accept);
    // Another program's drag that may drop: the controller decides.
    if (!source && accept)
        return false;
    // IgnoreAction tells the drag's source that a drop at this point would have no effect, even
    // where the event itself is accepted below.
    drag.setDropAction(accept ? Qt::CopyAction : Qt::IgnoreAction);
    // The enter is taken also when refused, so that the moves after it come.
    if (accept || type == QEvent::DragEnter)
        drag.accept();
    else
        drag.ignore();
    return true;
}

bool DragDropController::DragDropAllowed(bool WithMessage) {
    // Two conditions must hold: no record editor is showing and the action ActDocExplorer is
    // visible. Only the second has a message, so an open editor refuses in silence. Drag-over
    // handlers ask without a message, because they run at every move of the mouse, while the drop
    // asks with one.
    const bool editorShowing = m_session.DataModule().RecordEntry().RecordEditorShowing();
    const bool explorer = m_actions.IsActionVisible(QStringLiteral("ActDocExplorer"));
    if (WithMessage && !explorer)
        MessageDlg(QStringLiteral("Die Drag&Drop-Funktion wurde vom Administrator gesperrt."),
                   mtWarning, TMsgDlgButtons(mbOK) | mbHelp, 16100);
    return !editorShowing && explorer;
}

// ---- The grid

// For another program's drag Accept stays true: the controller decides.
void DragDropController::DBGridDocDragOver(QObject* Source, const QPoint&, bool& Accept) {
    // Three sources are told apart: projects from the navigator are refused, foreign data are let
    // through to the controller, and the grid's own rows are taken only if the test at the end
    // allows it.
    Accept = false;
    if (!DragDropAllowed(false) || Source == m_projectNavigator)
        return;
    if (Source != m_grid) {
        Accept = true;
        return;
    }
    // Dropping rows inside the grid gives them the field values of the target group, so without a
    // grouped column or without documents there is nothing a drop could change.
    Accept = !m_documentGrid.Grouping()->GroupColumns().isEmpty() && m_documentGrid.Count() > 0;
}

void DragDropController::DBGridDocDragDrop(QObject* Source, const QPoint& Pos) {
    // dragEvent() passes only the two views as sources, so anything but the grid is the navigator
    // here. Its drop takes the controller's way, and the rest of the method is for the grid's own
    // rows.
    if (Source != m_grid) {
        if (DragDropAllowed(true))
            ControllerDragDrop(m_grid->viewport(), Source, Pos.x(), Pos.y());
        return;
    }
    if (m_documentGrid.Grouping()->GroupColumns().isEmpty() || m_documentGrid.Count() == 0)
        return;
    // The target group arrives as lines of the form name=value, which SetFieldValuesOfSelected()
    // writes into each dragged document.
    QStringList values;
    m_documentGrid.DnDGetTargetFieldValues(values, m_grid->indexAt(Pos));
    SetFieldValuesOfSelected(values, true);
}

// The documents are taken by DOCID first: a post may search again and move
// the rows.
void DragDropController::SetFieldValuesOfSelected(const QStringList& Values, bool Report) {
    TVxArchive& archive = m_session.Archive();
    VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active())
        return;
    // Every document of a selected group goes along, each once.
    QList<int> docIDs = m_documentGrid.DocIDs();
    // The documents are worked through from the last of the list to the first. The list is a local
    // copy, so reversing it changes nothing in the grid.
    std::reverse(docIDs.begin(), docIDs.end());

    // The first number includes the other two: of 5 documents with one not found and one locked,
    // counted is 5, errors 1 and locked 1, which leaves 3 changed.
    int counted = 0;
    int locked = 0;
    int errors = 0;
    {
        // This block ends before the report below, so the guard has turned the controls and the
        // cursor back to normal when the result is shown. The guard also does so if an exception
        // leaves the loop.
        m_status.SetWaitCursor(true);
        query->DisableControls();
        const auto restore = qScopeGuard([query, this] {
            query->EnableControls();
            m_status.SetWaitCursor(false);
        });
        for (int docID : docIDs) {
            ++counted;
            // The right to edit and the edit itself refer to the archive's current record, so the
            // document has to be located before either.
            if (!archive.LocateDocID(docID)) {
                ++errors;
                continue;
            }
            if (!archive.CanEditDocAttributes()) {
                ++locked;
                continue;
            }
            try {
                query->Edit();
                for (const QString& line : Values) {
                    const auto [name, value] = SplitValueLine(line);
                    // The document type is set through the archive, not written as a plain field.
                    // The name is compared without regard to case, as the other lines are looked
                    // up by name in the query.
                    if (name.compare(QStringLiteral("APPLNAME"), Qt::CaseInsensitive) == 0)
                        archive.SetDocType(value, true);
                    else
                        query->FieldByName(name).SetAsString(value);
                }
                query->Post();
            } catch (const Exception& error) {
                ++errors;
                // A failure between Edit() and Post() can leave the record open for editing.
                // Cancelling drops the half-written values, so that the next document starts from
                // a closed record. If Edit() itself failed, there may be nothing to cancel.
                if (query->State() == DataSetState::dsEdit ||
                    query->State() == DataSetState::dsInsert)
                    query->Cancel();
                WriteErrorLog(QStringLiteral("Dokumente in eine Gruppe ziehen: ") +
                              error.message());
            }
        }
    }
    // Nothing is shown when every document was changed.
    if (Report && locked + errors > 0)
        ShowBatchChangeResult(counted, locked, errors, AdministratorText());
}

// The selected documents as the own document cells: each document once,
// locked ones left out with a hint.
void DragDropController::gridGetDataOut(TtaoDataPtr& Data) {
    TVxArchive& archive = m_session.Archive();
    VxDataSet* query = archive.QueryDoc();
    // Without an open query Data stays as the caller passed it.
    if (!query || !query->Active())
        return;
    // The focused row is selected before the ids are read, so that it can count among the selected
    // documents.
    m_documentGrid.SelectFocusedRow();
    const QList<int> docIDs = m_documentGrid.DocIDs();
    const QList<VxField*>& fields = query->Fields();
    // Each row holds the file name, the database name and then a pair of columns per field, name
    // before value. With 3 fields that makes 8 columns, and the last field (k = 2) fills columns 6
    // and 7. importDocumentCells() reads the same layout, so both must change together.
    auto cells = std::make_shared<TtaoCells>(2 + 2 * int(fields.size()), int(docIDs.size()));
    // The value is the number of the column that takes the file names below.
    cells->SetProperty(QStringLiteral("FilePath"), 0);
    // Looked up once for all documents: without configured locks the state of each document need
    // not be examined.
    const bool lockRules = !ConfigurationInForce()->LockedDocuments.isEmpty();
    int filled = 0;
    int locked = 0;
    for (int i = 0; i < docIDs.size(); ++i) {
        // Only neighbours are compared, so the ids 7, 7, 9 give two rows. This relies on equal ids
        // standing next to each other in the list.
        if (i > 0 && docIDs[i] == docIDs[i - 1])
            continue;
        if (!archive.LocateDocID(docIDs[i]))
            continue;
        if (lockRules) {
            // A query without the field STATE is asked about with an empty state.
            const VxField* state = query->FindField(QStringLiteral("STATE"));
            if (TVxArchive::IsActionLocked({QStringLiteral("ActDocSendTo")},
                                           state ? state->AsString() : QString())) {
                ++locked;
                continue;
            }
        }
        // A document whose file is missing still goes along with its fields, only its file cell
        // stays empty.
        cells->SetCell(0, filled,
                       archive.CurrentFileExists() ? archive.CurrentFileName() : QString());
        cells->SetCell(1, filled, archive.DatabaseName());
        for (int k = 0; k < fields.size(); ++k) {
            cells->SetCell(2 * k + 2, filled, fields[k]->FieldName());
            cells->SetCell(2 * k + 3, filled, fields[k]->AsString());
        }
        // Counts just the rows really written, so skipped documents leave no gap between them.
        ++filled;
    }
    // The cells were created with a row for every id, and the surplus rows all stand at the end.
    // Of 5 ids with one repeated and one locked, filled is 3, so rows 4 and 3 are deleted.
    while (cells->RowCount() > filled)
        cells->DeleteRow(cells->RowCount() - 1);
    Data = cells;
    if (locked > 0)
        m_status.ShowHintPopup(
            QString::number(locked) +
            QStringLiteral(" Dokument(e) sind gesperrt und werden nicht kopiert!"));
}

// ---- Importing dropped or pasted data

void DragDropController::ImportDroppedData(const TtaoDataPtr& Data,
                                           const QStringList& TargetValues) {
    TVxArchive& archive = m_session.Archive();
    archive.BeginDocImport();
    // The new documents count once the bracket has placed them.
    const auto endImport = qScopeGuard([this, &archive] {
        // Run by a guard because the import below can throw, for instance from importMessage().
        // The begun import would otherwise stay open.
        archive.EndDocImport();
        m_status.UpdateDocCount();
    });
    // Null data and data of another class both give a null pointer and end in the hint.
    const auto* cells = dynamic_cast<const TtaoCells*>(Data.get());
    if (!cells) {
        m_status.ShowHintPopup(UnsupportedHint);
    } else {
        const QString compName = cells->GetProperty(QStringLiteral("CompName")).toString();
        // The argument only carries the format class into the lambda and is never dereferenced, so
        // a null pointer will do. Both controllers are asked, as the data may have come through
        // either of them.
        const auto isFormat = [&](auto* tag) {
            using Format = std::remove_pointer_t<decltype(tag)>;
            return IsFormatOf<Format>(m_taoGrid, compName) ||
                   IsFormatOf<Format>(m_taoNavigator, compName);
        };
        if (isFormat(static_cast<TtaoInCells*>(nullptr))) {
            importDocumentCells(*cells, TargetValues);
        } else if (isFormat(static_cast<TtaoInFileContents*>(nullptr))) {
            m_session.DataModule().Capture().ImportFileContents(VirtualFilesOfCells(*cells),
                                                                TargetValues);
        } else if (isFormat(static_cast<TtaoInHDrop*>(nullptr))) {
            // Dropped files come as one path per row in the first column.
            QStringList files;
            for (int row = 0; row < cells->RowCount(); ++row)
                files << CellText(*cells, 0, row);
            m_session.DataModule().Capture().ImportFiles(files, TargetValues);
        } else if (isFormat(static_cast<TtaoInOEMessage*>(nullptr))) {
            importMessage(*cells, TargetValues);
        } else {
            // Only this last branch turns its errors into a log entry and a hint. Exceptions from
            // the other imports leave the method and reach the caller, after the guard has closed
            // the import.
            try {
                // Without any cell the name is empty, which importNamedFormat() answers with its
                // hint about an unsupported format.
                importNamedFormat(cells->RowCount() > 0 && cells->ColCount() > 0
                                      ? CellText(*cells, 0, 0)
                                      : QString(),
                                  TargetValues);
            } catch (const Exception& error) {
                WriteErrorLog(QStringLiteral("Abgelegte oder eingefügte Daten übernehmen: ") +
                              error.message());
                m_status.ShowHintPopup(UnsupportedHint);
            }
        }
    }
}

// One new document a row; a failing row is cancelled and the next follows.
// Only the query's fields that may be copied take a value: the names come
// from another program and never reach SQL.
void DragDropController::importDocumentCells(const TtaoCells& Cells,
                                             const QStringList& TargetValues) {
    TVxArchive& archive = m_session.Archive();
    VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active())
        return;
    for (int row = 0; row < Cells.RowCount(); ++row) {
        try {
            query->Append();
            // The name and value pairs start after the file and database columns. The test of col
            // + 1 keeps a name without a value column out: with 7 columns the pairs (2, 3) and (4,
            // 5) are read and column 6 is left alone.
            for (int col = 2; col + 1 < Cells.ColCount(); col += 2) {
                const QString name = CellText(Cells, col, row);
                if (!IsCopyableDocField(name))
                    continue;
                if (VxField* field = query->FindField(name))
                    field->SetAsString(CellText(Cells, col + 1, row));
            }
            // Written after the copied fields, so the target wins: a document copied from project
            // A and dropped on project B is stored with PROJECT set to B. These names come from
            // the own grid or navigator and skip the test for copyable fields.
            for (const QString& line : TargetValues) {
                const auto [name, value] = SplitValueLine(line);
                if (VxField* field = query->FindField(name))
                    field->SetAsString(value);
            }
            query->Post();
            // Follows the post because the entry is filed under the id of the stored document.
            // Column 1 holds the name of the database it was copied from.
            archive.WriteProtocol(archive.CurrentDocID(),
                                  QStringLiteral("Importiert/Kopiert aus ") +
                                      CellText(Cells, 1, row));
        } catch (const Exception& error) {
            // The state is tested because an error can also come after the post, as from
            // WriteProtocol(). The document is stored by then and there is no open edit to cancel.
            if (query->State() == DataSetState::dsEdit || query->State() == DataSetState::dsInsert)
                query->Cancel();
            WriteErrorLog(QStringLiteral("Abgelegte oder eingefügte Daten übernehmen: ") +
                          error.message());
            userInterface().beep();
            m_status.ShowHintPopup(QStringLiteral("Fehler beim Einfügen des Dokuments"));
        }
    }
}

// A mail message: its bytes into a new ".eml" file of the user's temporary
// folder, which the mail import takes like any dropped file.
void DragDropController::importMessage(const TtaoCells& Cells, const QStringList& TargetValues) {
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Kein temporärer Ordner für die Nachricht"));
    // Qt replaces the six X with characters that make the name unique and keeps the ending. Folder
    // and name are joined as they are, so the folder must already end with a separator.
    QTemporaryFile file(folder + QStringLiteral("Nachricht_XXXXXX.eml"));
    // The import receives just the name, so the file has to outlive this object, which would
    // otherwise delete it on leaving the method.
    file.setAutoRemove(false);
    // One byte is written per character: an "ä" becomes the single byte E4, where UTF-8 would make
    // two of it and change the message.
    const QByteArray bytes = CellText(Cells, 0, 0).toLatin1();
    // The size comparison catches a partial write, and the flush brings out errors that buffering
    // would hide until later.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Die Nachricht konnte nicht gespeichert werden: ") +
                        file.fileName());
    const QString fileName = file.fileName();
    file.close();
    m_session.DataModule().Capture().ImportFiles({fileName}, TargetValues);
}

void DragDropController::importNamedFormat(const QString& Name, const QStringList& TargetValues) {
    // The names are compared exactly, including case, and have to match those that addFormats()
    // registers. A format added there also needs a branch here, or its data end in the hint.
    CaptureServices& capture = m_session.DataModule().Capture();
    if (Name == QLatin1String("EudoraTransferClipboardFormat")) {
        capture.ImportEudoraMessages(TargetValues);
    } else if (Name == QLatin1String("Notes Private Data")) {
        capture.ImportLotusNotesDocument(TargetValues, nullptr);
    } else if (Name == QLatin1String("Notes Editor Internal")) {
        // The pair "\r\n" stands first in the pattern so that it counts as one line break. With
        // the single characters first, "a\r\nb" would give an empty line between the two.
        const QStringList lines = QApplication::clipboard()->text().split(
            QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // The list is passed by address and lives only until this branch ends.
        capture.ImportLotusNotesDocument(TargetValues, &lines);
    } else if (Name == QLatin1String("Link Source Descriptor")) {
        TApplDatabase* types = &m_session.Types();
        if (types &&
            types->LocateAppl(QStringLiteral("APPLINTERN"), QStringLiteral("Lotus Notes"))) {
            capture.ImportLotusNotesDocument(TargetValues, nullptr);
        } else {
            // Brought to the front first, since the data may come from another program whose
            // window covers this one.
            m_window.raise();
            m_window.activateWindow();
            MessageDlg(QStringLiteral("DnD: Keine geeignete Anwendung für \"") + Name +
                           QStringLiteral("\" gefunden."),
                       mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 14002);
        }
    } else {
        m_status.ShowHintPopup(QStringLiteral("Format \"") + Name +
                               QStringLiteral("\" wird nicht unterstützt."));
    }
}

// ---- The navigator

void DragDropController::navigatorGetDataOut(TtaoDataPtr& Data) {
    // Data is left untouched here, so the navigator offers no project list in this case.
    if (!ConfigurationInForce()->V7Active)
        return;
    // The navigator's order, not the order of selecting.
    QStringList lines{ProjectItemsMarker};
    for (QTreeWidgetItemIterator it(m_projectNavigator, QTreeWidgetItemIterator::Selected); *it;
         ++it) {
        // Selected entries without a project path are left out of the list.
        const QString path = m_navigator.ProjectPathOf(*it);
        if (!path.isEmpty())
            lines << path;
    }
    auto cells = std::make_shared<TtaoCells>(1, 1);
    // Every line ends with a line break, the last one too. Splitting the text again therefore
    // gives one empty line at the end, which ProjectItemsToCreate() skips. Even a list without
    // projects yields two lines, passes the size test in navigatorSetData() and then creates
    // nothing.
    cells->SetCell(0, 0, QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    Data = cells;
}

void DragDropController::navigatorSetData(const TtaoDataPtr& Data, const QString& Path,
                                          bool Paste) {
    if (const auto* cells = dynamic_cast<const TtaoCells*>(Data.get())) {
        const QString compName = cells->GetProperty(QStringLiteral("CompName")).toString();
        if (IsFormatOf<TtaoInText>(m_taoNavigator, compName) && cells->RowCount() > 0 &&
            cells->ColCount() > 0) {
            const QStringList lines =
                CellText(*cells, 0, 0).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            // The marker alone decides between a list of projects to create and data to import as
            // documents. Text without it falls through to ImportDroppedData().
            if (lines.size() >= 2 && lines.first() == ProjectItemsMarker) {
                ImportProjectItems(lines, Path);
                return;
            }
        }
    }
    // Documents get the project as their only target value. For a paste it is the path the
    // navigator reports as selected, for a drop the node under the mouse. An empty path gives the
    // line "PROJECT=", which sets the field to an empty value.
    ImportDroppedData(
        Data, {QStringLiteral("PROJECT=") + (Paste ? m_navigator.SelectedProjectPath() : Path)});
}

void DragDropController::ProjectNavigatorDragOver(QObject* Source, const QPoint& Pos,
                                                  bool& Accept) {
    Accept = false;
    // Projects dragged within the navigator become new entries of the project choice list, so they
    // are refused when editing such lists is protected. Documents from the grid are not affected.
    if (Source == m_projectNavigator &&
        m_actions.IsActionProtected(QStringLiteral("ActOptionsChoiceLists")))
        return;
    // A drag from one of the two views is taken only over a node. Each move over a node starts the
    // 400 ms again, so the node opens once the moves pause. Leaving the node does not stop the
    // timer, but its handler looks up the mouse position anew.
    if (Source) {
        const bool overNode = m_projectNavigator->itemAt(Pos) != nullptr;
        Accept = overNode;
        if (overNode)
            m_timerExpandTreeNode->start();
        return;
    }
    if (!DragDropAllowed(false))
        return;
    // Foreign data are taken over the empty area as well, not just over a node.
    Accept = true;
    // Another program's drag expands a node only while the mouse rests.
    if (Pos != m_expandPoint) {
        // The first event at a new point only stops the timer and remembers the point. The second
        // event at the same point starts it, and further ones let it run, so that repeated events
        // do not put the expansion off.
        m_timerExpandTreeNode->stop();
        m_expandPoint = Pos;
    } else if (!m_timerExpandTreeNode->isActive()) {
        m_timerExpandTreeNode->start();
    }
}

void DragDropController::ProjectNavigatorDragDrop(QObject* Source, const QPoint& Pos) {
    // From dragEvent() this can only be a drag from the navigator itself, which goes the
    // controller's way. Documents from the grid are handled below.
    if (Source != m_grid && DragDropAllowed(true))
        ControllerDragDrop(m_projectNavigator->viewport(), Source, Pos.x(), Pos.y());
    m_timerExpandTreeNode->stop();
    // Dropped documents are not copied: they stay where they are and only their PROJECT field
    // changes to the path of the node.
    if (Source == m_grid && m_navigator.NavigatorShown() && m_documentGrid.Count() > 0)
        SetFieldValuesOfSelected({QStringLiteral("PROJECT=") +
                                  m_navigator.ProjectPathOf(m_projectNavigator->itemAt(Pos))},
                                 true);
}

void DragDropController::TimerExpandTreeNodeTimer() {
    // The timer repeats by itself, so it is stopped first and each start leads to one expansion at
    // most.
    m_timerExpandTreeNode->stop();
    if (!m_navigator.NavigatorShown())
        return;
    QWidget* viewport = m_projectNavigator->viewport();
    // A timer event carries no position, so the mouse is asked for its present one. It may have
    // left the navigator since the timer was started.
    const QPoint pos = viewport->mapFromGlobal(QCursor::pos());
    if (!viewport->rect().contains(pos))
        return;
    QTreeWidgetItem* node = m_projectNavigator->itemAt(pos);
    // Leaves and nodes already open are left alone.
    if (node && node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
}

// ---- Project lists

QStringList DragDropController::ProjectItemsToCreate(const QStringList& Lines,
                                                     const QString& TargetPath,
                                                     const QStringList& Existing) {
    // Turns the lines of a project list into full paths below the target and renames those that
    // already exist. With the target "A" the line "X" becomes "A\X", and with an empty target it
    // stays "X" at the top level.
    QString prefix = TargetPath;
    if (!prefix.isEmpty() && !prefix.endsWith(u'\\'))
        prefix += u'\\';
    QStringList items;
    for (qsizetype i = 1; i < Lines.size(); ++i)
        if (!Lines[i].isEmpty())
            items << prefix + Lines[i];
    const auto exists = [&Existing](const QString& entry) {
        // Paths that differ only in case count as the same project.
        return Existing.contains(entry, Qt::CaseInsensitive);
    };
    // With "P\X" existing, the items "P\X", "P\X\Y" and "P\XZ" become "P\Kopie von X", "P\Kopie
    // von X\Y" and an unchanged "P\XZ".
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString old = items[i];
        if (!exists(old))
            continue;
        // Without a backslash lastIndexOf() gives -1 and cut is 0, so the parent is empty and the
        // whole path is the name.
        const qsizetype cut = old.lastIndexOf(u'\\') + 1;
        const QString parent = old.left(cut);
        const QString name = old.mid(cut);
        QString renamed = parent + QStringLiteral("Kopie von ") + name;
        // The number appears only when the plain copy exists too: "Kopie von X" is followed by
        // "Kopie (1) von X", then "Kopie (2) von X", until a name is free.
        for (int n = 1; exists(renamed); ++n)
            renamed = parent + QStringLiteral("Kopie (%1) von ").arg(n) + name;
        items[i] = renamed;
        // Only the entry itself and the entries below it move along: a
        // sibling whose name merely begins with the old name stays.
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            if (items[j].compare(old, Qt::CaseInsensitive) == 0)
                items[j] = renamed;
            else if (items[j].startsWith(old + u'\\', Qt::CaseInsensitive))
                items[j] = renamed + items[j].mid(old.size());
        }
    }
    return items;
}

QString DragDropController::ProjectItemsQuestion(const QStringList& Items) {
    QString text = QStringLiteral("Folgende Projekte erstellen?");
    // At most ten projects are named, to keep the dialog short: 12 items give ten lines and "... 2
    // weitere", while exactly 10 give no closing line.
    for (qsizetype i = 0; i < Items.size() && i < 10; ++i)
        text += QStringLiteral("\n- ") + Items[i];
    if (Items.size() > 10)
        text += QStringLiteral("\n... %1 weitere").arg(Items.size() - 10);
    return text;
}

void DragDropController::ImportProjectItems(const QStringList& Lines, const QString& TargetPath) {
    // Tested here as well as in the drag-over handler, because a paste arrives without any drag.
    if (m_actions.IsActionProtected(QStringLiteral("ActOptionsChoiceLists"))) {
        MessageDlg(QStringLiteral("Projektimport oder -kopie ist nicht möglich, weil der "
                                  "Administrator die Bearbeitung von Auswahllisten gesperrt hat.") +
                       u'\n' + AdministratorText(),
                   mtError, TMsgDlgButtons(mbOK) | mbHelp, 16100);
        return;
    }
    TVxArchive& archive = m_session.Archive();
    const TVxDBFields* fields = archive.DBFields();
    TVxDBField* field = fields ? fields->FindField(QStringLiteral("PROJECT")) : nullptr;
    if (!field) {
        WriteErrorLog(QStringLiteral("VxDBField PROJECT not found"));
        return;
    }
    // The field's present pick list serves as the existing projects, so the names shown in the
    // question are already the final ones.
    const QStringList items = ProjectItemsToCreate(Lines, TargetPath, field->PickItems);
    if (items.isEmpty())
        return;
    if (MessageDlg(ProjectItemsQuestion(items), mtConfirmation, mbYesNo) == mrNo)
        return;
    {
        // The wait cursor appears from 41 projects on. The guard takes it back only if it was set
        // here, and does so also when an entry fails.
        const bool hourglass = items.size() > 40;
        if (hourglass)
            m_status.SetWaitCursor(true);
        const auto restore = qScopeGuard([hourglass, this] {
            if (hourglass)
                m_status.SetWaitCursor(false);
        });
        for (const QString& item : items)
            field->AddItemToPickList(item, false);
        // Saved once after all entries are in, not once for each.
        field->SavePickItems();
    }
    // The handler is optional and is called once for the whole import, when the new entries are
    // already saved.
    if (archive.OnNewPickListItem)
        archive.OnNewPickListItem(&archive, *field);
}

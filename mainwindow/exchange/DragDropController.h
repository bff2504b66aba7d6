#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class ActionRegistry;
class ArchiveSession;
class ClipboardController;
class DocumentGridController;
class ProjectNavigatorController;
class QEvent;
class QTimer;
class QTreeView;
class QTreeWidgetItem;
class QWidget;
class StatusDisplay;
class TtaoCells;
class TtaoData;
class TtaoWinControl;
class TVxTreeView;

// Drag and drop on the document grid and the project navigator, and what
// their transfer controllers (ClipboardController) offer and accept: the
// formats and data handlers of both, the drags inside the program (rows onto
// a group row or onto a project, projects onto a project), and what becomes
// of dropped or pasted data: new documents from own document cells, files and
// messages handed to the capture's imports, project lists into the pick list
// of PROJECT. Rows stand for the documents the user means (every document of
// a selected group, each once). See docs/main-window.md, "Drag and drop".
//
// Owns the timer TimerExpandTreeNode (400 ms), which opens the navigator's
// node under a resting drag.
class DragDropController : public QObject {
    Q_OBJECT
public:
    DragDropController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                       StatusDisplay& Status, DocumentGridController& Grid,
                       ProjectNavigatorController& Navigator, ClipboardController& Clipboard);
    ~DragDropController() override;

    // The first line of the navigator's project list text.
    static const QString ProjectItemsMarker;

    // The record editor is closed and ActDocExplorer visible (the
    // administrator hides it to forbid drag and drop); WithMessage: a
    // refusal is explained.
    bool DragDropAllowed(bool WithMessage);
    // Sets the lines "field=value" in every document the user means (each
    // once, every document of a selected group), each posted on its own; with
    // Report locked and failed documents are reported.
    void SetFieldValuesOfSelected(const QStringList& Values, bool Report);
    // New documents (or an import) from dropped or pasted data; every new
    // document takes TargetValues.
    void ImportDroppedData(const std::shared_ptr<TtaoData>& Data, const QStringList& TargetValues);
    // Project list text (marker first) into the pick list of PROJECT below
    // TargetPath, after the user's confirmation.
    void ImportProjectItems(const QStringList& Lines, const QString& TargetPath);
    // The project entries ImportProjectItems creates: Lines without the
    // marker below TargetPath, entries of Existing renamed "Kopie von ...".
    static QStringList ProjectItemsToCreate(const QStringList& Lines, const QString& TargetPath,
                                            const QStringList& Existing);
    // The confirmation text for the entries.
    static QString ProjectItemsQuestion(const QStringList& Items);

    // The drag handlers of the grid and the navigator; Source is the widget
    // an in-program drag comes from (the grid or the navigator), null for any
    // other. Points are in the viewport's coordinates.
    void DBGridDocDragOver(QObject* Source, const QPoint& Pos, bool& Accept);
    void DBGridDocDragDrop(QObject* Source, const QPoint& Pos);
    void ProjectNavigatorDragOver(QObject* Source, const QPoint& Pos, bool& Accept);
    void ProjectNavigatorDragDrop(QObject* Source, const QPoint& Pos);
    void TimerExpandTreeNodeTimer();

private:
    void addFormats();
    void setDataHandlers();
    bool dragEvent(QWidget* Target, QEvent* Event);
    void gridGetDataOut(std::shared_ptr<TtaoData>& Data);
    void navigatorGetDataOut(std::shared_ptr<TtaoData>& Data);
    void navigatorSetData(const std::shared_ptr<TtaoData>& Data, const QString& Path, bool Paste);
    void importDocumentCells(const TtaoCells& Cells, const QStringList& TargetValues);
    void importMessage(const TtaoCells& Cells, const QStringList& TargetValues);
    void importNamedFormat(const QString& Name, const QStringList& TargetValues);

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentGridController& m_documentGrid;
    ProjectNavigatorController& m_navigator;
    QTreeView* m_grid = nullptr;
    TVxTreeView* m_projectNavigator = nullptr;
    TtaoWinControl* m_taoGrid = nullptr;
    TtaoWinControl* m_taoNavigator = nullptr;
    QTimer* m_timerExpandTreeNode = nullptr;
    QPoint m_expandPoint; // the navigator's last drag point of another program's drag
};

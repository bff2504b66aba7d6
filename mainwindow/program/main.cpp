// The program ZadaRud: the document archive's desktop program.

#include "doctypes/macros/MacroEngine.h"
#include "doctypes/runtime/DocumentViews.h"
#include "entry/texteditor/InternalText.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/ProgramUserInterface.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/program/MacroChannel.h"
#include "mainwindow/program/ProgramAdminServices.h"
#include "mainwindow/program/ProgramApplication.h"
#include "mainwindow/program/ProgramCaptureServices.h"
#include "mainwindow/program/ProgramDocTypeServices.h"
#include "mainwindow/program/ProgramMainWindowCalls.h"
#include "mainwindow/program/ProgramRecordEntryServices.h"
#include "mainwindow/widgets/FormVxMain.h"
#include "textextract/fulltext/FtiTextExtractionServices.h"

#include <QPointer>

#include <memory>

namespace {

// The document types show the previews in the main window's preview window.
class MainWindowViews : public DocumentViews {
public:
    explicit MainWindowViews(TFormVxMain& window)
        : m_window(&window) {}
    void ShowPreviewWindow(VxDataSet& DataSet) override {
        if (m_window)
            m_window->Preview().ShowPreviewWindow(DataSet);
    }
    void ClosePreview(VxDataSet& DataSet) override {
        if (m_window)
            m_window->Preview().ClosePreview(DataSet);
    }
    // Internal documents open in the internal text editor over the window.
    void ExecuteInternalTextCommand(VxDataSet& Doc, VxDataSet& Text, const QString& CmdName,
                                    bool ReadOnly) override {
        ::ExecuteInternalTextCommand(Doc, Text, CmdName, ReadOnly, m_window.data());
    }

private:
    QPointer<TFormVxMain> m_window;
};

} // namespace

int main(int argc, char** argv) {
    ProgramUserInterface userInterface;
    // A box's Help button opens its topic, as every help of the program does.
    userInterface.OnHelp = [](int helpContext) { ShowHelpTopicOrTell(helpContext); };
    ProgramApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Vexaro"));
    installGermanQtTranslations(application);
    InitializeProgram({.mainProgram = true, .userInterface = &userInterface});
    InitializeProgramWidgets();
    programWidgets().HinweisForm(); // the busy window lives for the whole run
    InstallFtiTextExtraction();

    // The data module lives longest: created before every window, freed after them.
    const std::unique_ptr<TDModul> dataModule =
        CreateDataModule([] { return std::make_unique<TDModul>(); });
    if (!dataModule)
        return 1;
    dataModule->SetDocTypes(std::make_shared<ProgramDocTypeServices>());
    dataModule->SetAdmin(std::make_shared<ProgramAdminServices>());
    dataModule->SetCapture(std::make_shared<ProgramCaptureServices>());
    SetImportHost(std::make_shared<ProgramImportHost>(*dataModule));
    InstallImportSeams();
    const auto recordEntry = std::make_shared<ProgramRecordEntryServices>(*dataModule);
    dataModule->SetRecordEntry(recordEntry);
    macroEngine().Databases = {dataModule->DocArchive(), dataModule->ApplDatabase()};

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    TFormVxMain mainWindow(*dataModule, arguments);
    recordEntry->CreateRecordEditor(mainWindow);
    macroEngine().SetService<MacroMainWindow>(std::make_shared<ProgramMainWindowCalls>(mainWindow));
    MainWindowViews views(mainWindow);
    setDocumentViews(&views);
    // The signals close the window by its normal path; once it is gone they do nothing.
    InstallTerminationHandlers([window = QPointer<TFormVxMain>(&mainWindow)] {
        if (window)
            window->close();
    });
    // Other programs of this user hand macro text to the running program.
    MacroChannel macroChannel;
    macroChannel.OnText = [module = dataModule.get()](const QString& text) {
        module->DocTypes().ConvertCmdString(text);
    };
    macroChannel.Listen();
    mainWindow.show();
    const int exitCode = QCoreApplication::exec();
    macroEngine().Databases = {};
    SetImportHost(nullptr);
    macroEngine().SetService<MacroMainWindow>(std::shared_ptr<MacroMainWindow>());
    setDocumentViews(nullptr);
    return exitCode;
}
